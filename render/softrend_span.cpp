// The software rasteriser's span set-up: a visible piece becomes a span record of 2.14 colours, 24.8
// texture coordinates, a blend factor and its fill routine; long perspective spans are cut in pieces.
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/math/fixed.h"
#include "render/softrend.h"

namespace {

constexpr float ONE = 16384.0f;  // 1.0 in 2.14

// Fixed_FloatToInt on a float: the processor's truncation gives the same 0x80000000 for NaN and for
// values out of range, without the round trip through double.
int32_t Trunc(float value) {
#if defined(__SSE__)
    return _mm_cvttss_si32(_mm_set_ss(value));
#else
    return Fixed_FloatToInt(value);
#endif
}
int16_t Trunc16(float value) { return Fixed_Wrap16(Trunc(value)); }
// Shifts of S 32 or more give 0, as the original's 64-bit shifts did.
int32_t ShiftRow(int32_t value, int32_t s) { return s >= 32 ? 0 : int32_t(uint32_t(value) << s); }

// 1.0 in 2.14 and 256 divided by every pixel count a line can have: the same floats as the divisions
// the set-up would make for each span.
struct SCountFractions {
    float mOne[SOFT_MAX_LINE_PIXELS + 1];
    float m256[SOFT_MAX_LINE_PIXELS + 1];
    SCountFractions() {
        mOne[0] = m256[0] = 0.0f;
        for (int32_t n = 1; n <= SOFT_MAX_LINE_PIXELS; ++n) {
            mOne[n] = ONE / float(n);
            m256[n] = 256.0f / float(n);
        }
    }
};
const SCountFractions CountFraction;

inline float OneOver(int32_t n) { return n > 0 && n <= SOFT_MAX_LINE_PIXELS ? CountFraction.mOne[n] : ONE / float(n); }
inline float TwoFiftySixOver(int32_t n) {
    return n > 0 && n <= SOFT_MAX_LINE_PIXELS ? CountFraction.m256[n] : 256.0f / float(n);
}

bool Keyed(uint32_t flags) { return (flags & SOFTSTATE_TRANSPARENT) != 0; }

ESoftFill OpaqueRoutine(uint32_t flags) {
    if (flags & SOFTSTATE_TEXTURED) return Keyed(flags) ? ESoftFill::TexKeyed : ESoftFill::Tex;
    return (flags & SOFTSTATE_GOURAUD) ? ESoftFill::Smooth : ESoftFill::Flat;
}

ESoftFill BlendRoutine(uint32_t flags) {
    if (flags & SOFTSTATE_TEXTURED) return Keyed(flags) ? ESoftFill::BlendTexKeyed : ESoftFill::BlendTex;
    return ESoftFill::Blend;
}

// The colour accumulators and steps for the scale k (opaque: 1.0; blended: the source factor).
void SetupColours(SSoftSpan* pSpan, const SSoftSpanContext* c, float k, bool blended) {
    const SSoftVertex& l = c->mLeftEnd;
    const SSoftVertex& r = c->mRightEnd;
    pSpan->mColour[3] = pSpan->mColourStep[3] = 0;
    if (c->mFlags & SOFTSTATE_GOURAUD) {
        const float stepScale = blended ? k / float(c->mCount) : OneOver(c->mCount);
        pSpan->mColour[0] = Trunc16(k * l.blue);
        pSpan->mColour[1] = Trunc16(k * l.green);
        pSpan->mColour[2] = Trunc16(k * l.red);
        pSpan->mColourStep[0] = Trunc16(stepScale * (r.blue - l.blue));
        pSpan->mColourStep[1] = Trunc16(stepScale * (r.green - l.green));
        pSpan->mColourStep[2] = Trunc16(stepScale * (r.red - l.red));
        return;
    }
    pSpan->mColourStep[0] = pSpan->mColourStep[1] = pSpan->mColourStep[2] = 0;
    if (!blended && !(c->mFlags & SOFTSTATE_TEXTURED)) {
        pSpan->mColour[0] = int16_t(c->mFlat565 & 0xFFFF);
        pSpan->mColour[1] = int16_t(c->mFlat565 >> 16);
        pSpan->mColour[2] = 0;
        return;
    }
    pSpan->mColour[0] = Trunc16(k * c->mFlatBlue);
    pSpan->mColour[1] = Trunc16(k * c->mFlatGreen);
    pSpan->mColour[2] = Trunc16(k * c->mFlatRed);
}

void SetupBlended(SSoftSpan* pSpan, const SSoftSpanContext* c) {
    const float a = c->mLeftEnd.alpha;
    float s = a;
    int32_t f = 16384;
    switch ((c->mFlags & SOFTSTATE_BLENDMASK) >> 4) {
        case 0: f = Trunc((1.0f - a) * ONE); break;
        case 2: s = -1.0f; break;
        default: break;  // additive
    }
    const uint16_t f16 = uint16_t(f);
    pSpan->mDestFactor = f16;
    SetupColours(pSpan, c, s * ONE, true);
    if (c->mFlags & SOFTSTATE_TEXTURED) SoftRend_SetupTexture(pSpan, c);
    pSpan->mFill = BlendRoutine(c->mFlags);
}

}  // namespace

void SoftRend_SetupTexture(SSoftSpan* pSpan, const SSoftSpanContext* c) {
    const float w = float(c->mTexWidth), h = float(c->mTexHeight);
    const int32_t s = c->mTexShift;
    const SSoftVertex& l = c->mLeftEnd;
    const SSoftVertex& r = c->mRightEnd;
    const float perPixel = TwoFiftySixOver(c->mCount);
    pSpan->mColumnMask = uint32_t(c->mTexWidth - 1);
    pSpan->mRowMask = s >= 32 ? 0 : uint32_t(c->mTexHeight - 1) << s;
    pSpan->mU = Trunc(w * l.u * 256.0f);
    pSpan->mV = ShiftRow(Trunc(h * l.v * 256.0f), s);
    pSpan->mUStep = Trunc(perPixel * w * (r.u - l.u));
    pSpan->mVStep = ShiftRow(Trunc(perPixel * h * (r.v - l.v)), s);
    pSpan->mpTexels = c->mpTexels;
}

void SoftRend_SetupOpaqueSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext) {
    pSpan->mDestFactor = 0;
    SetupColours(pSpan, pContext, ONE, false);
    if (pContext->mFlags & SOFTSTATE_TEXTURED) SoftRend_SetupTexture(pSpan, pContext);
    pSpan->mFill = OpaqueRoutine(pContext->mFlags);
}

void SoftRend_SetupBlendSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext) { SetupBlended(pSpan, pContext); }

void SoftRend_SetupSpan(SSoftSpan* pSpan, const SSoftSpanContext* pContext) {
    if (pContext->mFlags & SOFTSTATE_BLENDED)
        SoftRend_SetupBlendSpan(pSpan, pContext);
    else
        SoftRend_SetupOpaqueSpan(pSpan, pContext);
}

#if defined(__SSE2__)
void SoftRend_SetupShortPerspectiveSpan(SSoftSpan* pSpan, const SSoftSpanContext* c, float xl, float xr) {
    // Lanes: u, v, rhw, alpha and blue, green, red, 0. Each lane makes the float operations the ends'
    // clipping, the division and the set-ups make one value at a time, so the results are the same.
    const SSoftVertex& L = *c->mpLeft;
    const SSoftVertex& R = *c->mpRight;
    const __m128 l0 = _mm_setr_ps(L.u, L.v, L.rhw, L.alpha), l1 = _mm_setr_ps(L.blue, L.green, L.red, 0.0f);
    const __m128 r0 = _mm_setr_ps(R.u, R.v, R.rhw, R.alpha), r1 = _mm_setr_ps(R.blue, R.green, R.red, 0.0f);
    // The right end moves to xr from the left vertex; the left end to xl from the moved right end.
    const __m128 t = _mm_set1_ps((xr - L.x) / (R.x - L.x));
    const __m128 right0 = _mm_add_ps(l0, _mm_mul_ps(t, _mm_sub_ps(r0, l0)));
    const __m128 right1 = _mm_add_ps(l1, _mm_mul_ps(t, _mm_sub_ps(r1, l1)));
    const __m128 t2 = _mm_set1_ps((xl - xr) / (L.x - xr));
    const __m128 left0 = _mm_add_ps(right0, _mm_mul_ps(t2, _mm_sub_ps(l0, right0)));
    const __m128 left1 = _mm_add_ps(right1, _mm_mul_ps(t2, _mm_sub_ps(l1, right1)));
    // left u, left v, right u, right v, each over its end's rhw
    const __m128 uv = _mm_div_ps(_mm_shuffle_ps(left0, right0, _MM_SHUFFLE(1, 0, 1, 0)),
                                 _mm_shuffle_ps(left0, right0, _MM_SHUFFLE(2, 2, 2, 2)));

    const uint32_t flags = c->mFlags;
    const int32_t n = c->mCount;
    float k = ONE, stepScale = OneOver(n);
    uint16_t f16 = 0;
    if (flags & SOFTSTATE_BLENDED) {
        const float a = _mm_cvtss_f32(_mm_shuffle_ps(left0, left0, _MM_SHUFFLE(3, 3, 3, 3)));
        float s = a;
        int32_t f = 16384;
        switch ((flags & SOFTSTATE_BLENDMASK) >> 4) {
            case 0: f = Trunc((1.0f - a) * ONE); break;
            case 2: s = -1.0f; break;
            default: break;  // additive
        }
        f16 = uint16_t(f);
        k = s * ONE;
        stepScale = k / float(n);
    }
    alignas(16) int32_t colour[4], step[4], tex[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(colour), _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(k), left1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(step),
                    _mm_cvttps_epi32(_mm_mul_ps(_mm_set1_ps(stepScale), _mm_sub_ps(right1, left1))));
    for (int i = 0; i < 3; ++i) {
        pSpan->mColour[i] = Fixed_Wrap16(colour[i]);
        pSpan->mColourStep[i] = Fixed_Wrap16(step[i]);
    }
    pSpan->mColour[3] = pSpan->mColourStep[3] = 0;

    // U, V: (size x left) x 256; their steps (256 / n x size) x (right - left).
    const float w = float(c->mTexWidth), h = float(c->mTexHeight);
    const float perPixel = TwoFiftySixOver(n);
    const __m128 operand =
        _mm_shuffle_ps(uv, _mm_sub_ps(_mm_shuffle_ps(uv, uv, _MM_SHUFFLE(3, 2, 3, 2)), uv), _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 scale = _mm_setr_ps(w, h, perPixel * w, perPixel * h);
    _mm_store_si128(reinterpret_cast<__m128i*>(tex),
                    _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(scale, operand), _mm_setr_ps(256.0f, 256.0f, 1.0f, 1.0f))));
    const int32_t shift = c->mTexShift;
    pSpan->mColumnMask = uint32_t(c->mTexWidth - 1);
    pSpan->mRowMask = shift >= 32 ? 0 : uint32_t(c->mTexHeight - 1) << shift;
    pSpan->mU = tex[0];
    pSpan->mV = ShiftRow(tex[1], shift);
    pSpan->mUStep = tex[2];
    pSpan->mVStep = ShiftRow(tex[3], shift);
    pSpan->mpTexels = c->mpTexels;
    pSpan->mDestFactor = f16;
    pSpan->mFill = (flags & SOFTSTATE_BLENDED) ? BlendRoutine(flags) : OpaqueRoutine(flags);
}
#endif

void SoftRend_SubdivideSpan(SSoftSpanContext* pContext, int32_t x, int32_t count) {
    const int32_t step = pContext->mPerspectiveStep;
    const float w = float(pContext->mTexWidth);
    const float h = float(pContext->mTexHeight) * float(int64_t(1) << pContext->mTexShift);
    const SSoftVertex& l = pContext->mLeftEnd;
    const SSoftVertex& r = pContext->mRightEnd;
    float uw = l.u * w, vw = l.v * h, rw = l.rhw;
    const float ruw = r.u * w, rvw = r.v * h;
    const float dUw = (ruw - uw) * float(step) / float(count);
    const float dVw = (rvw - vw) * float(step) / float(count);
    const float dW = (r.rhw - rw) * float(step) / float(count);

    // One template for the whole span: blend factor, routine, colour steps and the masks.
    SSoftSpan proto;
    pContext->mCount = count;
    SoftRend_SetupSpan(&proto, pContext);
    int32_t u = Trunc(256.0f * uw / rw);
    int32_t v = Trunc(256.0f * vw / rw);
    for (int32_t done = 0; done < count;) {
        const int32_t len = count - done < step ? count - done : step;
        int32_t uEnd, vEnd;
        if (done + len < count) {
            uw += dUw;
            vw += dVw;
            rw += dW;
            uEnd = Trunc(256.0f * uw / rw);
            vEnd = Trunc(256.0f * vw / rw);
        } else {
            uEnd = Trunc(256.0f * ruw / r.rhw);
            vEnd = Trunc(256.0f * rvw / r.rhw);
        }
        SSoftSpan* pSpan = SoftRend_AllocSpan(pContext->mpLine);
        if (!pSpan) return;
        *pSpan = proto;
        pSpan->mX = uint16_t(x + done);
        pSpan->mCount = uint16_t(len);
        pSpan->mU = u;
        pSpan->mV = v;
        pSpan->mUStep = int32_t((int64_t(uEnd) - u) / len);
        pSpan->mVStep = int32_t((int64_t(vEnd) - v) / len);
        for (int i = 0; i < 3; ++i)
            pSpan->mColour[i] = Fixed_Wrap16(proto.mColour[i] + proto.mColourStep[i] * done);
        SoftRend_LinkSpan(pContext, pSpan);
        u = uEnd;
        v = vEnd;
        done += len;
    }
}

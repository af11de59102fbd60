// The software rasteriser's scan conversion: the two edges of a clipped polygon walked line by line, and
// each line's span clipped against the line's coverage list so that only visible pieces are set up.
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "D3d/pctex.h"
#include "core/math/fixed.h"
#include "render/softrend.h"

namespace {

bool SlotLookup(int32_t texture, SSoftTexture* pOut) {
    pOut->mpTexels = PCTEX_GetTexels(texture);
    PCTEX_GetSourceSize(texture, &pOut->mWidth, &pOut->mHeight);
    pOut->mTransparent = PCTEX_HasAlpha(texture);
    return pOut->mpTexels != nullptr;
}

SoftTextureLookup TextureLookup = SlotLookup;

// Fixed_FloatToInt on a float: the processor's truncation gives the same 0x80000000 for NaN and for
// values out of range, without the round trip through double.
int32_t Trunc(float value) {
#if defined(__SSE__)
    return _mm_cvttss_si32(_mm_set_ss(value));
#else
    return Fixed_FloatToInt(value);
#endif
}

// The smallest s with 2^s >= n (0 for n <= 1).
int32_t ShiftFor(int32_t n) {
    int32_t s = 0;
    while (s < 30 && (int32_t(1) << s) < n)
        ++s;
    return s;
}

// The first interval from i on that the skip test below stops at, four intervals a pass: the same
// float subtractions and comparisons as the scalar loop, which finishes the last few.
inline int32_t SkipClear(const SSoftCover* c, int32_t i, int32_t count, float xl, float xr) {
#if defined(__SSE2__)
    const __m128 l = _mm_set1_ps(xl), r = _mm_set1_ps(xr), tolerance = _mm_set1_ps(SOFT_X_TOLERANCE);
    for (; i + 4 < count; i += 4) {
        const float* p = &c[i].mX0;
        const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
        const __m128 na = _mm_loadu_ps(p + 2), nb = _mm_loadu_ps(p + 6);
        const __m128 x0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 x1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 next0 = _mm_shuffle_ps(na, nb, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 pass = _mm_and_ps(
            _mm_and_ps(_mm_cmpge_ps(l, x0), _mm_cmpge_ps(_mm_sub_ps(l, x1), tolerance)),
            _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(r, x0), tolerance), _mm_cmpge_ps(_mm_sub_ps(next0, x1), tolerance)));
        const int mask = _mm_movemask_ps(pass);
        if (mask != 0xF) return i + __builtin_ctz(~unsigned(mask));
    }
#else
    (void)c, (void)count, (void)xl, (void)xr;
#endif
    return i;
}

bool Overlay(uint32_t flags) { return (flags & (SOFTSTATE_BLENDED | SOFTSTATE_TRANSPARENT)) != 0; }

// SoftRend_ClipEndToX on a copy of 'to' towards 'from', field by field: the edges were just stepped one
// float at a time, and a whole-record copy would read them back in wider pieces than they were written.
// With divide, u and v come out divided by rhw.
inline void EndAt(SSoftVertex* pOut, const SSoftVertex& to, const SSoftVertex& from, float x, uint32_t flags,
                  bool divide) {
    const float t = (x - from.x) / (to.x - from.x);
    pOut->x = x;
    pOut->y = to.y;
    pOut->z = to.z;
    pOut->mColour = to.mColour;
    float u = to.u, v = to.v, rhw = to.rhw;
    if (flags & SOFTSTATE_TEXTURED) {
        u = from.u + t * (u - from.u);
        v = from.v + t * (v - from.v);
        if (flags & SOFTSTATE_PERSPECTIVE) rhw = from.rhw + t * (rhw - from.rhw);
    }
    pOut->rhw = rhw;
    pOut->u = divide ? u / rhw : u;
    pOut->v = divide ? v / rhw : v;
    float red = to.red, blue = to.blue, green = to.green, alpha = to.alpha;
    if (flags & SOFTSTATE_GOURAUD) {
        red = from.red + t * (red - from.red);
        blue = from.blue + t * (blue - from.blue);
        green = from.green + t * (green - from.green);
        alpha = from.alpha + t * (alpha - from.alpha);
    }
    pOut->red = red;
    pOut->blue = blue;
    pOut->green = green;
    pOut->alpha = alpha;
}

}  // namespace

void SoftRend_SetTextureLookup(SoftTextureLookup pLookup) { TextureLookup = pLookup ? pLookup : SlotLookup; }

bool SoftRend_CompareX(float a, float b) { return std::fabs(a - b) < SOFT_X_TOLERANCE; }

void SoftRend_StartEdge(SSoftEdge* pEdge, const SSoftVertex* pStart, int32_t endIndex, uint32_t flags) {
    const SSoftVertex& end = SoftClipBuffer.mVertices[endIndex];
    pEdge->mCurrent = *pStart;
    pEdge->mpEnd = &end;
    pEdge->mEndIndex = endIndex;
    pEdge->mEndLine = Trunc(end.y);
    // An edge within one line gets an infinite step; it is restarted before that step is used.
    const float k = 1.0f / float(pEdge->mEndLine - Trunc(pStart->y));
    pEdge->mStepX = (end.x - pStart->x) * k;
    pEdge->mStepZ = (end.z - pStart->z) * k;
    if (flags & SOFTSTATE_TEXTURED) {
        pEdge->mStepU = (end.u - pStart->u) * k;
        pEdge->mStepV = (end.v - pStart->v) * k;
        if (flags & SOFTSTATE_PERSPECTIVE) pEdge->mStepRhw = (end.rhw - pStart->rhw) * k;
    }
    if (flags & SOFTSTATE_GOURAUD) {
        pEdge->mStepRed = (end.red - pStart->red) * k;
        pEdge->mStepBlue = (end.blue - pStart->blue) * k;
        pEdge->mStepGreen = (end.green - pStart->green) * k;
        pEdge->mStepAlpha = (end.alpha - pStart->alpha) * k;
    }
}

void SoftRend_StepEdge(SSoftEdge* pEdge, uint32_t flags) {
    SSoftVertex& c = pEdge->mCurrent;
    c.x += pEdge->mStepX;
    c.z += pEdge->mStepZ;
    if (flags & SOFTSTATE_TEXTURED) {
        c.u += pEdge->mStepU;
        c.v += pEdge->mStepV;
        if (flags & SOFTSTATE_PERSPECTIVE) c.rhw += pEdge->mStepRhw;
    }
    if (flags & SOFTSTATE_GOURAUD) {
        c.red += pEdge->mStepRed;
        c.blue += pEdge->mStepBlue;
        c.green += pEdge->mStepGreen;
        c.alpha += pEdge->mStepAlpha;
    }
}

void SoftRend_ClipEndToX(SSoftVertex* pEnd, const SSoftVertex* pOther, float x, uint32_t flags) {
    const float t = (x - pOther->x) / (pEnd->x - pOther->x);
    pEnd->x = x;
    if (flags & SOFTSTATE_TEXTURED) {
        pEnd->u = pOther->u + t * (pEnd->u - pOther->u);
        pEnd->v = pOther->v + t * (pEnd->v - pOther->v);
        if (flags & SOFTSTATE_PERSPECTIVE) pEnd->rhw = pOther->rhw + t * (pEnd->rhw - pOther->rhw);
    }
    if (flags & SOFTSTATE_GOURAUD) {
        pEnd->red = pOther->red + t * (pEnd->red - pOther->red);
        pEnd->blue = pOther->blue + t * (pEnd->blue - pOther->blue);
        pEnd->green = pOther->green + t * (pEnd->green - pOther->green);
        pEnd->alpha = pOther->alpha + t * (pEnd->alpha - pOther->alpha);
    }
}

void SoftRend_LinkSpan(SSoftSpanContext* pContext, SSoftSpan* pSpan) {
    SSoftLine* pLine = pContext->mpLine;
    if (Overlay(pContext->mFlags)) {
        pSpan->mOverlay = 1;
        pSpan->mpNext = pLine->mpOverlay;
        pLine->mpOverlay = pSpan;
        if (pContext->mFlags & SOFTSTATE_BLENDED) pLine->mFlags |= SOFTLINE_BLENDED;
    } else {
        pSpan->mOverlay = 0;
        pSpan->mpNext = pLine->mpOpaque;
        pLine->mpOpaque = pSpan;
        const int32_t added = SoftRend_MarkWritten(pLine, pSpan->mX, pSpan->mCount);
        pLine->mCovered = uint16_t(pLine->mCovered + added);
        SoftUncoveredPixels -= added;
    }
}

int32_t SoftRend_MarkWritten(const SSoftLine* pLine, int32_t x, int32_t count) {
    uint64_t* pBits = SoftWrittenBits + size_t(pLine - SoftLineTable) * size_t(SoftWrittenWords);
    const int32_t end = x + count;
    int32_t added = 0;
    while (x < end) {
        const int32_t bit = x & 63;
        const int32_t n = end - x < 64 - bit ? end - x : 64 - bit;
        const uint64_t mask = (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << bit;
        uint64_t& word = pBits[x >> 6];
        added += n - std::popcount(word & mask);
        word |= mask;
        x += n;
    }
    return added;
}

uint32_t SoftRend_Flat565(float red, float green, float blue) {
    const uint32_t p =
        uint32_t(Trunc(red * 31.0f)) << 11 | uint32_t(Trunc(green * 63.0f)) << 5 | uint32_t(Trunc(blue * 31.0f));
    return (p & 0xFFFF) | (p & 0xFFFF) << 16;
}

void SoftRend_EmitVisible(SSoftSpanContext* pContext, float xl, float xr, int32_t node, bool before) {
    const uint32_t flags = pContext->mFlags;
    SSoftLine* pLine = pContext->mpLine;
    if (!Overlay(flags)) {
        if (node < 0) {
            SoftRend_InsertCover(pLine, 0, xl, xr);
        } else if (before) {
            SSoftCover& n = pLine->mpCover[node];
            if (SoftRend_CompareX(xr, n.mX0) || xr > n.mX0)
                n.mX0 = xl;
            else
                SoftRend_InsertCover(pLine, node, xl, xr);
        } else {
            SSoftCover& n = pLine->mpCover[node];
            if (xl > n.mX1 && !SoftRend_CompareX(xl, n.mX1))
                SoftRend_InsertCover(pLine, node + 1, xl, xr);
            else
                n.mX1 = xr;
        }
    }
    const int32_t x = Trunc(xl);
    const uint16_t count = uint16_t(Trunc(xr) - x);
    if (count == 0 || count > SoftFrameWidth - x) return;  // the second test never holds for a sane span

    if (xl < pContext->mpLeft->x) xl = pContext->mpLeft->x;
    if (xr > pContext->mpRight->x) xr = pContext->mpRight->x;
    const bool divide = pContext->mPerspectiveStep > 0 && count < pContext->mPerspectiveStep;
#if defined(__SSE2__)
    if (divide && (flags & SOFTSTATE_GOURAUD)) {
        SSoftSpan* pSpan = SoftRend_AllocSpan(pLine);
        if (!pSpan) return;
        pSpan->mX = uint16_t(x);
        pSpan->mCount = count;
        pContext->mCount = count;
        SoftRend_SetupShortPerspectiveSpan(pSpan, pContext, xl, xr);
        SoftRend_LinkSpan(pContext, pSpan);
        return;
    }
#endif
    EndAt(&pContext->mRightEnd, *pContext->mpRight, *pContext->mpLeft, xr, flags, false);
    EndAt(&pContext->mLeftEnd, *pContext->mpLeft, pContext->mRightEnd, xl, flags, divide);
    if (divide) {
        pContext->mRightEnd.u /= pContext->mRightEnd.rhw;
        pContext->mRightEnd.v /= pContext->mRightEnd.rhw;
    }
    pContext->mCount = count;
    if (pContext->mPerspectiveStep > 0 && !divide) {
        SoftRend_SubdivideSpan(pContext, x, count);
        return;
    }
    SSoftSpan* pSpan = SoftRend_AllocSpan(pContext->mpLine);
    if (!pSpan) return;
    pSpan->mX = uint16_t(x);
    pSpan->mCount = count;
    SoftRend_SetupSpan(pSpan, pContext);
    SoftRend_LinkSpan(pContext, pSpan);
}

void SoftRend_InsertSpan(SSoftSpanContext* pContext, float xl, float xr) {
    SSoftLine* pLine = pContext->mpLine;
    const int32_t width = SoftFrameWidth;
    if (pLine->mCovered >= width) return;
    // Rounding in the edge walk may stray a hair outside the clip rectangle.
    if (xl < 0.0f) xl = 0.0f;
    if (xr > float(width)) xr = float(width);
    if (pLine->mCoverCount == 0) {
        SoftRend_EmitVisible(pContext, xl, xr, -1, false);
        return;
    }
    // The array may move when an interval is added; only indices are kept across an emission.
    int32_t i = 0;
    for (;;) {
        if (pLine->mCovered >= width) return;
        const SSoftCover* c = pLine->mpCover;
        int32_t count = pLine->mCoverCount;
        // Intervals wholly left of the span, clear of it and of their neighbour by the tolerance, are
        // passed with no effect by the tests below; nothing is emitted meanwhile, so the coverage holds.
        i = SkipClear(c, i, count, xl, xr);
        while (i + 1 < count && xl >= c[i].mX0 && xl - c[i].mX1 >= SOFT_X_TOLERANCE &&
               xr - c[i].mX0 >= SOFT_X_TOLERANCE && c[i + 1].mX0 - c[i].mX1 >= SOFT_X_TOLERANCE)
            ++i;
        if (SoftRend_CompareX(xr, c[i].mX0) || xr < c[i].mX0) {
            SoftRend_EmitVisible(pContext, xl, xr, i, true);
            return;
        }
        if (xl < c[i].mX0 && !SoftRend_CompareX(xl, c[i].mX0)) {
            const float x1 = c[i].mX1;
            SoftRend_EmitVisible(pContext, xl, c[i].mX0, i, true);
            if (!(xr > x1 && !SoftRend_CompareX(xr, x1))) return;
            xl = x1;
            c = pLine->mpCover;
            count = pLine->mCoverCount;
        }
        SSoftCover* n = &pLine->mpCover[i];
        int32_t j = i + 1;
        while (j < count && SoftRend_CompareX(c[j].mX0, n->mX1)) {
            n->mX1 = c[j].mX1;
            ++j;
        }
        if (j > i + 1) {
            std::memmove(n + 1, &pLine->mpCover[j], sizeof(SSoftCover) * size_t(count - j));
            count -= j - i - 1;
            pLine->mCoverCount = count;
        }
        if (xl < n->mX1 && !SoftRend_CompareX(xl, n->mX1)) {
            if (SoftRend_CompareX(xr, n->mX1) || xr < n->mX1) return;
            xl = n->mX1;
        }
        if (i + 1 == count) {
            SoftRend_EmitVisible(pContext, xl, xr, i, false);
            return;
        }
        ++i;
    }
}

void SoftRend_RasterisePoly(uint32_t flags, int32_t texture) {
    const uint32_t count = SoftClipBuffer.mCount;
    const SSoftVertex* v = SoftClipBuffer.mVertices;
    if (count < 3 || !SoftLineTable) return;
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return;

    SSoftSpanContext c;
    c.mFlags = flags;
    c.mTexture = texture;
    c.mpTexels = nullptr;
    c.mTexWidth = c.mTexHeight = 1;
    c.mTexShift = 0;
    c.mFlatRed = c.mFlatBlue = c.mFlatGreen = c.mFlatAlpha = 0.0f;
    c.mFlat565 = 0;
    if (!(flags & SOFTSTATE_GOURAUD)) {
        c.mFlatRed = v[0].red;
        c.mFlatBlue = v[0].blue;
        c.mFlatGreen = v[0].green;
        c.mFlatAlpha = v[0].alpha;
        if (!(flags & (SOFTSTATE_TEXTURED | SOFTSTATE_BLENDED)))
            c.mFlat565 = SoftRend_Flat565(c.mFlatRed, c.mFlatGreen, c.mFlatBlue);
    }
    if (flags & SOFTSTATE_TEXTURED) {
        SSoftTexture tex{};
        if (TextureLookup(texture, &tex) && tex.mpTexels && tex.mWidth > 0 && tex.mHeight > 0) {
            // Sizes that are not powers of two are taken as the padded size the upload made.
            c.mTexShift = ShiftFor(tex.mWidth);
            c.mTexWidth = int32_t(1) << c.mTexShift;
            c.mTexHeight = int32_t(1) << ShiftFor(tex.mHeight);
            c.mpTexels = tex.mpTexels;
            if (tex.mTransparent) flags |= SOFTSTATE_TRANSPARENT;
        } else {
            // No texels to read: drawn with its colours alone.
            flags &= ~(SOFTSTATE_TEXTURED | SOFTSTATE_PERSPECTIVE | SOFTSTATE_TRANSPARENT);
        }
        c.mFlags = flags;
    }

    uint32_t top = 0;
    float largestY = v[0].y;
    for (uint32_t i = 1; i < count; ++i) {
        if (v[i].y < v[top].y || (v[i].y == v[top].y && v[i].x < v[top].x)) top = i;
        if (v[i].y > largestY) largestY = v[i].y;
    }
    int32_t bottom = Trunc(largestY);
    if (bottom > SoftFrameHeight) bottom = SoftFrameHeight;
    const bool perspective =
        (flags & (SOFTSTATE_TEXTURED | SOFTSTATE_PERSPECTIVE)) == (SOFTSTATE_TEXTURED | SOFTSTATE_PERSPECTIVE);
    c.mPerspectiveStep = perspective ? SoftPerspectiveStep : 0;

    const int32_t n = int32_t(count);
    SSoftEdge first, second;
    SoftRend_StartEdge(&first, &v[top], (int32_t(top) + n - 1) % n, flags);
    SoftRend_StartEdge(&second, &v[top], (int32_t(top) + 1) % n, flags);
    int32_t y = Trunc(v[top].y);
    if (y < 0) return;  // clipped vertices never lie above the frame
    for (; y < bottom; ++y) {
        if (y >= first.mEndLine) SoftRend_StartEdge(&first, first.mpEnd, (first.mEndIndex + n - 1) % n, flags);
        if (y >= second.mEndLine) SoftRend_StartEdge(&second, second.mpEnd, (second.mEndIndex + 1) % n, flags);
        const bool firstRight = first.mCurrent.x > second.mCurrent.x;
        c.mpLeft = firstRight ? &second.mCurrent : &first.mCurrent;
        c.mpRight = firstRight ? &first.mCurrent : &second.mCurrent;
        c.mpLine = &SoftLineTable[y];
        SoftRend_InsertSpan(&c, c.mpLeft->x, c.mpRight->x);
        SoftRend_StepEdge(&first, flags);
        SoftRend_StepEdge(&second, flags);
    }
}

// The reference rasteriser: exact integer coverage with the top-left rule, float attribute planes
// evaluated in a fixed order, 8-bit integer colour arithmetic.
#include "platform/plat_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int64_t SUBPIXEL = 16;  // vertices snap to 1/16 pixel
constexpr int64_t INT_LIMIT = INT64_C(4000000000000000000);
#define PLATRASTER_INLINE inline __attribute__((always_inline))

inline int64_t ToInt(double v) {
    if (v != v) return 0;
    if (v >= static_cast<double>(INT_LIMIT)) return INT_LIMIT;
    if (v <= -static_cast<double>(INT_LIMIT)) return -INT_LIMIT;
    return static_cast<int64_t>(v);
}

// Floor of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// round(a * b / 255) for a, b in 0..255.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Clamp8(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 255.0f) return 255;
    return static_cast<uint32_t>(c + 0.5f);
}

struct SChannel {
    uint32_t mMask = 0;
    uint32_t mShift = 0;
    uint32_t mBits = 0;
    // An 8-bit value lands in the channel as ((v >> mRight) << mLeft) & mMask.
    uint32_t mRight = 8, mLeft = 0;
};

SChannel Channel(uint32_t mask) {
    SChannel c;
    c.mMask = mask;
    c.mShift = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
    c.mBits = static_cast<uint32_t>(__builtin_popcount(mask));
    c.mRight = c.mBits >= 8 ? 0 : 8 - c.mBits;
    c.mLeft = c.mBits >= 8 ? c.mShift + c.mBits - 8 : c.mShift;
    return c;
}

inline uint32_t ExpandBits(uint32_t v, uint32_t bits) {
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    uint32_t top = v << (8 - bits);
    uint32_t r = top;
    for (uint32_t s = bits; s < 8; s += bits)
        r |= top >> s;
    return r & 0xFF;
}

inline uint32_t Decode(uint32_t p, const SChannel& c, uint32_t none) {
    if (c.mBits == 0) return none;
    return ExpandBits((p & c.mMask) >> c.mShift, c.mBits);
}

inline uint32_t Encode(uint32_t v8, const SChannel& c) { return ((v8 >> c.mRight) << c.mLeft) & c.mMask; }

inline bool Compare(uint32_t func, uint32_t a, uint32_t b) {
    switch (func) {
        case PLATCMP_NEVER: return false;
        case PLATCMP_LESS: return a < b;
        case PLATCMP_EQUAL: return a == b;
        case PLATCMP_LESSEQUAL: return a <= b;
        case PLATCMP_GREATER: return a > b;
        case PLATCMP_NOTEQUAL: return a != b;
        case PLATCMP_GREATEREQUAL: return a >= b;
        default: return true;
    }
}

// The orderings a comparison accepts, bit 0 for a < b, bit 1 for a == b and bit 2 for a > b, so that a
// pixel's test is a shift rather than a switch.
uint32_t CompareMask(uint32_t func) {
    return uint32_t{Compare(func, 0, 1)} | uint32_t{Compare(func, 1, 1)} << 1 | uint32_t{Compare(func, 1, 0)} << 2;
}

inline bool Passes(uint32_t mask, uint32_t a, uint32_t b) {
    return (mask >> (static_cast<uint32_t>(a >= b) + static_cast<uint32_t>(a > b))) & 1;
}

inline uint32_t QuantiseDepth(float z, uint32_t max) {
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return max;
    double q = static_cast<double>(z) * static_cast<double>(max) + 0.5;
    return q >= static_cast<double>(max) ? max : static_cast<uint32_t>(q);
}

// Saturating floor for texel positions; NaN gives 0.
inline int32_t FloorToInt(float t) {
    if (!(t > -1.0e9f)) return t != t ? 0 : -1000000000;
    if (t > 1.0e9f) return 1000000000;
    const int32_t i = static_cast<int32_t>(t);
    return i - (t < static_cast<float>(i) ? 1 : 0);
}

struct SSampler {
    const uint32_t* mpTexels = nullptr;
    int32_t mWidth = 0, mHeight = 0;
    int32_t mMaskU = 0, mMaskV = 0;  // size - 1 for a power of two, else 0
    uint32_t mModeU = PLATTADDRESS_WRAP, mModeV = PLATTADDRESS_WRAP;
    bool mBilinear = false;
    float mScaleU = 0, mScaleV = 0;  // size, times 256 for bilinear (8 fraction bits)
};

SSampler MakeSampler(const SPlatRasterTexture& t, const SPlatRasterState& st) {
    SSampler s;
    s.mpTexels = t.mpTexels;
    s.mWidth = static_cast<int32_t>(t.mWidth);
    s.mHeight = static_cast<int32_t>(t.mHeight);
    s.mMaskU = (t.mWidth & (t.mWidth - 1)) == 0 ? s.mWidth - 1 : 0;
    s.mMaskV = (t.mHeight & (t.mHeight - 1)) == 0 ? s.mHeight - 1 : 0;
    s.mModeU = st.mAddressU;
    s.mModeV = st.mAddressV;
    s.mBilinear = st.mBilinear;
    const float scale = st.mBilinear ? 256.0f : 1.0f;
    s.mScaleU = static_cast<float>(t.mWidth) * scale;
    s.mScaleV = static_cast<float>(t.mHeight) * scale;
    return s;
}

inline int32_t Address(int32_t i, int32_t n, int32_t mask, uint32_t mode) {
    if (mode == PLATTADDRESS_CLAMP) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    if (mode == PLATTADDRESS_MIRROR) {
        const int64_t period = 2 * int64_t{n};
        const int64_t m = ((i % period) + period) % period;
        return static_cast<int32_t>(m < n ? m : period - 1 - m);
    }
    if (mask || n == 1) return i & mask;
    const int32_t m = i % n;
    return m < 0 ? m + n : m;
}

// A texel with its channels in 16-bit lanes (B, R, G, A from the bottom). The blend is per channel
// (a * (256 - w) + b * w + 128) >> 8; a lane holds at most 255 * 256 + 128, so none carries.
inline uint64_t Spread(uint32_t t) { return (t & 0x00FF00FFu) | uint64_t{t & 0xFF00FF00u} << 24; }
inline uint32_t Gather(uint64_t e) {
    return static_cast<uint32_t>(e & 0x00FF00FFu) | (static_cast<uint32_t>(e >> 24) & 0xFF00FF00u);
}
inline uint64_t LerpSpread(uint64_t a, uint64_t b, uint32_t w) {
    return ((a * (256 - w) + b * w + 0x0080008000800080u) >> 8) & 0x00FF00FF00FF00FFu;
}

PLATRASTER_INLINE uint32_t Sample(const SSampler& s, float u, float v) {
    if (!s.mBilinear) {
        const int32_t i = Address(FloorToInt(u * s.mScaleU), s.mWidth, s.mMaskU, s.mModeU);
        const int32_t j = Address(FloorToInt(v * s.mScaleV), s.mHeight, s.mMaskV, s.mModeV);
        return s.mpTexels[j * s.mWidth + i];
    }
    // Texel centres sit at +0.5: the position less half a texel, in 1/256 texels.
    const int32_t tu = FloorToInt(u * s.mScaleU - 128.0f), tv = FloorToInt(v * s.mScaleV - 128.0f);
    const int32_t i0 = tu >> 8, j0 = tv >> 8;
    const uint32_t wu = static_cast<uint32_t>(tu & 255), wv = static_cast<uint32_t>(tv & 255);
    const int32_t ia = Address(i0, s.mWidth, s.mMaskU, s.mModeU), ib = Address(i0 + 1, s.mWidth, s.mMaskU, s.mModeU);
    const int32_t ja = Address(j0, s.mHeight, s.mMaskV, s.mModeV) * s.mWidth;
    const int32_t jb = Address(j0 + 1, s.mHeight, s.mMaskV, s.mModeV) * s.mWidth;
    const uint64_t top = LerpSpread(Spread(s.mpTexels[ja + ia]), Spread(s.mpTexels[ja + ib]), wu);
    const uint64_t bottom = LerpSpread(Spread(s.mpTexels[jb + ia]), Spread(s.mpTexels[jb + ib]), wu);
    return Gather(LerpSpread(top, bottom, wv));
}

inline uint32_t Factor(uint32_t mode, uint32_t s, uint32_t sa, uint32_t d, uint32_t da) {
    switch (mode) {
        case PLATBLEND_ZERO: return 0;
        case PLATBLEND_ONE: return 255;
        case PLATBLEND_SRCCOLOR: return s;
        case PLATBLEND_INVSRCCOLOR: return 255 - s;
        case PLATBLEND_SRCALPHA: return sa;
        case PLATBLEND_INVSRCALPHA: return 255 - sa;
        case PLATBLEND_DESTALPHA: return da;
        case PLATBLEND_INVDESTALPHA: return 255 - da;
        case PLATBLEND_DESTCOLOR: return d;
        case PLATBLEND_INVDESTCOLOR: return 255 - d;
        default: return 255;
    }
}

// Applies one texture-stage operation to one channel.
inline uint32_t Combine(uint32_t op, uint32_t arg1, uint32_t arg2) {
    switch (op) {
        case PLATTOP_SELECTARG1: return arg1;
        case PLATTOP_SELECTARG2: return arg2;
        case PLATTOP_MODULATE: return Mul255(arg1, arg2);
        default: return arg2;  // disabled: the diffuse colour passes
    }
}

inline uint32_t Arg(uint32_t arg, uint32_t diffuse, uint32_t texel) { return arg == PLATTA_TEXTURE ? texel : diffuse; }

enum { A_RHW, A_U, A_V, A_Z, A_R, A_G, A_B, A_A, A_COUNT };

// Attribute k is mA0[k] + mDx[k] (x - mX0) + mDy[k] (y - mY0), stepped along a span by mStep[k], the
// float of mDx[k]. Planes side by side so that a span's start evaluates them in vector lanes.
struct STriangleSetup {
    double mX0, mY0;
    double mA0[A_COUNT], mDx[A_COUNT], mDy[A_COUNT];
    float mStep[A_COUNT];
};

void Attributes(const SPlatTLVertex& v, bool perspective, double out[A_COUNT]) {
    out[A_RHW] = v.rhw;
    out[A_U] = perspective ? static_cast<double>(v.u * v.rhw) : v.u;
    out[A_V] = perspective ? static_cast<double>(v.v * v.rhw) : v.v;
    out[A_Z] = v.z;
    out[A_R] = (v.mColour >> 16) & 0xFF;
    out[A_G] = (v.mColour >> 8) & 0xFF;
    out[A_B] = v.mColour & 0xFF;
    out[A_A] = v.mColour >> 24;
}

bool Finite(const SPlatTLVertex& v) {
    return std::fabs(v.x) <= PLATRASTER_GUARD && std::fabs(v.y) <= PLATRASTER_GUARD && std::isfinite(v.z) &&
           std::isfinite(v.rhw) && std::isfinite(v.u) && std::isfinite(v.v);
}

// Everything a span reads, gathered per triangle. Spans copy it into a local first: the pixel writes go
// through byte pointers, which would otherwise make the compiler reload every state per pixel.
struct SSpanContext {
    uint8_t* mpColour;
    int32_t mPitch;
    uint8_t* mpDepth;
    int32_t mDepthPitch;
    uint32_t mDepthBytes;
    uint32_t mDepthMax;
    bool mDepthTest, mDepthWrite;
    uint32_t mZPass;  // CompareMask of the depth function
    bool mFlat;
    uint32_t mFlatColour;
    bool mTexel, mPerspective;
    SSampler mSampler;
    uint32_t mColourOp, mColourArg1, mColourArg2, mAlphaOp, mAlphaArg1, mAlphaArg2;
    bool mAlphaTest;
    uint32_t mAlphaPass, mAlphaRef;
    bool mBlend;
    uint32_t mSrcBlend, mDestBlend;
    SChannel mRed, mGreen, mBlue, mAlpha;
};

// The inner loop is built for the common state combinations: the depth buffer's width (0: no test),
// the texture modulating the diffuse colour in colour and alpha, and the usual blend pairs. Every
// variant does the same arithmetic as the general one.
enum class EBlendKind { Off, SrcAlphaInvSrcAlpha, SrcAlphaOne, General };
// The target's format: 2 or 4 bytes of any channel masks, exactly 5-6-5 without alpha, or 8-8-8 red,
// green, blue from the top with 8 bits of alpha or none above them.
constexpr uint32_t FMT_565 = 565;
constexpr uint32_t FMT_8888 = 8888;

template <uint32_t FMT, uint32_t ZB, bool MOD, EBlendKind BL>
PLATRASTER_INLINE void Span(const SSpanContext& c, const STriangleSetup& su, int64_t y, int64_t xl, int64_t xr) {
    constexpr uint32_t BPP = FMT == 4 || FMT == FMT_8888 ? 4 : 2;
    float a[A_COUNT];
    const float* d = su.mStep;
    const double fx = static_cast<double>(xl) + 0.5 - su.mX0;
    const double fy = static_cast<double>(y) + 0.5 - su.mY0;
    for (int i = 0; i < A_COUNT; ++i)
        a[i] = static_cast<float>(su.mA0[i] + su.mDx[i] * fx + su.mDy[i] * fy);
    uint8_t* colour = c.mpColour + y * c.mPitch + xl * static_cast<int64_t>(BPP);
    uint8_t* depth = c.mpDepth ? c.mpDepth + y * c.mDepthPitch + xl * static_cast<int64_t>(c.mDepthBytes) : nullptr;
    // A colour whose steps are all zero stays what it is at the span's start (x + 0 is x).
    uint32_t dr, dg, db, da;
    if (c.mFlat) {
        dr = (c.mFlatColour >> 16) & 0xFF, dg = (c.mFlatColour >> 8) & 0xFF, db = c.mFlatColour & 0xFF;
        da = c.mFlatColour >> 24;
    } else {
        dr = Clamp8(a[A_R]), dg = Clamp8(a[A_G]), db = Clamp8(a[A_B]), da = Clamp8(a[A_A]);
    }
    const bool varying = !c.mFlat && !(d[A_R] == 0.0f && d[A_G] == 0.0f && d[A_B] == 0.0f && d[A_A] == 0.0f);
    for (int64_t x = xl; x <= xr; ++x) {
        do {
            uint32_t zq = 0;
            if constexpr (ZB != 0) {
                zq = QuantiseDepth(a[A_Z], c.mDepthMax);
                uint32_t old = 0;
                if constexpr (ZB == 2) {
                    uint16_t o16;
                    std::memcpy(&o16, depth, 2);
                    old = o16;
                } else {
                    std::memcpy(&old, depth, 4);
                }
                if (!Passes(c.mZPass, zq, old)) break;
            }
            if (varying) dr = Clamp8(a[A_R]), dg = Clamp8(a[A_G]), db = Clamp8(a[A_B]), da = Clamp8(a[A_A]);
            uint32_t texel = 0xFFFFFFFFu;
            if (c.mTexel) {
                float u = a[A_U], v = a[A_V];
                if (c.mPerspective) {
                    const float w = 1.0f / a[A_RHW];
                    u *= w;
                    v *= w;
                }
                texel = Sample(c.mSampler, u, v);
            }
            const uint32_t tr = (texel >> 16) & 0xFF, tgc = (texel >> 8) & 0xFF, tb = texel & 0xFF, ta = texel >> 24;
            uint32_t sr, sg, sb, sa;
            if constexpr (MOD) {
                sr = Mul255(tr, dr), sg = Mul255(tgc, dg), sb = Mul255(tb, db), sa = Mul255(ta, da);
            } else {
                sr = Combine(c.mColourOp, Arg(c.mColourArg1, dr, tr), Arg(c.mColourArg2, dr, tr));
                sg = Combine(c.mColourOp, Arg(c.mColourArg1, dg, tgc), Arg(c.mColourArg2, dg, tgc));
                sb = Combine(c.mColourOp, Arg(c.mColourArg1, db, tb), Arg(c.mColourArg2, db, tb));
                sa = Combine(c.mAlphaOp, Arg(c.mAlphaArg1, da, ta), Arg(c.mAlphaArg2, da, ta));
            }
            if (c.mAlphaTest && !Passes(c.mAlphaPass, sa, c.mAlphaRef)) break;

            if constexpr (BL != EBlendKind::Off) {
                uint32_t pixel;
                if constexpr (BPP == 2) {
                    uint16_t p16;
                    std::memcpy(&p16, colour, 2);
                    pixel = p16;
                } else {
                    std::memcpy(&pixel, colour, 4);
                }
                uint32_t xr8, xg8, xb8, xa8;
                if constexpr (FMT == FMT_565) {
                    const uint32_t r5 = pixel >> 11 & 31, g6 = pixel >> 5 & 63, b5 = pixel & 31;
                    xr8 = r5 << 3 | r5 >> 2, xg8 = g6 << 2 | g6 >> 4, xb8 = b5 << 3 | b5 >> 2, xa8 = 255;
                } else if constexpr (FMT == FMT_8888) {
                    xr8 = pixel >> 16 & 0xFF, xg8 = pixel >> 8 & 0xFF, xb8 = pixel & 0xFF;
                    xa8 = c.mAlpha.mMask ? pixel >> 24 : 255;
                } else {
                    xr8 = Decode(pixel, c.mRed, 0), xg8 = Decode(pixel, c.mGreen, 0), xb8 = Decode(pixel, c.mBlue, 0);
                    xa8 = Decode(pixel, c.mAlpha, 255);
                }
                if constexpr (BL == EBlendKind::SrcAlphaInvSrcAlpha) {
                    const uint32_t ia = 255 - sa;
                    sr = std::min<uint32_t>(255, Mul255(sr, sa) + Mul255(xr8, ia));
                    sg = std::min<uint32_t>(255, Mul255(sg, sa) + Mul255(xg8, ia));
                    sb = std::min<uint32_t>(255, Mul255(sb, sa) + Mul255(xb8, ia));
                    sa = std::min<uint32_t>(255, Mul255(sa, sa) + Mul255(xa8, ia));
                } else if constexpr (BL == EBlendKind::SrcAlphaOne) {
                    sr = std::min<uint32_t>(255, Mul255(sr, sa) + Mul255(xr8, 255));
                    sg = std::min<uint32_t>(255, Mul255(sg, sa) + Mul255(xg8, 255));
                    sb = std::min<uint32_t>(255, Mul255(sb, sa) + Mul255(xb8, 255));
                    sa = std::min<uint32_t>(255, Mul255(sa, sa) + Mul255(xa8, 255));
                } else {
                    const uint32_t or8 =
                        std::min<uint32_t>(255, Mul255(sr, Factor(c.mSrcBlend, sr, sa, xr8, xa8)) +
                                                    Mul255(xr8, Factor(c.mDestBlend, sr, sa, xr8, xa8)));
                    const uint32_t og8 =
                        std::min<uint32_t>(255, Mul255(sg, Factor(c.mSrcBlend, sg, sa, xg8, xa8)) +
                                                    Mul255(xg8, Factor(c.mDestBlend, sg, sa, xg8, xa8)));
                    const uint32_t ob8 =
                        std::min<uint32_t>(255, Mul255(sb, Factor(c.mSrcBlend, sb, sa, xb8, xa8)) +
                                                    Mul255(xb8, Factor(c.mDestBlend, sb, sa, xb8, xa8)));
                    const uint32_t oa8 =
                        std::min<uint32_t>(255, Mul255(sa, Factor(c.mSrcBlend, sa, sa, xa8, xa8)) +
                                                    Mul255(xa8, Factor(c.mDestBlend, sa, sa, xa8, xa8)));
                    sr = or8, sg = og8, sb = ob8, sa = oa8;
                }
            }
            uint32_t pixel;
            if constexpr (FMT == FMT_565)
                pixel = (sr >> 3) << 11 | (sg >> 2) << 5 | sb >> 3;
            else if constexpr (FMT == FMT_8888)
                pixel = (sa << 24 & c.mAlpha.mMask) | sr << 16 | sg << 8 | sb;
            else
                pixel = Encode(sr, c.mRed) | Encode(sg, c.mGreen) | Encode(sb, c.mBlue) | Encode(sa, c.mAlpha);
            if constexpr (BPP == 2) {
                const uint16_t p16 = static_cast<uint16_t>(pixel);
                std::memcpy(colour, &p16, 2);
            } else {
                std::memcpy(colour, &pixel, 4);
            }
            if (ZB != 0 && c.mDepthWrite) {
                if constexpr (ZB == 2) {
                    const uint16_t z16 = static_cast<uint16_t>(zq);
                    std::memcpy(depth, &z16, 2);
                } else {
                    std::memcpy(depth, &zq, 4);
                }
            }
        } while (false);
        for (int i = 0; i < A_COUNT; ++i)
            a[i] += d[i];
        colour += BPP;
        if (depth) depth += c.mDepthBytes;
    }
}

// Edge i's span limit on successive rows, FloorDiv(c, |k|) kept as quotient and remainder and stepped
// by the row's increment of c, so no row divides.
struct SEdgeWalk {
    int64_t mK;        // 16 ey: > 0 bounds the right end, < 0 the left end, 0 all or nothing
    int64_t mC;        // only for mK == 0
    int64_t mQ, mR;    // c = mQ |k| + mR, 0 <= mR < |k|
    int64_t mDq, mDr;  // the row step the same way
    int64_t mStep;
};

template <uint32_t FMT, uint32_t ZB, bool MOD, EBlendKind BL>
void Rows(const SSpanContext& context, const STriangleSetup& su, SEdgeWalk (&e)[3], int64_t rowFirst, int64_t rowLast,
          int64_t colFirst, int64_t colLast) {
    const SSpanContext c = context;
    for (int64_t y = rowFirst; y <= rowLast; ++y) {
        int64_t xl = colFirst, xr = colLast;
        for (SEdgeWalk& w : e) {
            if (w.mK > 0)
                xr = std::min(xr, w.mQ);
            else if (w.mK < 0)
                xl = std::max(xl, -w.mQ);
            else if (w.mC < 0)
                xr = xl - 1;
            if (w.mK != 0) {
                const int64_t k = w.mK > 0 ? w.mK : -w.mK;
                w.mQ += w.mDq;
                w.mR += w.mDr;
                if (w.mR >= k) w.mR -= k, ++w.mQ;
            } else {
                w.mC += w.mStep;
            }
        }
        if (xl <= xr) Span<FMT, ZB, MOD, BL>(c, su, y, xl, xr);
    }
}

template <uint32_t FMT, uint32_t ZB, bool MOD>
auto PickBlend(EBlendKind bl) {
    switch (bl) {
        case EBlendKind::Off: return &Rows<FMT, ZB, MOD, EBlendKind::Off>;
        case EBlendKind::SrcAlphaInvSrcAlpha: return &Rows<FMT, ZB, MOD, EBlendKind::SrcAlphaInvSrcAlpha>;
        case EBlendKind::SrcAlphaOne: return &Rows<FMT, ZB, MOD, EBlendKind::SrcAlphaOne>;
        default: return &Rows<FMT, ZB, MOD, EBlendKind::General>;
    }
}

template <uint32_t FMT, uint32_t ZB>
auto PickModulate(bool mod, EBlendKind bl) {
    return mod ? PickBlend<FMT, ZB, true>(bl) : PickBlend<FMT, ZB, false>(bl);
}

template <uint32_t FMT>
auto PickRows(uint32_t zb, bool mod, EBlendKind bl) {
    return zb == 2   ? PickModulate<FMT, 2>(mod, bl)
           : zb == 4 ? PickModulate<FMT, 4>(mod, bl)
                     : PickModulate<FMT, 0>(mod, bl);
}

// Pixels [x0, x1) of a row, each the first bytes of value; the common widths get loops of their own.
void FillRow(uint8_t* pRow, int64_t x0, int64_t x1, uint32_t bytes, uint32_t value) {
    if (bytes == 2) {
        uint16_t v16;
        std::memcpy(&v16, &value, 2);
        for (int64_t x = x0; x < x1; ++x)
            std::memcpy(pRow + x * 2, &v16, 2);
    } else if (bytes == 4) {
        for (int64_t x = x0; x < x1; ++x)
            std::memcpy(pRow + x * 4, &value, 4);
    } else {
        for (int64_t x = x0; x < x1; ++x)
            std::memcpy(pRow + x * bytes, &value, bytes);
    }
}
}  // namespace

int64_t PlatRaster_FloatToInt(double value) { return ToInt(value); }

uint32_t PlatRaster_Expand(uint32_t texel, const SPlatPixelFormat& f) {
    return Decode(texel, Channel(f.mAlphaMask), 255) << 24 | Decode(texel, Channel(f.mRedMask), 0) << 16 |
           Decode(texel, Channel(f.mGreenMask), 0) << 8 | Decode(texel, Channel(f.mBlueMask), 0);
}

void PlatRaster_Triangle(const SPlatRasterState& st, const SPlatRasterTarget& tg, const SPlatRasterTexture* pTex,
                         const SPlatTLVertex& va, const SPlatTLVertex& vb, const SPlatTLVertex& vc) {
    if (!tg.mpColour || (tg.mBytesPerPixel != 2 && tg.mBytesPerPixel != 4)) return;
    if (!Finite(va) || !Finite(vb) || !Finite(vc)) return;
    if (st.mX0 >= st.mX1 || st.mY0 >= st.mY1) return;
    if (pTex && (!pTex->mpTexels || pTex->mWidth == 0 || pTex->mHeight == 0)) pTex = nullptr;

    const SPlatTLVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = ToInt(std::floor(static_cast<double>(v[i]->x) * SUBPIXEL + 0.5));
        Y[i] = ToInt(std::floor(static_cast<double>(v[i]->y) * SUBPIXEL + 0.5));
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    // Positive area is clockwise on the screen (y down): the front face unless culling says otherwise.
    if ((st.mCull == PLATCULL_CCW && area < 0) || (st.mCull == PLATCULL_CW && area > 0)) return;
    const uint32_t flatColour = va.mColour;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    STriangleSetup su;
    const double x0 = static_cast<double>(X[0]) / SUBPIXEL, y0 = static_cast<double>(Y[0]) / SUBPIXEL;
    const double x1 = static_cast<double>(X[1]) / SUBPIXEL - x0, y1 = static_cast<double>(Y[1]) / SUBPIXEL - y0;
    const double x2 = static_cast<double>(X[2]) / SUBPIXEL - x0, y2 = static_cast<double>(Y[2]) / SUBPIXEL - y0;
    const double det = x1 * y2 - x2 * y1;
    su.mX0 = x0;
    su.mY0 = y0;
    double at[3][A_COUNT];
    for (int i = 0; i < 3; ++i)
        Attributes(*v[i], st.mPerspective, at[i]);
    for (int k = 0; k < A_COUNT; ++k) {
        const double d1 = at[1][k] - at[0][k], d2 = at[2][k] - at[0][k];
        su.mA0[k] = at[0][k];
        su.mDx[k] = (d1 * y2 - d2 * y1) / det;
        su.mDy[k] = (d2 * x1 - d1 * x2) / det;
        su.mStep[k] = static_cast<float>(su.mDx[k]);
    }

    // Edge i runs from vertex i to i + 1; the inside is where every edge function is >= 0. Pixels on
    // a top edge (horizontal, going right) or a left edge (going up) belong to the triangle.
    int64_t ex[3], ey[3], bias[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        ex[i] = X[j] - X[i];
        ey[i] = Y[j] - Y[i];
        bias[i] = (ey[i] < 0 || (ey[i] == 0 && ex[i] > 0)) ? 0 : -1;
    }
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t rowFirst = std::max<int64_t>(st.mY0, FloorDiv(minY, SUBPIXEL) - 1);
    const int64_t rowLast = std::min<int64_t>(st.mY1 - 1, FloorDiv(maxY, SUBPIXEL) + 1);
    const int64_t colFirst = std::max<int64_t>(st.mX0, FloorDiv(minX, SUBPIXEL) - 1);
    const int64_t colLast = std::min<int64_t>(st.mX1 - 1, FloorDiv(maxX, SUBPIXEL) + 1);
    SSpanContext cx;
    cx.mpColour = tg.mpColour;
    cx.mPitch = tg.mPitch;
    cx.mpDepth = tg.mpDepth;
    cx.mDepthPitch = tg.mDepthPitch;
    cx.mDepthBytes = tg.mDepthBytes;
    cx.mDepthMax = tg.mDepthMax;
    cx.mDepthTest = tg.mpDepth && st.mZEnable;
    cx.mDepthWrite = cx.mDepthTest && st.mZWrite;
    cx.mZPass = CompareMask(st.mZFunc);
    cx.mFlat = st.mShade == PLATSHADE_FLAT;
    cx.mFlatColour = flatColour;
    cx.mTexel = pTex && (st.mColourArg1 == PLATTA_TEXTURE || st.mColourArg2 == PLATTA_TEXTURE ||
                         st.mAlphaArg1 == PLATTA_TEXTURE || st.mAlphaArg2 == PLATTA_TEXTURE);
    cx.mPerspective = st.mPerspective;
    if (pTex) cx.mSampler = MakeSampler(*pTex, st);
    cx.mColourOp = st.mColourOp;
    cx.mColourArg1 = st.mColourArg1;
    cx.mColourArg2 = st.mColourArg2;
    cx.mAlphaOp = st.mAlphaOp;
    cx.mAlphaArg1 = st.mAlphaArg1;
    cx.mAlphaArg2 = st.mAlphaArg2;
    cx.mAlphaTest = st.mAlphaTest;
    cx.mAlphaPass = CompareMask(st.mAlphaFunc);
    cx.mAlphaRef = st.mAlphaRef & 0xFF;
    cx.mBlend = st.mBlend;
    cx.mSrcBlend = st.mSrcBlend;
    cx.mDestBlend = st.mDestBlend;
    cx.mRed = Channel(tg.mRedMask);
    cx.mGreen = Channel(tg.mGreenMask);
    cx.mBlue = Channel(tg.mBlueMask);
    cx.mAlpha = Channel(tg.mAlphaMask);
    if (rowFirst > rowLast || colFirst > colLast) return;
    // A small triangle's rows lie scattered over the target: ask for all their cache lines at once
    // rather than waiting for each row's in turn.
    constexpr int64_t LINE = 64, PREFETCH_ROWS = 64;
    const int64_t width = colLast - colFirst + 1;
    const int64_t rowBytes = width * static_cast<int64_t>(tg.mBytesPerPixel);
    const int64_t depthBytes = cx.mDepthTest ? width * static_cast<int64_t>(tg.mDepthBytes) : 0;
    // A row of up to two lines' width touches at most three: its first byte, middle and last.
    if (rowLast - rowFirst < PREFETCH_ROWS && rowBytes <= 2 * LINE && depthBytes <= 2 * LINE)
        for (int64_t y = rowFirst; y <= rowLast; ++y) {
            const uint8_t* row = tg.mpColour + y * tg.mPitch + colFirst * static_cast<int64_t>(tg.mBytesPerPixel);
            __builtin_prefetch(row, 1);
            __builtin_prefetch(row + rowBytes / 2, 1);
            __builtin_prefetch(row + rowBytes - 1, 1);
            if (depthBytes) {
                const uint8_t* zrow = tg.mpDepth + y * tg.mDepthPitch + colFirst * static_cast<int64_t>(tg.mDepthBytes);
                __builtin_prefetch(zrow, 1);
                __builtin_prefetch(zrow + depthBytes / 2, 1);
                __builtin_prefetch(zrow + depthBytes - 1, 1);
            }
        }
    SEdgeWalk walk[3];
    const int64_t py = rowFirst * SUBPIXEL + SUBPIXEL / 2;
    for (int i = 0; i < 3; ++i) {
        // E(x) = ex * (py - Yi) - ey * (16x + 8 - Xi) = c - 16 ey x, wanted c + bias >= 16 ey x: the
        // right end is FloorDiv(c, k) for k > 0, the left end CeilDiv(-c, -k) = -FloorDiv(c, -k) for k < 0.
        SEdgeWalk& w = walk[i];
        w.mC = ex[i] * (py - Y[i]) - ey[i] * (SUBPIXEL / 2 - X[i]) + bias[i];
        w.mK = SUBPIXEL * ey[i];
        w.mStep = ex[i] * SUBPIXEL;
        w.mQ = w.mR = w.mDq = w.mDr = 0;
        if (w.mK != 0) {
            const int64_t k = w.mK > 0 ? w.mK : -w.mK;
            w.mQ = FloorDiv(w.mC, k);
            w.mR = w.mC - w.mQ * k;
            w.mDq = FloorDiv(w.mStep, k);
            w.mDr = w.mStep - w.mDq * k;
        }
    }
    const uint32_t zb = !cx.mDepthTest ? 0 : cx.mDepthBytes == 2 ? 2 : 4;
    const auto texArg = [](uint32_t arg1, uint32_t arg2) {
        return (arg1 == PLATTA_TEXTURE) != (arg2 == PLATTA_TEXTURE);
    };
    const bool mod = st.mColourOp == PLATTOP_MODULATE && st.mAlphaOp == PLATTOP_MODULATE &&
                     texArg(st.mColourArg1, st.mColourArg2) && texArg(st.mAlphaArg1, st.mAlphaArg2);
    EBlendKind bl = EBlendKind::General;
    if (!st.mBlend)
        bl = EBlendKind::Off;
    else if (st.mSrcBlend == PLATBLEND_SRCALPHA && st.mDestBlend == PLATBLEND_INVSRCALPHA)
        bl = EBlendKind::SrcAlphaInvSrcAlpha;
    else if (st.mSrcBlend == PLATBLEND_SRCALPHA && st.mDestBlend == PLATBLEND_ONE)
        bl = EBlendKind::SrcAlphaOne;
    using FRows =
        void (*)(const SSpanContext&, const STriangleSetup&, SEdgeWalk(&)[3], int64_t, int64_t, int64_t, int64_t);
    const bool is565 = tg.mBytesPerPixel == 2 && tg.mRedMask == 0xF800 && tg.mGreenMask == 0x07E0 &&
                       tg.mBlueMask == 0x001F && tg.mAlphaMask == 0;
    const bool is8888 = tg.mBytesPerPixel == 4 && tg.mRedMask == 0x00FF0000 && tg.mGreenMask == 0x0000FF00 &&
                        tg.mBlueMask == 0x000000FF && (tg.mAlphaMask == 0 || tg.mAlphaMask == 0xFF000000u);
    FRows rows = is565                    ? PickRows<FMT_565>(zb, mod, bl)
                 : is8888                 ? PickRows<FMT_8888>(zb, mod, bl)
                 : tg.mBytesPerPixel == 2 ? PickRows<2>(zb, mod, bl)
                                          : PickRows<4>(zb, mod, bl);
    rows(cx, su, walk, rowFirst, rowLast, colFirst, colLast);
}

void PlatRaster_Clear(const SPlatRasterState& st, const SPlatRasterTarget& tg, bool colour, uint32_t argb, bool depth,
                      float z) {
    if (st.mX0 >= st.mX1 || st.mY0 >= st.mY1) return;
    const uint32_t pixel = Encode((argb >> 16) & 0xFF, Channel(tg.mRedMask)) |
                           Encode((argb >> 8) & 0xFF, Channel(tg.mGreenMask)) |
                           Encode(argb & 0xFF, Channel(tg.mBlueMask)) | Encode(argb >> 24, Channel(tg.mAlphaMask));
    const uint32_t zq = QuantiseDepth(z, tg.mDepthMax);
    for (int64_t y = st.mY0; y < st.mY1; ++y) {
        if (colour && tg.mpColour) FillRow(tg.mpColour + y * tg.mPitch, st.mX0, st.mX1, tg.mBytesPerPixel, pixel);
        if (depth && tg.mpDepth) FillRow(tg.mpDepth + y * tg.mDepthPitch, st.mX0, st.mX1, tg.mDepthBytes, zq);
    }
}

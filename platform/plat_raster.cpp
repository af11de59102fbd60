// The reference rasteriser: exact integer coverage with the top-left rule, float attribute planes
// evaluated in a fixed order, 8-bit integer colour arithmetic.
#include "platform/plat_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int64_t SUBPIXEL = 16;  // vertices snap to 1/16 pixel
constexpr int64_t INT_LIMIT = INT64_C(4000000000000000000);

inline int64_t ToInt(double v) {
    if (v != v) return 0;
    if (v >= static_cast<double>(INT_LIMIT)) return INT_LIMIT;
    if (v <= -static_cast<double>(INT_LIMIT)) return -INT_LIMIT;
    return static_cast<int64_t>(v);
}

// Floor and ceiling of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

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
};

SChannel Channel(uint32_t mask) {
    SChannel c;
    c.mMask = mask;
    c.mShift = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
    c.mBits = static_cast<uint32_t>(__builtin_popcount(mask));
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

inline uint32_t Encode(uint32_t v8, const SChannel& c) {
    if (c.mBits == 0) return 0;
    uint32_t v = c.mBits >= 8 ? v8 << (c.mBits - 8) : v8 >> (8 - c.mBits);
    return (v << c.mShift) & c.mMask;
}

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

inline uint32_t QuantiseDepth(float z, uint32_t max) {
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return max;
    double q = static_cast<double>(z) * static_cast<double>(max) + 0.5;
    return q >= static_cast<double>(max) ? max : static_cast<uint32_t>(q);
}

inline int64_t Address(int64_t i, int64_t n, uint32_t mode) {
    switch (mode) {
        case PLATTADDRESS_CLAMP: return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case PLATTADDRESS_MIRROR: {
            int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
            return m < n ? m : 2 * n - 1 - m;
        }
        default: return ((i % n) + n) % n;
    }
}

inline uint32_t Lerp8(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
    return (a * (256 - w) + b * w + 128) >> 8;
}

inline uint32_t LerpTexel(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t r = 0;
    for (uint32_t s = 0; s < 32; s += 8)
        r |= Lerp8((a >> s) & 0xFF, (b >> s) & 0xFF, w) << s;
    return r;
}

uint32_t Sample(const SPlatRasterTexture& t, const SPlatRasterState& st, float u, float v) {
    const int64_t w = t.mWidth, h = t.mHeight;
    if (!st.mBilinear) {
        int64_t i = Address(ToInt(std::floor(u * static_cast<float>(w))), w, st.mAddressU);
        int64_t j = Address(ToInt(std::floor(v * static_cast<float>(h))), h, st.mAddressV);
        return t.mpTexels[j * w + i];
    }
    float tu = u * static_cast<float>(w) - 0.5f;
    float tv = v * static_cast<float>(h) - 0.5f;
    float fu = std::floor(tu), fv = std::floor(tv);
    int64_t i0 = ToInt(fu), j0 = ToInt(fv);
    uint32_t wu = static_cast<uint32_t>(std::clamp<int64_t>(ToInt((tu - fu) * 256.0f), 0, 255));
    uint32_t wv = static_cast<uint32_t>(std::clamp<int64_t>(ToInt((tv - fv) * 256.0f), 0, 255));
    int64_t ia = Address(i0, w, st.mAddressU), ib = Address(i0 + 1, w, st.mAddressU);
    int64_t ja = Address(j0, h, st.mAddressV), jb = Address(j0 + 1, h, st.mAddressV);
    uint32_t top = LerpTexel(t.mpTexels[ja * w + ia], t.mpTexels[ja * w + ib], wu);
    uint32_t bottom = LerpTexel(t.mpTexels[jb * w + ia], t.mpTexels[jb * w + ib], wu);
    return LerpTexel(top, bottom, wv);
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

struct SPlane {
    double mA0, mDx, mDy;
};

struct STriangleSetup {
    double mX0, mY0;
    SPlane mPlanes[A_COUNT];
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

template <uint32_t BPP>
void Span(const SPlatRasterState& st, const SPlatRasterTarget& tg, const SPlatRasterTexture* pTex,
          const STriangleSetup& su, bool flat, uint32_t flatColour, int64_t y, int64_t xl, int64_t xr) {
    float a[A_COUNT], d[A_COUNT];
    const double fx = static_cast<double>(xl) + 0.5 - su.mX0;
    const double fy = static_cast<double>(y) + 0.5 - su.mY0;
    for (int i = 0; i < A_COUNT; ++i) {
        const SPlane& p = su.mPlanes[i];
        a[i] = static_cast<float>(p.mA0 + p.mDx * fx + p.mDy * fy);
        d[i] = static_cast<float>(p.mDx);
    }
    const SChannel cr = Channel(tg.mRedMask), cg = Channel(tg.mGreenMask), cb = Channel(tg.mBlueMask),
                   ca = Channel(tg.mAlphaMask);
    uint8_t* colour = tg.mpColour + y * tg.mPitch + xl * static_cast<int64_t>(BPP);
    uint8_t* depth = tg.mpDepth ? tg.mpDepth + y * tg.mDepthPitch + xl * static_cast<int64_t>(tg.mDepthBytes) : nullptr;
    const bool depthTest = depth && st.mZEnable;
    const bool depthWrite = depthTest && st.mZWrite;
    const bool textured = pTex && pTex->mpTexels;
    const bool needTexel = textured && (st.mColourArg1 == PLATTA_TEXTURE || st.mColourArg2 == PLATTA_TEXTURE ||
                                        st.mAlphaArg1 == PLATTA_TEXTURE || st.mAlphaArg2 == PLATTA_TEXTURE);
    for (int64_t x = xl; x <= xr; ++x) {
        do {
            uint32_t zq = 0;
            if (depthTest) {
                zq = QuantiseDepth(a[A_Z], tg.mDepthMax);
                uint32_t old = 0;
                if (tg.mDepthBytes == 2) {
                    uint16_t o16;
                    std::memcpy(&o16, depth, 2);
                    old = o16;
                } else {
                    std::memcpy(&old, depth, 4);
                }
                if (!Compare(st.mZFunc, zq, old)) break;
            }
            uint32_t dr, dg, db, da;
            if (flat) {
                dr = (flatColour >> 16) & 0xFF, dg = (flatColour >> 8) & 0xFF, db = flatColour & 0xFF;
                da = flatColour >> 24;
            } else {
                dr = Clamp8(a[A_R]), dg = Clamp8(a[A_G]), db = Clamp8(a[A_B]), da = Clamp8(a[A_A]);
            }
            uint32_t texel = 0xFFFFFFFFu;
            if (needTexel) {
                float u = a[A_U], v = a[A_V];
                if (st.mPerspective) {
                    float w = 1.0f / a[A_RHW];
                    u *= w;
                    v *= w;
                }
                texel = Sample(*pTex, st, u, v);
            }
            const uint32_t tr = (texel >> 16) & 0xFF, tgc = (texel >> 8) & 0xFF, tb = texel & 0xFF, ta = texel >> 24;
            uint32_t sr = Combine(st.mColourOp, Arg(st.mColourArg1, dr, tr), Arg(st.mColourArg2, dr, tr));
            uint32_t sg = Combine(st.mColourOp, Arg(st.mColourArg1, dg, tgc), Arg(st.mColourArg2, dg, tgc));
            uint32_t sb = Combine(st.mColourOp, Arg(st.mColourArg1, db, tb), Arg(st.mColourArg2, db, tb));
            uint32_t sa = Combine(st.mAlphaOp, Arg(st.mAlphaArg1, da, ta), Arg(st.mAlphaArg2, da, ta));
            if (st.mAlphaTest && !Compare(st.mAlphaFunc, sa, st.mAlphaRef & 0xFF)) break;

            uint32_t pixel;
            if constexpr (BPP == 2) {
                uint16_t p16;
                std::memcpy(&p16, colour, 2);
                pixel = p16;
            } else {
                std::memcpy(&pixel, colour, 4);
            }
            if (st.mBlend) {
                const uint32_t xr8 = Decode(pixel, cr, 0), xg8 = Decode(pixel, cg, 0), xb8 = Decode(pixel, cb, 0),
                               xa8 = Decode(pixel, ca, 255);
                sr = std::min<uint32_t>(255, Mul255(sr, Factor(st.mSrcBlend, sr, sa, xr8, xa8)) +
                                                 Mul255(xr8, Factor(st.mDestBlend, sr, sa, xr8, xa8)));
                sg = std::min<uint32_t>(255, Mul255(sg, Factor(st.mSrcBlend, sg, sa, xg8, xa8)) +
                                                 Mul255(xg8, Factor(st.mDestBlend, sg, sa, xg8, xa8)));
                sb = std::min<uint32_t>(255, Mul255(sb, Factor(st.mSrcBlend, sb, sa, xb8, xa8)) +
                                                 Mul255(xb8, Factor(st.mDestBlend, sb, sa, xb8, xa8)));
                sa = std::min<uint32_t>(255, Mul255(sa, Factor(st.mSrcBlend, sa, sa, xa8, xa8)) +
                                                 Mul255(xa8, Factor(st.mDestBlend, sa, sa, xa8, xa8)));
            }
            pixel = Encode(sr, cr) | Encode(sg, cg) | Encode(sb, cb) | Encode(sa, ca);
            if constexpr (BPP == 2) {
                uint16_t p16 = static_cast<uint16_t>(pixel);
                std::memcpy(colour, &p16, 2);
            } else {
                std::memcpy(colour, &pixel, 4);
            }
            if (depthWrite) {
                if (tg.mDepthBytes == 2) {
                    uint16_t z16 = static_cast<uint16_t>(zq);
                    std::memcpy(depth, &z16, 2);
                } else {
                    std::memcpy(depth, &zq, 4);
                }
            }
        } while (false);
        for (int i = 0; i < A_COUNT; ++i)
            a[i] += d[i];
        colour += BPP;
        if (depth) depth += tg.mDepthBytes;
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
        su.mPlanes[k] = {at[0][k], (d1 * y2 - d2 * y1) / det, (d2 * x1 - d1 * x2) / det};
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
    const bool flat = st.mShade == PLATSHADE_FLAT;
    for (int64_t y = rowFirst; y <= rowLast; ++y) {
        const int64_t py = y * SUBPIXEL + SUBPIXEL / 2;
        int64_t xl = colFirst, xr = colLast;
        for (int i = 0; i < 3 && xl <= xr; ++i) {
            // E(x) = ex * (py - Yi) - ey * (16x + 8 - Xi) = c - 16 ey x, wanted c + bias >= 16 ey x.
            const int64_t c = ex[i] * (py - Y[i]) - ey[i] * (SUBPIXEL / 2 - X[i]) + bias[i];
            const int64_t k = SUBPIXEL * ey[i];
            if (k > 0)
                xr = std::min(xr, FloorDiv(c, k));
            else if (k < 0)
                xl = std::max(xl, CeilDiv(-c, -k));
            else if (c < 0)
                xr = xl - 1;
        }
        if (xl > xr) continue;
        if (tg.mBytesPerPixel == 2)
            Span<2>(st, tg, pTex, su, flat, flatColour, y, xl, xr);
        else
            Span<4>(st, tg, pTex, su, flat, flatColour, y, xl, xr);
    }
}

void PlatRaster_Clear(const SPlatRasterState& st, const SPlatRasterTarget& tg, bool colour, uint32_t argb, bool depth,
                      float z) {
    if (st.mX0 >= st.mX1 || st.mY0 >= st.mY1) return;
    const uint32_t pixel = Encode((argb >> 16) & 0xFF, Channel(tg.mRedMask)) |
                           Encode((argb >> 8) & 0xFF, Channel(tg.mGreenMask)) |
                           Encode(argb & 0xFF, Channel(tg.mBlueMask)) | Encode(argb >> 24, Channel(tg.mAlphaMask));
    const uint32_t zq = QuantiseDepth(z, tg.mDepthMax);
    for (int64_t y = st.mY0; y < st.mY1; ++y) {
        if (colour && tg.mpColour)
            for (int64_t x = st.mX0; x < st.mX1; ++x)
                std::memcpy(tg.mpColour + y * tg.mPitch + x * tg.mBytesPerPixel, &pixel, tg.mBytesPerPixel);
        if (depth && tg.mpDepth)
            for (int64_t x = st.mX0; x < st.mX1; ++x)
                std::memcpy(tg.mpDepth + y * tg.mDepthPitch + x * tg.mDepthBytes, &zq, tg.mDepthBytes);
    }
}

// The software rasteriser's span fill routines in portable C++: flat, smooth, textured and blended spans
// written into a 5-6-5 line, with 2.14 colours in 16-bit lanes (blue, green, red) and 1-5-5-5 texels.
#include <cstring>

#include "render/softrend.h"

namespace {

// Every routine writes green with five significant bits: bits 6-10, bit 5 left 0.
inline uint16_t Pack(int32_t blue, int32_t green, int32_t red) {
    return uint16_t(uint32_t(blue) | uint32_t(green) << 6 | uint32_t(red) << 11);
}

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The high half of a signed 16 x 16 product.
inline int32_t MulHigh(int32_t a, int16_t b) { return (a * int32_t(b)) >> 16; }

struct SLanes {
    int16_t b, g, r;
    void Load(const SSoftSpan* p) {
        b = p->mColour[0];
        g = p->mColour[1];
        r = p->mColour[2];
    }
};

struct STexWalk {
    const uint16_t* mpTexels;
    uint32_t mRowMask, mColumnMask;
    uint32_t mU, mV, mUStep, mVStep;  // unsigned: the coordinates wrap
    explicit STexWalk(const SSoftSpan* p)
        : mpTexels(p->mpTexels),
          mRowMask(p->mRowMask),
          mColumnMask(p->mColumnMask),
          mU(uint32_t(p->mU)),
          mV(uint32_t(p->mV)),
          mUStep(uint32_t(p->mUStep)),
          mVStep(uint32_t(p->mVStep)) {}
    uint16_t Next() {
        const uint16_t t = mpTexels[((mV >> 8) & mRowMask) + ((mU >> 8) & mColumnMask)];
        mV += mVStep;
        mU += mUStep;
        return t;
    }
};

inline int32_t TexBlue8(uint16_t t) { return (t & 0x1F) << 3; }
inline int32_t TexGreen8(uint16_t t) { return ((t >> 5) & 0x1F) << 3; }
inline int32_t TexRed8(uint16_t t) { return ((t >> 10) & 0x1F) << 3; }
// A destination channel as read for blending: green keeps its upper five bits.
inline int32_t DestBlue8(uint16_t d) { return (d & 0x1F) << 3; }
inline int32_t DestGreen8(uint16_t d) { return ((d >> 6) & 0x1F) << 3; }
inline int32_t DestRed8(uint16_t d) { return (d >> 11) << 3; }

inline uint16_t Modulate(uint16_t t, const SLanes& c) {
    return Pack(Clamp255(MulHigh(TexBlue8(t), c.b)) >> 1, Clamp255(MulHigh(TexGreen8(t), c.g)) >> 1,
                Clamp255(MulHigh(TexRed8(t), c.r)) >> 1);
}

// Source channels already scaled to 0..255; the destination weighed by F.
inline uint16_t Blend(int32_t sb, int32_t sg, int32_t sr, uint16_t d, int16_t f) {
    const int32_t db = MulHigh(DestBlue8(d), f) * 4;
    const int32_t dg = MulHigh(DestGreen8(d), f) * 4;
    const int32_t dr = MulHigh(DestRed8(d), f) * 4;
    return Pack(Clamp255(sb + db) >> 3, Clamp255(sg + dg) >> 3, Clamp255(sr + dr) >> 3);
}

inline void Step(SLanes& c, const SSoftSpan* p) {
    c.b = int16_t(c.b + p->mColourStep[0]);
    c.g = int16_t(c.g + p->mColourStep[1]);
    c.r = int16_t(c.r + p->mColourStep[2]);
}

template <bool KEYED>
void FillTexture(const SSoftSpan* pSpan, uint16_t* pDest) {
    STexWalk tex(pSpan);
    SLanes c;
    c.Load(pSpan);
    const bool flat = pSpan->mColourStep[0] == 0 && pSpan->mColourStep[1] == 0 && pSpan->mColourStep[2] == 0;
    const int32_t n = pSpan->mCount;
    if (flat && c.b == 16384 && c.g == 16384 && c.r == 16384) {
        // Full colour reproduces the texel: (c8 x 1.0) >> 16, halved, is c5.
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t t = tex.Next();
            if (KEYED && !(t & 0x8000)) continue;
            pDest[i] = uint16_t((t & 0x1F) | (t & 0x7FE0) << 1);
        }
        return;
    }
    if (flat && c.b >= 0 && c.g >= 0 && c.r >= 0) {
        // A channel of at most 248 times at most 32767 stays within 0..255 after the high half: no clamp.
        const int32_t b = c.b, g = c.g, r = c.r;
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t t = tex.Next();
            if (KEYED && !(t & 0x8000)) continue;
            pDest[i] = Pack((TexBlue8(t) * b) >> 17, (TexGreen8(t) * g) >> 17, (TexRed8(t) * r) >> 17);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t t = tex.Next();
        if (!KEYED || (t & 0x8000)) pDest[i] = Modulate(t, c);
        Step(c, pSpan);
    }
}

template <bool KEYED>
void FillBlendTexture(const SSoftSpan* pSpan, uint16_t* pDest) {
    STexWalk tex(pSpan);
    SLanes c;
    c.Load(pSpan);
    const int16_t f = int16_t(pSpan->mDestFactor);
    const int32_t n = pSpan->mCount;
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t t = tex.Next();
        if (!KEYED || (t & 0x8000))
            pDest[i] = Blend(MulHigh(TexBlue8(t), c.b) * 4, MulHigh(TexGreen8(t), c.g) * 4,
                             MulHigh(TexRed8(t), c.r) * 4, pDest[i], f);
        Step(c, pSpan);
    }
}

}  // namespace

SSoftFlatPlan SoftRend_FlatPlan(const uint16_t* pDest, int32_t count) {
    if (count < 8) return {count, 0, 0};
    const int32_t lead = int32_t((8 - (reinterpret_cast<uintptr_t>(pDest) & 7)) & 7) / 2;
    return {lead, (count - lead) / 4, (count - lead) % 4};
}

void SoftRend_FillFlat(const SSoftSpan* pSpan, uint16_t* pDest) {
    const uint16_t value = uint16_t(pSpan->mColour[0]);
    const SSoftFlatPlan plan = SoftRend_FlatPlan(pDest, pSpan->mCount);
    for (int32_t i = 0; i < plan.mLead; ++i)
        *pDest++ = value;
    const uint64_t four = uint64_t(value) * 0x0001000100010001ull;
    for (int32_t i = 0; i < plan.mGroups; ++i, pDest += 4)
        std::memcpy(pDest, &four, 8);
    for (int32_t i = 0; i < plan.mTail; ++i)
        *pDest++ = value;
}

void SoftRend_FillSmoothPortable(const SSoftSpan* pSpan, uint16_t* pDest) {
    SLanes c;
    c.Load(pSpan);
    const int32_t n = pSpan->mCount;
    for (int32_t i = 0; i < n; ++i) {
        pDest[i] = Pack(uint16_t(c.b) >> 10, uint16_t(c.g) >> 10, uint16_t(c.r) >> 10);
        Step(c, pSpan);
    }
}

void SoftRend_FillTexPortable(const SSoftSpan* pSpan, uint16_t* pDest) { FillTexture<false>(pSpan, pDest); }
void SoftRend_FillTexKeyedPortable(const SSoftSpan* pSpan, uint16_t* pDest) { FillTexture<true>(pSpan, pDest); }

void SoftRend_FillBlendPortable(const SSoftSpan* pSpan, uint16_t* pDest) {
    SLanes c;
    c.Load(pSpan);
    const int16_t f = int16_t(pSpan->mDestFactor);
    const int32_t n = pSpan->mCount;
    for (int32_t i = 0; i < n; ++i) {
        pDest[i] = Blend(c.b >> 7, c.g >> 7, c.r >> 7, pDest[i], f);
        Step(c, pSpan);
    }
}

void SoftRend_FillBlendTexPortable(const SSoftSpan* pSpan, uint16_t* pDest) { FillBlendTexture<false>(pSpan, pDest); }
void SoftRend_FillBlendTexKeyedPortable(const SSoftSpan* pSpan, uint16_t* pDest) {
    FillBlendTexture<true>(pSpan, pDest);
}

#if !defined(__SSE2__)
// Without SSE2 the routines the spans name are the portable ones.
void SoftRend_FillSmooth(const SSoftSpan* pSpan, uint16_t* pDest) { SoftRend_FillSmoothPortable(pSpan, pDest); }
void SoftRend_FillTex(const SSoftSpan* pSpan, uint16_t* pDest) { SoftRend_FillTexPortable(pSpan, pDest); }
void SoftRend_FillTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest) { SoftRend_FillTexKeyedPortable(pSpan, pDest); }
void SoftRend_FillBlend(const SSoftSpan* pSpan, uint16_t* pDest) { SoftRend_FillBlendPortable(pSpan, pDest); }
void SoftRend_FillBlendTex(const SSoftSpan* pSpan, uint16_t* pDest) { SoftRend_FillBlendTexPortable(pSpan, pDest); }
void SoftRend_FillBlendTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest) {
    SoftRend_FillBlendTexKeyedPortable(pSpan, pDest);
}
#endif

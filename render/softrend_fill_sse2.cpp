// The software rasteriser's smooth, textured and blended fill routines with SSE2, eight pixels a pass in
// 16-bit lanes; they write exactly what the portable routines of softrend_fill.cpp write.
#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

#include "render/softrend.h"

namespace {

// The texel walk four pixels a pass in 32-bit lanes: lane i holds U and V after i steps (wrapping).
struct STexels {
    const uint16_t* mpTexels;
    __m128i mRowMask, mColumnMask;
    __m128i mU, mV, mUStep4, mVStep4;
    explicit STexels(const SSoftSpan* p)
        : mpTexels(p->mpTexels),
          mRowMask(_mm_set1_epi32(int32_t(p->mRowMask))),
          mColumnMask(_mm_set1_epi32(int32_t(p->mColumnMask))),
          mU(Lanes(uint32_t(p->mU), uint32_t(p->mUStep))),
          mV(Lanes(uint32_t(p->mV), uint32_t(p->mVStep))),
          mUStep4(_mm_set1_epi32(int32_t(uint32_t(p->mUStep) * 4))),
          mVStep4(_mm_set1_epi32(int32_t(uint32_t(p->mVStep) * 4))) {}
    static __m128i Lanes(uint32_t value, uint32_t step) {
        return _mm_setr_epi32(int32_t(value), int32_t(value + step), int32_t(value + step * 2),
                              int32_t(value + step * 3));
    }
    // ((V >> 8) & row mask) + ((U >> 8) & column mask), unsigned shifts.
    __m128i Indices() {
        const __m128i index = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(mV, 8), mRowMask),
                                            _mm_and_si128(_mm_srli_epi32(mU, 8), mColumnMask));
        mU = _mm_add_epi32(mU, mUStep4);
        mV = _mm_add_epi32(mV, mVStep4);
        return index;
    }
    // The masks keep every index inside the texture, so fetching past a span's end is harmless.
    __m128i Next8() {
        alignas(16) uint32_t index[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), Indices());
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), Indices());
        const uint16_t* t = mpTexels;
        __m128i v = _mm_cvtsi32_si128(t[index[0]]);
        v = _mm_insert_epi16(v, t[index[1]], 1);
        v = _mm_insert_epi16(v, t[index[2]], 2);
        v = _mm_insert_epi16(v, t[index[3]], 3);
        v = _mm_insert_epi16(v, t[index[4]], 4);
        v = _mm_insert_epi16(v, t[index[5]], 5);
        v = _mm_insert_epi16(v, t[index[6]], 6);
        return _mm_insert_epi16(v, t[index[7]], 7);
    }
};

// One channel's accumulator for eight pixels: lane i holds the value after i steps (16-bit wrap).
struct SLane {
    __m128i mValue, mStep8;
    SLane(int16_t value, int16_t step)
        : mValue(_mm_add_epi16(_mm_set1_epi16(value),
                               _mm_mullo_epi16(_mm_set1_epi16(step), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)))),
          mStep8(_mm_set1_epi16(int16_t(step * 8))) {}
    __m128i Take() {
        const __m128i v = mValue;
        mValue = _mm_add_epi16(mValue, mStep8);
        return v;
    }
};

struct SColours {
    SLane mBlue, mGreen, mRed;
    explicit SColours(const SSoftSpan* p)
        : mBlue(p->mColour[0], p->mColourStep[0]),
          mGreen(p->mColour[1], p->mColourStep[1]),
          mRed(p->mColour[2], p->mColourStep[2]) {}
};

inline __m128i Pack(__m128i b, __m128i g, __m128i r) {
    return _mm_or_si128(b, _mm_or_si128(_mm_slli_epi16(g, 6), _mm_slli_epi16(r, 11)));
}

// Channels as c5 << 3: texel blue 0-4, green 5-9, red 10-14; frame blue 0-4, green's upper five bits
// 6-10, red 11-15.
inline __m128i TexBlue8(__m128i t, __m128i f8) { return _mm_and_si128(_mm_slli_epi16(t, 3), f8); }
inline __m128i TexGreen8(__m128i t, __m128i f8) { return _mm_and_si128(_mm_srli_epi16(t, 2), f8); }
inline __m128i TexRed8(__m128i t, __m128i f8) { return _mm_and_si128(_mm_srli_epi16(t, 7), f8); }
inline __m128i DestBlue8(__m128i d, __m128i f8) { return _mm_and_si128(_mm_slli_epi16(d, 3), f8); }
inline __m128i DestGreen8(__m128i d, __m128i f8) { return _mm_and_si128(_mm_srli_epi16(d, 3), f8); }
inline __m128i DestRed8(__m128i d, __m128i f8) { return _mm_and_si128(_mm_srli_epi16(d, 8), f8); }

// (texel8 x colour) >> 16 lies within -124..123, so only the lower clamp can act before the halving.
inline __m128i Modulate(__m128i c8, __m128i colour) {
    return _mm_srli_epi16(_mm_max_epi16(_mm_mulhi_epi16(c8, colour), _mm_setzero_si128()), 1);
}

// Source channels already scaled to 0..255; the destination weighed by F, clamped, to five bits.
inline __m128i BlendChannel(__m128i source, __m128i dest8, __m128i f) {
    const __m128i sum = _mm_add_epi16(source, _mm_slli_epi16(_mm_mulhi_epi16(dest8, f), 2));
    return _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(sum, _mm_setzero_si128()), _mm_set1_epi16(255)), 3);
}

inline __m128i Blend(__m128i sb, __m128i sg, __m128i sr, __m128i d, __m128i f) {
    const __m128i f8 = _mm_set1_epi16(0xF8);
    return Pack(BlendChannel(sb, DestBlue8(d, f8), f), BlendChannel(sg, DestGreen8(d, f8), f),
                BlendChannel(sr, DestRed8(d, f8), f));
}

// Keyed texels (bit 15 clear) keep the destination.
inline __m128i Keep(__m128i texels, __m128i written, __m128i dest) {
    const __m128i present = _mm_srai_epi16(texels, 15);
    return _mm_or_si128(_mm_and_si128(present, written), _mm_andnot_si128(present, dest));
}

// 1 to 7 pixels in pieces of fixed size, which the compiler turns into single moves.
inline void Copy(uint16_t* pTo, const uint16_t* pFrom, int32_t count) {
    int32_t k = 0;
    if (count & 4) {
        std::memcpy(pTo, pFrom, 8);
        k = 4;
    }
    if (count & 2) {
        std::memcpy(pTo + k, pFrom + k, 4);
        k += 2;
    }
    if (count & 1) pTo[k] = pFrom[k];
}

// Runs pass(destination) over the span eight pixels at a time; the last few pixels go through a
// copy so that nothing past the span is read or written.
template <typename TPass>
inline void Run(const SSoftSpan* pSpan, uint16_t* pDest, TPass pass) {
    const int32_t n = pSpan->mCount;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i* p = reinterpret_cast<__m128i*>(pDest + i);
        _mm_storeu_si128(p, pass(_mm_loadu_si128(p)));
    }
    const int32_t rest = n - i;
    if (rest == 0) return;
    uint16_t* pLast = pDest + i;
    if (pLast >= SoftLineScratch && pLast + 8 <= SoftLineScratch + SOFT_MAX_LINE_PIXELS + SOFT_SCRATCH_SPARE) {
        // Lanes past the span write back what they read.
        alignas(16) static const int16_t KEEP[8][8] = {{0, 0, 0, 0, 0, 0, 0, 0},       {-1, 0, 0, 0, 0, 0, 0, 0},
                                                       {-1, -1, 0, 0, 0, 0, 0, 0},     {-1, -1, -1, 0, 0, 0, 0, 0},
                                                       {-1, -1, -1, -1, 0, 0, 0, 0},   {-1, -1, -1, -1, -1, 0, 0, 0},
                                                       {-1, -1, -1, -1, -1, -1, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, 0}};
        __m128i* p = reinterpret_cast<__m128i*>(pLast);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i span = _mm_load_si128(reinterpret_cast<const __m128i*>(KEEP[rest]));
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(span, pass(d)), _mm_andnot_si128(span, d)));
        return;
    }
    alignas(16) uint16_t line[8];
    Copy(line, pDest + i, rest);
    __m128i* p = reinterpret_cast<__m128i*>(line);
    _mm_store_si128(p, pass(_mm_load_si128(p)));
    Copy(pDest + i, line, rest);
}

template <bool KEYED>
void FillTexture(const SSoftSpan* pSpan, uint16_t* pDest) {
    STexels tex(pSpan);
    SColours c(pSpan);
    const __m128i f8 = _mm_set1_epi16(0xF8);
    Run(pSpan, pDest, [&](__m128i d) {
        const __m128i t = tex.Next8();
        const __m128i out = Pack(Modulate(TexBlue8(t, f8), c.mBlue.Take()), Modulate(TexGreen8(t, f8), c.mGreen.Take()),
                                 Modulate(TexRed8(t, f8), c.mRed.Take()));
        return KEYED ? Keep(t, out, d) : out;
    });
}

template <bool KEYED>
void FillBlendTexture(const SSoftSpan* pSpan, uint16_t* pDest) {
    STexels tex(pSpan);
    SColours c(pSpan);
    const __m128i f = _mm_set1_epi16(int16_t(pSpan->mDestFactor));
    const __m128i f8 = _mm_set1_epi16(0xF8);
    Run(pSpan, pDest, [&](__m128i d) {
        const __m128i t = tex.Next8();
        const __m128i sb = _mm_slli_epi16(_mm_mulhi_epi16(TexBlue8(t, f8), c.mBlue.Take()), 2);
        const __m128i sg = _mm_slli_epi16(_mm_mulhi_epi16(TexGreen8(t, f8), c.mGreen.Take()), 2);
        const __m128i sr = _mm_slli_epi16(_mm_mulhi_epi16(TexRed8(t, f8), c.mRed.Take()), 2);
        const __m128i out = Blend(sb, sg, sr, d, f);
        return KEYED ? Keep(t, out, d) : out;
    });
}

}  // namespace

void SoftRend_FillSmooth(const SSoftSpan* pSpan, uint16_t* pDest) {
    SColours c(pSpan);
    Run(pSpan, pDest, [&](__m128i) {
        return Pack(_mm_srli_epi16(c.mBlue.Take(), 10), _mm_srli_epi16(c.mGreen.Take(), 10),
                    _mm_srli_epi16(c.mRed.Take(), 10));
    });
}

void SoftRend_FillTex(const SSoftSpan* pSpan, uint16_t* pDest) { FillTexture<false>(pSpan, pDest); }
void SoftRend_FillTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest) { FillTexture<true>(pSpan, pDest); }

void SoftRend_FillBlend(const SSoftSpan* pSpan, uint16_t* pDest) {
    SColours c(pSpan);
    const __m128i f = _mm_set1_epi16(int16_t(pSpan->mDestFactor));
    Run(pSpan, pDest, [&](__m128i d) {
        return Blend(_mm_srai_epi16(c.mBlue.Take(), 7), _mm_srai_epi16(c.mGreen.Take(), 7),
                     _mm_srai_epi16(c.mRed.Take(), 7), d, f);
    });
}

void SoftRend_FillBlendTex(const SSoftSpan* pSpan, uint16_t* pDest) { FillBlendTexture<false>(pSpan, pDest); }
void SoftRend_FillBlendTexKeyed(const SSoftSpan* pSpan, uint16_t* pDest) { FillBlendTexture<true>(pSpan, pDest); }

#endif

// The reference rasteriser: exact integer coverage with the top-left rule, float attribute planes
// evaluated in a fixed order, 8-bit integer colour arithmetic.
#include "platform/plat_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The eight-pixel loop is built for AVX2 in its own functions, whatever the build's target, and taken
// only where the processor has it.
#include <immintrin.h>
// Says only that the AVX2 functions are in the build. Whether the processor can run them is asked
// at run time in BestSpans.
#define PLATRASTER_HAS_AVX2 1
// Functions using AVX2 intrinsics carry this attribute; without it the compiler rejects them in a
// build whose target is plain SSE2.
#define PLATRASTER_AVX2 __attribute__((target("avx2")))
#endif

namespace {
constexpr int64_t SUBPIXEL = 16;  // vertices snap to 1/16 pixel
// Well below the int64_t maximum of about 9.22e18, so that the small sums formed from a saturated
// value, in FloorDiv and the centre functions, cannot overflow.
constexpr int64_t INT_LIMIT = INT64_C(4000000000000000000);
#define PLATRASTER_INLINE inline __attribute__((always_inline))

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so both are
// settled before the cast: NaN becomes 0 and the rest saturates at INT_LIMIT.
inline int64_t ToInt(double v) {
    if (v != v) return 0;
    if (v >= static_cast<double>(INT_LIMIT)) return INT_LIMIT;
    if (v <= -static_cast<double>(INT_LIMIT)) return -INT_LIMIT;
    return static_cast<int64_t>(v);
}

// Floor of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A vertex coordinate in 1/16 pixels, to the nearest.
inline int64_t Snap(float v) { return ToInt(std::floor(static_cast<double>(v) * SUBPIXEL + 0.5)); }

// The first and the last pixel whose centre (16 k + 8) lies at or beyond lo, and at or before hi (in
// 1/16 pixels).
inline int64_t FirstCentre(int64_t lo) { return FloorDiv(lo - SUBPIXEL / 2 + SUBPIXEL - 1, SUBPIXEL); }
// A centre exactly on the bound counts for both functions: for 40 (pixel 2.5) FirstCentre gives 47
// / 16 = 2 and LastCentre 32 / 16 = 2. Between 41 and 55 there is no centre, and the answers, 3
// and 2, cross; callers take first > last as empty.
inline int64_t LastCentre(int64_t hi) { return FloorDiv(hi - SUBPIXEL / 2, SUBPIXEL); }

// round(a * b / 255) for a, b in 0..255.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // Adding t >> 8 before the final shift turns a division by 256 into a rounded one by 255. For
    // 128 and 255, t is 32768, the sum 32896 and the result 128. The largest sum is 65407, which
    // is why the vector versions can do this in 16-bit lanes.
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Rounds to the nearest: 127.4 gives 127 and 127.5 gives 128. The limits are needed because a
// colour plane stepped in floats can drift slightly outside the corner colours.
inline uint32_t Clamp8(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 255.0f) return 255;
    return static_cast<uint32_t>(c + 0.5f);
}

// One channel of a packed pixel. The defaults describe an absent channel: with mMask 0 Encode
// yields 0, and with mBits 0 Decode returns the value its caller chose.
struct SChannel {
    uint32_t mMask = 0;
    uint32_t mShift = 0;
    uint32_t mBits = 0;
    // An 8-bit value lands in the channel as ((v >> mRight) << mLeft) & mMask.
    uint32_t mRight = 8, mLeft = 0;
};

// Takes the mask's set bits to be contiguous. For red in 5-6-5 (0xF800) the shift is 11 and the
// width 5, so mRight is 3 and mLeft 11, and 255 becomes 31 << 11. In a channel wider than 8 bits
// mLeft puts the value in the channel's top 8 bits.
SChannel Channel(uint32_t mask) {
    SChannel c;
    c.mMask = mask;
    // __builtin_ctz is undefined for 0, so an empty mask must not reach it.
    c.mShift = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
    c.mBits = static_cast<uint32_t>(__builtin_popcount(mask));
    c.mRight = c.mBits >= 8 ? 0 : 8 - c.mBits;
    c.mLeft = c.mBits >= 8 ? c.mShift + c.mBits - 8 : c.mShift;
    return c;
}

// Widens by repeating the bit pattern downwards, so that a full channel becomes 255 and not 248.
// The 5-bit value 22 gives 176 | 176 >> 5 = 181; a single set bit fills all eight. bits must not
// be 0, or the loop would never advance; Decode sees to that.
inline uint32_t ExpandBits(uint32_t v, uint32_t bits) {
    // A channel wider than 8 bits keeps its top 8.
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    uint32_t top = v << (8 - bits);
    uint32_t r = top;
    for (uint32_t s = bits; s < 8; s += bits)
        r |= top >> s;
    return r & 0xFF;
}

// none is what a format without this channel reads as; the callers pass 255 for alpha, making such
// pixels opaque, and 0 for the colours.
inline uint32_t Decode(uint32_t p, const SChannel& c, uint32_t none) {
    if (c.mBits == 0) return none;
    return ExpandBits((p & c.mMask) >> c.mShift, c.mBits);
}

// Drops the low bits without rounding, which makes it the exact inverse of ExpandBits: 22 widens
// to 181, and 181 >> 3 is 22 again. A pixel decoded and written back therefore does not drift.
inline uint32_t Encode(uint32_t v8, const SChannel& c) { return ((v8 >> c.mRight) << c.mLeft) & c.mMask; }

// An unknown function accepts the pixel, as "always" does. Pixels do not come through here:
// CompareMask samples it once per triangle.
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
    // Trying one pair of each ordering captures the whole function: LESSEQUAL gives 1 | 2 = 3,
    // NOTEQUAL 1 | 4 = 5, GREATEREQUAL 2 | 4 = 6, NEVER 0 and the default 7.
    return uint32_t{Compare(func, 0, 1)} | uint32_t{Compare(func, 1, 1)} << 1 | uint32_t{Compare(func, 1, 0)} << 2;
}

// The two comparisons add up to the bit number: 0 when a < b, 1 when they are equal, 2 when a > b.
// The vector loops test the same three bits of the mask.
inline bool Passes(uint32_t mask, uint32_t a, uint32_t b) {
    return (mask >> (static_cast<uint32_t>(a >= b) + static_cast<uint32_t>(a > b))) & 1;
}

// Maps 0..1 to 0..max with rounding; for max 65535 a z of 0.5 gives 32768. NaN and negative depths
// give 0.
inline uint32_t QuantiseDepth(float z, uint32_t max) {
    if (!(z > 0.0f)) return 0;
    if (z >= 1.0f) return max;
    // In double, because a float's 24 bits of precision cannot hold the depths of a buffer with
    // more bits. The half added for rounding can reach max or beyond near 1, hence the second
    // limit below.
    double q = static_cast<double>(z) * static_cast<double>(max) + 0.5;
    return q >= static_cast<double>(max) ? max : static_cast<uint32_t>(q);
}

// Saturating floor for texel positions; NaN gives 0.
inline int32_t FloorToInt(float t) {
    // The negated test catches NaN along with the low values, and t != t then tells them apart.
    // The limits of one thousand million leave room in 32 bits for the neighbour's i + 1 in
    // Sample.
    if (!(t > -1.0e9f)) return t != t ? 0 : -1000000000;
    if (t > 1.0e9f) return 1000000000;
    const int32_t i = static_cast<int32_t>(t);
    // The cast truncates towards zero, so a negative fraction lands one too high: -0.25 becomes 0,
    // which is above t, and is corrected to -1. A whole -2 stays -2.
    return i - (t < static_cast<float>(i) ? 1 : 0);
}

// A texture and its addressing prepared for one triangle. It keeps the caller's texel pointer
// without owning it, so the texels must outlive the drawing call. Rows are taken to be mWidth
// texels apart, with no padding.
struct SSampler {
    const uint32_t* mpTexels = nullptr;
    int32_t mWidth = 0, mHeight = 0;
    int32_t mMaskU = 0, mMaskV = 0;  // size - 1 for a power of two, else 0
    uint32_t mModeU = PLATTADDRESS_WRAP, mModeV = PLATTADDRESS_WRAP;
    bool mBilinear = false;
    float mScaleU = 0, mScaleV = 0;  // size, times 256 for bilinear (8 fraction bits)
};

// Expects a texture with texels and non-zero sizes; PlatRaster_Triangle drops others before
// calling.
SSampler MakeSampler(const SPlatRasterTexture& t, const SPlatRasterState& st) {
    SSampler s;
    s.mpTexels = t.mpTexels;
    s.mWidth = static_cast<int32_t>(t.mWidth);
    s.mHeight = static_cast<int32_t>(t.mHeight);
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, so the mask is 63, while 96
    // & 95 is 64 and the mask stays 0. Size 1 also ends with mask 0, which is why Address tests n
    // == 1 as well.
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

// Brings a texel index, however far outside, into 0..n - 1 along one axis. A mode other than clamp
// or mirror wraps.
inline int32_t Address(int32_t i, int32_t n, int32_t mask, uint32_t mode) {
    if (mode == PLATTADDRESS_CLAMP) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    if (mode == PLATTADDRESS_MIRROR) {
        // The period is taken in 64 bits since twice n may not fit in 32. For n = 4 it is 8: index
        // 4 maps to 3, 5 to 2, and -1 first to 7 and then to 0, so the edge texel appears twice in
        // a row at each turn.
        const int64_t period = 2 * int64_t{n};
        const int64_t m = ((i % period) + period) % period;
        return static_cast<int32_t>(m < n ? m : period - 1 - m);
    }
    // In two's complement the AND wraps negative indices too: -1 & 63 is 63. For n == 1 the mask
    // is 0 and the result 0.
    if (mask || n == 1) return i & mask;
    // The C++ remainder takes the sign of the dividend, so -1 % 96 is -1 and needs n added to
    // become 95.
    const int32_t m = i % n;
    return m < 0 ? m + n : m;
}

// A texel with its channels in 16-bit lanes (B, R, G, A from the bottom). The blend is per channel
// (a * (256 - w) + b * w + 128) >> 8; a lane holds at most 255 * 256 + 128, so none carries.
inline uint64_t Spread(uint32_t t) { return (t & 0x00FF00FFu) | uint64_t{t & 0xFF00FF00u} << 24; }
// Undoes Spread: the 24-bit shift brings the upper two lanes back to bytes 1 and 3. It relies on
// LerpSpread having cleared the upper half of each lane.
inline uint32_t Gather(uint64_t e) {
    return static_cast<uint32_t>(e & 0x00FF00FFu) | (static_cast<uint32_t>(e >> 24) & 0xFF00FF00u);
}
// Weight 0 returns a exactly, and b is approached but never fully reached, as w stops at 255. The
// final mask removes the bits that the shift brings down from the lane above. For a = 0, b = 255,
// w = 128 a lane holds 32768 and gives 128.
inline uint64_t LerpSpread(uint64_t a, uint64_t b, uint32_t w) {
    return ((a * (256 - w) + b * w + 0x0080008000800080u) >> 8) & 0x00FF00FF00FF00FFu;
}

// Takes u and v with 1 as the whole texture and returns a texel as 8-8-8-8 with alpha on top. The
// vector loops repeat these steps in the same order, so a change here must be made in SpanVector
// and SpanVector8 as well.
PLATRASTER_INLINE uint32_t Sample(const SSampler& s, float u, float v) {
    if (!s.mBilinear) {
        const int32_t i = Address(FloorToInt(u * s.mScaleU), s.mWidth, s.mMaskU, s.mModeU);
        const int32_t j = Address(FloorToInt(v * s.mScaleV), s.mHeight, s.mMaskV, s.mModeV);
        return s.mpTexels[j * s.mWidth + i];
    }
    // Texel centres sit at +0.5: the position less half a texel, in 1/256 texels.
    const int32_t tu = FloorToInt(u * s.mScaleU - 128.0f), tv = FloorToInt(v * s.mScaleV - 128.0f);
    // The arithmetic shift and the AND split a negative position consistently: -64 is -1 * 256 +
    // 192, so the texel is -1 with weight 192. At u = 0 the position is -128, an even mix of texel
    // -1 and texel 0, whose addresses the mode then decides.
    const int32_t i0 = tu >> 8, j0 = tv >> 8;
    const uint32_t wu = static_cast<uint32_t>(tu & 255), wv = static_cast<uint32_t>(tv & 255);
    const int32_t ia = Address(i0, s.mWidth, s.mMaskU, s.mModeU), ib = Address(i0 + 1, s.mWidth, s.mMaskU, s.mModeU);
    // ja and jb are already multiplied by the width: they are row offsets, to which a column is
    // added directly.
    const int32_t ja = Address(j0, s.mHeight, s.mMaskV, s.mModeV) * s.mWidth;
    const int32_t jb = Address(j0 + 1, s.mHeight, s.mMaskV, s.mModeV) * s.mWidth;
    // Across first, then down, with a rounding in each step. Blending in the other order could
    // differ in the last bit.
    const uint64_t top = LerpSpread(Spread(s.mpTexels[ja + ia]), Spread(s.mpTexels[ja + ib]), wu);
    const uint64_t bottom = LerpSpread(Spread(s.mpTexels[jb + ia]), Spread(s.mpTexels[jb + ib]), wu);
    return Gather(LerpSpread(top, bottom, wv));
}

// Gives the weight of one channel in 0..255. s and d are that channel's own source and destination
// values, so the colour modes weigh red by red and, for the alpha channel, alpha by alpha. An
// unknown mode counts as one.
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

// Whatever is not the texture reads as the diffuse colour.
inline uint32_t Arg(uint32_t arg, uint32_t diffuse, uint32_t texel) { return arg == PLATTA_TEXTURE ? texel : diffuse; }

// The order matters: the first four and the last four are each loaded as one SSE vector by the
// vector loops, and the static_assert in SpanVector holds them to it.
enum { A_RHW, A_U, A_V, A_Z, A_R, A_G, A_B, A_A, A_COUNT };

// Attribute k is mA0[k] + mDx[k] (x - mX0) + mDy[k] (y - mY0), stepped along a span by mStep[k], the
// float of mDx[k]. Planes side by side so that a span's start evaluates them in vector lanes.
struct STriangleSetup {
    // Vertex 0 after snapping, in pixels. Measuring from a vertex keeps the products in the plane
    // equations small.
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
    // A comparison with NaN is false, so x and y need no separate test. Bounding them also bounds
    // the integer edge products formed from them later.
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
    // Pixels from a row's start that may be read and written back unchanged: the eight-pixel loop moves
    // whole vectors at a span's end where the row goes on past it.
    int64_t mColourRow, mDepthRow;
    // mDepthWrite is set only together with mDepthTest, so the loops built without a depth test
    // never need to look at it.
    bool mDepthTest, mDepthWrite;
    uint32_t mZPass;  // CompareMask of the depth function
    bool mFlat;
    // The colour of the first vertex passed in, whatever the winding.
    uint32_t mFlatColour;
    // mTexel is false when there is no texture or no stage argument reads it. The sampler may then
    // hold only its defaults and must not be sampled.
    bool mTexel, mPerspective;
    SSampler mSampler;
    uint32_t mColourOp, mColourArg1, mColourArg2, mAlphaOp, mAlphaArg1, mAlphaArg2;
    bool mDiffuseAlpha;  // modulated spans: the alpha is the diffuse one, not its product with the texel's
    bool mAlphaTest;
    uint32_t mAlphaPass, mAlphaRef;
    bool mBlend;
    uint32_t mSrcBlend, mDestBlend;
    SChannel mRed, mGreen, mBlue, mAlpha;
    EPlatRasterSpans mSpans;  // the loop the span takes if its states allow a vector one
};

// The widest loop allowed: set by tests and benchmarks between frames, read by the drawing threads.
std::atomic<uint32_t> SpanLimit{static_cast<uint32_t>(EPlatRasterSpans::Avx2)};

// The attributes at the centre of the span's first pixel.
PLATRASTER_INLINE void SpanStart(const STriangleSetup& su, int64_t y, int64_t xl, float (&a)[A_COUNT]) {
    // Evaluated from the planes for each row, not carried over from the row above, so a row's
    // pixels do not depend on which rows were drawn before it. A clip that takes only some of the
    // rows leaves the others' results the same. The half moves from the pixel's corner to its
    // centre.
    const double fx = static_cast<double>(xl) + 0.5 - su.mX0;
    const double fy = static_cast<double>(y) + 0.5 - su.mY0;
    for (int i = 0; i < A_COUNT; ++i)
        a[i] = static_cast<float>(su.mA0[i] + su.mDx[i] * fx + su.mDy[i] * fy);
}

// The diffuse colour at the span's start (a, with the steps d); true when it changes along the span. A
// colour whose steps are all zero stays what it is at the start (x + 0 is x).
PLATRASTER_INLINE bool DiffuseStart(const SSpanContext& c, const float* a, const float* d, uint32_t& dr, uint32_t& dg,
                                    uint32_t& db, uint32_t& da) {
    // Flat shading ignores the interpolated colour altogether.
    if (c.mFlat) {
        dr = (c.mFlatColour >> 16) & 0xFF, dg = (c.mFlatColour >> 8) & 0xFF, db = c.mFlatColour & 0xFF;
        da = c.mFlatColour >> 24;
    } else {
        dr = Clamp8(a[A_R]), dg = Clamp8(a[A_G]), db = Clamp8(a[A_B]), da = Clamp8(a[A_A]);
    }
    // False lets the loops keep the four values computed here and skip the clamping at each pixel.
    return !c.mFlat && !(d[A_R] == 0.0f && d[A_G] == 0.0f && d[A_B] == 0.0f && d[A_A] == 0.0f);
}

// The inner loop is built for the common state combinations: the depth buffer's width (0: no test),
// the texture modulating the diffuse colour in colour and alpha, and the usual blend pairs. Every
// variant does the same arithmetic as the general one.
enum class EBlendKind { Off, SrcAlphaInvSrcAlpha, SrcAlphaOne, General };
// The target's format: 2 or 4 bytes of any channel masks, exactly 5-6-5 without alpha, or 8-8-8 red,
// green, blue from the top with 8 bits of alpha or none above them.
constexpr uint32_t FMT_565 = 565;
// The generic formats use their byte counts, 2 and 4, as FMT, so these two tags need only differ
// from those and from each other.
constexpr uint32_t FMT_8888 = 8888;

// Draws pixels xl to xr of row y, both included, and defines the result that the vector loops must
// reproduce bit for bit. A pixel passes the depth test, texturing, stage combination, alpha test
// and blending, then is stored. Depth is written last, so that a pixel dropped by the alpha test
// leaves the depth buffer untouched.
template <uint32_t FMT, uint32_t ZB, bool MOD, EBlendKind BL>
PLATRASTER_INLINE void Span(const SSpanContext& c, const STriangleSetup& su, int64_t y, int64_t xl, int64_t xr) {
    constexpr uint32_t BPP = FMT == 4 || FMT == FMT_8888 ? 4 : 2;
    float a[A_COUNT];
    const float* d = su.mStep;
    SpanStart(su, y, xl, a);
    uint8_t* colour = c.mpColour + y * c.mPitch + xl * static_cast<int64_t>(BPP);
    // Stays null without a depth buffer, since arithmetic on a null pointer is undefined; the step
    // at the loop's end tests for it too.
    uint8_t* depth = c.mpDepth ? c.mpDepth + y * c.mDepthPitch + xl * static_cast<int64_t>(c.mDepthBytes) : nullptr;
    uint32_t dr, dg, db, da;
    const bool varying = DiffuseStart(c, a, d, dr, dg, db, da);
    for (int64_t x = xl; x <= xr; ++x) {
        // The one-pass loop gives a rejected pixel something to break out of: it skips the rest of
        // its own work but still reaches the attribute steps below. A continue here would leave
        // every later pixel with the wrong attributes.
        do {
            uint32_t zq = 0;
            if constexpr (ZB != 0) {
                zq = QuantiseDepth(a[A_Z], c.mDepthMax);
                uint32_t old = 0;
                if constexpr (ZB == 2) {
                    uint16_t o16;
                    // memcpy makes no assumption about alignment or about the type of the memory,
                    // and compiles to a plain load.
                    std::memcpy(&o16, depth, 2);
                    old = o16;
                } else {
                    std::memcpy(&old, depth, 4);
                }
                if (!Passes(c.mZPass, zq, old)) break;
            }
            if (varying) dr = Clamp8(a[A_R]), dg = Clamp8(a[A_G]), db = Clamp8(a[A_B]), da = Clamp8(a[A_A]);
            // White is neutral when no texture is read: 255 times the diffuse channel over 255 is
            // that channel, so the modulating variant also serves untextured polygons.
            uint32_t texel = 0xFFFFFFFFu;
            if (c.mTexel) {
                float u = a[A_U], v = a[A_V];
                if (c.mPerspective) {
                    // One division serves both coordinates. Should the divisor be 0, the result is
                    // an infinity or NaN, which FloorToInt turns into a bounded number and Address
                    // into a valid texel.
                    const float w = 1.0f / a[A_RHW];
                    u *= w;
                    v *= w;
                }
                texel = Sample(c.mSampler, u, v);
            }
            const uint32_t tr = (texel >> 16) & 0xFF, tgc = (texel >> 8) & 0xFF, tb = texel & 0xFF, ta = texel >> 24;
            uint32_t sr, sg, sb, sa;
            if constexpr (MOD) {
                // The product is the same whichever argument is the texture, so the argument order
                // can be ignored here. The general branch below has to look at it.
                sr = Mul255(tr, dr), sg = Mul255(tgc, dg), sb = Mul255(tb, db);
                sa = c.mDiffuseAlpha ? da : Mul255(ta, da);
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
                    // The same widening as ExpandBits with the widths written out: 5-bit 22
                    // becomes 176 | 5 = 181, and 6-bit 63 becomes 252 | 3 = 255. This format has
                    // no alpha, so the destination counts as opaque.
                    xr8 = r5 << 3 | r5 >> 2, xg8 = g6 << 2 | g6 >> 4, xb8 = b5 << 3 | b5 >> 2, xa8 = 255;
                } else if constexpr (FMT == FMT_8888) {
                    xr8 = pixel >> 16 & 0xFF, xg8 = pixel >> 8 & 0xFF, xb8 = pixel & 0xFF;
                    // Without an alpha mask the top byte means nothing and is read as 255.
                    xa8 = c.mAlpha.mMask ? pixel >> 24 : 255;
                } else {
                    xr8 = Decode(pixel, c.mRed, 0), xg8 = Decode(pixel, c.mGreen, 0), xb8 = Decode(pixel, c.mBlue, 0);
                    xa8 = Decode(pixel, c.mAlpha, 255);
                }
                if constexpr (BL == EBlendKind::SrcAlphaInvSrcAlpha) {
                    // For source 200, alpha 128 and destination 100 the parts are Mul255(200, 128)
                    // = 100 and Mul255(100, 127) = 50, together 150.
                    const uint32_t ia = 255 - sa;
                    sr = std::min<uint32_t>(255, Mul255(sr, sa) + Mul255(xr8, ia));
                    sg = std::min<uint32_t>(255, Mul255(sg, sa) + Mul255(xg8, ia));
                    sb = std::min<uint32_t>(255, Mul255(sb, sa) + Mul255(xb8, ia));
                    // sa is replaced last because the three colour lines above still need the
                    // original alpha as their weight.
                    sa = std::min<uint32_t>(255, Mul255(sa, sa) + Mul255(xa8, ia));
                } else if constexpr (BL == EBlendKind::SrcAlphaOne) {
                    // Weighting by 255 leaves the destination unchanged. The sum can reach 510, so
                    // the limit to 255 is what makes bright areas saturate and not wrap.
                    sr = std::min<uint32_t>(255, Mul255(sr, sa) + Mul255(xr8, 255));
                    sg = std::min<uint32_t>(255, Mul255(sg, sa) + Mul255(xg8, 255));
                    sb = std::min<uint32_t>(255, Mul255(sb, sa) + Mul255(xb8, 255));
                    sa = std::min<uint32_t>(255, Mul255(sa, sa) + Mul255(xa8, 255));
                } else {
                    // The results go to new names because each channel's factors may still need
                    // the original source alpha, which assigning sa early would change.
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
            // For these two layouts the shifts give what Encode would, without looking at the
            // masks. In the 8-8-8 form the alpha mask is either the whole top byte or 0, and 0
            // drops the alpha.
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
            // ZB is known when compiling, so the variants without a depth test lose this block
            // entirely.
            if (ZB != 0 && c.mDepthWrite) {
                if constexpr (ZB == 2) {
                    const uint16_t z16 = static_cast<uint16_t>(zq);
                    std::memcpy(depth, &z16, 2);
                } else {
                    std::memcpy(depth, &zq, 4);
                }
            }
        } while (false);
        // One addition per pixel, rejected or not. The rounding of this chain is part of the
        // result, and the vector loops repeat it addition by addition; computing start + n * step
        // would give different low bits.
        for (int i = 0; i < A_COUNT; ++i)
            a[i] += d[i];
        colour += BPP;
        if (depth) depth += c.mDepthBytes;
    }
}

#if defined(__SSE2__)
// The four-pixel loop for modulated, textured spans without alpha test on 5-6-5 and 8-8-8 targets:
// the same arithmetic as Span in SSE2 lanes. The attributes still step one pixel at a time (a float
// sum is never regrouped), and 8-bit channel products fit 16-bit lanes exactly (255 * 256 + 128 is
// below 65536).
namespace vec {

// Takes a where mask is all ones and b where it is zero. SSE2 has no blend instruction, nor the
// 32-bit minimum and maximum built on this below.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128i Min32(__m128i a, __m128i b) { return Select(_mm_cmplt_epi32(a, b), a, b); }
inline __m128i Max32(__m128i a, __m128i b) { return Select(_mm_cmpgt_epi32(a, b), a, b); }

// FloorToInt in four lanes.
inline __m128i Floor(__m128 t) {
    // NaN lanes are remembered before the limits, because the maximum and minimum would turn them
    // into an ordinary number. The last step clears them to 0.
    const __m128i nan = _mm_castps_si128(_mm_cmpunord_ps(t, t));
    const __m128 cl = _mm_min_ps(_mm_max_ps(t, _mm_set1_ps(-1.0e9f)), _mm_set1_ps(1.0e9f));
    const __m128i i = _mm_cvttps_epi32(cl);
    // A true comparison is all ones, which is -1 as an integer, so adding it takes one off where
    // truncation rounded a negative value up.
    const __m128i below = _mm_castps_si128(_mm_cmplt_ps(cl, _mm_cvtepi32_ps(i)));
    return _mm_andnot_si128(nan, _mm_add_epi32(i, below));
}

// Clamp8 in four lanes.
inline __m128i Clamp(__m128 c) {
    // Values out of an integer's range convert to a meaningless number here; the two masks below
    // replace them with 0 or 255. NaN fails both comparisons and ends as 0.
    const __m128i t = _mm_cvttps_epi32(_mm_add_ps(c, _mm_set1_ps(0.5f)));
    const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(c, _mm_setzero_ps()));
    const __m128i top = _mm_castps_si128(_mm_cmpge_ps(c, _mm_set1_ps(255.0f)));
    return Select(top, _mm_set1_epi32(255), _mm_and_si128(positive, t));
}

// QuantiseDepth in four lanes, for depth maxima below 2^31.
inline __m128i Quantise(__m128 z, __m128d max) {
    // A vector holds only two doubles, so the low and the high pair are converted apart and
    // joined.
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d lo = _mm_min_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(z), max), half), max);
    const __m128d hi = _mm_min_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(z, z)), max), half), max);
    // This conversion is to signed 32-bit integers, hence the limit on max, which VectorFits
    // checks. Results for z not above 0, NaN included, are wiped by the mask that follows.
    const __m128i q = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    return _mm_and_si128(q, _mm_castps_si128(_mm_cmpgt_ps(z, _mm_setzero_ps())));
}

// One texture axis: a wrap of a power of two keeps i & (n - 1), a clamp [0, n - 1]; the other keeps
// the full range, so one formula serves both.
struct SAxis {
    __m128i mAnd, mLast;
};
// Clamping keeps the index whole (AND with -1) and lets the limits work; wrapping masks it into
// range so that the limits change nothing. With n = 64, -1 clamps to 0 and wraps to 63.
inline SAxis Axis(int32_t n, int32_t mask, uint32_t mode) {
    return {_mm_set1_epi32(mode == PLATTADDRESS_CLAMP ? -1 : mask), _mm_set1_epi32(n - 1)};
}
// 32767 is the largest size because the row offset is computed by a multiplication of signed
// 16-bit halves. Mirroring, and wrapping a size that is not a power of two, have no form in
// Address and stay with Span.
inline bool AxisFits(int32_t n, int32_t mask, uint32_t mode) {
    return n <= 32767 && (mode == PLATTADDRESS_CLAMP || (mode != PLATTADDRESS_MIRROR && (mask || n == 1)));
}
inline __m128i Address(__m128i i, const SAxis& a) {
    return Min32(Max32(_mm_and_si128(i, a.mAnd), _mm_setzero_si128()), a.mLast);
}

// SSE2 cannot load from four separate indices, so they go through memory. Lanes that will not be
// drawn are fetched too; Address has already brought them inside the texture.
inline __m128i Gather(const uint32_t* pTexels, __m128i index) {
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_setr_epi32(static_cast<int32_t>(pTexels[i[0]]), static_cast<int32_t>(pTexels[i[1]]),
                          static_cast<int32_t>(pTexels[i[2]]), static_cast<int32_t>(pTexels[i[3]]));
}

// Mul255 and LerpSpread on 16-bit lanes.
inline __m128i Mul255(__m128i a, __m128i b) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
inline __m128i Lerp(__m128i a, __m128i b, __m128i w) {
    // 256 - w can be 256, and the largest lane is 255 * 256 + 128 = 65408, which still fits in 16
    // unsigned bits. The shift must be the logical one, as such a lane looks negative when signed.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_set1_epi16(128)), 8);
}

// Four lane values (0..255) each repeated over a pixel's four channels: pixels 0-1 and 2-3.
inline void Spread(__m128i w, __m128i& lo, __m128i& hi) {
    // Each unpacking doubles the copies: w0 w0 w1 w1 w2 w2 w3 w3 first, then four of w0 and four
    // of w1 in lo, and the same for w2 and w3 in hi.
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i w2 = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(w2, w2);
    hi = _mm_unpackhi_epi32(w2, w2);
}

// Channels of four ARGB words (B, G, R, A from the bottom) in 16-bit lanes and back.
inline __m128i Low(__m128i p) { return _mm_unpacklo_epi8(p, _mm_setzero_si128()); }
inline __m128i High(__m128i p) { return _mm_unpackhi_epi8(p, _mm_setzero_si128()); }

// Reads BYTES-wide values zero-extended to 32 bits. With fewer than four lanes only those are
// read, so a span ending at the end of the buffer touches nothing beyond it; the other lanes are
// 0.
template <uint32_t BYTES>
inline __m128i Load(const uint8_t* p, int lanes) {
    if (lanes == 4) {
        if constexpr (BYTES == 2)
            return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        else
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    alignas(16) uint32_t v[4] = {0, 0, 0, 0};
    for (int k = 0; k < lanes; ++k) {
        if constexpr (BYTES == 2) {
            uint16_t t;
            std::memcpy(&t, p + 2 * k, 2);
            v[k] = t;
        } else {
            std::memcpy(&v[k], p + 4 * k, 4);
        }
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
}

// Writes the lanes whose bit is set in mask (values of at most BYTES bytes).
template <uint32_t BYTES>
inline void Store(uint8_t* p, __m128i v, int mask) {
    // SSE2 can only pack with signed saturation, where 0xF800 would be cut to 32767. Extending bit
    // 15 upwards first makes it -2048, which packs to the bits 0xF800 again.
    if constexpr (BYTES == 2) v = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16), v);
    if (mask == 15) {
        if constexpr (BYTES == 2)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        return;
    }
    // Some lane was rejected or lies past the span's end, so the chosen pixels are copied singly
    // and the memory of the others is neither read nor written.
    alignas(16) uint8_t t[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), v);
    for (int k = 0; k < 4; ++k)
        if (mask >> k & 1) std::memcpy(p + BYTES * k, t + BYTES * k, BYTES);
}

}  // namespace vec

// Works on up to four pixels a turn, with a bit in mask for each that is still to be drawn: the
// span's end, and then the depth test, clear bits, and the stores obey what is left. AnySpan calls
// it only for states that VECTOR_FORM and VectorFits accept, so it has no alpha test and no
// general blend.
template <uint32_t FMT, uint32_t ZB, EBlendKind BL, bool BILINEAR>
void SpanVector(const SSpanContext& c, const STriangleSetup& su, int64_t y, int64_t xl, int64_t xr) {
    constexpr uint32_t BPP = FMT == FMT_8888 ? 4 : 2;
    float a[A_COUNT];
    const float* d = su.mStep;
    SpanStart(su, y, xl, a);
    uint8_t* colour = c.mpColour + y * c.mPitch + xl * static_cast<int64_t>(BPP);
    uint8_t* depth = ZB != 0 ? c.mpDepth + y * c.mDepthPitch + xl * static_cast<int64_t>(ZB) : nullptr;
    // One vector holds one pixel's rhw, u, v and z, the other its colour, so a single addition
    // steps four attributes.
    __m128 geometry = _mm_loadu_ps(a + A_RHW), shade = _mm_loadu_ps(a + A_R);
    const __m128 geometryStep = _mm_loadu_ps(d + A_RHW), shadeStep = _mm_loadu_ps(d + A_R);
    static_assert(A_U == A_RHW + 1 && A_V == A_RHW + 2 && A_Z == A_RHW + 3 && A_R == 4 && A_G == 5 && A_B == 6 &&
                  A_A == 7);

    uint32_t dr, dg, db, da;
    const bool varying = DiffuseStart(c, a, d, dr, dg, db, da);
    // Blue, green, red, alpha for two pixels, matching the lanes that Low and High make of a
    // texel.
    const __m128i diffuse = _mm_setr_epi16(static_cast<int16_t>(db), static_cast<int16_t>(dg), static_cast<int16_t>(dr),
                                           static_cast<int16_t>(da), static_cast<int16_t>(db), static_cast<int16_t>(dg),
                                           static_cast<int16_t>(dr), static_cast<int16_t>(da));
    const SSampler& s = c.mSampler;
    const vec::SAxis axisU = vec::Axis(s.mWidth, s.mMaskU, s.mModeU);
    const vec::SAxis axisV = vec::Axis(s.mHeight, s.mMaskV, s.mModeV);
    const __m128i rowWidth = _mm_set1_epi32(s.mWidth);
    const __m128 scaleU = _mm_set1_ps(s.mScaleU), scaleV = _mm_set1_ps(s.mScaleV);
    const __m128d depthMax = _mm_set1_pd(static_cast<double>(c.mDepthMax));
    const auto all = [](bool on) { return _mm_set1_epi32(on ? -1 : 0); };
    // Each accepted ordering becomes a lane mask, so any depth function costs the same three
    // comparisons without a branch.
    const __m128i zLess = all(c.mZPass & 1), zEqual = all(c.mZPass & 2), zGreater = all(c.mZPass & 4);
    // SSE2 compares signed integers only. Flipping the top bit of both sides gives the unsigned
    // order, which a 32-bit depth read from the buffer needs when it is 0x80000000 or more.
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    // Keeps the top byte when the target has alpha and zeroes it otherwise, as Span writes it.
    const __m128i alphaKeep = _mm_set1_epi32(static_cast<int32_t>(0x00FFFFFFu | c.mAlpha.mMask));

    for (int64_t x = xl; x <= xr; x += 4, colour += 4 * BPP, depth += ZB != 0 ? 4 * ZB : 0) {
        // A span of six pixels runs as a turn of four and a turn of two, the second starting with
        // mask 3.
        const int lanes = xr - x + 1 < 4 ? static_cast<int>(xr - x + 1) : 4;
        int mask = (1 << lanes) - 1;
        // The additions form a chain, pixel by pixel, because each must round as it does in Span.
        __m128 g0 = geometry, g1 = _mm_add_ps(g0, geometryStep), g2 = _mm_add_ps(g1, geometryStep),
               g3 = _mm_add_ps(g2, geometryStep);
        geometry = _mm_add_ps(g3, geometryStep);
        _MM_TRANSPOSE4_PS(g0, g1, g2, g3);  // rhw, u, v, z of the four pixels
        __m128i zq = _mm_setzero_si128();
        if constexpr (ZB != 0) {
            zq = vec::Quantise(g3, depthMax);
            const __m128i old = vec::Load<ZB>(depth, lanes);
            // Only the ordering comparisons need the flipped values; equality is the same either
            // way.
            const __m128i zb = _mm_xor_si128(zq, bias), ob = _mm_xor_si128(old, bias);
            const __m128i pass = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(zb, ob), zLess),
                                                           _mm_and_si128(_mm_cmpeq_epi32(zq, old), zEqual)),
                                              _mm_and_si128(_mm_cmpgt_epi32(zb, ob), zGreater));
            mask &= _mm_movemask_ps(_mm_castsi128_ps(pass));
        }
        __m128i diffuseLo = diffuse, diffuseHi = diffuse;
        if (varying) {
            __m128 s0 = shade, s1 = _mm_add_ps(s0, shadeStep), s2 = _mm_add_ps(s1, shadeStep),
                   s3 = _mm_add_ps(s2, shadeStep);
            // The colour moves on even when the depth test has rejected all four pixels. Were this
            // left to the branch below, the next visible group would start with colours four
            // pixels behind.
            shade = _mm_add_ps(s3, shadeStep);
            if (mask) {
                _MM_TRANSPOSE4_PS(s0, s1, s2, s3);  // red, green, blue, alpha
                // The packing leaves four blues followed by four greens, and likewise red and
                // alpha. Interleaving the halves gives blue-green and red-alpha pairs, and
                // interleaving those gives whole pixels in the order of the texel lanes.
                const __m128i bg = _mm_packs_epi32(vec::Clamp(s2), vec::Clamp(s1));
                const __m128i ra = _mm_packs_epi32(vec::Clamp(s0), vec::Clamp(s3));
                const __m128i bgPairs = _mm_unpacklo_epi16(bg, _mm_unpackhi_epi64(bg, bg));
                const __m128i raPairs = _mm_unpacklo_epi16(ra, _mm_unpackhi_epi64(ra, ra));
                diffuseLo = _mm_unpacklo_epi32(bgPairs, raPairs);
                diffuseHi = _mm_unpackhi_epi32(bgPairs, raPairs);
            }
        }
        // With nothing left to draw, texturing and blending are saved. The attributes and pointers
        // have moved or will move in the loop header, so skipping is complete.
        if (!mask) continue;

        __m128 u = g1, v = g2;
        if (c.mPerspective) {
            // A full division and not the fast reciprocal estimate, whose result is only
            // approximate and would not match Span.
            const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), g0);
            u = _mm_mul_ps(u, w);
            v = _mm_mul_ps(v, w);
        }
        __m128i texLo, texHi;
        if constexpr (BILINEAR) {
            const __m128i tu = vec::Floor(_mm_sub_ps(_mm_mul_ps(u, scaleU), _mm_set1_ps(128.0f)));
            const __m128i tv = vec::Floor(_mm_sub_ps(_mm_mul_ps(v, scaleV), _mm_set1_ps(128.0f)));
            const __m128i i0 = _mm_srai_epi32(tu, 8), j0 = _mm_srai_epi32(tv, 8);
            const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
            const __m128i ia = vec::Address(i0, axisU), ib = vec::Address(_mm_add_epi32(i0, one), axisU);
            // SSE2 lacks a 32-bit multiplication that keeps the low half. Row and width are below
            // 32768, so their upper 16 bits are 0 and the pairwise multiply-add gives the exact
            // 32-bit product.
            const __m128i ja = _mm_madd_epi16(vec::Address(j0, axisV), rowWidth);
            const __m128i jb = _mm_madd_epi16(vec::Address(_mm_add_epi32(j0, one), axisV), rowWidth);
            const __m128i t00 = vec::Gather(s.mpTexels, _mm_add_epi32(ja, ia));
            const __m128i t01 = vec::Gather(s.mpTexels, _mm_add_epi32(ja, ib));
            const __m128i t10 = vec::Gather(s.mpTexels, _mm_add_epi32(jb, ia));
            const __m128i t11 = vec::Gather(s.mpTexels, _mm_add_epi32(jb, ib));
            __m128i wuLo, wuHi, wvLo, wvHi;
            // The low eight bits of the position are the weight, repeated so that it meets all
            // four channels of its pixel.
            vec::Spread(_mm_and_si128(tu, byte), wuLo, wuHi);
            vec::Spread(_mm_and_si128(tv, byte), wvLo, wvHi);
            texLo = vec::Lerp(vec::Lerp(vec::Low(t00), vec::Low(t01), wuLo),
                              vec::Lerp(vec::Low(t10), vec::Low(t11), wuLo), wvLo);
            texHi = vec::Lerp(vec::Lerp(vec::High(t00), vec::High(t01), wuHi),
                              vec::Lerp(vec::High(t10), vec::High(t11), wuHi), wvHi);
        } else {
            const __m128i i = vec::Address(vec::Floor(_mm_mul_ps(u, scaleU)), axisU);
            const __m128i j = vec::Address(vec::Floor(_mm_mul_ps(v, scaleV)), axisV);
            const __m128i t = vec::Gather(s.mpTexels, _mm_add_epi32(_mm_madd_epi16(j, rowWidth), i));
            texLo = vec::Low(t);
            texHi = vec::High(t);
        }
        __m128i lo = vec::Mul255(texLo, diffuseLo), hi = vec::Mul255(texHi, diffuseHi);
        if (c.mDiffuseAlpha) {
            // Picks the alpha lane of both pixels in the vector, so only the alpha is taken from
            // the diffuse colour and the modulated colours stay.
            const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
            lo = vec::Select(alphaLanes, diffuseLo, lo);
            hi = vec::Select(alphaLanes, diffuseHi, hi);
        }

        if constexpr (BL != EBlendKind::Off) {
            __m128i dest = vec::Load<BPP>(colour, lanes);
            if constexpr (FMT == FMT_565) {
                // Rebuilds the destination as 8-8-8-8 words with alpha 255, so that the blend
                // below is the same for both formats.
                const __m128i r5 = _mm_and_si128(_mm_srli_epi32(dest, 11), _mm_set1_epi32(31));
                const __m128i g6 = _mm_and_si128(_mm_srli_epi32(dest, 5), _mm_set1_epi32(63));
                const __m128i b5 = _mm_and_si128(dest, _mm_set1_epi32(31));
                const __m128i r8 = _mm_or_si128(_mm_slli_epi32(r5, 3), _mm_srli_epi32(r5, 2));
                const __m128i g8 = _mm_or_si128(_mm_slli_epi32(g6, 2), _mm_srli_epi32(g6, 4));
                const __m128i b8 = _mm_or_si128(_mm_slli_epi32(b5, 3), _mm_srli_epi32(b5, 2));
                dest = _mm_or_si128(_mm_or_si128(_mm_set1_epi32(static_cast<int32_t>(0xFF000000u)), b8),
                                    _mm_or_si128(_mm_slli_epi32(r8, 16), _mm_slli_epi32(g8, 8)));
            } else if (!c.mAlpha.mMask) {
                dest = _mm_or_si128(dest, _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
            }
            const __m128i white = _mm_set1_epi16(255);
            // 0xFF selects lane 3 four times, copying each pixel's alpha over all of its channels.
            const __m128i alphaLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
            const __m128i alphaHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
            // The destination's weight: 255, which leaves it unchanged, for the additive pair, and
            // 255 less the alpha for the other.
            __m128i keepLo = white, keepHi = white;
            if constexpr (BL == EBlendKind::SrcAlphaInvSrcAlpha) {
                keepLo = _mm_sub_epi16(white, alphaLo);
                keepHi = _mm_sub_epi16(white, alphaHi);
            }
            // The sums are at most 510, so the signed 16-bit minimum is enough to saturate them.
            // The alpha lane is weighted by itself, as in Span.
            lo = _mm_min_epi16(white, _mm_add_epi16(vec::Mul255(lo, alphaLo), vec::Mul255(vec::Low(dest), keepLo)));
            hi = _mm_min_epi16(white, _mm_add_epi16(vec::Mul255(hi, alphaHi), vec::Mul255(vec::High(dest), keepHi)));
        }
        const __m128i argb = _mm_packus_epi16(lo, hi);
        __m128i pixel;
        // In the words red fills bits 16 to 23, so its top five bits move down by 8 to bits 11 to
        // 15; green's top six move down by 5 and blue's five by 3. The masks cut the bits that
        // Encode would drop.
        if constexpr (FMT == FMT_565)
            pixel = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(argb, 8), _mm_set1_epi32(0xF800)),
                                              _mm_and_si128(_mm_srli_epi32(argb, 5), _mm_set1_epi32(0x07E0))),
                                 _mm_and_si128(_mm_srli_epi32(argb, 3), _mm_set1_epi32(0x001F)));
        else
            pixel = _mm_and_si128(argb, alphaKeep);
        // The mask by now excludes lanes past the span's end and those that failed the depth test.
        vec::Store<BPP>(colour, pixel, mask);
        if constexpr (ZB != 0)
            if (c.mDepthWrite) vec::Store<ZB>(depth, zq, mask);
    }
}

#endif

#if defined(PLATRASTER_HAS_AVX2)
// The eight-pixel loop: SpanVector's arithmetic in AVX2 lanes. The 16-bit channel lanes keep SSE2's
// order within each half (pixels 0-1 and 4-5 low, 2-3 and 6-7 high), which is what AVX2's unpacks and
// packs give. No fused multiply-add: the target adds AVX2 alone, so every product rounds as in SSE2.
namespace vec8 {

// The instruction looks at each byte's top bit alone, so masks must be all ones or all zeros per
// lane, as the comparisons make them. Its operands come in the reverse order of this function's.
PLATRASTER_AVX2 inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// Follows vec::Floor step for step. NaN has to be noted first, since the limits would hide it.
PLATRASTER_AVX2 inline __m256i Floor(__m256 t) {
    const __m256i nan = _mm256_castps_si256(_mm256_cmp_ps(t, t, _CMP_UNORD_Q));
    const __m256 cl = _mm256_min_ps(_mm256_max_ps(t, _mm256_set1_ps(-1.0e9f)), _mm256_set1_ps(1.0e9f));
    const __m256i i = _mm256_cvttps_epi32(cl);
    const __m256i below = _mm256_castps_si256(_mm256_cmp_ps(cl, _mm256_cvtepi32_ps(i), _CMP_LT_OQ));
    return _mm256_andnot_si256(nan, _mm256_add_epi32(i, below));
}

// Must agree with Clamp8 and vec::Clamp on each input, or a surface would change with the
// processor.
PLATRASTER_AVX2 inline __m256i Clamp(__m256 c) {
    const __m256i t = _mm256_cvttps_epi32(_mm256_add_ps(c, _mm256_set1_ps(0.5f)));
    const __m256i positive = _mm256_castps_si256(_mm256_cmp_ps(c, _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256i top = _mm256_castps_si256(_mm256_cmp_ps(c, _mm256_set1_ps(255.0f), _CMP_GE_OQ));
    return Select(top, _mm256_set1_epi32(255), _mm256_and_si256(positive, t));
}

PLATRASTER_AVX2 inline __m256i Quantise(__m256 z, __m256d max) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d lo =
        _mm256_min_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(z)), max), half), max);
    const __m256d hi =
        _mm256_min_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(z, 1)), max), half), max);
    // Four doubles convert to a half-width integer vector, so the results for lanes 0 to 3 and 4
    // to 7 are joined here.
    const __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(lo)), _mm256_cvttpd_epi32(hi), 1);
    return _mm256_and_si256(q, _mm256_castps_si256(_mm256_cmp_ps(z, _mm256_setzero_ps(), _CMP_GT_OQ)));
}

struct SAxis {
    __m256i mAnd, mLast;
};
PLATRASTER_AVX2 inline SAxis Axis(int32_t n, int32_t mask, uint32_t mode) {
    return {_mm256_set1_epi32(mode == PLATTADDRESS_CLAMP ? -1 : mask), _mm256_set1_epi32(n - 1)};
}
PLATRASTER_AVX2 inline __m256i Address(__m256i i, const SAxis& a) {
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_and_si256(i, a.mAnd), _mm256_setzero_si256()), a.mLast);
}

// The scale of 4 is a texel's size in bytes. All eight lanes are loaded, drawn or not, which needs
// every index to have been through Address.
PLATRASTER_AVX2 inline __m256i Gather(const uint32_t* pTexels, __m256i index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(pTexels), index, 4);
}

PLATRASTER_AVX2 inline __m256i Mul255(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
PLATRASTER_AVX2 inline __m256i Lerp(__m256i a, __m256i b, __m256i w) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), w)),
                                       _mm256_mullo_epi16(b, w));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), 8);
}

// Eight lane values (0..255) each repeated over a pixel's four channels, in the channel lanes' order.
PLATRASTER_AVX2 inline void Spread(__m256i w, __m256i& lo, __m256i& hi) {
    // AVX2 unpacks within each 128-bit half, so lo holds the weights of pixels 0, 1, 4 and 5 and
    // hi those of 2, 3, 6 and 7. Low and High split the texels the same way, which keeps weights
    // and channels together.
    const __m256i w16 = _mm256_packs_epi32(w, w);
    const __m256i w2 = _mm256_unpacklo_epi16(w16, w16);
    lo = _mm256_unpacklo_epi32(w2, w2);
    hi = _mm256_unpackhi_epi32(w2, w2);
}

PLATRASTER_AVX2 inline __m256i Low(__m256i p) { return _mm256_unpacklo_epi8(p, _mm256_setzero_si256()); }
PLATRASTER_AVX2 inline __m256i High(__m256i p) { return _mm256_unpackhi_epi8(p, _mm256_setzero_si256()); }

// Four attribute vectors of pixels k and k + 4 side by side (rhw, u, v, z or red, green, blue, alpha)
// turned into the four attributes over the eight pixels.
PLATRASTER_AVX2 inline void Transpose(const __m128 (&p)[8], __m256& a0, __m256& a1, __m256& a2, __m256& a3) {
    // Pairing pixel k with k + 4 puts pixels 0 to 3 in the lower halves and 4 to 7 in the upper
    // ones, so the in-half shuffles below finish with each attribute in pixel order.
    const __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(p[0]), p[4], 1);
    const __m256 r1 = _mm256_insertf128_ps(_mm256_castps128_ps256(p[1]), p[5], 1);
    const __m256 r2 = _mm256_insertf128_ps(_mm256_castps128_ps256(p[2]), p[6], 1);
    const __m256 r3 = _mm256_insertf128_ps(_mm256_castps128_ps256(p[3]), p[7], 1);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    // 0x44 joins the low halves of its operands and 0xEE the high ones: t0 starts with attribute 0
    // of pixels 0 and 1 and ends with attribute 1, so the first gives a0 and the second a1.
    a0 = _mm256_shuffle_ps(t0, t1, 0x44);
    a1 = _mm256_shuffle_ps(t0, t1, 0xEE);
    a2 = _mm256_shuffle_ps(t2, t3, 0x44);
    a3 = _mm256_shuffle_ps(t2, t3, 0xEE);
}

// Eight values of BYTES bytes, zero-extended. Short of eight lanes, nothing past the first `lanes` is
// read unless `whole` says the row goes on far enough; the lanes past them are then of no use.
template <uint32_t BYTES>
PLATRASTER_AVX2 inline __m256i Load(const uint8_t* p, int lanes, bool whole) {
    // A vector load is quicker than copying lane by lane, but it always reads eight values; whole
    // allows it for a short group.
    if (lanes == 8 || whole) {
        if constexpr (BYTES == 2)
            return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        else
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    alignas(32) uint32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < lanes; ++k) {
        if constexpr (BYTES == 2) {
            uint16_t t;
            std::memcpy(&t, p + 2 * k, 2);
            v[k] = t;
        } else {
            std::memcpy(&v[k], p + 4 * k, 4);
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

// All ones in the lanes whose bit is set in mask.
PLATRASTER_AVX2 inline __m256i LaneMask(int mask) {
    // Mask 5 has bits 1 and 4 set, so lanes 0 and 2 compare equal and become all ones.
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(mask), bits), bits);
}

// Writes the lanes whose bit is set in mask (values of at most BYTES bytes, so 16-bit packs exactly).
// With `whole`, the other lanes' bytes are read and written back as they were.
template <uint32_t BYTES>
PLATRASTER_AVX2 inline void Store(uint8_t* p, __m256i v, int mask, bool whole) {
    alignas(32) uint8_t t[32];
    if constexpr (BYTES == 2) {
        // Here packing with unsigned saturation exists, so 16-bit values pass without the sign
        // extension that vec::Store needs.
        __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        if (mask != 255 && whole) {
            const __m256i m = LaneMask(mask);
            const __m128i m16 = _mm_packs_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
            packed = _mm_blendv_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), packed, m16);
            // After merging, every lane holds either its new value or what memory had, so the full
            // store below can be used.
            mask = 255;
        }
        if (mask == 255) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
            return;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(t), packed);
    } else {
        if (mask != 255 && whole) {
            v = _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), v, LaneMask(mask));
            mask = 255;
        }
        if (mask == 255) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
            return;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(t), v);
    }
    // Reached only when the row ends too close for a whole vector: the other bytes may then belong
    // to the next row or lie outside the buffer.
    for (int k = 0; k < 8; ++k)
        if (mask >> k & 1) std::memcpy(p + BYTES * k, t + BYTES * k, BYTES);
}

}  // namespace vec8

// The counterpart of SpanVector with eight pixels a turn and the same rules for mask. It may run
// only after BestSpans has found AVX2 in the processor. What differs in substance is the end of a
// span, where whole vectors are used if the row has the room.
template <uint32_t FMT, uint32_t ZB, EBlendKind BL, bool BILINEAR>
PLATRASTER_AVX2 void SpanVector8(const SSpanContext& c, const STriangleSetup& su, int64_t y, int64_t xl, int64_t xr) {
    constexpr uint32_t BPP = FMT == FMT_8888 ? 4 : 2;
    float a[A_COUNT];
    const float* d = su.mStep;
    SpanStart(su, y, xl, a);
    uint8_t* colour = c.mpColour + y * c.mPitch + xl * static_cast<int64_t>(BPP);
    uint8_t* depth = ZB != 0 ? c.mpDepth + y * c.mDepthPitch + xl * static_cast<int64_t>(ZB) : nullptr;
    // The stepping stays in 128-bit vectors, one per pixel, because the chain of additions cannot
    // be split over lanes without changing its rounding.
    __m128 geometry = _mm_loadu_ps(a + A_RHW), shade = _mm_loadu_ps(a + A_R);
    const __m128 geometryStep = _mm_loadu_ps(d + A_RHW), shadeStep = _mm_loadu_ps(d + A_R);

    uint32_t dr, dg, db, da;
    const bool varying = DiffuseStart(c, a, d, dr, dg, db, da);
    const __m256i diffuse = _mm256_setr_epi16(
        static_cast<int16_t>(db), static_cast<int16_t>(dg), static_cast<int16_t>(dr), static_cast<int16_t>(da),
        static_cast<int16_t>(db), static_cast<int16_t>(dg), static_cast<int16_t>(dr), static_cast<int16_t>(da),
        static_cast<int16_t>(db), static_cast<int16_t>(dg), static_cast<int16_t>(dr), static_cast<int16_t>(da),
        static_cast<int16_t>(db), static_cast<int16_t>(dg), static_cast<int16_t>(dr), static_cast<int16_t>(da));
    const SSampler& s = c.mSampler;
    const vec8::SAxis axisU = vec8::Axis(s.mWidth, s.mMaskU, s.mModeU);
    const vec8::SAxis axisV = vec8::Axis(s.mHeight, s.mMaskV, s.mModeV);
    const __m256i rowWidth = _mm256_set1_epi32(s.mWidth);
    const __m256 scaleU = _mm256_set1_ps(s.mScaleU), scaleV = _mm256_set1_ps(s.mScaleV);
    const __m256d depthMax = _mm256_set1_pd(static_cast<double>(c.mDepthMax));
    const __m256i zLess = _mm256_set1_epi32(c.mZPass & 1 ? -1 : 0), zEqual = _mm256_set1_epi32(c.mZPass & 2 ? -1 : 0),
                  zGreater = _mm256_set1_epi32(c.mZPass & 4 ? -1 : 0);
    const __m256i bias = _mm256_set1_epi32(INT32_MIN);
    const __m256i alphaKeep = _mm256_set1_epi32(static_cast<int32_t>(0x00FFFFFFu | c.mAlpha.mMask));

    for (int64_t x = xl; x <= xr; x += 8, colour += 8 * BPP, depth += ZB != 0 ? 8 * ZB : 0) {
        const int lanes = xr - x + 1 < 8 ? static_cast<int>(xr - x + 1) : 8;
        int mask = (1 << lanes) - 1;
        // In a row of 640 pixels a group at 630 may move a whole vector, while one at 636 would
        // end at 644 and has to go pixel by pixel. Colour and depth are asked separately because
        // their pitches may differ.
        const bool colourWhole = x + 8 <= c.mColourRow, depthWhole = x + 8 <= c.mDepthRow;
        __m128 g[8];
        g[0] = geometry;
        for (int k = 1; k < 8; ++k)
            g[k] = _mm_add_ps(g[k - 1], geometryStep);
        // Advanced before any pixel is rejected, like shade below, so that the next group always
        // starts eight pixels on.
        geometry = _mm_add_ps(g[7], geometryStep);
        __m256 rhw, u, v, z;
        vec8::Transpose(g, rhw, u, v, z);
        __m256i zq = _mm256_setzero_si256();
        if constexpr (ZB != 0) {
            zq = vec8::Quantise(z, depthMax);
            const __m256i old = vec8::Load<ZB>(depth, lanes, depthWhole);
            const __m256i zb = _mm256_xor_si256(zq, bias), ob = _mm256_xor_si256(old, bias);
            // AVX2 has no integer less-than, so the first comparison is a greater-than with its
            // sides exchanged.
            const __m256i pass =
                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(ob, zb), zLess),
                                                _mm256_and_si256(_mm256_cmpeq_epi32(zq, old), zEqual)),
                                _mm256_and_si256(_mm256_cmpgt_epi32(zb, ob), zGreater));
            mask &= _mm256_movemask_ps(_mm256_castsi256_ps(pass));
        }
        __m256i diffuseLo = diffuse, diffuseHi = diffuse;
        if (varying) {
            __m128 sh[8];
            sh[0] = shade;
            for (int k = 1; k < 8; ++k)
                sh[k] = _mm_add_ps(sh[k - 1], shadeStep);
            shade = _mm_add_ps(sh[7], shadeStep);
            if (mask) {
                __m256 red, green, blue, alpha;
                vec8::Transpose(sh, red, green, blue, alpha);
                const __m256i bg = _mm256_packs_epi32(vec8::Clamp(blue), vec8::Clamp(green));
                const __m256i ra = _mm256_packs_epi32(vec8::Clamp(red), vec8::Clamp(alpha));
                // As in SpanVector, but within each half: diffuseLo ends with pixels 0, 1, 4 and
                // 5, the split that Low gives the texels.
                const __m256i bgPairs = _mm256_unpacklo_epi16(bg, _mm256_unpackhi_epi64(bg, bg));
                const __m256i raPairs = _mm256_unpacklo_epi16(ra, _mm256_unpackhi_epi64(ra, ra));
                diffuseLo = _mm256_unpacklo_epi32(bgPairs, raPairs);
                diffuseHi = _mm256_unpackhi_epi32(bgPairs, raPairs);
            }
        }
        if (!mask) continue;

        if (c.mPerspective) {
            // Exact division again, so that the coordinates equal those of the narrower loops.
            const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), rhw);
            u = _mm256_mul_ps(u, w);
            v = _mm256_mul_ps(v, w);
        }
        __m256i texLo, texHi;
        if constexpr (BILINEAR) {
            const __m256 half = _mm256_set1_ps(128.0f);
            // Half a texel in units of 1/256.
            const __m256i tu = vec8::Floor(_mm256_sub_ps(_mm256_mul_ps(u, scaleU), half));
            const __m256i tv = vec8::Floor(_mm256_sub_ps(_mm256_mul_ps(v, scaleV), half));
            const __m256i i0 = _mm256_srai_epi32(tu, 8), j0 = _mm256_srai_epi32(tv, 8);
            const __m256i one = _mm256_set1_epi32(1), byte = _mm256_set1_epi32(255);
            const __m256i ia = vec8::Address(i0, axisU), ib = vec8::Address(_mm256_add_epi32(i0, one), axisU);
            // The sizes admitted by vec::AxisFits keep both factors within 15 bits, which makes
            // this multiply-add an exact product.
            const __m256i ja = _mm256_madd_epi16(vec8::Address(j0, axisV), rowWidth);
            const __m256i jb = _mm256_madd_epi16(vec8::Address(_mm256_add_epi32(j0, one), axisV), rowWidth);
            const __m256i t00 = vec8::Gather(s.mpTexels, _mm256_add_epi32(ja, ia));
            const __m256i t01 = vec8::Gather(s.mpTexels, _mm256_add_epi32(ja, ib));
            const __m256i t10 = vec8::Gather(s.mpTexels, _mm256_add_epi32(jb, ia));
            const __m256i t11 = vec8::Gather(s.mpTexels, _mm256_add_epi32(jb, ib));
            __m256i wuLo, wuHi, wvLo, wvHi;
            vec8::Spread(_mm256_and_si256(tu, byte), wuLo, wuHi);
            vec8::Spread(_mm256_and_si256(tv, byte), wvLo, wvHi);
            texLo = vec8::Lerp(vec8::Lerp(vec8::Low(t00), vec8::Low(t01), wuLo),
                               vec8::Lerp(vec8::Low(t10), vec8::Low(t11), wuLo), wvLo);
            texHi = vec8::Lerp(vec8::Lerp(vec8::High(t00), vec8::High(t01), wuHi),
                               vec8::Lerp(vec8::High(t10), vec8::High(t11), wuHi), wvHi);
        } else {
            const __m256i i = vec8::Address(vec8::Floor(_mm256_mul_ps(u, scaleU)), axisU);
            const __m256i j = vec8::Address(vec8::Floor(_mm256_mul_ps(v, scaleV)), axisV);
            const __m256i t = vec8::Gather(s.mpTexels, _mm256_add_epi32(_mm256_madd_epi16(j, rowWidth), i));
            texLo = vec8::Low(t);
            texHi = vec8::High(t);
        }
        __m256i lo = vec8::Mul255(texLo, diffuseLo), hi = vec8::Mul255(texHi, diffuseHi);
        if (c.mDiffuseAlpha) {
            const __m256i alphaLanes = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
            lo = vec8::Select(alphaLanes, diffuseLo, lo);
            hi = vec8::Select(alphaLanes, diffuseHi, hi);
        }

        if constexpr (BL != EBlendKind::Off) {
            // With colourWhole, lanes past the span's end hold the neighbouring pixels. They are
            // blended with the rest, but the store's mask discards the outcome.
            __m256i dest = vec8::Load<BPP>(colour, lanes, colourWhole);
            if constexpr (FMT == FMT_565) {
                const __m256i r5 = _mm256_and_si256(_mm256_srli_epi32(dest, 11), _mm256_set1_epi32(31));
                const __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(dest, 5), _mm256_set1_epi32(63));
                const __m256i b5 = _mm256_and_si256(dest, _mm256_set1_epi32(31));
                const __m256i r8 = _mm256_or_si256(_mm256_slli_epi32(r5, 3), _mm256_srli_epi32(r5, 2));
                const __m256i g8 = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
                const __m256i b8 = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
                dest = _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)), b8),
                                       _mm256_or_si256(_mm256_slli_epi32(r8, 16), _mm256_slli_epi32(g8, 8)));
            } else if (!c.mAlpha.mMask) {
                dest = _mm256_or_si256(dest, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)));
            }
            const __m256i white = _mm256_set1_epi16(255);
            const __m256i alphaLo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
            const __m256i alphaHi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
            __m256i keepLo = white, keepHi = white;
            if constexpr (BL == EBlendKind::SrcAlphaInvSrcAlpha) {
                keepLo = _mm256_sub_epi16(white, alphaLo);
                keepHi = _mm256_sub_epi16(white, alphaHi);
            }
            lo = _mm256_min_epi16(white, _mm256_add_epi16(vec8::Mul255(lo, alphaLo), vec8::Mul255(vec8::Low(dest), keepLo)));
            hi = _mm256_min_epi16(white,
                                  _mm256_add_epi16(vec8::Mul255(hi, alphaHi), vec8::Mul255(vec8::High(dest), keepHi)));
        }
        // Packing within halves undoes the earlier unpacking, so the pixels come out in order 0 to
        // 7 without a permutation.
        const __m256i argb = _mm256_packus_epi16(lo, hi);
        __m256i pixel;
        if constexpr (FMT == FMT_565)
            pixel = _mm256_or_si256(
                _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(argb, 8), _mm256_set1_epi32(0xF800)),
                                _mm256_and_si256(_mm256_srli_epi32(argb, 5), _mm256_set1_epi32(0x07E0))),
                _mm256_and_si256(_mm256_srli_epi32(argb, 3), _mm256_set1_epi32(0x001F)));
        else
            pixel = _mm256_and_si256(argb, alphaKeep);
        vec8::Store<BPP>(colour, pixel, mask, colourWhole);
        if constexpr (ZB != 0)
            if (c.mDepthWrite) vec8::Store<ZB>(depth, zq, mask, depthWhole);
    }
}
#endif

// The widest loop the build and the processor have.
EPlatRasterSpans BestSpans() {
#if defined(PLATRASTER_HAS_AVX2)
    // The processor is asked once; C++ makes the initialisation of a local static wait for
    // whichever thread comes first.
    static const EPlatRasterSpans best = Plat_CpuHasAVX2() ? EPlatRasterSpans::Avx2 : EPlatRasterSpans::Sse2;
    return best;
#elif defined(__SSE2__)
    return EPlatRasterSpans::Sse2;
#else
    return EPlatRasterSpans::Portable;
#endif
}

// The lower of the limit and the ability wins, which requires the enumeration's values to rise
// with the loop's width. Relaxed order is enough, as no other data is published along with the
// limit.
EPlatRasterSpans SpansInUse() {
    return std::min(static_cast<EPlatRasterSpans>(SpanLimit.load(std::memory_order_relaxed)), BestSpans());
}

#if defined(__SSE2__)
// The states the vector loops cover; the rest take Span.
template <uint32_t FMT, bool MOD, EBlendKind BL>
constexpr bool VECTOR_FORM = MOD && (FMT == FMT_565 || FMT == FMT_8888) && BL != EBlendKind::General;

// Chooses the loop for one triangle. The vector loops sample without asking, so a texture must be
// in use; they have no alpha test; their depth conversion is signed, which caps the maximum; and
// both axes must suit vec::Address. Otherwise the answer is Portable, which leads to Span.
EPlatRasterSpans VectorFits(const SSpanContext& c) {
    const SSampler& s = c.mSampler;
    const bool fits = c.mTexel && !c.mAlphaTest && (!c.mDepthTest || c.mDepthMax <= 0x7FFFFFFFu) &&
                      vec::AxisFits(s.mWidth, s.mMaskU, s.mModeU) && vec::AxisFits(s.mHeight, s.mMaskV, s.mModeV);
    return fits ? SpansInUse() : EPlatRasterSpans::Portable;
}
#endif

// Joins the choice made by template (is there a vector form for this format, stage and blend?)
// with the one made per triangle in mSpans. Whatever fits neither vector loop falls through to
// Span.
template <uint32_t FMT, uint32_t ZB, bool MOD, EBlendKind BL>
PLATRASTER_INLINE void AnySpan(const SSpanContext& c, const STriangleSetup& su, int64_t y, int64_t xl, int64_t xr) {
#if defined(__SSE2__)
    if constexpr (VECTOR_FORM<FMT, MOD, BL>) {
#if defined(PLATRASTER_HAS_AVX2)
        if (c.mSpans == EPlatRasterSpans::Avx2) {
            if (c.mSampler.mBilinear)
                SpanVector8<FMT, ZB, BL, true>(c, su, y, xl, xr);
            else
                SpanVector8<FMT, ZB, BL, false>(c, su, y, xl, xr);
            return;
        }
#endif
        if (c.mSpans == EPlatRasterSpans::Sse2) {
            if (c.mSampler.mBilinear)
                SpanVector<FMT, ZB, BL, true>(c, su, y, xl, xr);
            else
                SpanVector<FMT, ZB, BL, false>(c, su, y, xl, xr);
            return;
        }
    }
#endif
    Span<FMT, ZB, MOD, BL>(c, su, y, xl, xr);
}

// Edge i's span limit on successive rows, FloorDiv(c, |k|) kept as quotient and remainder and stepped
// by the row's increment of c, so no row divides.
struct SEdgeWalk {
    // Edge i allows pixel x when mK * x <= c. A positive mK thus limits x from above, a negative
    // one from below, and with 0 the sign of c decides for the whole row.
    int64_t mK;        // 16 ey: > 0 bounds the right end, < 0 the left end, 0 all or nothing
    int64_t mC;        // only for mK == 0
    int64_t mQ, mR;    // c = mQ |k| + mR, 0 <= mR < |k|
    int64_t mDq, mDr;  // the row step the same way
    // What c gains from one row to the next, 16 times the edge's width. Rows adds it directly only
    // when mK is 0; the other edges use its split form in mDq and mDr.
    int64_t mStep;
};

// Intersects the three edges' limits on each row, starting from the clipped columns, and draws
// what remains. The walks in e must stand at rowFirst on entry; they are advanced in place and so
// serve a single call.
template <uint32_t FMT, uint32_t ZB, bool MOD, EBlendKind BL>
void Rows(const SSpanContext& context, const STriangleSetup& su, SEdgeWalk (&e)[3], int64_t rowFirst, int64_t rowLast,
          int64_t colFirst, int64_t colLast) {
    const SSpanContext c = context;
    for (int64_t y = rowFirst; y <= rowLast; ++y) {
        // Each edge can only narrow this range, so once it is empty it stays empty and the order
        // of the edges does not matter.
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
                // Both remainders are below |k|, so their sum is below twice |k| and a single
                // carry restores 0 <= mR < |k|.
                if (w.mR >= k) w.mR -= k, ++w.mQ;
            } else {
                w.mC += w.mStep;
            }
        }
        // An empty row is normal, for instance near a sharp corner, but the walks still had to be
        // stepped for it.
        if (xl <= xr) AnySpan<FMT, ZB, MOD, BL>(c, su, y, xl, xr);
    }
}

// This and the two functions below turn run-time states into template arguments, one state at a
// time. Four formats, three depth widths, two stage forms and four blends make 96 versions of
// Rows, so another value in one of them multiplies the code.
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
    // A width of 0, and whatever is neither 2 nor 4, selects the loops without a depth test.
    return zb == 2   ? PickModulate<FMT, 2>(mod, bl)
           : zb == 4 ? PickModulate<FMT, 4>(mod, bl)
                     : PickModulate<FMT, 0>(mod, bl);
}

// Pixels [x0, x1) of a row, each the first bytes of value; the common widths get loops of their own.
void FillRow(uint8_t* pRow, int64_t x0, int64_t x1, uint32_t bytes, uint32_t value) {
    // A range with x0 >= x1 writes nothing. bytes may be at most 4, the size of value, since the
    // last branch copies that many from it.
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

// The same snapping and centre rule that PlatRaster_Triangle applies before clipping, so a caller
// that sorts triangles by rows agrees with what will be drawn. For 0 and 4 the rows are 0 to 3;
// when no centre lies between, first is greater than last.
void PlatRaster_Rows(float top, float bottom, int64_t& first, int64_t& last) {
    first = FirstCentre(Snap(top));
    last = LastCentre(Snap(bottom));
}

// A ceiling, not a demand: SpansInUse still lowers it to what the processor has. A triangle reads
// it once during setup, so its rows all use one loop.
void PlatRaster_SetSpans(EPlatRasterSpans widest) {
    SpanLimit.store(static_cast<uint32_t>(widest), std::memory_order_relaxed);
}

EPlatRasterSpans PlatRaster_BestSpans() { return BestSpans(); }

EPlatRasterSpans PlatRaster_Spans() { return SpansInUse(); }

void PlatRaster_SetVectorSpans(bool on) { PlatRaster_SetSpans(on ? EPlatRasterSpans::Avx2 : EPlatRasterSpans::Portable); }

// Converts a packed texel to 8-8-8-8 with alpha on top, the form Sample reads. In 5-6-5, 0xF800
// becomes 0xFFFF0000: red fills to 255 and the missing alpha reads as opaque.
uint32_t PlatRaster_Expand(uint32_t texel, const SPlatPixelFormat& f) {
    return Decode(texel, Channel(f.mAlphaMask), 255) << 24 | Decode(texel, Channel(f.mRedMask), 0) << 16 |
           Decode(texel, Channel(f.mGreenMask), 0) << 8 | Decode(texel, Channel(f.mBlueMask), 0);
}

// Setup runs from cheap rejections to costly work: unusable input, snapping, facing, the clipped
// extent, then attribute planes, span context and edge walks. Last, the states pick a version of
// Rows, which draws. Nothing is kept between calls, so the outcome depends on the arguments and,
// for the choice of loop, on SpanLimit.
void PlatRaster_Triangle(const SPlatRasterState& st, const SPlatRasterTarget& tg, const SPlatRasterTexture* pTex,
                         const SPlatTLVertex& va, const SPlatTLVertex& vb, const SPlatTLVertex& vc) {
    if (!tg.mpColour || (tg.mBytesPerPixel != 2 && tg.mBytesPerPixel != 4)) return;
    if (!Finite(va) || !Finite(vb) || !Finite(vc)) return;
    // The clip excludes mX1 and mY1. It is not compared with the target's size, so the caller must
    // keep it inside the surface.
    if (st.mX0 >= st.mX1 || st.mY0 >= st.mY1) return;
    // An unusable texture is treated as none: the triangle is still drawn, with white in the
    // texel's place.
    if (pTex && (!pTex->mpTexels || pTex->mWidth == 0 || pTex->mHeight == 0)) pTex = nullptr;

    const SPlatTLVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Coverage works on these integers from here on, so two triangles sharing an edge compute
        // exactly the same edge and leave neither gaps nor overlaps.
        X[i] = Snap(v[i]->x);
        Y[i] = Snap(v[i]->y);
    }
    // Twice the signed area in units of 1/256 pixel. The corners (0,0), (4,0), (0,4) snap to 0 and
    // 64 and give 64 * 64 = 4096, which is 2 * 8 * 256. Zero means that snapping left a line or a
    // point.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    // Positive area is clockwise on the screen (y down): the front face unless culling says otherwise.
    if ((st.mCull == PLATCULL_CCW && area < 0) || (st.mCull == PLATCULL_CW && area > 0)) return;
    const uint32_t flatColour = va.mColour;
    // Exchanging two corners makes the area positive, so the edge tests below need one sign only.
    // The vertices must move together with their coordinates; vertex 0 stays, and with it the flat
    // colour.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    // Only rows and columns whose pixel centres (16 k + 8) lie within the vertices' extent can be
    // covered. A band's clip often leaves none: that is found before any plane is set up.
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    // The integer clip comes first and the edges then narrow it, so the limits that Rows starts
    // from already lie within both the clip and the triangle's extent.
    const int64_t rowFirst = std::max<int64_t>(st.mY0, FirstCentre(minY));
    const int64_t rowLast = std::min<int64_t>(st.mY1 - 1, LastCentre(maxY));
    const int64_t colFirst = std::max<int64_t>(st.mX0, FirstCentre(minX));
    const int64_t colLast = std::min<int64_t>(st.mX1 - 1, LastCentre(maxX));
    if (rowFirst > rowLast || colFirst > colLast) return;

    STriangleSetup su;
    // The planes use the snapped corners as well, so attributes and coverage describe the same
    // triangle.
    const double x0 = static_cast<double>(X[0]) / SUBPIXEL, y0 = static_cast<double>(Y[0]) / SUBPIXEL;
    const double x1 = static_cast<double>(X[1]) / SUBPIXEL - x0, y1 = static_cast<double>(Y[1]) / SUBPIXEL - y0;
    const double x2 = static_cast<double>(X[2]) / SUBPIXEL - x0, y2 = static_cast<double>(Y[2]) / SUBPIXEL - y0;
    // Equals the area divided by 256, so it cannot be 0 here and the divisions below are defined.
    const double det = x1 * y2 - x2 * y1;
    su.mX0 = x0;
    su.mY0 = y0;
    double at[3][A_COUNT];
    for (int i = 0; i < 3; ++i)
        Attributes(*v[i], st.mPerspective, at[i]);
    for (int k = 0; k < A_COUNT; ++k) {
        // Solves d1 = Dx x1 + Dy y1 and d2 = Dx x2 + Dy y2 for the two slopes. With corners (0,0),
        // (4,0), (0,4) and red 0, 200, 0, det is 16 and Dx = 200 * 4 / 16 = 50, so the first
        // pixel's centre has red 25.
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
        // A pixel centre exactly on an edge has the value 0. The -1 demands at least 1 on edges
        // the triangle does not own. A neighbour runs the shared edge the other way and gets the
        // opposite bias, so such a pixel is drawn once, not twice or never.
        bias[i] = (ey[i] < 0 || (ey[i] == 0 && ex[i] > 0)) ? 0 : -1;
    }
    SSpanContext cx;
    cx.mpColour = tg.mpColour;
    cx.mPitch = tg.mPitch;
    cx.mpDepth = tg.mpDepth;
    cx.mDepthPitch = tg.mDepthPitch;
    cx.mDepthBytes = tg.mDepthBytes;
    cx.mDepthMax = tg.mDepthMax;
    // The smaller of the surface's width and what fits in the pitch, so that a whole-vector store
    // at a span's end cannot spill into the next row.
    cx.mColourRow = std::min<int64_t>(tg.mWidth, tg.mPitch / static_cast<int64_t>(tg.mBytesPerPixel));
    cx.mDepthRow = tg.mpDepth && tg.mDepthBytes
                       ? std::min<int64_t>(tg.mWidth, tg.mDepthPitch / static_cast<int64_t>(tg.mDepthBytes))
                       : 0;
    cx.mDepthTest = tg.mpDepth && st.mZEnable;
    // Depth is written only while it is tested: with mZEnable off, mZWrite has no effect.
    cx.mDepthWrite = cx.mDepthTest && st.mZWrite;
    cx.mZPass = CompareMask(st.mZFunc);
    cx.mFlat = st.mShade == PLATSHADE_FLAT;
    cx.mFlatColour = flatColour;
    // With no stage argument reading the texture, sampling would be wasted work, so it is turned
    // off for the triangle.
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
    // The alpha compared is 0 to 255, so the reference is reduced to the same range.
    cx.mAlphaRef = st.mAlphaRef & 0xFF;
    cx.mBlend = st.mBlend;
    cx.mSrcBlend = st.mSrcBlend;
    cx.mDestBlend = st.mDestBlend;
    cx.mRed = Channel(tg.mRedMask);
    cx.mGreen = Channel(tg.mGreenMask);
    cx.mBlue = Channel(tg.mBlueMask);
    cx.mAlpha = Channel(tg.mAlphaMask);
#if defined(__SSE2__)
    // Has to follow the sampler, depth and alpha-test fields, since VectorFits reads them from cx.
    cx.mSpans = VectorFits(cx);
#else
    cx.mSpans = EPlatRasterSpans::Portable;
#endif
    // A small triangle's rows lie scattered over the target: ask for all their cache lines at once
    // rather than waiting for each row's in turn.
    constexpr int64_t LINE = 64, PREFETCH_ROWS = 64;
    // The clipped extent's width, an upper bound for a row. Some prefetched lines may turn out not
    // to be needed; a prefetch is only a hint and changes no result.
    const int64_t width = colLast - colFirst + 1;
    const int64_t rowBytes = width * static_cast<int64_t>(tg.mBytesPerPixel);
    const int64_t depthBytes = cx.mDepthTest ? width * static_cast<int64_t>(tg.mDepthBytes) : 0;
    // A row of up to two lines' width touches at most three: its first byte, middle and last.
    if (rowLast - rowFirst < PREFETCH_ROWS && rowBytes <= 2 * LINE && depthBytes <= 2 * LINE)
        for (int64_t y = rowFirst; y <= rowLast; ++y) {
            const uint8_t* row = tg.mpColour + y * tg.mPitch + colFirst * static_cast<int64_t>(tg.mBytesPerPixel);
            // The second argument says that the line will be written.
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
    // The centre of the first row in 1/16 pixels; each further row adds 16, which is where the
    // factor in mStep comes from.
    const int64_t py = rowFirst * SUBPIXEL + SUBPIXEL / 2;
    for (int i = 0; i < 3; ++i) {
        // E(x) = ex * (py - Yi) - ey * (16x + 8 - Xi) = c - 16 ey x, wanted c + bias >= 16 ey x: the
        // right end is FloorDiv(c, k) for k > 0, the left end CeilDiv(-c, -k) = -FloorDiv(c, -k) for k < 0.
        SEdgeWalk& w = walk[i];
        // Take the edge from (4,0) to (0,4) on row 0: ex = -64, ey = 64, bias -1, so c = -512 +
        // 3584 - 1 = 3071 and k = 1024. The quotient is 2, making pixel 2 the last. Pixel 3 has
        // its centre exactly on the edge: without the bias c would be 3072 and include it.
        w.mC = ex[i] * (py - Y[i]) - ey[i] * (SUBPIXEL / 2 - X[i]) + bias[i];
        w.mK = SUBPIXEL * ey[i];
        w.mStep = ex[i] * SUBPIXEL;
        w.mQ = w.mR = w.mDq = w.mDr = 0;
        if (w.mK != 0) {
            const int64_t k = w.mK > 0 ? w.mK : -w.mK;
            // Rounding down and not towards zero keeps the remainder non-negative for a negative
            // c, as Rows requires: -1 over 1024 is -1 with remainder 1023. In the example above
            // mDq is -1 and mDr 0, so each row ends one pixel earlier.
            w.mQ = FloorDiv(w.mC, k);
            w.mR = w.mC - w.mQ * k;
            w.mDq = FloorDiv(w.mStep, k);
            w.mDr = w.mStep - w.mDq * k;
        }
    }
    const uint32_t zb = !cx.mDepthTest ? 0 : cx.mDepthBytes == 2 ? 2 : 4;
    // Exactly one of the two arguments may be the texture, since the fast form multiplies texel by
    // diffuse; two textures would have to give the texel squared.
    const auto texArg = [](uint32_t arg1, uint32_t arg2) {
        return (arg1 == PLATTA_TEXTURE) != (arg2 == PLATTA_TEXTURE);
    };
    // The alpha may also be the diffuse one alone (the game's polygons without texture alpha).
    const bool diffuseAlpha = (st.mAlphaOp == PLATTOP_SELECTARG1 && st.mAlphaArg1 != PLATTA_TEXTURE) ||
                              (st.mAlphaOp == PLATTOP_SELECTARG2 && st.mAlphaArg2 != PLATTA_TEXTURE);
    // Picks the short multiplication in place of Combine, and is also what admits the vector
    // loops. The colour stage must modulate; the alpha stage may modulate or pass the diffuse
    // alpha.
    const bool mod = st.mColourOp == PLATTOP_MODULATE && texArg(st.mColourArg1, st.mColourArg2) &&
                     ((st.mAlphaOp == PLATTOP_MODULATE && texArg(st.mAlphaArg1, st.mAlphaArg2)) || diffuseAlpha);
    // Read only by the modulating loops, so its value does not matter when mod is false.
    cx.mDiffuseAlpha = diffuseAlpha;
    // The blend pairs without a loop of their own stay General, which looks up its factors for
    // each channel.
    EBlendKind bl = EBlendKind::General;
    if (!st.mBlend)
        bl = EBlendKind::Off;
    else if (st.mSrcBlend == PLATBLEND_SRCALPHA && st.mDestBlend == PLATBLEND_INVSRCALPHA)
        bl = EBlendKind::SrcAlphaInvSrcAlpha;
    else if (st.mSrcBlend == PLATBLEND_SRCALPHA && st.mDestBlend == PLATBLEND_ONE)
        bl = EBlendKind::SrcAlphaOne;
    using FRows =
        void (*)(const SSpanContext&, const STriangleSetup&, SEdgeWalk(&)[3], int64_t, int64_t, int64_t, int64_t);
    // The masks must match to the bit, because the specialised loops have the shifts built in. Any
    // other arrangement, such as red and blue exchanged, takes the loops that go through Decode
    // and Encode.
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

// Fills the clip rectangle of the colour buffer, the depth buffer or both. No stage, blend or
// depth test applies; a requested buffer that is absent is skipped.
void PlatRaster_Clear(const SPlatRasterState& st, const SPlatRasterTarget& tg, bool colour, uint32_t argb, bool depth,
                      float z) {
    if (st.mX0 >= st.mX1 || st.mY0 >= st.mY1) return;
    // The colour is packed once with the target's own masks and then only copied.
    const uint32_t pixel = Encode((argb >> 16) & 0xFF, Channel(tg.mRedMask)) |
                           Encode((argb >> 8) & 0xFF, Channel(tg.mGreenMask)) |
                           Encode(argb & 0xFF, Channel(tg.mBlueMask)) | Encode(argb >> 24, Channel(tg.mAlphaMask));
    // The same conversion as for drawn pixels, so a surface at exactly the cleared depth compares
    // as equal to it.
    const uint32_t zq = QuantiseDepth(z, tg.mDepthMax);
    for (int64_t y = st.mY0; y < st.mY1; ++y) {
        if (colour && tg.mpColour) FillRow(tg.mpColour + y * tg.mPitch, st.mX0, st.mX1, tg.mBytesPerPixel, pixel);
        if (depth && tg.mpDepth) FillRow(tg.mpDepth + y * tg.mDepthPitch, st.mX0, st.mX1, tg.mDepthBytes, zq);
    }
}

// The software rasteriser's fill routines against small pixel tables worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "tests/render/softrend_testkit.h"

namespace {

constexpr int16_t ONE = 16384;  // 1.0 in 2.14

SSoftSpan MakeSpan(int32_t count, int16_t b, int16_t g, int16_t r, int16_t sb = 0, int16_t sg = 0, int16_t sr = 0) {
    SSoftSpan s{};
    s.mColour[0] = b;
    s.mColour[1] = g;
    s.mColour[2] = r;
    s.mColourStep[0] = sb;
    s.mColourStep[1] = sg;
    s.mColourStep[2] = sr;
    s.mCount = uint16_t(count);
    return s;
}

// A 4 x 4 texture (S = 2): texel (column c, row r) at c + 4 r.
void UseTexture(SSoftSpan* pSpan, const uint16_t* pTexels, int32_t u, int32_t v, int32_t uStep, int32_t vStep) {
    pSpan->mpTexels = pTexels;
    pSpan->mColumnMask = 3;
    pSpan->mRowMask = 3 << 2;
    pSpan->mU = u;
    pSpan->mV = v << 2;
    pSpan->mUStep = uStep;
    pSpan->mVStep = vStep << 2;
}

void SetFactor(SSoftSpan* pSpan, uint16_t f) { pSpan->mDestFactor = f; }

std::vector<uint16_t> Fill(SoftFillRoutine fill, const SSoftSpan& span, std::vector<uint16_t> dest) {
    fill(&span, dest.data());
    return dest;
}

struct SSmoothRow {
    const char* mWhat;
    SSoftSpan mSpan;
    std::vector<uint16_t> mExpected;
};

TEST(SoftRendFill, SmoothShowsAccumulatorsShiftedByTen) {
    const SSmoothRow rows[] = {
        {"white 1.0 shows half intensity, 16 of 31", MakeSpan(2, ONE, ONE, ONE), {0x8410, 0x8410}},
        {"blue steps by 1/16", MakeSpan(4, 0, 0, 0, 1024), {0x0000, 0x0001, 0x0002, 0x0003}},
        {"green goes to bits 6-10", MakeSpan(1, 0, 31 * 1024, 0), {31 << 6}},
        {"red 31", MakeSpan(1, 0, 0, 31 * 1024), {0xF800}},
        // The shift is unsigned: a slightly negative blue becomes 63 and reaches green's lowest bit.
        {"negative accumulator", MakeSpan(1, -1024, 0, 0), {0x003F}},
        {"steps wrap in 16 bits", MakeSpan(2, 32767, 0, 0, 1), {0x001F, 0x0020}},
    };
    for (const SSmoothRow& row : rows)
        EXPECT_EQ(Fill(SoftRend_FillSmooth, row.mSpan, std::vector<uint16_t>(row.mExpected.size(), 0xFFFF)),
                  row.mExpected)
            << row.mWhat;
}

// A texture with a distinct texel per place: red = column, green = row, blue = 31, bit 15 on the
// diagonal only.
std::vector<uint16_t> Texture4() {
    std::vector<uint16_t> t(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[size_t(c + 4 * r)] = Texel1555(uint32_t(c) * 8 + 7, uint32_t(r) * 8 + 7, 31, c == r);
    return t;
}

TEST(SoftRendFill, TextureModulatedByColour) {
    const std::vector<uint16_t> white = {0x7FFF, 0x7FFF};
    SSoftSpan s = MakeSpan(2, ONE, ONE, ONE);
    UseTexture(&s, white.data(), 0, 0, 0, 0);
    // Colour 1.0 gives the texel back: 31 stays 31 (green in bits 6-10, bit 5 clear).
    EXPECT_EQ(Fill(SoftRend_FillTex, s, {0, 0}), (std::vector<uint16_t>{0xFFDF, 0xFFDF}));

    // Half colour: (248 x 8192) >> 16 = 31, clamped, halved: 15. A 5-bit 1 (8) at 1.0: 2, halved: 1.
    const std::vector<uint16_t> mixed = {Texel1555(31, 1, 0)};
    s = MakeSpan(1, ONE, ONE, ONE / 2);
    UseTexture(&s, mixed.data(), 0, 0, 0, 0);
    EXPECT_EQ(Fill(SoftRend_FillTex, s, {0}), (std::vector<uint16_t>{uint16_t(15 << 11 | 1 << 6)}));

    // A negative accumulator clamps to 0; the accumulators step per pixel.
    const std::vector<uint16_t> blue = {Texel1555(0, 0, 31)};
    s = MakeSpan(3, -ONE, 0, 0, ONE);
    UseTexture(&s, blue.data(), 0, 0, 0, 0);
    EXPECT_EQ(Fill(SoftRend_FillTex, s, {9, 9, 9}), (std::vector<uint16_t>{0, 0, 31}));
}

TEST(SoftRendFill, TextureCoordinatesWrapBothWays) {
    const std::vector<uint16_t> tex = Texture4();
    auto expect = [&](int c, int r) {
        const uint16_t t = tex[size_t(c + 4 * r)];
        return uint16_t((t & 0x1F) | (t & 0x7FE0) << 1);
    };
    SSoftSpan s = MakeSpan(4, ONE, ONE, ONE);
    // Column -1 is column 3; row 5 is row 1; one column a pixel.
    UseTexture(&s, tex.data(), -256, 5 * 256, 256, 0);
    EXPECT_EQ(Fill(SoftRend_FillTex, s, {0, 0, 0, 0}),
              (std::vector<uint16_t>{expect(3, 1), expect(0, 1), expect(1, 1), expect(2, 1)}));
    // Going up and left in halves of a texel: the fraction is kept below the texel index.
    UseTexture(&s, tex.data(), 128, 128, -128, -128);
    EXPECT_EQ(Fill(SoftRend_FillTex, s, {0, 0, 0, 0}),
              (std::vector<uint16_t>{expect(0, 0), expect(0, 0), expect(3, 3), expect(3, 3)}));
}

TEST(SoftRendFill, KeyedTexelsWithBitFifteenClearLeaveThePixel) {
    const std::vector<uint16_t> tex = Texture4();
    SSoftSpan s = MakeSpan(4, ONE, ONE, ONE);
    UseTexture(&s, tex.data(), 0, 0, 256, 0);  // row 0: only column 0 is present
    const uint16_t t0 = uint16_t((tex[0] & 0x1F) | (tex[0] & 0x7FE0) << 1);
    EXPECT_EQ(Fill(SoftRend_FillTexKeyed, s, {1, 2, 3, 4}), (std::vector<uint16_t>{t0, 2, 3, 4}));
    // Coordinates advance over skipped texels: along the diagonal every texel is present.
    UseTexture(&s, tex.data(), 0, 0, 256, 256);
    std::vector<uint16_t> out = Fill(SoftRend_FillTexKeyed, s, {1, 2, 3, 4});
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(out[size_t(i)], i + 1) << i;

    // Colours advance over skipped texels too.
    const std::vector<uint16_t> gaps = {Texel1555(0, 0, 31, false), Texel1555(0, 0, 31)};
    s = MakeSpan(2, 0, 0, 0, ONE);
    UseTexture(&s, gaps.data(), 0, 0, 256, 0);
    s.mColumnMask = 1;
    EXPECT_EQ(Fill(SoftRend_FillTexKeyed, s, {7, 7}), (std::vector<uint16_t>{7, 31}));
}

struct SBlendRow {
    const char* mWhat;
    SSoftSpan mSpan;
    uint16_t mFactor;
    uint16_t mDest;
    uint16_t mExpected;
};

TEST(SoftRendFill, BlendAddsSourceToWeighedDestination) {
    const SBlendRow rows[] = {
        // Alpha 1.0: F 0, colour 1.0 contributes 16384 >> 7 = 128 of 255: 16 of 31 whatever was there.
        {"alpha 1.0 replaces by colour x 128", MakeSpan(1, ONE, ONE, ONE), 0, 0xFFFF, 0x8410},
        // Alpha 0.0: F 1.0, (248 x 16384 >> 16) << 2 = 248: the destination stays, green loses bit 5.
        {"alpha 0.0 keeps the destination", MakeSpan(1, 0, 0, 0), ONE, 0xFFFF, 0xFFDF},
        {"additive colour 0 keeps the destination", MakeSpan(1, 0, 0, 0), ONE, 0x1234, 0x1214},
        // Alpha 0.5 of white over white: 64 + 124 = 188 -> 23.
        {"alpha 0.5", MakeSpan(1, ONE / 2, ONE / 2, ONE / 2), ONE / 2, 0xFFFF, uint16_t(23 | 23 << 6 | 23 << 11)},
        // Subtractive: -16384 x colour; white 0.5 removes 64 of 248 -> 184 -> 23.
        {"subtractive half", MakeSpan(1, -ONE / 2, -ONE / 2, -ONE / 2), ONE, 0xFFFF, uint16_t(23 | 23 << 6 | 23 << 11)},
        {"subtractive never below 0", MakeSpan(1, -ONE, -ONE, -ONE), ONE, Rgb565(1, 2, 1), 0},
        {"additive saturates at 31", MakeSpan(1, ONE, ONE, ONE), ONE, 0xFFFF, 0xFFDF},
    };
    for (const SBlendRow& row : rows) {
        SSoftSpan s = row.mSpan;
        SetFactor(&s, row.mFactor);
        EXPECT_EQ(Fill(SoftRend_FillBlend, s, {row.mDest}), (std::vector<uint16_t>{row.mExpected})) << row.mWhat;
    }
}

TEST(SoftRendFill, BlendedTextures) {
    const std::vector<uint16_t> tex = {0x7FFF, Texel1555(31, 0, 0), Texel1555(0, 31, 0, false), 0xFFFF};
    SSoftSpan s = MakeSpan(2, ONE, ONE, ONE);
    UseTexture(&s, tex.data(), 0, 0, 256, 0);
    // Alpha 1.0: the texel times the colour replaces the destination.
    SetFactor(&s, 0);
    EXPECT_EQ(Fill(SoftRend_FillBlendTex, s, {0x1234, 0x1234}), (std::vector<uint16_t>{0xFFDF, 0xF800}));
    // Subtractive texel: -(248 x 16384 >> 16) << 2 = -248 clears a white destination's red.
    s = MakeSpan(1, -ONE, -ONE, -ONE);
    UseTexture(&s, tex.data(), 256, 0, 0, 0);
    SetFactor(&s, ONE);
    EXPECT_EQ(Fill(SoftRend_FillBlendTex, s, {0xFFFF}), (std::vector<uint16_t>{0x07DF}));
    // Keyed: texel 2 has bit 15 clear and leaves its pixel; texel 3 is drawn.
    s = MakeSpan(2, ONE, ONE, ONE);
    UseTexture(&s, tex.data(), 2 * 256, 0, 256, 0);
    SetFactor(&s, 0);
    EXPECT_EQ(Fill(SoftRend_FillBlendTexKeyed, s, {0x1234, 0x1234}), (std::vector<uint16_t>{0x1234, 0xFFDF}));
    // The unkeyed routine draws texel 2 all the same (green 31 only).
    EXPECT_EQ(Fill(SoftRend_FillBlendTex, s, {0x1234, 0x1234}), (std::vector<uint16_t>{31 << 6, 0xFFDF}));
}

struct SPlanRow {
    uintptr_t mAddressLow;
    int32_t mCount;
    SSoftFlatPlan mPlan;
};

TEST(SoftRendFill, FlatWritesSinglesUpToEightByteBoundaryThenGroupsOfFour) {
    const SPlanRow rows[] = {
        {0, 7, {7, 0, 0}},   // under 8 pixels: one by one
        {2, 20, {3, 4, 1}},  // address ending in 2: 3 singles, 4 groups, 1 single
        {0, 8, {0, 2, 0}},  {6, 9, {1, 2, 0}}, {4, 8, {2, 1, 2}},
    };
    alignas(8) uint16_t line[64];
    for (const SPlanRow& row : rows) {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(reinterpret_cast<uintptr_t>(line) + 8 + row.mAddressLow);
        const SSoftFlatPlan plan = SoftRend_FlatPlan(p, row.mCount);
        EXPECT_EQ(plan.mLead, row.mPlan.mLead) << row.mAddressLow << " " << row.mCount;
        EXPECT_EQ(plan.mGroups, row.mPlan.mGroups) << row.mAddressLow << " " << row.mCount;
        EXPECT_EQ(plan.mTail, row.mPlan.mTail) << row.mAddressLow << " " << row.mCount;
    }
    // The pixels: exactly the span, at any alignment.
    for (int start = 0; start < 4; ++start) {
        for (int count : {1, 7, 8, 20}) {
            std::fill(std::begin(line), std::end(line), 0);
            SSoftSpan s = MakeSpan(count, int16_t(0x1234), int16_t(0x1234), 0);
            SoftRend_FillFlat(&s, line + 4 + start);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(line[i], (i >= 4 + start && i < 4 + start + count) ? 0x1234 : 0) << start << " " << count;
        }
    }
}

}  // namespace

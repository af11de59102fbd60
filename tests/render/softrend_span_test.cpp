// The software rasteriser's span set-up: the choice of fill routine, the blend factors, the colour and
// texture values, and the cutting of perspective spans into pieces.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fixtures/fixtures.h"
#include "tests/render/softrend_testkit.h"

namespace {

SSoftVertex End(float x, float blue, float green, float red, float alpha, float u = 0.0f, float v = 0.0f) {
    SSoftVertex e{};
    e.x = x;
    e.rhw = 1.0f;
    e.blue = blue;
    e.green = green;
    e.red = red;
    e.alpha = alpha;
    e.u = u;
    e.v = v;
    return e;
}

const uint16_t TEXELS[64] = {};

SSoftSpanContext Context(uint32_t flags, int32_t count, const SSoftVertex& l, const SSoftVertex& r) {
    SSoftSpanContext c{};
    c.mFlags = flags;
    c.mpTexels = TEXELS;
    c.mTexWidth = c.mTexHeight = 4;
    c.mTexShift = 2;
    c.mLeftEnd = l;
    c.mRightEnd = r;
    c.mCount = count;
    return c;
}

struct SRoutineRow {
    uint32_t mFlags;
    SoftFillRoutine mRoutine;
};

TEST(SoftRendSpan, FillRoutineFollowsTheStateWord) {
    const SRoutineRow rows[] = {
        {0x01, SoftRend_FillSmooth},        {0x00, SoftRend_FillFlat},     {0x03, SoftRend_FillTex},
        {0x43, SoftRend_FillTexKeyed},      {0x09, SoftRend_FillBlend},    {0x0B, SoftRend_FillBlendTex},
        {0x4B, SoftRend_FillBlendTexKeyed}, {0x3B, SoftRend_FillBlendTex},
    };
    for (const SRoutineRow& row : rows) {
        const SSoftSpanContext c = Context(row.mFlags, 4, End(0, 1, 1, 1, 1), End(4, 1, 1, 1, 1));
        SSoftSpan s{};
        SoftRend_SetupSpan(&s, &c);
        EXPECT_EQ(SoftRend_FillRoutine(s), row.mRoutine) << std::hex << row.mFlags;
    }
}

struct SBlendRow {
    uint32_t mFlags;
    int32_t mFactor;
    int16_t mAccumulator;  // of a white channel with alpha 0.25
};

TEST(SoftRendSpan, BlendFactorsByKind) {
    const SBlendRow rows[] = {
        {0x09, 12288, 4096},    // alpha: F = (1 - A) x 16384, s = A
        {0x19, 16384, 4096},    // additive
        {0x29, 16384, -16384},  // subtractive: s = -1
        {0x39, 16384, 4096},    // additive
    };
    for (const SBlendRow& row : rows) {
        const SSoftSpanContext c = Context(row.mFlags, 4, End(0, 1, 1, 1, 0.25f), End(4, 1, 1, 1, 1.0f));
        SSoftSpan s{};
        SoftRend_SetupBlendSpan(&s, &c);
        EXPECT_EQ(s.mDestFactor, row.mFactor) << row.mFlags;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.mColour[i], row.mAccumulator) << row.mFlags;
        EXPECT_EQ(s.mColour[3], 0);
    }
}

TEST(SoftRendSpan, ColourAccumulatorsAndSteps) {
    // Opaque: k = 1.0; the step is (1.0 / n) x (right - left).
    SSoftSpanContext c = Context(0x01, 4, End(0, 0.0f, 1.0f, 0.5f, 1), End(4, 1.0f, 0.0f, 0.5f, 1));
    SSoftSpan s{};
    SoftRend_SetupOpaqueSpan(&s, &c);
    EXPECT_EQ(s.mColour[0], 0);
    EXPECT_EQ(s.mColour[1], 16384);
    EXPECT_EQ(s.mColour[2], 8192);
    EXPECT_EQ(s.mColourStep[0], 4096);
    EXPECT_EQ(s.mColourStep[1], -4096);
    EXPECT_EQ(s.mColourStep[2], 0);

    // Blended with A = 0.5: k = 8192 for the accumulators and the steps.
    c = Context(0x09, 4, End(0, 0.0f, 1.0f, 0.5f, 0.5f), End(4, 1.0f, 0.0f, 0.5f, 1));
    SoftRend_SetupBlendSpan(&s, &c);
    EXPECT_EQ(s.mColour[0], 0);
    EXPECT_EQ(s.mColour[1], 8192);
    EXPECT_EQ(s.mColour[2], 4096);
    EXPECT_EQ(s.mColourStep[0], 2048);
    EXPECT_EQ(s.mColourStep[1], -2048);

    // Flat untextured opaque: the 5-6-5 value twice; flat textured: k x the flat channels.
    c = Context(0x00, 4, End(0, 0, 0, 0, 1), End(4, 0, 0, 0, 1));
    c.mFlat565 = 0x12341234;
    SoftRend_SetupOpaqueSpan(&s, &c);
    EXPECT_EQ(uint16_t(s.mColour[0]), 0x1234);
    EXPECT_EQ(uint16_t(s.mColour[1]), 0x1234);
    EXPECT_EQ(s.mColourStep[0], 0);
    c.mFlags = 0x02;
    c.mFlatBlue = 0.25f;
    c.mFlatRed = 1.0f;
    SoftRend_SetupOpaqueSpan(&s, &c);
    EXPECT_EQ(s.mColour[0], 4096);
    EXPECT_EQ(s.mColour[1], 0);
    EXPECT_EQ(s.mColour[2], 16384);
}

TEST(SoftRendSpan, TextureCoordinatesInTexelsTimes256) {
    SSoftSpanContext c = Context(0x03, 4, End(0, 1, 1, 1, 1, 0.5f, 0.25f), End(4, 1, 1, 1, 1, 1.0f, 0.25f));
    SSoftSpan s{};
    SoftRend_SetupOpaqueSpan(&s, &c);
    EXPECT_EQ(s.mU, 512);
    EXPECT_EQ(s.mV, 256 << 2);
    EXPECT_EQ(s.mUStep, 128);
    EXPECT_EQ(s.mVStep, 0);
    EXPECT_EQ(s.mColumnMask, 3u);
    EXPECT_EQ(s.mRowMask, 3u << 2);
    EXPECT_EQ(s.mpTexels, TEXELS);

    // 8 x 2: rows are 8 texels apart (S = 3); v runs backwards.
    c.mTexWidth = 8;
    c.mTexHeight = 2;
    c.mTexShift = 3;
    c.mLeftEnd.v = 1.0f;
    c.mRightEnd.v = 0.0f;
    SoftRend_SetupOpaqueSpan(&s, &c);
    EXPECT_EQ(s.mColumnMask, 7u);
    EXPECT_EQ(s.mRowMask, 8u);
    EXPECT_EQ(s.mU, 1024);
    EXPECT_EQ(s.mV, 512 << 3);
    EXPECT_EQ(s.mVStep, -128 << 3);
}

#if defined(__SSE2__)
// The one-pass set-up of short perspective spans against the ends clipped, divided and set up one
// value at a time, on random vertices, pieces, blend kinds and texture sizes.
TEST(SoftRendSpan, ShortPerspectiveSetUpMatchesTheStepByStepOne) {
    SFixRandom random(0x1234567u);
    auto next = [&] { return random.Next(); };
    auto range = [&](float lo, float hi) { return random.Range(lo, hi); };
    auto vertex = [&](float x) {
        SSoftVertex v{};
        v.x = x;
        v.rhw = range(0.05f, 2.0f);
        v.u = range(-3.0f, 3.0f) * v.rhw;
        v.v = range(-3.0f, 3.0f) * v.rhw;
        v.red = range(0, 1);
        v.blue = range(0, 1);
        v.green = range(0, 1);
        v.alpha = range(0, 1);
        return v;
    };
    const uint32_t kinds[] = {0x07, 0x0F, 0x1F, 0x2F, 0x3F, 0x47, 0x4F};
    for (int round = 0; round < 4000; ++round) {
        const float x0 = range(0.0f, 600.0f);
        const SSoftVertex left = vertex(x0), right = vertex(x0 + range(0.5f, 30.0f));
        const float xl = range(left.x, right.x), xr = range(xl, right.x);
        SSoftSpanContext c = Context(kinds[next() % 7], int32_t(next() % 23) + 1, left, right);
        c.mTexShift = int32_t(next() % 8);
        c.mTexWidth = 1 << c.mTexShift;
        c.mTexHeight = 1 << (next() % 8);
        c.mpLeft = &left;
        c.mpRight = &right;

        SSoftVertex r = right, l = left;
        SoftRend_ClipEndToX(&r, &left, xr, c.mFlags);
        SoftRend_ClipEndToX(&l, &r, xl, c.mFlags);
        l.u /= l.rhw;
        l.v /= l.rhw;
        r.u /= r.rhw;
        r.v /= r.rhw;
        c.mLeftEnd = l;
        c.mRightEnd = r;
        SSoftSpan expected{}, actual{};
        SoftRend_SetupSpan(&expected, &c);
        SoftRend_SetupShortPerspectiveSpan(&actual, &c, xl, xr);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(actual.mColour[i], expected.mColour[i]) << round << " lane " << i;
            ASSERT_EQ(actual.mColourStep[i], expected.mColourStep[i]) << round << " lane " << i;
        }
        ASSERT_EQ(actual.mU, expected.mU) << round;
        ASSERT_EQ(actual.mV, expected.mV) << round;
        ASSERT_EQ(actual.mUStep, expected.mUStep) << round;
        ASSERT_EQ(actual.mVStep, expected.mVStep) << round;
        ASSERT_EQ(actual.mRowMask, expected.mRowMask) << round;
        ASSERT_EQ(actual.mColumnMask, expected.mColumnMask) << round;
        ASSERT_EQ(actual.mDestFactor, expected.mDestFactor) << round;
        ASSERT_EQ(actual.mpTexels, expected.mpTexels) << round;
        ASSERT_EQ(actual.mFill, expected.mFill) << round;
    }
}
#endif

// A perspective-textured strip one line high and count pixels wide, drawn through the polygon entry.
class SoftRendPerspective : public ::testing::Test {
protected:
    void Draw(float width, float rhw) {
        mFrame.Begin(0);
        const uint32_t state = SOFTSTATE_PERSPECTIVE;
        // u runs 0..1 across the strip; it arrives multiplied by rhw.
        const SDXVertex quad[4] = {Vtx(0, 0, 0xFFFFFFFF, 0.0f, 0.0f, rhw), Vtx(width, 0, 0xFFFFFFFF, rhw, 0.0f, rhw),
                                   Vtx(width, 1, 0xFFFFFFFF, rhw, 0.0f, rhw), Vtx(0, 1, 0xFFFFFFFF, 0.0f, 0.0f, rhw)};
        SoftRend_DrawTexturedPoly(quad, 4, 0, state, 9);
    }
    std::vector<const SSoftSpan*> Pieces() {
        std::vector<const SSoftSpan*> s = Spans(SoftLineTable[0].mpOpaque);
        return std::vector<const SSoftSpan*>(s.rbegin(), s.rend());  // the list is last in, first out
    }
    uint16_t mTexels[64 * 4] = {};
    CTestTextures mTextures{{9, mTexels, 64, 4, false}};
    CGuardedFrame mFrame{64, 4};
};

TEST_F(SoftRendPerspective, ShortSpanIsAffineBetweenItsDividedEnds) {
    Draw(23, 2.0f);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->mCount, 23);
    EXPECT_EQ(pieces[0]->mU, 0);
    EXPECT_EQ(pieces[0]->mUStep, 712);  // (256 / 23) x 64 x 1.0
}

TEST_F(SoftRendPerspective, LongSpansAreCutInPiecesOf24) {
    struct SRow {
        float mWidth;
        std::vector<int> mCounts;
    };
    const SRow rows[] = {{24, {24}}, {50, {24, 24, 2}}, {48, {24, 24}}};
    for (const SRow& row : rows) {
        Draw(row.mWidth, 1.0f);
        const auto pieces = Pieces();
        ASSERT_EQ(pieces.size(), row.mCounts.size()) << row.mWidth;
        int x = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->mX, x) << row.mWidth << " piece " << i;
            EXPECT_EQ(pieces[i]->mCount, row.mCounts[i]) << row.mWidth << " piece " << i;
            EXPECT_EQ(SoftRend_FillRoutine(*pieces[i]), SoftRend_FillTex);
            x += row.mCounts[i];
        }
        EXPECT_EQ(SoftLineTable[0].mCovered, int(row.mWidth));
    }
    // 50 pixels: uw steps 64 x 24 / 50 = 30.72 texels a piece; U = 256 x uw / w.
    Draw(50, 1.0f);
    const auto pieces = Pieces();
    EXPECT_EQ(pieces[0]->mU, 0);
    EXPECT_EQ(pieces[0]->mUStep, 7864 / 24);
    EXPECT_EQ(pieces[1]->mU, 7864);
    EXPECT_EQ(pieces[1]->mUStep, (15728 - 7864) / 24);
    EXPECT_EQ(pieces[2]->mU, 15728);
    EXPECT_EQ(pieces[2]->mUStep, (16384 - 15728) / 2);  // the last piece ends at the exact right end
}

TEST_F(SoftRendPerspective, PiecesFollowTheDivisionByW) {
    // w halves across the strip: the texture runs faster on the right, piece by piece.
    mFrame.Begin(0);
    const SDXVertex quad[4] = {Vtx(0, 0, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f), Vtx(48, 0, 0xFFFFFFFF, 0.5f, 0.0f, 0.5f),
                               Vtx(48, 1, 0xFFFFFFFF, 0.5f, 0.0f, 0.5f), Vtx(0, 1, 0xFFFFFFFF, 0.0f, 0.0f, 1.0f)};
    SoftRend_DrawTexturedPoly(quad, 4, 0, SOFTSTATE_PERSPECTIVE, 9);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // After 24 pixels: uw = 16, w = 0.75, U = 256 x 16 / 0.75 = 5461.
    EXPECT_EQ(pieces[1]->mU, 5461);
    EXPECT_EQ(pieces[0]->mUStep, 5461 / 24);
    EXPECT_EQ(pieces[1]->mUStep, (16384 - 5461) / 24);
}

}  // namespace

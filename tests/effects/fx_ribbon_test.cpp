// Gouraud and textured ribbons as recorded draws: perpendiculars, points off the depth range, segments of
// no length, the trail from the third draw, the textured rows, and ribbons out of their limits refused.
#include "render/spool.h"
#include "tests/effects/fx_fixture.h"

namespace {
class FxRibbonTest : public CFxTest {
protected:
    // A ribbon along x at depth 500, its points 100 units apart.
    static GouraudRibbon* Ribbon(int32_t points, int32_t trail = 0) {
        auto* p = new GouraudRibbon(points, trail);
        for (int32_t i = 0; i < p->mNumPoints; ++i)
            p->mPoints[i].mPos = CVector((i * 100 - 100) * U, 0, 500 * U);
        p->SetRGB(0x40, 0x80, 0xC0);
        p->SetWidth(50);
        return p;
    }
};

TEST_F(FxRibbonTest, ATwoPointRibbonIsOneSegmentOfTwoHalvesShownFromBothSides) {
    Ribbon(2);
    Bit_Display();
    // Two quads, each in both windings.
    ASSERT_EQ(Quads().size(), 4u);
    EXPECT_EQ(Quads()[0].mTexture, 1);
    EXPECT_EQ(Quads()[0].mTrans, 2);
    // Projected x: 256 + 276 x (-100, 0) / 500 = 201, 256; dx' = 55 x 320 / 512 = 34; perpendicular (0, -64).
    // Half-width 50 x 400 / 500 = 40: the plus corners 40 above the centre line.
    const SRecordedQuad& plus = Quads()[0];
    EXPECT_FLOAT_EQ(plus.mV[0].x, 201 * 1.25f);
    EXPECT_FLOAT_EQ(plus.mV[0].y, (120 - 40) * 2.0f);
    EXPECT_FLOAT_EQ(plus.mV[1].x, 256 * 1.25f);
    EXPECT_EQ(plus.mV[0].mColour, 0x80000000u);
    EXPECT_EQ(plus.mV[2].mColour, 0x804080C0u);
    EXPECT_FLOAT_EQ(plus.mV[2].y, 120 * 2.0f);
    const SRecordedQuad& back = Quads()[1];
    EXPECT_FLOAT_EQ(back.mV[1].x, plus.mV[2].x);
    EXPECT_FLOAT_EQ(Quads()[2].mV[0].y, (120 + 40) * 2.0f);
}

TEST_F(FxRibbonTest, APointOffTheDepthRangeOrOnTheSamePixelRemovesTheSegmentsBesideIt) {
    struct SRow {
        const char* what;
        void (*change)(GouraudRibbon*);
        size_t quads;
    };
    const SRow rows[] = {
        {"all on", [](GouraudRibbon*) {}, 12},
        {"point 2 beyond the far limit", [](GouraudRibbon* p) { p->mPoints[2].mPos.z = 40000 * U; }, 4},
        {"point 2 behind the camera", [](GouraudRibbon* p) { p->mPoints[2].mPos.z = -5 * U; }, 4},
        // The last entry takes the zero perpendicular of its segment; point 2 keeps half of its other one.
        {"points 2 and 3 on one pixel", [](GouraudRibbon* p) { p->mPoints[3].mPos = p->mPoints[2].mPos; }, 8},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        GouraudRibbon* p = Ribbon(4);
        row.change(p);
        Quads().clear();
        Bit_Display();
        EXPECT_EQ(Quads().size(), row.quads);
        delete p;
    }
}

TEST_F(FxRibbonTest, TheTrailShowsFromTheThirdDraw) {
    GouraudRibbon* p = Ribbon(3, 1);
    const size_t perDraw[] = {8, 8, 12, 12};
    for (size_t draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        Quads().clear();
        Bit_Display();
        EXPECT_EQ(Quads().size(), perDraw[draw]);
        EXPECT_EQ(p->mLeaveTrail, int32_t(draw + 2));
        p->mPoints[0].mPos.y += 10 * U;  // the ribbon moves down
    }
    // The trail quad runs back to where the points were two draws earlier (black) from their centres now.
    const SRecordedQuad& trail = Quads()[0];
    EXPECT_EQ(trail.mV[0].mColour, 0x80000000u);
    EXPECT_EQ(trail.mV[2].mColour, 0x804080C0u);
}

TEST_F(FxRibbonTest, AFullPrimitiveBufferEndsTheRibbonAtThatSegment) {
    Ribbon(4);
    SetPrimRoom(72 + 40);
    Bit_Display();
    EXPECT_EQ(Quads().size(), 4u);
}

TEST_F(FxRibbonTest, RibbonsOutsideTwoToThirtyTwoPointsAreRefused) {
    const int32_t counts[] = {0, 1, 33, 65};
    for (int32_t n : counts) {
        SCOPED_TRACE(n);
        auto* p = new GouraudRibbon(n, 0);
        EXPECT_EQ(p->mNumPoints, 0);
        EXPECT_EQ(p->mPoints, nullptr);
        p->SetRGB(1, 2, 3);
        p->SetWidth(4);
        Bit_Display();
        EXPECT_TRUE(Quads().empty());
        delete p;
    }
    EXPECT_TRUE(Traced("NumPoints must be at least 2"));
    EXPECT_TRUE(Traced("NumPoints too big for buffer."));
    EXPECT_EQ(Ribbon(32)->mNumPoints, 32);
}

class FxTexturedRibbonTest : public CFxTest {
protected:
    CTexturedRibbon* Ribbon(int32_t points) {
        auto* p = new CTexturedRibbon(points);
        for (int32_t i = 0; i < p->mNumPoints; ++i) {
            p->mPoints[i].mPos = CVector((i * 100 - 100) * U, 0, 500 * U);
            p->mPoints[i].mWidth = 10;
            p->mPoints[i].mOuterWidth = 20;
            p->SetPointRGB(i, 0x10 * (i + 1), 0, 0);
            p->SetPointRGB2(i, 0, 0x20 * (i + 1), 0);
        }
        mTexture = STextureEntry{};
        mTexture.mHandle = 12;
        mTexture.mX0 = 100;
        mTexture.mY0 = 250;
        p->SetTexture(&mTexture);
        return p;
    }
    STextureEntry mTexture{};
};

TEST_F(FxTexturedRibbonTest, EachSegmentIsFourQuadsAcrossTheFiveRows) {
    CTexturedRibbon* p = Ribbon(2);
    EXPECT_EQ(p->mVStep, 8);
    EXPECT_EQ(p->mColours[0], 0u);
    p->mUOffset = 64 + 3;  // the low 6 bits count
    p->mVOffset = 10;      // 250 + 10 wraps to 4
    Bit_Display();
    ASSERT_EQ(Quads().size(), 8u);
    EXPECT_EQ(Quads()[0].mTexture, 12);
    EXPECT_EQ(Quads()[0].mTrans, 2);
    struct SRow {
        int32_t outer, inner;
        uint32_t outerColour, innerColour;  // at point 0
    };
    const SRow rows[4] = {{0, 1, 0x8F000000u, 0x8F100000u},
                          {1, 2, 0x8F100000u, 0x8F002000u},
                          {3, 2, 0x8F100000u, 0x8F002000u},
                          {4, 3, 0x8F000000u, 0x8F100000u}};
    for (int32_t q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const SRecordedQuad& quad = Quads()[size_t(2 * q)];
        EXPECT_FLOAT_EQ(quad.mV[0].u, float(103 + 16 * rows[q].outer) / 128.0f);
        EXPECT_FLOAT_EQ(quad.mV[1].u, float(103 + 16 * rows[q].inner) / 128.0f);
        EXPECT_FLOAT_EQ(quad.mV[0].v, 4.0f / 1028.0f);
        EXPECT_FLOAT_EQ(quad.mV[2].v, 12.0f / 1028.0f);
        EXPECT_EQ(quad.mV[0].mColour, rows[q].outerColour);
        EXPECT_EQ(quad.mV[1].mColour, rows[q].innerColour);
        // The second winding swaps the middle corners.
        EXPECT_FLOAT_EQ(Quads()[size_t(2 * q + 1)].mV[1].u, quad.mV[2].u);
    }
    // Rows across the strip: offsets -30, -10, 0, 10, 30 units at depth 500 (x 276 / 500, x 2 display).
    const float y0 = Quads()[0].mV[0].y, y1 = Quads()[0].mV[1].y;
    EXPECT_NE(y0, y1);
    p->mHidden = 1;
    Quads().clear();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}

TEST_F(FxTexturedRibbonTest, TooManyPointsBadIndicesAndNoTextureDrawNothingAndWriteNothing) {
    auto* pBig = new CTexturedRibbon(201);
    EXPECT_EQ(pBig->mNumPoints, 0);
    EXPECT_TRUE(Traced("CTexturedRibbon::mNumPoints too big to display"));
    pBig->SetPointRGB(0, 1, 1, 1);
    EXPECT_EQ((new CTexturedRibbon(200))->mNumPoints, 200);
    CTexturedRibbon* p = Ribbon(3);
    p->SetPointRGB(3, 0xFF, 0xFF, 0xFF);
    p->SetPointRGB2(-1, 0xFF, 0xFF, 0xFF);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_NE(p->mColours[i], 0xFFFFFFu);
    p->SetTexture(nullptr);
    EXPECT_TRUE(Traced("no texture for ribbon"));
    Quads().clear();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
    EXPECT_TRUE(Traced("CTexturedRibbon has no texture set"));
}
}  // namespace

// The smoke ring: its sectors' geometry, colours and texels, which joins the draw builds and hands to the
// back end, and rings of no sectors or no texture refused.
#include "core/util/utils.h"
#include "render/spool.h"
#include "tests/effects/fx_fixture.h"

namespace {
class FxSmokeRingTest : public CFxTest {
protected:
    void SetUp() override {
        CFxTest::SetUp();
        mTexture.mHandle = 3;
        mTexture.mX0 = 10;
        mTexture.mY0 = 20;
    }
    // A ring of 12 sectors 200 units below the eye, 1000 ahead, its texture given after the lookup found none.
    CSmokeRing* Ring() {
        auto* p = new CSmokeRing(12, 0x1234);
        EXPECT_EQ(p->mpTexture, nullptr);
        p->mpTexture = &mTexture;
        p->SetUV(0, 0, 2);
        p->SetGeometry(CVector(0, 200 * U, 1000 * U), 100, 50);
        return p;
    }
    STextureEntry mTexture{};
};

TEST_F(FxSmokeRingTest, TwelveSectorsLie341YawUnitsApartOnAHorizontalCircle) {
    CSmokeRing* p = Ring();
    ASSERT_EQ(p->mNumSectors, 12);
    const CVector centre(0, 200 * U, 1000 * U);
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        CVector d;
        Vec_FromAngles(d, 1, CSVector(0, int16_t(341 * i), 0));
        EXPECT_EQ(p->mpSectors[i].mInner, centre + d * 100);
        EXPECT_EQ(p->mpSectors[i].mMiddle, centre + d * 150);
        EXPECT_EQ(p->mpSectors[i].mOuter, centre + d * 200);
    }
    EXPECT_EQ(p->mpSectors[0].mOuter, centre + CVector(0, 0, -200 * U));  // sector 0 toward -z
    // The last join closes the remaining 4096 - 11 x 341 = 345 units back to sector 0.
    EXPECT_EQ(4096 - 11 * 341, 345);
}

TEST_F(FxSmokeRingTest, ColoursAndTexelsFillTheBandsTemplates) {
    CSmokeRing* p = Ring();
    const SSmokeRingQuad& outer = p->mpSectors[5].mOuterBand;
    const SSmokeRingQuad& inner = p->mpSectors[5].mInnerBand;
    EXPECT_EQ(outer.mCode & 0x02, 0x02);
    EXPECT_EQ(outer.mRGB[0][0], 0);
    EXPECT_EQ(outer.mRGB[2][0], 128);
    EXPECT_EQ(inner.mRGB[1][1], 128);
    EXPECT_EQ(inner.mRGB[3][2], 0);
    p->SetRGB(300, -5, 64);
    EXPECT_EQ(outer.mRGB[3][0], 300 & 0xFF);
    EXPECT_EQ(outer.mRGB[3][1], 0);
    EXPECT_EQ(inner.mRGB[0][2], 64);
    const uint8_t u0 = p->mpTexture->mX0, v0 = p->mpTexture->mY0;
    p->SetUV(64 + 5, 7, 3);  // h = 5 + u0, f = 3 x 64 / 12 = 16, e = 7 + v0
    EXPECT_EQ(outer.mUV[0][0], uint8_t(u0 + 5));
    EXPECT_EQ(outer.mUV[1][0], uint8_t(u0 + 21));
    EXPECT_EQ(outer.mUV[0][1], uint8_t(v0 + 7));
    EXPECT_EQ(outer.mUV[2][1], uint8_t(v0 + 39));
    EXPECT_EQ(inner.mUV[0][1], uint8_t(v0 + 39));
    EXPECT_EQ(inner.mUV[3][1], uint8_t(v0 + 71));
}

TEST_F(FxSmokeRingTest, TheBuiltJoinsReachTheScreen) {
    struct SRow {
        const char* what;
        void (*change)(CSmokeRing*);
        size_t quads;
    };
    const SRow rows[] = {
        {"every join", [](CSmokeRing*) {}, 24},
        {"sector 3's outer point too deep", [](CSmokeRing* p) { p->mpSectors[3].mOuter.z = 30000 * U; }, 20},
        {"sector 3's inner point too deep", [](CSmokeRing* p) { p->mpSectors[3].mInner.z = 30000 * U; }, 22},
        {"join 1 masked", [](CSmokeRing* p) { p->mSectorMask = ~2u; }, 22},
        {"no texture", [](CSmokeRing* p) { p->mpTexture = nullptr; }, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CSmokeRing* p = Ring();
        row.change(p);
        Quads().clear();
        Bit_Display();
        EXPECT_EQ(Quads().size(), row.quads);
        if (!Quads().empty()) {
            EXPECT_EQ(Quads()[0].mTrans, 1);
            EXPECT_EQ(Quads()[0].mV[0].mColour, 0xFF000000u);  // an outer corner
            EXPECT_EQ(Quads()[0].mV[2].mColour, 0xFF808080u);  // the middle circle
            EXPECT_GT(Quads()[0].mV[0].rhw, 0.0f);
        }
        delete p;
    }
}

TEST_F(FxSmokeRingTest, ARingOfNoSectorsIsRefused) {
    auto* p = new CSmokeRing(0, 0x1234);
    EXPECT_TRUE(Traced("Zero sectors sent to smoke ring"));
    EXPECT_EQ(p->mNumSectors, 0);
    EXPECT_EQ(p->mpSectors, nullptr);
    p->SetGeometry(CVector(0, 0, 1000 * U), 10, 10);
    p->SetRGB(1, 2, 3);
    p->SetUV(1, 2, 3);
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}

TEST_F(FxSmokeRingTest, AFullPrimitiveBufferStopsTheRing) {
    Ring();
    SetPrimRoom(32 + 52 + 52 + 32 + 52);
    Bit_Display();
    EXPECT_TRUE(Traced("Could not find smoke ring texture"));
    EXPECT_EQ(Quads().size(), 3u);
}
}  // namespace

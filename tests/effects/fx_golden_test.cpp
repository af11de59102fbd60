// Golden pictures of the self-drawn effects through the frame set-up and the back end onto the reference
// device: a glow, a gouraud ribbon, a wavy beam and a smoke ring.
#include "tests/effects/effect_golden_rig.h"

namespace {
class FxGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        SetDeviceStates(0xFF101018);
    }
    std::string Shoot(const char* pGolden) {
        mImage = CEffectGoldenTest::Shoot();
        return Golden_Compare(pGolden, mImage);
    }
    static constexpr uint32_t CLEAR = 0x101018;
    SGoldenImage mImage;
};

TEST_F(FxGoldenTest, AGlow) {
    auto* p = new CGlow(CVector(0, 0, 800 * U), 120, 80, 255, 240, 200, 200, 120, 40);
    p->SetFringeRGB(0, 40, 10, 0);
    EXPECT_EQ(Shoot("fx_glow.bmp"), "");
    // The glow stands straight ahead: its centre is the picture's centre, brighter than the clear colour
    // in every channel (additive), warmest in red as its centre colour; beyond its radius the clear colour.
    const uint32_t centre = Golden_Pixel(mImage, 40, 30), back = Golden_As565(CLEAR);
    for (int32_t shift = 0; shift < 24; shift += 8)
        EXPECT_GT(centre >> shift & 0xFF, back >> shift & 0xFF) << shift;
    EXPECT_GE(centre >> 16 & 0xFF, centre >> 8 & 0xFF);
    EXPECT_GE(centre >> 8 & 0xFF, centre & 0xFF);
    ExpectClearAt(mImage, CLEAR, {{40, 5}, {40, 55}, {10, 30}, {70, 30}});
}

TEST_F(FxGoldenTest, AGouraudRibbon) {
    auto* p = new GouraudRibbon(5, 0);
    for (int32_t i = 0; i < 5; ++i) {
        p->mPoints[i].mPos = CVector((i * 100 - 200) * U, ((i % 2) * 60 - 30) * U, 600 * U);
        p->mPoints[i].SetColour(uint32_t(0x2040FF - 0x300020 * uint32_t(i)));
    }
    p->SetWidth(40);
    EXPECT_EQ(Shoot("fx_ribbon.bmp"), "");
    // The middle point (0, -30) lies straight ahead and a little up: drawn there; far above and below
    // the strip the clear colour.
    ExpectDrawnAt(mImage, CLEAR, 40, 28);
    ExpectClearAt(mImage, CLEAR, {{40, 5}, {40, 55}});
}

TEST_F(FxGoldenTest, AWavyBeam) {
    const int32_t waves[6] = {30, 20, 440, 110, 800, 147};
    auto* p = new CWavyBeam(32, 128, 32, 0, 8, 0, 700, waves);
    p->SetEnds(CVector(-250 * U, 20 * U, 600 * U), CVector(250 * U, -20 * U, 600 * U));
    p->Update();
    EXPECT_EQ(Shoot("fx_beam.bmp"), "");
    // The beam passes through the point straight ahead (its ends are symmetric about it); well above and
    // below its waves the clear colour.
    ExpectDrawnAt(mImage, CLEAR, 40, 30);
    ExpectClearAt(mImage, CLEAR, {{40, 5}, {40, 55}});
    delete p;
}

TEST_F(FxGoldenTest, ASmokeRing) {
    STextureEntry& checker = Checker();
    auto* p = new CSmokeRing(12, 0);
    p->mpTexture = &checker;
    p->SetUV(0, 0, 2);
    p->SetRGB(200, 200, 160);
    p->SetGeometry(CVector(0, 120 * U, 700 * U), 120, 60);
    EXPECT_EQ(Shoot("fx_smokering.bmp"), "");
    // The ring lies flat below the view: its near side is drawn below the picture's centre, and nothing
    // is drawn above the centre line.
    ExpectDrawnAt(mImage, CLEAR, 40, 45);
    ExpectClearAt(mImage, CLEAR, {{40, 10}, {40, 25}, {10, 45}, {70, 45}});
}
}  // namespace

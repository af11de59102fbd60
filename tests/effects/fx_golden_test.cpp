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
    std::string Shoot(const char* pGolden) { return Golden_Compare(pGolden, CEffectGoldenTest::Shoot()); }
};

TEST_F(FxGoldenTest, AGlow) {
    auto* p = new CGlow(CVector(0, 0, 800 * U), 120, 80, 255, 240, 200, 200, 120, 40);
    p->SetFringeRGB(0, 40, 10, 0);
    EXPECT_EQ(Shoot("fx_glow.bmp"), "");
}

TEST_F(FxGoldenTest, AGouraudRibbon) {
    auto* p = new GouraudRibbon(5, 0);
    for (int32_t i = 0; i < 5; ++i) {
        p->mPoints[i].mPos = CVector((i * 100 - 200) * U, ((i % 2) * 60 - 30) * U, 600 * U);
        p->mPoints[i].SetColour(uint32_t(0x2040FF - 0x300020 * uint32_t(i)));
    }
    p->SetWidth(40);
    EXPECT_EQ(Shoot("fx_ribbon.bmp"), "");
}

TEST_F(FxGoldenTest, AWavyBeam) {
    const int32_t waves[6] = {30, 20, 440, 110, 800, 147};
    auto* p = new CWavyBeam(32, 128, 32, 0, 8, 0, 700, waves);
    p->SetEnds(CVector(-250 * U, 20 * U, 600 * U), CVector(250 * U, -20 * U, 600 * U));
    p->Update();
    EXPECT_EQ(Shoot("fx_beam.bmp"), "");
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
}
}  // namespace

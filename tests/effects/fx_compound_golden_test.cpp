// The golden picture of a shattered crate on the reference device: its front cut into textured fragments,
// one frame into their flight.
#include "effects/fx.h"
#include "tests/effects/effect_golden_rig.h"

namespace {
class FxCompoundGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        Math_BuildSinCosTable();
    }
    static void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Bit_UpdateAll();
            Bit_Reap();
        }
    }
};

TEST_F(FxCompoundGoldenTest, AShatteredCrate) {
    const STextureEntry& checker = Checker();
    ShatterTexture[0] = checker.mHandle;
    ShatterTexture[1] = 0;
    ShatterNormal = CSVector(0, 0, -4096);
    ShatterRGB[0] = 200, ShatterRGB[1] = 150, ShatterRGB[2] = 90;
    // The crate's front: a square of 160 units facing the camera, cut as a four-cornered face is.
    const CVector a(-80 * U, 40 * U, 700 * U), b(80 * U, 40 * U, 700 * U), c(-80 * U, 200 * U, 700 * U),
        d(80 * U, 200 * U, 700 * U);
    ShatterCentre = CVector(0, 120 * U, 700 * U);
    Fx_ShatterSubdivide(a, b, c, 0, 0, 15, 0, 0, 15, 2);
    Fx_ShatterSubdivide(b, c, d, 15, 0, 0, 15, 15, 15, 2);
    Frames(1);
    const SGoldenImage image = Shoot();
    EXPECT_EQ(Golden_Compare("fx_shattered_crate.bmp", image), "");
    ExpectClearAt(image, 0x202040);
}

}  // namespace

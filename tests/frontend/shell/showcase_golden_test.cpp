// A golden picture of the illusionist's bowl glow as the showcase makes it, through the frame set-up and
// the back end onto the reference device.
#include "frontend/shell/showcase.h"
#include "tests/effects/effect_golden_rig.h"

namespace {
class ShowcaseGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        SetDeviceStates(0xFF101018);
    }
    static constexpr uint32_t CLEAR = 0x101018;
};

TEST_F(ShowcaseGoldenTest, TheBowlGlow) {
    auto* p = new CShellSpinningGlow(CVector(0, 0, 800 * U), 150, 120, 90, 255, 255, 255, 128, 0, 255);
    ASSERT_NE(p, nullptr);
    p->mSpin = 30;
    for (int32_t i = 0; i < 3; ++i)
        p->Update();
    const SGoldenImage image = Shoot();
    EXPECT_EQ(Golden_Compare("showcase_bowl_glow.bmp", image), "");
    // A white centre over the clear colour in every channel; towards the purple ring (128, 0, 255) the blue
    // stays at least the green, and far out the clear colour.
    const uint32_t centre = Golden_Pixel(image, 40, 30), back = Golden_As565(CLEAR);
    for (int32_t shift = 0; shift < 24; shift += 8)
        EXPECT_GT(centre >> shift & 0xFF, back >> shift & 0xFF) << shift;
    for (int32_t dx : {3, 6, 9}) {
        const uint32_t c = Golden_Pixel(image, 40 + dx, 30);
        EXPECT_GE(c & 0xFF, c >> 8 & 0xFF) << dx;
        EXPECT_GE(c >> 16 & 0xFF, c >> 8 & 0xFF) << dx;
    }
    ExpectClearAt(image, CLEAR, {{40, 1}, {40, 58}, {2, 30}, {77, 30}});
}
}  // namespace

// The golden pictures of an electric fence on the reference device: a chain of three trigger nodes that
// loops back to its first, made into three bolts in a checker texture, one update into their jitter.
#include "effects/fx.h"
#include "tests/effects/effect_golden_rig.h"
#include "tests/fixtures/trg_writer.h"
#include "world/base/object_types.h"
#include "world/trig.h"

namespace {
class FxFenceGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        Math_BuildSinCosTable();
    }
    void TearDown() override {
        Trig_FreeTriggerFile();
        CEffectGoldenTest::TearDown();
    }
    // An electroline's data after its node's position: 6 segments, three texture slots, a blue-white
    // colour, half-width 30, jitter 12 and no damage.
    static ByteVec FenceData() {
        ByteVec d(8, 0);
        Fix_PutU32(d, 6);
        for (uint32_t slot : {1u, 2u, 3u})
            Fix_PutU32(d, slot);
        Fix_PutU32(d, 0);
        for (uint16_t w : {uint16_t(120), uint16_t(180), uint16_t(255), uint16_t(30), uint16_t(12), uint16_t(0),
                           uint16_t(0)})
            Fix_PutU16(d, w);
        return d;
    }
    // The chain A -> B -> C -> A before the camera, every bolt in the checker.
    int32_t MakeFence() {
        STrgFile f;
        f.mNodes = {Trg_Object(ELECTROLINE, {1}, {}, {-250, 60, 700}, FenceData()), Trg_Point({2}, {250, 60, 700}),
                    Trg_Point({0}, {0, -140, 900})};
        const ByteVec bytes = Trg_WriteFile(f);
        EXPECT_TRUE(Trig_LoadTriggerImage("fence.trg", bytes));
        Effects_CreateElectroline(0);
        const STextureEntry& checker = Checker();
        int32_t bolts = 0;
        for (CBit* p = SpecialDisplayList; p; p = p->mpNext)
            if (p->mType == CElectroline::BIT_TYPE) {
                static_cast<CElectroline*>(p)->SetTexture(&checker);
                ++bolts;
            }
        Bit_UpdateAll();
        return bolts;
    }
};

// The display start-up leaves the device culling counter-clockwise faces: the bolts must still be seen.
TEST_F(FxFenceGoldenTest, AFenceOfThreeBolts) {
    ASSERT_EQ(MakeFence(), 3);
    const SGoldenImage image = Shoot();
    EXPECT_EQ(Golden_Compare("fx_fence.bmp", image), "");
    // The bolt from A to B runs level below the view's centre line, straight across the picture's middle
    // column; inside the triangle of bolts and outside it the clear colour shows.
    ExpectDrawnAt(image, 0x202040, 40, 35);
    ExpectClearAt(image, 0x202040, {{40, 28}, {40, 55}, {5, 30}, {75, 30}});
}
}  // namespace

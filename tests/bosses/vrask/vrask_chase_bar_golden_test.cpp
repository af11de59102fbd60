// The chase bar of "l5a1" on the reference device with the hero at the limit distance, each of its ten
// textures one plain colour, compared pixel for pixel with its golden and checked where the bar fixes a
// pixel: the hero's icon from x 139, the boss's at 446 and the bar's two ends.
#include <string>
#include <vector>

#include "D3d/pctex.h"
#include "bosses/boss.h"
#include "bosses/vrask/vrask.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/frontend/front_golden_rig.h"
#include "world/base/object_types.h"
#include "world/baddy.h"
#include "world/hud_state.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t REGION = 4;
const char* const NAMES[10] = {"VraskChase_Bar_01", "VraskChase_Bar_02",      "VraskChase_Bar_03",
                               "VraskChase_Bar_04", "VraskChase_Bar_05",      "VraskChase_Bar_06",
                               "VraskChase_Bar_LeftEnd", "VraskChase_Bar_RightEnd", "Vantor_Chase",
                               "Vrask_Chase"};
// One 8-bit colour per texture, each a 5-6-5 colour exactly.
// Green is none or all of it, so that widening five bits to six leaves no doubt.
constexpr uint32_t COLOURS[10] = {0x80FC00, 0x0000F8, 0x00FC00, 0x8000F8, 0x800080, 0x80FC80,
                                  0xF80000, 0xF8FC00, 0xF800F8, 0x00FCF8};
constexpr uint32_t SEGMENT = COLOURS[0], LEFT_END = COLOURS[6], RIGHT_END = COLOURS[7], HERO = COLOURS[8],
                   BOSS = COLOURS[9];

uint16_t As1555(uint32_t rgb) {
    return uint16_t(0x8000 | (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
}

class VraskChaseBarGoldenTest : public CFrontGoldenTest {
protected:
    void SetUp() override {
        CFrontGoldenTest::SetUp();
        mSavedDifficulty = Difficulty;
        mSavedOffset = HudOffsetY;
        Vrask_ClearChaseBarCache();
    }
    void TearDown() override {
        Vrask_ClearChaseBarCache();
        Spool_UnloadTexNames(REGION);
        for (CItem** pp : {&MechList, &BaddyList})
            while (*pp)
                delete *pp;
        Difficulty = mSavedDifficulty;
        HudOffsetY = mSavedOffset;
        CFrontGoldenTest::TearDown();
    }
    int32_t mSavedDifficulty = 0, mSavedOffset = 0;
};

// Normal difficulty, the hero 7500 units behind the boss: b = 307 puts his icon at 446 - 307 = 139, the
// bar's left end, on a 640 x 480 screen 1.25 pixels a unit across and 2 down.
TEST_F(VraskChaseBarGoldenTest, HeroAtTheLimitDistanceSitsAtTheLeftEnd) {
    std::string list;
    for (int32_t i = 0; i < 10; ++i)
        list += "90" + std::string(1, char('0' + i)) + " hud\\" + NAMES[i] + "\r\n";
    Mount({{"hud.tex", ByteVec(list.begin(), list.end())}});
    UseReferenceScreen(0xFF000000);
    Difficulty = 2;
    HudOffsetY = 0;
    {
        CHudAnims anims(REGION, 10, {});
        Spool_LoadTexNames(REGION, "hud");
        for (int32_t i = 0; i < 10; ++i) {
            anims.Name(i, 0x900 + uint32_t(i));
            std::vector<uint16_t> texels(32 * 32, As1555(COLOURS[i]));
            ASSERT_EQ(PCTEX_Upload(100 + i, 32, 32, 0x0900, texels.data(), 0, "hud", 0), 1);
        }
        ASSERT_EQ(Spool_FindTextureByName("Vantor_Chase"), anims.Texture(8));
        new CPlayer;
        CBaddy* pBoss = new CBaddy;
        pBoss->mType = VRASK;
        pBoss->AddToList(&BaddyList);
        pBoss->mPos = CVector(1000 * U, 0, 0);
        Hero_Get()->mPos = CVector((1000 - 7500) * U, -300 * U, 0);
        PCRender_BeginFrame(1, -1);
        Vrask_DrawChaseBar(0, 0);
        PCRender_EndFrame(0);
        for (int32_t i = 0; i < 10; ++i)
            PCTEX_Release(100 + i, 1);
    }
    // The band of rows 8 to 40 of the 240 from x 128 to 496 of the 512, every second pixel of every second row.
    const SGoldenImage shot = ReadBack(*DXBackBuffer, 160, 16, 460, 64, 2);
    const std::string diff = Golden_Compare("vrask_chase_bar.bmp", shot);
    EXPECT_TRUE(diff.empty()) << diff;

    const SGoldenImage full = ReadBack(*DXBackBuffer, 0, 0, 640, 100);
    struct SProbe {
        int32_t x, y;
        uint32_t rgb;
        const char* pWhat;
    };
    // Screen pixels: the hero's icon covers x 139..171 and y 11..37 (173.75..213.75, 22..74), the boss's
    // 446..478, the segments y 21..31, the left end 132..138 and the right end 481..487, both y 23..31.
    const SProbe probes[] = {
        {175, 30, Golden_As565(HERO), "hero icon at x 139"},
        {212, 72, Golden_As565(HERO), "hero icon's far corner"},
        {172, 30, 0, "left of the hero icon"},
        {175, 20, 0, "above the hero icon"},
        {560, 30, Golden_As565(BOSS), "boss icon at x 446"},
        {556, 30, 0, "left of the boss icon"},
        {167, 54, Golden_As565(LEFT_END), "left end"},
        {163, 54, 0, "left of the left end"},
        {604, 54, Golden_As565(RIGHT_END), "right end"},
        {610, 54, 0, "right of the right end"},
        {300, 44, Golden_As565(SEGMENT), "a segment"},
        {300, 40, 0, "above the segments"},
    };
    for (const SProbe& p : probes)
        EXPECT_EQ(Golden_Pixel(full, p.x, p.y), p.rgb) << p.pWhat << " (" << p.x << ", " << p.y << ")";
}
}  // namespace

// The chase bar of "l5a1": the ten textures looked up by name and kept, the sprites with their layout,
// the hero's icon sliding left to x 139 at the limit distance of the difficulty, and missing textures.
#include <gtest/gtest.h>

#include <cstring>

#include "bosses/boss.h"
#include "bosses/vrask/vrask.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "render/spool.h"
#include "tests/fixtures/hud_recorder.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/render/spool_fixture.h"
#include "world/base/object_types.h"
#include "world/baddy.h"
#include "world/hud_state.h"

namespace {
// Checks the sprites Vrask_DrawChaseBar hands to the HUD by position, size and texture handle, not
// by pixels. Each test loads the textures, places hero and boss, draws, then picks the recorded
// quads by layer: 1 the hero's icon, 2 the boss's, 3 the bar's ends, 4 its segments. The texture
// cache, difficulty, HUD offset and actor lists are global, so the fixture resets them around each
// test.
constexpr int32_t U = 4096;
// The order matters: entry i gets checksum 0x900 + i, so 0x908 is the hero's icon, and
// LoadTextures leaves names out from the end.
const char* const NAMES[10] = {"VraskChase_Bar_01", "VraskChase_Bar_02",      "VraskChase_Bar_03",
                               "VraskChase_Bar_04", "VraskChase_Bar_05",      "VraskChase_Bar_06",
                               "VraskChase_Bar_LeftEnd", "VraskChase_Bar_RightEnd", "Vantor_Chase",
                               "Vrask_Chase"};

class VraskChaseBarTest : public CSpoolTest {
protected:
    void SetUp() override {
        CSpoolTest::SetUp();
        mSavedDifficulty = Difficulty;
        mSavedOffset = HudOffsetY;
        HudOffsetY = 0;
        Difficulty = 2;
        // Handles kept from an earlier test would hide a texture this one leaves out.
        Vrask_ClearChaseBarCache();
    }
    void TearDown() override {
        Vrask_ClearChaseBarCache();
        // Each delete has to unlink its item, as the loop ends only when the list's head is null.
        for (CItem** pp : {&MechList, &BaddyList})
            while (*pp)
                delete *pp;
        Difficulty = mSavedDifficulty;
        HudOffsetY = mSavedOffset;
        CSpoolTest::TearDown();
    }
    // The HUD's model file with the bar's textures, the last `missing` of them left out.
    void LoadTextures(int32_t missing = 0) {
        SPsxFile f;
        std::vector<std::pair<uint32_t, std::string>> rows;
        for (int32_t i = 0; i < 10 - missing; ++i) {
            // The same number goes into the model file and the name list; that is what ties a name
            // to its texture.
            Spool_AddTexture(f, 0x900 + uint32_t(i));
            rows.push_back({0x900 + uint32_t(i), std::string("hud\\") + NAMES[i]});
        }
        const std::string list = Psx_WriteTexList(rows);
        Mount({{"hud.psx", Psx_WriteFile(f)}, {"hud.tex", ByteVec(list.begin(), list.end())}});
        ASSERT_GE(Spool_PSX("hud", 0), 0);
    }
    // The hero stands `distance` units from the boss along x. The product must fit 32 bits: at
    // 400000 it is -399000 * 4096 = -1634304000, still in range.
    void Place(int32_t distance) {
        if (!mpHero) mpHero = new CPlayer();
        if (!mpBoss) {
            mpBoss = new CBaddy();
            mpBoss->mType = VRASK;
            mpBoss->AddToList(&BaddyList);
        }
        mpBoss->mPos = CVector(1000 * U, 0, 0);
        // The 300 units of height must not count: at distance 0 the icon is still expected at 446.
        mpHero->mPos = CVector((1000 - distance) * U, -300 * U, 0);
    }
    std::vector<SHudDraw> Layer(float layer) const {
        std::vector<SHudDraw> out;
        for (const SHudDraw& d : mHud.Quads())
            if (d.mLayer == layer) out.push_back(d);
        return out;
    }
    CHudRecorder mHud;
    CPlayer* mpHero = nullptr;
    CBaddy* mpBoss = nullptr;
    int32_t mSavedDifficulty = 0, mSavedOffset = 0;
};

TEST_F(VraskChaseBarTest, DrawsTheBarWithTheHeroAtHisDistance) {
    LoadTextures();
    struct SRow {
        int32_t difficulty, distance, heroX;
    };
    // Half the limit gives half the slide, rounded down: 3750 of 7500 is 153 of 307, and 446 - 153
    // = 293. Past the limit the icon stays at 139.
    const SRow rows[] = {{2, 7500, 139}, {2, 20000, 139}, {2, 0, 446},     {2, 3750, 293},
                         {3, 6000, 139}, {1, 9000, 139},  {0, 4500, 293}, {0, 400000, 139}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.difficulty << " " << row.distance);
        Difficulty = row.difficulty;
        Place(row.distance);
        // Without this the counts below would include the previous row's sprites.
        mHud.Clear();
        Vrask_DrawChaseBar(0, 0);
        const std::vector<SHudDraw> hero = Layer(1.0f), boss = Layer(2.0f), ends = Layer(3.0f), bar = Layer(4.0f);
        ASSERT_EQ(hero.size(), 1u);
        EXPECT_EQ(hero[0].Left(), row.heroX);
        EXPECT_EQ(hero[0].Top(), 11);
        EXPECT_EQ(hero[0].Width(), 32);  // 20 units of 320, scaled by 1.6
        EXPECT_EQ(hero[0].Height(), 26);
        EXPECT_EQ(hero[0].mHandle, Spool_FindTexture(0x908)->mHandle);
        EXPECT_EQ(hero[0].mTrans, 1);
        EXPECT_EQ(hero[0].mV[0].mColour & 0xFFFFFF, 0x808080u);
        ASSERT_EQ(boss.size(), 1u);
        EXPECT_EQ(boss[0].Left(), 446);
        // Segments step by 18, so the last starts at 138 + 324 = 462.
        ASSERT_EQ(bar.size(), 19u);
        EXPECT_EQ(bar[0].Left(), 138);
        EXPECT_EQ(bar[18].Left(), 138 + 18 * 18);
        EXPECT_EQ(bar[0].Top(), 21);
        EXPECT_EQ(bar[0].Height(), 10);
        EXPECT_EQ(bar[0].mHandle, Spool_FindTexture(0x900)->mHandle);
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0].Left(), 132);
        EXPECT_EQ(ends[1].Left(), 481);
        EXPECT_EQ(ends[0].Top(), 23);
    }
    // The HUD's offset moves it down.
    HudOffsetY = 10;
    mHud.Clear();
    Vrask_DrawChaseBar(0, 0);
    ASSERT_EQ(Layer(1.0f).size(), 1u);
    // 11 + 10.
    EXPECT_EQ(Layer(1.0f)[0].Top(), 21);
}

// A missing texture is reported and its sprite left out; without a boss or a hero nothing is drawn.
TEST_F(VraskChaseBarTest, MissingTexturesAndActorsDrawNothingOfThem) {
    LoadTextures(1);  // no "Vrask_Chase"
    Place(100);
    Vrask_DrawChaseBar(0, 0);
    EXPECT_TRUE(Traced("No texture"));
    EXPECT_EQ(Layer(1.0f).size(), 1u);
    EXPECT_TRUE(Layer(2.0f).empty());
    EXPECT_EQ(Layer(4.0f).size(), 19u);
    // The hero stays, so the missing boss alone must stop the drawing. His destructor has to take
    // him off BaddyList, or TearDown would delete him again.
    delete mpBoss;
    mpBoss = nullptr;
    mHud.Clear();
    Vrask_DrawChaseBar(0, 0);
    EXPECT_TRUE(mHud.Quads().empty());
}
}  // namespace

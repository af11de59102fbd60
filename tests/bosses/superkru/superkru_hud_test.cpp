// The chase bar and core-temperature gauge of the last level: the 15 textures looked up by name and kept,
// the boss's marker 307 units left of the hero's at 2048 units or more and on it while the hero is behind,
// the bar and its ends, the gauge's pieces of "Vt" pulsing above 3072, the fill by temperature, and
// missing textures, bosses and heroes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "bosses/boss.h"
#include "bosses/superkru/superkru.h"
#include "bosses/superkru/superkru_internal.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "hero/player.h"
#include "render/spool.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/fixtures/hud_recorder.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/render/spool_fixture.h"
#include "world/base/object_types.h"
#include "world/hud_state.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t ANIM_REGION = 30;
// The names the level's textures carry, by the sprite table's entries: 0 the bar's segment, 6 and 7 its
// ends, 8 the hero's marker, 9 the boss's, 14 the gauge's head; the others are looked up and not drawn.
const char* const NAMES[] = {"VraskChase_Bar_04", "VraskChase_Bar_03", "VraskChase_Bar_LeftEnd",
                             "VraskChase_Bar_RightEnd", "vantor_chase", "SuperKr", "CoreTemp_01"};
constexpr uint32_t SEGMENT = 0x900, LEFT_END = 0x902, RIGHT_END = 0x903, HERO = 0x904, BOSS = 0x905, CORE = 0x906;

class SuperKruHudTest : public CSpoolTest {
protected:
    void SetUp() override {
        CSpoolTest::SetUp();
        Math_BuildSinCosTable();
        mSaved = {HudOffsetY, TickCount.load(), GamePaused.load()};
        HudOffsetY = 0;
        TickCount = 64;  // the pulse at its height
        GamePaused = 0;
        SuperKru_ClearHudCache();
        mAnims.emplace(ANIM_REGION, 3, std::vector<SPsxTexAnim>{CHudAnims::Anim("Vt", 3, 0, 16, 16)});
        Spool_CreateAnimAccess("Vt", &VtAnim);
    }
    void TearDown() override {
        SuperKru_ClearHudCache();
        for (CItem** pp : {&MechList, &BaddyList})
            while (*pp)
                delete *pp;
        mAnims.reset();
        VtAnim = nullptr;
        HudOffsetY = mSaved.mOffset;
        TickCount = mSaved.mTicks;
        GamePaused = mSaved.mPaused;
        CSpoolTest::TearDown();
    }
    // The level's model file with the bar's textures, the last `missing` of the names left out.
    void LoadTextures(int32_t missing = 0) {
        SPsxFile f;
        std::vector<std::pair<uint32_t, std::string>> rows;
        for (int32_t i = 0; i < 7 - missing; ++i) {
            Spool_AddTexture(f, 0x900 + uint32_t(i));
            rows.push_back({0x900 + uint32_t(i), std::string("hud\\") + NAMES[i]});
        }
        const std::string list = Psx_WriteTexList(rows);
        Mount({{"hud.psx", Psx_WriteFile(f)}, {"hud.tex", ByteVec(list.begin(), list.end())}});
        mRegion = Spool_PSX("hud", 0);
        ASSERT_GE(mRegion, 0);
    }
    // The boss at x 1000 and the hero the distance before him.
    CSuperKru* Place(int32_t distance) {
        if (!mpHero) mpHero = new CPlayer();
        if (!mpBoss) {
            alignas(4) const uint8_t data[12 + 6 + 4] = {};  // placement, then the list's end
            mpBoss = new CSuperKru(std::span<const uint8_t>(data, sizeof(data)), 0);
            mpBoss->mFrames = 1;
        }
        mpBoss->mPos = CVector(1000 * U, 0, 0);
        mpHero->mPos = CVector((1000 - distance) * U, -300 * U, 0);
        return mpBoss;
    }
    std::vector<SHudDraw> Layer(float layer) const {
        std::vector<SHudDraw> out;
        for (const SHudDraw& d : mHud.Quads())
            if (d.mLayer == layer) out.push_back(d);
        return out;
    }
    static int32_t Handle(uint32_t checksum) { return Spool_FindTexture(checksum)->mHandle; }
    static uint32_t Rgb(const SHudDraw& d) { return d.mV[0].mColour & 0xFFFFFF; }

    std::optional<CHudAnims> mAnims;
    int32_t mRegion = -1;
    CHudRecorder mHud;
    CPlayer* mpHero = nullptr;
    CSuperKru* mpBoss = nullptr;
    struct {
        int32_t mOffset;
        uint32_t mTicks;
        int32_t mPaused;
    } mSaved{};
};

TEST_F(SuperKruHudTest, TheBossMarkerSlidesUpTo307UnitsLeftOfTheHeros) {
    LoadTextures();
    struct SRow {
        int32_t distance, behind, bossX;
    };
    const SRow rows[] = {{2048, 0, 446 - 307}, {5000, 0, 139}, {400000, 0, 139}, {1024, 0, 446 - 153},
                         {0, 0, 446},          {100, 0, 446 - 14}, {5000, 1, 446}, {1024, 9, 446}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.distance << " " << row.behind);
        Place(row.distance)->mBehindTimer = row.behind;
        mHud.Clear();
        SuperKru_DrawHud(0, 0);
        const std::vector<SHudDraw> boss = Layer(1.0f), hero = Layer(2.0f), ends = Layer(3.0f), bar = Layer(4.0f);
        ASSERT_EQ(boss.size(), 1u);
        EXPECT_EQ(boss[0].Left(), row.bossX);
        EXPECT_EQ(boss[0].Top(), 16);
        EXPECT_EQ(boss[0].Width(), 37);  // 23 units of 320, scaled by 1.6
        EXPECT_EQ(boss[0].Height(), 22);
        EXPECT_EQ(boss[0].mHandle, Handle(BOSS));
        ASSERT_EQ(hero.size(), 1u);
        EXPECT_EQ(hero[0].Left(), 446);
        EXPECT_EQ(hero[0].Top(), 16);
        EXPECT_EQ(hero[0].Width(), 32);
        EXPECT_EQ(hero[0].mHandle, Handle(HERO));
        ASSERT_EQ(bar.size(), 19u + 1u);  // the segments and the fill's black ground
        EXPECT_EQ(bar[0].Left(), 138);
        EXPECT_EQ(bar[18].Left(), 138 + 18 * 18);
        EXPECT_EQ(bar[0].Top(), 21);
        EXPECT_EQ(bar[0].Width(), 26);
        EXPECT_EQ(bar[0].Height(), 10);
        EXPECT_EQ(bar[0].mHandle, Handle(SEGMENT));
        std::vector<SHudDraw> endPieces;
        for (const SHudDraw& d : ends)
            if (d.mHandle == Handle(LEFT_END) || d.mHandle == Handle(RIGHT_END)) endPieces.push_back(d);
        ASSERT_EQ(endPieces.size(), 2u);
        EXPECT_EQ(endPieces[0].Left(), 132);
        EXPECT_EQ(endPieces[1].Left(), 488);
        EXPECT_EQ(endPieces[0].Top(), 23);
        EXPECT_EQ(endPieces[0].Height(), 9);
    }
    // The HUD's offset moves it all down.
    HudOffsetY = 10;
    mHud.Clear();
    SuperKru_DrawHud(0, 0);
    ASSERT_EQ(Layer(1.0f).size(), 1u);
    EXPECT_EQ(Layer(1.0f)[0].Top(), 26);
}

// The fill stands 112 high in yellow-white at 4096; at 2048 half as high, orange; its black ground is
// 120 high from y 82. The gauge's pieces pulse only above 3072.
TEST_F(SuperKruHudTest, TheGaugeFillsByTemperatureAndPulsesWhenHot) {
    LoadTextures();
    struct SRow {
        int32_t temp;
        int32_t height;
        uint32_t rgb;
        uint32_t ticks;
        bool pulsing;
    };
    const SRow rows[] = {
        {4096, 112, 0xFFFF80, 64, true}, {4096, 112, 0xFFFF80, 0, true},   {4096, 112, 0xFFFF80, 32, true},
        {4096, 112, 0xFFFF80, 200, true}, {3073, 84, 0xDFBF40, 0, true},    {3072, 84, 0xDFBF40, 0, false},
        {2048, 56, 0xBF7F00, 0, false},   {0, 0, 0x800000, 0, false},       {9000, 112, 0xFFFF80, 64, true},
        {-50, 0, 0x800000, 0, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.temp << " at tick " << row.ticks);
        Place(3000)->mCoreTemp = row.temp;
        TickCount = row.ticks;
        // |sine of (tick & 255) x 16| x 128 / 4096 while hot, else 128: at tick 0 none at all.
        const int32_t pulse =
            row.pulsing ? std::abs(int32_t(SinCosTable[((row.ticks & 255) * 16) & 0xFFF].sin)) * 128 / 4096 : 128;
        if (row.pulsing && row.ticks == 0) {
            EXPECT_EQ(pulse, 0);
        }
        if (row.pulsing && row.ticks == 32) {
            EXPECT_EQ(pulse, 90);  // sin 45 degrees
        }
        mHud.Clear();
        SuperKru_DrawHud(0, 0);
        std::vector<SHudDraw> fill, ground, pieces, head, foot;
        for (const SHudDraw& d : mHud.Quads()) {
            if (d.mLayer == 3.0f && d.mHandle == 1 && d.Left() == 466) fill.push_back(d);
            if (d.mLayer == 4.0f && d.mHandle == 1) ground.push_back(d);
            if (d.mHandle == mAnims->Texture(1)->mHandle) pieces.push_back(d);
            if (d.mHandle == mAnims->Texture(2)->mHandle) foot.push_back(d);
            if (d.mHandle == Handle(CORE)) head.push_back(d);
        }
        ASSERT_EQ(fill.size(), 1u);
        EXPECT_EQ(fill[0].Height(), row.height);
        EXPECT_EQ(fill[0].Top(), 202 - row.height);
        EXPECT_EQ(fill[0].Width(), 9);
        EXPECT_EQ(Rgb(fill[0]), row.rgb);
        EXPECT_EQ(fill[0].mV[0].mColour >> 24, 255u) << "opaque";
        EXPECT_EQ(fill[0].mTrans, 0);
        ASSERT_EQ(ground.size(), 1u);
        EXPECT_EQ(ground[0].Left(), 466);
        EXPECT_EQ(ground[0].Top(), 82);
        EXPECT_EQ(ground[0].Height(), 120);
        EXPECT_EQ(Rgb(ground[0]), 0u);
        ASSERT_EQ(pieces.size(), 7u);
        for (int32_t k = 0; k < 7; ++k) {
            EXPECT_EQ(pieces[size_t(k)].Left(), 488);
            EXPECT_EQ(pieces[size_t(k)].Top(), 98 + 16 * k);
            EXPECT_EQ(pieces[size_t(k)].Width(), 19);
            EXPECT_EQ(pieces[size_t(k)].Height(), 20);
            EXPECT_EQ(pieces[size_t(k)].mLayer, 3.0f);
            EXPECT_EQ(Rgb(pieces[size_t(k)]), 0x800000u | uint32_t(pulse) << 8 | uint32_t(pulse));
        }
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head[0].Left(), 452);
        EXPECT_EQ(head[0].Top(), 61);
        EXPECT_EQ(head[0].mLayer, 2.999f);
        EXPECT_EQ(Rgb(head[0]), 0x800000u | uint32_t(pulse) << 8 | uint32_t(pulse));
        ASSERT_EQ(foot.size(), 1u);
        EXPECT_EQ(foot[0].Top(), 212);
        EXPECT_EQ(foot[0].Height(), 8);
        EXPECT_EQ(Rgb(foot[0]), 0x808080u);
    }
}

// The HUD's frame steps every four frames while the game runs, 0 to 5 and round.
TEST_F(SuperKruHudTest, TheHudFrameStepsWhileTheGameRuns) {
    LoadTextures();
    CSuperKru* p = Place(100);
    const int32_t frames[] = {0, 0, 0, 0, 1, 1, 1, 1, 2};
    for (int32_t i = 0; i < 9; ++i) {
        SuperKru_DrawHud(0, 0);
        EXPECT_EQ(p->mHudFrame, frames[i]) << i;
    }
    p->mHudFrame = 5;
    p->mHudTimer = 4;
    SuperKru_DrawHud(0, 0);
    EXPECT_EQ(p->mHudFrame, 0);
    GamePaused = 1;
    SuperKru_DrawHud(0, 0);
    EXPECT_EQ(p->mHudTimer, 1);
}

// A missing texture is reported and its sprite left out rather than drawn with no texture; without a boss
// or a hero, or with the hero in a cut scene, nothing is drawn.
TEST_F(SuperKruHudTest, MissingTexturesAndActorsDrawNothingOfThem) {
    LoadTextures(2);  // no "SuperKr" nor "CoreTemp_01"
    Place(100);
    SuperKru_DrawHud(0, 0);
    EXPECT_TRUE(Traced("No texture"));
    EXPECT_FALSE(Traced("NULL p_texture"));
    EXPECT_TRUE(Layer(1.0f).empty()) << "no boss marker";
    EXPECT_EQ(Layer(2.0f).size(), 1u);
    EXPECT_TRUE(Layer(2.999f).empty());
    EXPECT_EQ(Layer(4.0f).size(), 20u);

    mpHero->mInCutScene = 1;
    mHud.Clear();
    SuperKru_DrawHud(0, 0);
    EXPECT_TRUE(mHud.Quads().empty());
    mpHero->mInCutScene = 0;
    delete mpBoss;
    mpBoss = nullptr;
    mHud.Clear();
    SuperKru_DrawHud(0, 0);
    EXPECT_TRUE(mHud.Quads().empty());
}

// The unload deletes the boss and forgets the textures, which the next draw looks up again.
TEST_F(SuperKruHudTest, TheUnloadForgetsTheTextures) {
    LoadTextures();
    Place(100);
    SuperKru_DrawHud(0, 0);
    EXPECT_EQ(Layer(1.0f).size(), 1u);
    SuperKru_DeleteAll();
    EXPECT_EQ(BaddyList, nullptr);
    mpBoss = nullptr;
    ClearRegion(mRegion, 1);  // the level's textures go with the level
    Place(100);
    mCapture->Clear();
    mHud.Clear();
    SuperKru_DrawHud(0, 0);
    EXPECT_TRUE(Traced("No texture"));
    EXPECT_TRUE(Layer(1.0f).empty());
    EXPECT_TRUE(Layer(2.0f).empty());
}
}  // namespace

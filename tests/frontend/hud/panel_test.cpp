// The HUD's recorded primitives for a table of hero and boss states, the countdown's step and clock,
// and the compass dial's highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "hero/player.h"
#include "render/text.h"
#include "world/camera.h"
#include "world/base/item.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/hud_anims.h"
#include "tests/fixtures/hud_recorder.h"
#include "tests/fixtures/trace_capture.h"

namespace {
constexpr int32_t VT_HANDLE = 100, WEBCART_HANDLE = 106;

// A registered boss: its health and a hurt counter the panel reads through its view.
class CFakeBoss : public CItem {
public:
    explicit CFakeBoss(int16_t health) { mHealth = health; }
    int32_t mHurt = 0, mSwitchesOn = 0, mOverload = 0, mVisible = 1;
    SPanelBossView View() const { return {&mHurt, &mSwitchesOn, &mOverload, &mVisible}; }
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHeap.emplace(1 << 20);
        Math_BuildSinCosTable();
        mSavedLevel = GameState;
        std::strcpy(GameState.LevelName, "l1a1_t");
        mAnims.emplace(4, 27,
                       std::vector<SPsxTexAnim>{CHudAnims::Anim("Vt", 5, 0), CHudAnims::Anim("Compass", 1, 5),
                                                CHudAnims::Anim("Webcart", 1, 6), CHudAnims::Anim("Misc", 20, 7)});
        Panel_Init();
        GameTicks = 1000;
        mpHero = new CPlayer;
        mpHero->mIgnoreInputFrames = 0;
        mpHero->mLastCartridgeTick = mpHero->mLastHealTick = 0;
        mpHero->mMaxHealth = 100;
        mpHero->mHealth = 100;
        mpHero->mWebFluid = 4096;
        mpHero->mNumCartridges = 3;
        mRecorder.emplace();
    }
    void TearDown() override {
        mRecorder.reset();
        Panel_ClearBoss();
        Panel_ClearCompassTarget();
        HudOffsetY = 0;
        HudEnabled = 1;
        HudCompassInCutScene = 0;
        CountdownShown = CountdownRunning = 0;
        CountdownTicks = CountdownLastTicks = 0;
        CountdownRate = 4096;
        CountdownLastSecond = 0;
        CompassPulse = 0;
        TimerBandOn = TimerLineOn = 0;
        BossType = BossMaxHealth = BossMaxHealth2 = 0;
        BossView = {};
        Fix_DeleteAllItems();
        mAnims.reset();
        GameTicks = 0;
        GameState = mSavedLevel;
        mHeap.reset();
    }
    // The quads drawn at a layer whose left edge is x.
    std::vector<SHudDraw> At(float layer, float x) const {
        std::vector<SHudDraw> out;
        for (const SHudDraw& d : mRecorder->Quads())
            if (d.mLayer == layer && d.Left() == x) out.push_back(d);
        return out;
    }
    std::vector<std::string> Frame() {
        mRecorder->Clear();
        Panel_Display();
        return mRecorder->Texts();
    }

    std::optional<CFixHeap> mHeap;
    std::optional<CHudAnims> mAnims;
    std::optional<CHudRecorder> mRecorder;
    CTraceCapture mCapture;
    SSaveGame mSavedLevel{};
    CPlayer* mpHero = nullptr;
};
}  // namespace

TEST_F(PanelTest, HeroBarsFollowHealthArmourAndFluid) {
    struct SRow {
        int16_t mMax, mHealth;
        int32_t mFluid;
        float mLostX;     // left of the black lost-health part, -1 none
        bool mRightHalf;  // the right half of the bar is drawn
        bool mPulse;      // the left half pulses red and yellow
        float mFluidTop;  // top of the black used-fluid part, -1 none
    };
    const SRow rows[] = {
        {100, 100, 4096, -1, true, false, -1},
        {100, 50, 2048, 89, true, false, 54},
        // One unit below half still shows the right half: the widths round down to 30 pixels lost.
        {100, 49, 4096, 89, true, false, -1},
        {100, 48, 4096, 88, false, false, -1},
        {100, 20, 0, 71, false, true, 41},
        // Out of range: clamped to full and empty.
        {100, 150, 5000, -1, true, false, -1},
        {100, -10, -100, 58, false, true, 41},
    };
    for (const SRow& row : rows) {
        mpHero->mMaxHealth = row.mMax;
        mpHero->mHealth = row.mHealth;
        mpHero->mWebFluid = row.mFluid;
        Frame();
        const auto lost = At(3.0f, row.mLostX);
        EXPECT_EQ(lost.size(), row.mLostX < 0 ? 0u : 1u) << row.mHealth;
        if (row.mLostX >= 0 && !lost.empty()) {
            EXPECT_EQ(lost[0].Left() + lost[0].Width(), 119.0f);
        }
        for (const SHudDraw& d : mRecorder->Quads())
            if (d.mLayer == 3.0f && d.Left() != 31.0f) {
                EXPECT_GT(d.Width(), 0.0f) << row.mHealth;
            }
        EXPECT_EQ(At(4.0f, 88).size(), row.mRightHalf ? 1u : 0u) << row.mHealth;
        const auto left = At(4.0f, 58);
        ASSERT_EQ(left.size(), 1u) << row.mHealth;
        const bool pulse = left[0].mV[0].mColour == left[0].mV[1].mColour && (left[0].mV[0].mColour & 0xFF) == 0;
        EXPECT_EQ(pulse, row.mPulse) << row.mHealth;
        bool fluidSeen = false;
        for (const SHudDraw& d : At(3.0f, 31)) {
            fluidSeen = true;
            EXPECT_EQ(d.Top(), row.mFluidTop) << row.mFluid;
            EXPECT_EQ(d.Top() + d.Height(), 67.0f);
        }
        EXPECT_EQ(fluidSeen, row.mFluidTop >= 0) << row.mFluid;
    }
}

TEST_F(PanelTest, NoBarsWithoutAMaximumHealth) {
    mpHero->mMaxHealth = 0;
    mpHero->mHealth = 10;
    mpHero->mArmourOn = 1;
    Frame();
    EXPECT_TRUE(At(4.0f, 58).empty());
    EXPECT_TRUE(At(4.0f, 88).empty());
    EXPECT_TRUE(At(2.0f, 58).empty());
    EXPECT_EQ(At(4.0f, 31).size(), 1u) << "the fluid gauge does not need it";
}

TEST_F(PanelTest, ArmourBarShrinksWithLostArmour) {
    mpHero->mArmourOn = 1;
    for (int32_t armour : {64, 100, 200, -5}) {
        mpHero->mArmour = armour;
        Frame();
        const auto bar = At(2.0f, 58);
        ASSERT_EQ(bar.size(), 1u);
        const int32_t a = (100 - std::clamp(armour, 0, 100)) * 128 / 100;
        EXPECT_EQ(bar[0].Width(), float(61 - a * 61 / 128)) << armour;
    }
}

TEST_F(PanelTest, CartridgesShowTwoDigitsAndTheIconFlashes) {
    struct SRow {
        int32_t mCount;
        const char* mText;
    };
    for (const SRow& row : {SRow{9, "09"}, SRow{12, "12"}, SRow{0, "00"}}) {
        mpHero->mNumCartridges = row.mCount;
        EXPECT_EQ(Frame(), std::vector<std::string>{row.mText});
    }
    auto icon = [&] {
        for (const SHudDraw& d : mRecorder->Quads())
            if (d.mHandle == WEBCART_HANDLE) return d;
        return SHudDraw{};
    };
    Frame();
    const float width = icon().Width();
    EXPECT_EQ(width, 32.0f);  // 20 x 1.6
    mpHero->mLastCartridgeTick = GameTicks;
    Frame();
    EXPECT_EQ(icon().Width(), 3 * width) << "a new cartridge starts at three times the size";
    EXPECT_EQ(icon().mV[0].mColour, 0xFFFFFFFFu);
    mpHero->mLastCartridgeTick = GameTicks - 16;
    Frame();
    EXPECT_EQ(icon().Width(), 2 * width);
    EXPECT_EQ(icon().mV[0].mColour & 0xFF, uint32_t(255 - 64));
}

TEST_F(PanelTest, CountdownStopsAtZeroAndStandsStillWhileTheHeroIsBusy) {
    struct SRow {
        uint32_t mTicks, mElapsed;
        int32_t mIgnore;
        uint32_t mLeft;
    };
    const SRow rows[] = {{10, 30, 0, 0}, {100, 30, 0, 70}, {100, 30, 5, 100}};
    for (const SRow& row : rows) {
        CountdownRunning = 1;
        CountdownTicks = row.mTicks;
        CountdownRate = 4096;
        CountdownLastTicks = GameTicks - row.mElapsed;
        mpHero->mIgnoreInputFrames = row.mIgnore;
        Frame();
        EXPECT_EQ(CountdownTicks, row.mLeft) << row.mTicks << " " << row.mIgnore;
        EXPECT_EQ(CountdownLastTicks, GameTicks.load());
    }
}

TEST_F(PanelTest, TimerReadsMinutesAndSeconds) {
    CountdownShown = 1;
    struct SRow {
        uint32_t mTicks;
        const char* mText;
    };
    for (const SRow& row : {SRow{3599, "00:59"}, SRow{36000, "10:00"}, SRow{0, "00:00"}}) {
        CountdownTicks = row.mTicks;
        const auto texts = Frame();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], row.mText);
    }
}

TEST_F(PanelTest, BossBarHalvesByLostPixels) {
    struct SRow {
        int16_t mMax, mHealth;
        bool mLeftHalf;
        float mLostWidth;
    };
    const SRow rows[] = {{100, 100, true, 0}, {100, 60, true, 64}, {1000, 100, false, 146}, {100, 0, false, 163},
                         {100, 300, true, 0}};
    for (const SRow& row : rows) {
        CFakeBoss* pBoss = new CFakeBoss(row.mMax);
        Panel_SetBoss(pBoss, 307, pBoss->View());
        pBoss->mHealth = row.mHealth;
        Frame();
        EXPECT_EQ(At(4.0f, 288).size(), row.mLeftHalf ? 1u : 0u) << row.mMax << " " << row.mHealth;
        EXPECT_EQ(At(4.0f, 369).size(), 1u);
        const auto lost = At(3.0f, 288);
        EXPECT_EQ(lost.empty() ? 0.0f : lost[0].Width(), row.mLostWidth) << row.mMax << " " << row.mHealth;
        Panel_ClearBoss();
        delete pBoss;
    }
}

TEST_F(PanelTest, EscortAloneShowsNoBossBarAndAKilledBossLeavesTheSlots) {
    CFakeBoss* pEscort = new CFakeBoss(50);
    Panel_SetBoss(pEscort, 316);
    EXPECT_EQ(BossSlot, nullptr);
    EXPECT_EQ(BossSlot2, pEscort);
    Frame();
    EXPECT_TRUE(At(4.0f, 369).empty());
    CFakeBoss* pBoss = new CFakeBoss(80);
    Panel_SetBoss(pBoss, 310, pBoss->View());
    EXPECT_EQ(BossSlot, pBoss);
    Frame();
    EXPECT_EQ(At(4.0f, 369).size(), 1u);
    pBoss->mItemFlags |= CItem::ITEMFLAG_DEAD;
    Frame();
    EXPECT_EQ(BossSlot, nullptr);
    EXPECT_EQ(BossSlot2, nullptr);
    EXPECT_TRUE(At(4.0f, 369).empty());
    // A boss that registers with nothing to measure draws no bar.
    CFakeBoss* pEmpty = new CFakeBoss(0);
    Panel_SetBoss(pEmpty, 314, pEmpty->View());
    Frame();
    EXPECT_TRUE(At(4.0f, 369).empty());
    delete pEmpty;
    delete pBoss;
    delete pEscort;
}

TEST_F(PanelTest, CompassHighlightDropsByTwoAndStopsAtZero) {
    const SMatrix savedMatrix = CameraMatrix;
    const CVector savedPosition = CameraPosition;
    CameraMatrix = SMatrix{};
    CameraMatrix.m[0][0] = CameraMatrix.m[1][1] = CameraMatrix.m[2][2] = 4096;
    CameraPosition = CVector(0, 0, 0);
    Panel_SetCompassTarget(CVector(0, 0, 1000 << 12));
    EXPECT_EQ(CompassTarget[2], 1000);
    CompassPulse = 3;
    std::vector<int32_t> tape;
    for (int i = 0; i < 3; ++i) {
        Frame();
        tape.push_back(CompassPulse);
    }
    EXPECT_EQ(tape, (std::vector<int32_t>{1, 0, 0}));
    // The needle and the dial's two halves.
    int32_t dials = 0;
    for (const SHudDraw& d : mRecorder->Quads())
        dials += d.mHandle == VT_HANDLE + 5;
    EXPECT_EQ(dials, 2);
    EXPECT_EQ(mRecorder->Quads().front().mLayer, 0.2f);
    CameraMatrix = savedMatrix;
    CameraPosition = savedPosition;
}

TEST_F(PanelTest, TimerBackgroundIsMiscFrameNineteenTwiceMirrored) {
    CountdownShown = 1;
    CountdownTicks = 600;
    Frame();
    std::vector<SHudDraw> halves;
    for (const SHudDraw& d : mRecorder->Quads())
        if (d.mHandle == VT_HANDLE + 7 + 19) halves.push_back(d);
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].Left(), 219.0f);
    EXPECT_EQ(halves[1].Left(), 261.0f);
    EXPECT_EQ(halves[0].mLayer, 0.6f);
    EXPECT_EQ(halves[0].mTrans, 1);
    EXPECT_LT(halves[0].mV[0].u, halves[0].mV[1].u);
    EXPECT_GT(halves[1].mV[0].u, halves[1].mV[1].u);
}

TEST_F(PanelTest, BusyHeroHidesThePanelButACutSceneCanKeepTheCompass) {
    Panel_SetCompassTarget(CVector(0, 0, 1000 << 12));
    struct SRow {
        int32_t mIgnore;
        uint8_t mCompassInCutScene;
        bool mPanel, mCompass;
    };
    const SRow rows[] = {{0, 0, true, true}, {5, 0, false, false}, {5, 1, false, true}};
    for (const SRow& row : rows) {
        mpHero->mIgnoreInputFrames = row.mIgnore;
        HudCompassInCutScene = row.mCompassInCutScene;
        Frame();
        bool panel = false, compass = false;
        for (const SHudDraw& d : mRecorder->Quads()) {
            panel |= d.mHandle == VT_HANDLE + 3;
            compass |= d.mHandle == VT_HANDLE + 5;
        }
        EXPECT_EQ(panel, row.mPanel) << row.mIgnore << " " << int(row.mCompassInCutScene);
        EXPECT_EQ(compass, row.mCompass) << row.mIgnore << " " << int(row.mCompassInCutScene);
    }
}

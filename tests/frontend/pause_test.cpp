// The pause menu played by scripted keys: opening and closing, the restart and the quit question with the
// sounds and speech they leave paused or resumed, the missing-controller texts, and the emblem's fade.
#include <string>
#include <vector>

#include "core/input/pad.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "frontend/front_internal.h"
#include "tests/frontend/menu_fixture.h"

namespace {
constexpr uint8_t KEY_ESC = 1, KEY_RET = 28, KEY_DOWN = 208;
std::vector<int32_t> Sounds;

class PauseTest : public CMenuTest {
protected:
    void SetUp() override {
        CMenuTest::SetUp();
        FrontFlow = {&mEndCode, &mFrame};
        FrontSoundObserver = [](uint16_t id) { Sounds.push_back(id); };
        Sounds.clear();
        Front_CreateYesNoMenu();
        LevelRunning = 1;
        BackupReadyPrev = 1;
        PadMissingFrames = 0;
        SoundPaused = 0;
        SpeechPaused = 0;
        SpeechPlaying = 1;  // a line to pause
    }
    void TearDown() override {
        SpeechPlaying = 0;
        if (PauseState != PAUSE_RUNNING) {
            CMenu_Delete(pPauseMenu);
            pPauseMenu = nullptr;
        }
        PauseState = PAUSE_RUNNING;
        GamePaused = 0;
        EmblemOn = 0;
        EmblemFade = 0;
        PadMissingFrames = 0;
        CMenu_Delete(pYesNoMenu);
        pYesNoMenu = nullptr;
        FrontFlow = {nullptr, nullptr};
        FrontSoundObserver = nullptr;
        LevelRunning = 0;
        SoundPaused = 0;
        SpeechPaused = 0;
        CMenuTest::TearDown();
    }
    // One level frame with the key pressed in it, then one with it let go (0: one frame, no key).
    void Frame(uint8_t key = 0) {
        if (key) HoldKey(key, true);
        Poll();
        Pause_Update();
        ++mFrame;
        if (!key) return;
        HoldKey(key, false);
        Poll();
        Pause_Update();
        ++mFrame;
    }
    void Settle() {
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    int32_t mEndCode = 0;
    uint32_t mFrame = 0;
};
}  // namespace

TEST_F(PauseTest, ThePauseKeyOpensAndClosesTheMenu) {
    Frame(KEY_ESC);
    EXPECT_EQ(PauseState, PAUSE_MENU);
    EXPECT_EQ(GamePaused.load(), 1);
    EXPECT_EQ(EmblemOn, 1);
    ASSERT_NE(pPauseMenu, nullptr);
    EXPECT_EQ(pPauseMenu->mNumEntries, 3);
    EXPECT_TRUE(pPauseMenu->IsSelected("Continue"));
    EXPECT_EQ(SoundPaused, 1);
    EXPECT_EQ(SpeechPaused.load(), 1);
    Settle();
    Frame(KEY_DOWN);  // on "Restart level": the pause key closes regardless
    Frame(KEY_ESC);
    EXPECT_EQ(PauseState, PAUSE_RUNNING);
    EXPECT_EQ(GamePaused.load(), 0);
    EXPECT_EQ(EmblemOn, 0);
    EXPECT_EQ(pPauseMenu, nullptr);
    EXPECT_EQ(mEndCode, 0);
    EXPECT_EQ(SoundPaused, 0);
    EXPECT_EQ(SpeechPaused.load(), 0);
    EXPECT_EQ(Sounds, (std::vector<int32_t>{SND_PAUSE, SND_PAUSE}));
}

TEST_F(PauseTest, NoMenuWhileAnEndCodeIsSet) {
    mEndCode = 3;
    Frame(KEY_ESC);
    EXPECT_EQ(PauseState, PAUSE_RUNNING);
    EXPECT_EQ(GamePaused.load(), 0);
    EXPECT_EQ(pPauseMenu, nullptr);
    EXPECT_TRUE(Sounds.empty());
}

TEST_F(PauseTest, ChoicesTable) {
    struct SRow {
        const char* pCase;
        std::vector<uint8_t> keys;  // after the menu opened and settled
        int32_t endCode;
        int32_t state;
        uint8_t soundsPaused;
        std::vector<int32_t> sounds;  // after the opening's
    };
    const SRow rows[] = {
        {"continue", {KEY_RET}, 0, PAUSE_RUNNING, 0, {SND_PAUSE}},
        {"restart level", {KEY_DOWN, KEY_RET}, 8, PAUSE_RUNNING, 0, {}},
        {"quit asks first, on no", {KEY_DOWN, KEY_DOWN, KEY_RET}, 0, PAUSE_QUIT_QUESTION, 1, {SND_ACCEPT}},
        {"quit: no", {KEY_DOWN, KEY_DOWN, KEY_RET, 0, KEY_RET}, 0, PAUSE_MENU, 1, {SND_ACCEPT, SND_BACK}},
        {"quit: yes", {KEY_DOWN, KEY_DOWN, KEY_RET, KEY_DOWN, KEY_RET}, 7, PAUSE_RUNNING, 1, {SND_ACCEPT, SND_ACCEPT}},
        {"quit: pause key", {KEY_DOWN, KEY_DOWN, KEY_RET, KEY_ESC}, 0, PAUSE_RUNNING, 0, {SND_ACCEPT, SND_PAUSE}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        mEndCode = 0;
        Frame(KEY_ESC);
        ASSERT_EQ(PauseState, PAUSE_MENU);
        Settle();
        Sounds.clear();
        for (uint8_t key : row.keys)
            Frame(key);
        EXPECT_EQ(mEndCode, row.endCode);
        EXPECT_EQ(PauseState, row.state);
        EXPECT_EQ(SoundPaused, row.soundsPaused);
        EXPECT_EQ(SpeechPaused.load(), row.soundsPaused);
        EXPECT_EQ(Sounds, row.sounds);
        if (row.state == PAUSE_QUIT_QUESTION) {
            EXPECT_TRUE(pYesNoMenu->IsSelected("no"));
        }
        if (row.state != PAUSE_RUNNING) Frame(KEY_ESC);  // closes from either state
        EXPECT_EQ(PauseState, PAUSE_RUNNING);
        EXPECT_EQ(GamePaused.load(), 0);
        SoundPaused = 0;
        SpeechPaused = 0;
    }
}

TEST_F(PauseTest, TheQuitQuestionAlwaysStartsOnNo) {
    Frame(KEY_ESC);
    Settle();
    pYesNoMenu->SetSelected(1);
    Frame(KEY_DOWN);
    Frame(KEY_DOWN);
    Frame(KEY_RET);
    ASSERT_EQ(PauseState, PAUSE_QUIT_QUESTION);
    EXPECT_TRUE(pYesNoMenu->IsSelected("no"));
}

TEST_F(PauseTest, AMissingControllerShowsItsLinesAndReturnsToTheMenu) {
    Frame(KEY_ESC);
    Settle();
    PadMissingFrames = 3;
    Frame();
    EXPECT_EQ(PauseState, PAUSE_NO_PAD);
    // The lines blink on the odd tenths of the level's frame count.
    for (uint32_t frame : {10u, 20u}) {
        SCOPED_TRACE(frame);
        mFrame = frame;
        mRecorder->Clear();
        Pause_DrawMenus();
        std::vector<std::string> expected = {"Paused"};
        if (frame == 10) {
            expected.push_back("A controller has been removed");
            expected.push_back("or a VMU is being detected.");
        }
        EXPECT_EQ(mRecorder->Texts(), expected);
    }
    Frame();
    Frame();
    EXPECT_EQ(PauseState, PAUSE_NO_PAD);
    Frame();
    EXPECT_EQ(PauseState, PAUSE_MENU);  // back to the menu, not the game
    EXPECT_EQ(GamePaused.load(), 1);
}

TEST_F(PauseTest, AMissingControllerOpensTheMenuByItself) {
    PadMissingFrames = 1;
    Frame();
    EXPECT_EQ(PauseState, PAUSE_NO_PAD);
    EXPECT_EQ(GamePaused.load(), 1);
}

TEST_F(PauseTest, NothingWhileTheTrainingResultRuns) {
    TrainingEndActive = 1;
    Frame(KEY_ESC);
    TrainingEndActive = 0;
    EXPECT_EQ(PauseState, PAUSE_RUNNING);
}

TEST_F(PauseTest, TheMenusDrawTheirTexts) {
    // The zoom box opens over a few drawn frames before the lines show.
    auto draw = [this] {
        for (int i = 0; i < 20; ++i) {
            mRecorder->Clear();
            Pause_DrawMenus();
        }
    };
    Frame(KEY_ESC);
    draw();
    EXPECT_EQ(mRecorder->Texts(), (std::vector<std::string>{"Paused", "Continue", "Restart level", "Quit"}));
    Frame(KEY_DOWN);
    Frame(KEY_DOWN);
    Frame(KEY_RET);
    draw();
    EXPECT_EQ(mRecorder->Texts(), (std::vector<std::string>{"Paused", "really quit ?", "no", "yes"}));
}

TEST_F(PauseTest, TheEmblemFadesInOverEightFramesInBothHalves) {
    Pause_StartEmblem();
    struct SRow {
        int32_t fade;
        uint32_t colourA, colourB;
    };
    // f = fade * 90 / 64; A = (f*255 >> 12, f*255 >> 12, f >> 6), B = (f >> 6, f*255 >> 12, f*255 >> 12).
    const SRow rows[] = {{96, 0x80080802, 0x80020808}, {192, 0x80101004, 0x80041010}, {768, 0x80434310, 0x80104343},
                         {768, 0x80434310, 0x80104343}};
    for (int32_t step = 0; step < 8; ++step) {
        mRecorder->Clear();
        Pause_DrawEmblem();
        const int32_t fade = std::min(96 * (step + 1), 768);
        EXPECT_EQ(EmblemFade, fade);
        const std::vector<SHudDraw> quads = mRecorder->Quads();
        ASSERT_EQ(quads.size(), 160u);  // 40 polygons, both windings, both halves
        EXPECT_EQ(quads[0].mTrans, 3);
        EXPECT_EQ(quads[0].mLayer, 6.0f);
        const SRow* pRow = step == 0 ? &rows[0] : step == 1 ? &rows[1] : step == 7 ? &rows[2] : nullptr;
        if (pRow) {
            EXPECT_EQ(quads[0].mV[0].mColour, pRow->colourA) << step;
            EXPECT_EQ(quads[159].mV[0].mColour, pRow->colourB) << step;
        }
    }
    // The first quad of the left half and its mirror in the right: vertex 11 (135, 0) either side of 256.
    const std::vector<SHudDraw> quads = mRecorder->Quads();
    EXPECT_EQ(quads[0].mV[2].x, 256.0f - 135.0f);
    EXPECT_EQ(quads[80].mV[2].x, 256.0f + 135.0f);
    EXPECT_EQ(quads[1].mV[1].x, quads[0].mV[2].x);  // the second winding swaps b and c
    // Too little room left in the primitive buffer: nothing, but the fade goes on.
    mRecorder->LimitPrims(1919);
    mRecorder->Clear();
    Pause_DrawEmblem();
    EXPECT_TRUE(mRecorder->Quads().empty());
    Pause_StopEmblem();
    mRecorder->LimitPrims(16384);
    Pause_DrawEmblem();
    EXPECT_TRUE(mRecorder->Quads().empty());
}

// The save question between levels: it starts on "yes", waits for the jump button that ended the level to
// be let go, and runs the save screen on "yes".
#include <algorithm>

#include "core/util/stublog.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "tests/frontend/modal_fixture.h"

namespace {
class SaveQuestionTest : public CModalTest {
protected:
    void SetUp() override {
        CModalTest::SetUp();
        Front_CreateYesNoMenu();
        Stub_StartRecording();
        // The save screen's stand-in reports the game saved, so the question is asked once.
        FrontSaveScreen = [](int32_t* pFromGame, int32_t* pSaved) {
            Stub_RecordCall("Shell_SaveGame", {*pFromGame});
            *pSaved = 1;
        };
    }
    void TearDown() override {
        FrontSaveScreen = Shell_SaveGame;
        Stub_StopRecording();
        CMenu_Delete(pYesNoMenu);
        pYesNoMenu = nullptr;
        CModalTest::TearDown();
    }
    static size_t Saves() {
        const auto& log = Stub_Log();
        return size_t(std::count(log.begin(), log.end(), "Shell_SaveGame(1)"));
    }
};
}  // namespace

TEST_F(SaveQuestionTest, YesRunsTheSaveScreenAndNoDoesNot) {
    struct SRow {
        const char* pCase;
        std::map<int32_t, uint8_t> keys;
        size_t saves;
    };
    const SRow rows[] = {
        {"yes, the first line", {{3, KEY_RET}}, 1},
        {"no", {{3, KEY_UP}, {6, KEY_RET}}, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        Stub_StartRecording();
        Script = row.keys;
        Polls = 0;
        Sounds.clear();
        mRecorder->Clear();
        Front_AskSaveProgress();
        EXPECT_EQ(Saves(), row.saves);
        EXPECT_EQ(Sounds, std::vector<int32_t>{SND_ACCEPT});
        const std::vector<std::string> texts = mRecorder->Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "save game progress ?"), texts.end());
        EXPECT_EQ(pYesNoMenu->mpZoomBox, nullptr);
    }
}

TEST_F(SaveQuestionTest, TheJumpThatEndedTheLevelDoesNotAnswer) {
    // The jump button is held from the level: Return counts only after it has been seen let go.
    constexpr uint8_t KEY_JUMP = 80;  // the keyboard's jump binding
    HoldKey(KEY_JUMP, true);
    Poll();
    ASSERT_EQ(Pads[0].mButtons[PADBTN_JUMP].mHeld, 1);
    Script = {{2, KEY_RET}, {4, KEY_RET}};
    Polls = 0;
    PcMenuReadObserver = [] {
        OnPoll();
        if (Polls == 3) HoldKey(80, false);
    };
    Front_AskSaveProgress();
    EXPECT_GE(Polls, 5);  // the first Return went unanswered
    EXPECT_EQ(Saves(), 1u);
}

TEST_F(SaveQuestionTest, WithoutTheResidentMenuNothingIsAsked) {
    CMenu_Delete(pYesNoMenu);
    pYesNoMenu = nullptr;
    Front_AskSaveProgress();
    EXPECT_TRUE(mCapture.Saw("NULL pYesNoMenu"));
    EXPECT_EQ(Polls, 0);
}

// After a save screen that did not save, the question comes again, until a save or "no".
TEST_F(SaveQuestionTest, TheQuestionIsAskedAgainUntilSavedOrNo) {
    static int32_t screens = 0, savesAt = 0;
    FrontSaveScreen = [](int32_t* pFromGame, int32_t* pSaved) {
        Stub_RecordCall("Shell_SaveGame", {*pFromGame});
        *pSaved = ++screens == savesAt ? 1 : 0;
    };
    struct SRow {
        const char* pCase;
        std::map<int32_t, uint8_t> keys;
        int32_t savesAt;  // the save screen's visit that saves (0: none)
        size_t screens;
        size_t questions;
    } rows[] = {
        {"saved at the second screen", {{3, KEY_RET}, {6, KEY_RET}}, 2, 2, 2},
        {"no after a screen that did not save", {{3, KEY_RET}, {6, KEY_UP}, {9, KEY_RET}}, 0, 1, 2},
        {"three screens without a save, then no",
         {{3, KEY_RET}, {6, KEY_RET}, {9, KEY_RET}, {12, KEY_UP}, {15, KEY_RET}},
         0,
         3,
         4},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        Stub_StartRecording();
        screens = 0;
        savesAt = row.savesAt;
        Script = row.keys;
        Polls = 0;
        Sounds.clear();
        Front_AskSaveProgress();
        EXPECT_EQ(Saves(), row.screens);
        EXPECT_EQ(Sounds.size(), row.questions);  // each answer's accept sound
        EXPECT_EQ(pYesNoMenu->mpZoomBox, nullptr);
    }
}

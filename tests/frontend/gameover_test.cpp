// The game-over question and the cut-scene covers, played by keys scripted poll by poll.
#include <map>
#include <vector>

#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/movie/movie.h"
#include "frontend/front_internal.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/frontend/modal_fixture.h"

namespace {
using GameOverTest = CModalTest;
}  // namespace

TEST_F(GameOverTest, TheQuestionRetriesOrQuitsAndDoesNotWrap) {
    struct SRow {
        const char* pCase;
        std::map<int32_t, uint8_t> keys;
        int32_t result;
    };
    const SRow rows[] = {
        {"retry", {{3, KEY_RET}}, 1},
        {"quit", {{3, KEY_DOWN}, {6, KEY_RET}}, 0},
        {"up on retry stays on retry", {{3, KEY_UP}, {6, KEY_RET}}, 1},
        {"down twice stays on quit", {{3, KEY_DOWN}, {6, KEY_DOWN}, {9, KEY_RET}}, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        Script = row.keys;
        Polls = 0;
        Sounds.clear();
        mRecorder->Clear();
        DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 1;
        const uint32_t before = TickCount.load();
        EXPECT_EQ(Front_GameOver(), row.result);
        EXPECT_EQ(Sounds, std::vector<int32_t>{SND_GAME_OVER});
        // The question was drawn over the kept picture, which is cleared again afterwards, and the hold ran out.
        const std::vector<std::string> texts = mRecorder->Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "game over"), texts.end());
        EXPECT_EQ(DrawBuffer[0].mClearEnable, 1);
        EXPECT_EQ(DrawBuffer[1].mClearEnable, 1);
        EXPECT_EQ(WaitCountdown.load(), 0u);
        EXPECT_GE(TickCount.load() - before, 80u);
    }
}

TEST_F(GameOverTest, ACoverWaitsAtMostThreeHundredTicks) {
    struct SRow {
        const char* pCase;
        std::map<int32_t, uint8_t> keys;
        int32_t result;
        uint32_t minTicks, maxTicks;
    };
    const SRow rows[] = {
        {"no input", {}, 0, 300, 302},  // the picture itself may take a tick or two to show
        {"escape", {{5, KEY_ESC}}, 1, 4, 8},
        {"return", {{5, KEY_RET}}, 0, 4, 8},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pCase);
        Script = row.keys;
        Polls = 0;
        const uint32_t before = TickCount.load();
        EXPECT_EQ(Front_ShowCover("L1COV.bmp"), row.result);
        const uint32_t ticks = TickCount.load() - before;
        EXPECT_GE(ticks, row.minTicks);
        EXPECT_LE(ticks, row.maxTicks);
    }
}

TEST_F(GameOverTest, SceneCodesPlayTheirMoviesAfterTheirCovers) {
    struct SRow {
        int32_t scene;
        int32_t movie;  // -1: none
        bool cover;
    };
    const SRow rows[] = {{13, -1, false}, {71, 17, true}, {12, 5, false}, {85, 24, false}, {0, -1, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.scene);
        GameState.Movies = 0;
        Script = {{1, KEY_ESC}};  // a cover is skipped at once
        Polls = 0;
        CTraceCapture capture;
        Front_PlaySceneMovie(row.scene);
        // The rig has no movie files: the one asked for fails to open, and is not counted as seen.
        if (row.movie >= 0) {
            EXPECT_TRUE(capture.Saw(std::string("\t\tUnable to open movie file ") + MovieTable[row.movie].mpName +
                                    "\r\n"));
        }
        EXPECT_EQ(GameState.Movies, 0u);
        EXPECT_EQ(Polls > 0, row.cover);
    }
}

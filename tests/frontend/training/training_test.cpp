// The training module on the GameTicks clock: one table of cases for each kind of mission, the frames
// stepped one tick at a time with the hero's health, input lock and counts set as each case says, and the
// score each mission ends with.
#include <algorithm>
#include <functional>

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "hero/hero.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/frontend/training/training_fixture.h"
#include "world/trig.h"

namespace {
struct SStep {
    int32_t mFrame;  // the frame (from 1) at whose start the change is made
    std::function<void(CPlayer&)> mDo;
};
// The hero may act from frame 3 on, as after his start-up's input lock.
const SStep ACTS = {3, [](CPlayer& h) { h.mIgnoreInputFrames = 0; }};
SStep Dies(int32_t frame) {
    return {frame, [](CPlayer& h) { h.mHealth = 0; }};
}
SStep ClockOut(int32_t frame) {
    return {frame, [](CPlayer&) { CountdownTicks = 0; }};
}
SStep Kills(int32_t frame, int32_t n) {
    return {frame, [n](CPlayer&) { TrainingKills = n; }};
}
SStep Items(int32_t frame, int32_t n) {
    return {frame, [n](CPlayer& h) { h.mPickupScore = n; }};
}
SStep Points(int32_t frame, int32_t n) {
    return {frame, [n](CPlayer& h) { h.mTargetScore = n; }};
}
SStep Goal(int32_t frame) {
    return {frame, [](CPlayer&) { Training_SignalComplete(); }};
}
SStep Finish(int32_t frame) {
    return {frame, [](CPlayer&) { Training_SetTimeAttackComplete(); }};
}

struct SCase {
    const char* what;
    std::vector<SStep> steps;
    int32_t endFrame;  // the frame whose update ends the mission; 0: it has not ended by maxFrames
    int32_t score;
    const char* line = nullptr;  // the score line of the last frame, where the kind has one
};
}  // namespace

class TrainingModuleTest : public CTrainingTest {
protected:
    void SetUp() override {
        CTrainingTest::SetUp();
        mHeap.reset();
        mHeap.emplace(4 << 20);
        Math_BuildSinCosTable();
        mSavedTicks = GameTicks.load();
        mSavedHook = LevelModuleHookName;
        mSavedMask = LevelModuleHookMask;
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        GameTicks = mSavedTicks;
        Player_SetLevelModuleHook(mSavedHook, mSavedMask);
        CountdownRate = 4096;
        CTrainingTest::TearDown();
    }
    // Registers the module on the level and runs frames of one tick each (GameTicks from 1000) until the
    // mission ends or maxFrames have run; the frame that ended it, or 0.
    int32_t Play(const char* pLevel, int32_t limit, const SCase& c, int32_t maxFrames) {
        Fix_DeleteAllItems();
        TrainingKills = 0;
        TrainingScore = TRAINING_NO_SCORE;
        TrainingTimeLimit = limit;
        TrainingEndActive = 0;
        WorldFrozen = 0;
        delete pRecordBox;
        pRecordBox = nullptr;
        Level(pLevel);
        CPlayer* pHero = new CPlayer;
        pHero->mHealth = 100;
        pHero->mIgnoreInputFrames = 15;
        pHero->mPickupScore = 0;
        pHero->mTargetScore = 0;
        SCodeModule module{};
        Training_Register(&module);
        EXPECT_EQ(module.mpUnload, &Training_Unload);
        EXPECT_EQ(LevelModuleHookName, std::string("training"));
        GameTicks = 1000;
        for (int32_t frame = 1; frame <= maxFrames; ++frame) {
            for (const SStep& s : c.steps)
                if (s.mFrame == frame) s.mDo(*pHero);
            mRecorder->Clear();
            module.mpUser[0](0, 0);
            if (TrainingEndActive.load()) return frame;
            GameTicks.fetch_add(1);
        }
        return 0;
    }
    std::string LastLine(const char* pPrefix) const {
        std::string line;
        for (const std::string& t : mRecorder->Texts())
            if (t.rfind(pPrefix, 0) == 0) line = t;
        return line;
    }
    void Check(const char* pLevel, int32_t limit, const std::vector<SCase>& cases, int32_t maxFrames,
               const char* pLinePrefix = nullptr) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.what);
            const int32_t ended = Play(pLevel, limit, c, maxFrames);
            EXPECT_EQ(ended, c.endFrame);
            if (c.endFrame) {
                EXPECT_EQ(TrainingScore, c.score);
                EXPECT_EQ(CountdownRunning, 0);
                EXPECT_EQ(CountdownShown, 0);
                EXPECT_EQ(TrainingResultShown, 1);
            }
            if (c.line) {
                EXPECT_EQ(LastLine(pLinePrefix), c.line);
            }
        }
    }
    uint32_t mSavedTicks = 0;
    const char* mSavedHook = nullptr;
    uint32_t mSavedMask = 0;
};

TEST_F(TrainingModuleTest, TimeAttackCountsKillsUntilTheClockOrTheHeroRunsOut) {
    Check("l9a2_t", 60,
          {
              {"12 kills when the clock runs out", {Kills(4, 12), ClockOut(9)}, 9, 12, "Enemies killed: 12"},
              {"dying ends at once with the kills so far", {Kills(2, 3), Dies(6)}, 6, 3, "Enemies killed: 03"},
              {"the counter stays two digits from 100 on", {Kills(2, 150)}, 0, 0, "Enemies killed: 99"},
          },
          30, "Enemies killed");
    // The clock starts on the first frame: the limit in ticks, counting down.
    SCase none{"", {}, 0, 0};
    Play("l9a1_t", 120, none, 1);
    EXPECT_EQ(CountdownTicks, 7200u);
    EXPECT_EQ(CountdownRunning, 1);
    EXPECT_EQ(CountdownShown, 1);
    EXPECT_EQ(CountdownRate, 4096);
}

TEST_F(TrainingModuleTest, SurvivalScoresTheTicksSurvived) {
    // The clock starts at frame 3's GameTicks (1002) and counts up.
    Check("lba1_t", -1,
          {
              {"the goal signal scores the time survived", {ACTS, Goal(300)}, 300, 297},
              {"death scores the time", {ACTS, Dies(50)}, 50, 46},
              {"a hero who never may act survives no time", {Goal(20)}, 0, 0},
          },
          400);
    SCase none{"", {ACTS}, 0, 0};
    Play("lca4_t", -1, none, 100);  // the building top against the xenoform
    EXPECT_EQ(CountdownTicks, 97u);
    EXPECT_EQ(CountdownRunning, 0);  // the panel shows the time but does not count it
}

TEST_F(TrainingModuleTest, SpeedScoresTheCourseTimeWithinTenMinutes) {
    Check("lda2_t", -1,
          {
              {"the finish scores the time", {ACTS, Finish(500)}, 500, 497},
              {"finished at 10:00.1 scores nothing", {ACTS, Finish(36010)}, 36004, TRAINING_NO_SCORE},
              {"finished at 10:00.0 scores the time", {ACTS, Finish(36003)}, 36003, 36000},
              {"death scores nothing", {ACTS, Dies(40)}, 40, TRAINING_NO_SCORE},
          },
          36100);
}

TEST_F(TrainingModuleTest, TargetPracticeScoresPointsForOneMinute) {
    Check("lfa1_t", -1,
          {
              // A final score of 0 or below is no score.
              {"-5 points show as -05", {ACTS, Points(10, -5), ClockOut(20)}, 20, TRAINING_NO_SCORE, "Score: -05"},
              {"12 points at the minute's end", {ACTS, Points(10, 12), ClockOut(30)}, 30, 12, "Score:  12"},
              {"the counter stays two digits from 100 on", {ACTS, Points(10, 150)}, 0, 0, "Score:  99"},
          },
          40, "Score:");
    SCase none{"", {ACTS}, 0, 0};
    Play("lfa1_t", -1, none, 3);
    EXPECT_EQ(CountdownTicks, 3600u);
    EXPECT_EQ(CountdownRunning, 1);
}

TEST_F(TrainingModuleTest, ItemHuntTimesFortyItems) {
    Check("lga1_t", -1,
          {
              {"the 40th item ends it 16 ticks later with the time at the 40th",
               {ACTS, Items(100, 39), Items(200, 40)},
               216,
               197},
              {"death is no score, 16 ticks later", {ACTS, Dies(30)}, 46, TRAINING_NO_SCORE},
              {"five minutes without forty items is no score", {ACTS, Items(50, 39)}, 18003, TRAINING_NO_SCORE},
          },
          18100);
}

TEST_F(TrainingModuleTest, ZipLineScoresItemsInItsTime) {
    Check("lha1_t", 30,
          {
              {"the clock's end scores the items", {ACTS, Items(10, 7501), ClockOut(20)}, 20, 7501, "Score:  7501"},
              {"no items shows a lone zero", {ACTS}, 0, 0, "Score:     0"},
              {"death ends it 31 ticks later with the items", {ACTS, Items(5, 42), Dies(10)}, 41, 42, "Score:    42"},
          },
          60, "Score:");
    SCase none{"", {ACTS}, 0, 0};
    Play("lha1_t", 90, none, 3);
    EXPECT_EQ(CountdownTicks, 5400u);
}

// Passing 7500 items sends a pulse to the first object node at the origin and unlocks costume 8, once.
TEST_F(TrainingModuleTest, ZipLinePassingSevenThousandFiveHundredUnlocksCostumeEightOnce) {
    STrgFile f;
    f.mNodes = {Trg_Object(1, {}, {}, {5, 0, 0}), Trg_Object(1, {}, {}, {0, 0, 0}), Trg_Object(1, {}, {}, {0, 0, 0})};
    ASSERT_TRUE(Trig_LoadTriggerImage("test.trg", Trg_WriteFile(f)));
    GameState.Costumes = 1;
    const size_t before = mCapture.Traces().size();
    SCase c{"", {ACTS, Items(10, 7500), Items(20, 7501)}, 0, 0};
    Play("lha1_t", 30, c, 40);
    EXPECT_EQ(GameState.Costumes, 0x101u);
    const std::vector<std::string> traces = mCapture.Traces();
    size_t pulses = 0;
    for (size_t i = before; i < traces.size(); ++i) {
        pulses += traces[i].find("Sending pulse to node") != std::string::npos;
        EXPECT_EQ(traces[i].find("Sending pulse to node 0"), std::string::npos);
    }
    EXPECT_EQ(pulses, 1u);
    EXPECT_TRUE(mCapture.Saw("\tSending pulse to node 1"));
    Trig_FreeTriggerFile();
}

TEST_F(TrainingModuleTest, OtherLevelsAndUnloadLeaveTheClockStopped) {
    SCase none{"", {ACTS}, 0, 0};
    EXPECT_EQ(Play("l1a1_t", -1, none, 10), 0);
    EXPECT_EQ(CountdownShown, 0);
    Play("l9a1_t", 60, none, 2);
    ASSERT_EQ(CountdownRunning, 1);
    GameTicks = 4321;
    Training_Unload();
    EXPECT_EQ(CountdownRunning, 0);
    EXPECT_EQ(CountdownShown, 0);
    EXPECT_EQ(CountdownLastTicks, 4321u);
}

// Cut-scene lists started from a trigger command list, run frame by frame on the hero: how long each
// list lasts, the commands after it, waits counted from arrival, button presses, the skip, demo play,
// and lists whose nodes, animations or heap room are missing.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory/mem.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/hero/hero_fixture.h"
#include "tests/replay/tape.h"
#include "world/trig.h"

namespace {
constexpr uint16_t OP_CUTSCENE = 199, OP_DROPDAMAGE = 174, OP_SKIPALLOW = 222;
constexpr uint16_t ANY = 0xFFFF;  // the delay -1: at once

class CCutSceneTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetLevel();
        mpPlayer = MakeHero(CVector(-500 * U, -96 * U, 0));
        mSavedDemo = DemoPlay;
    }
    void TearDown() override {
        DemoPlay = mSavedDemo;
        CutSceneSkipped = 0;
        CompassDisplay = 0;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        Trig_ClearRestartPoints();
        CHeroTest::TearDown();
    }

    // Node 0 a command point running the cut-scene list (its words, then the closing 0, 0x00FF) and then
    // `after`; nodes 1 and 2 points on the floor (node 2 linked to node 1) and node 3 the hero's start.
    void Start(const std::vector<uint16_t>& words, STrgList after = STrgList{}) {
        STrgList list;
        list.Op(OP_CUTSCENE).CS(words);
        list.Op(OP_DROPDAMAGE).W(10).W(20);
        for (const STrgList::SToken& t : after.mTokens)
            list.mTokens.push_back(t);
        STrgFile f;
        f.mNodes = {Trg_CommandPoint({}, 0x42, list), Trg_Point({}, {-500, -96, -400}),
                    Trg_Point({1}, {-300, -200, 300}), Trg_Point({}, {-500, -96, 0})};
        // The level start clears the regions it does not keep: the level and the hero stay.
        PSXRegions[REGION].mResident = PSXRegions[HERO_REGION].mResident = 1;
        const bool loaded = Trig_LoadTriggerImage("cutscene.trg", Trg_WriteFile(f));
        PSXRegions[REGION].mResident = PSXRegions[HERO_REGION].mResident = 0;
        ASSERT_TRUE(loaded);
        Frame(mpPlayer, {}, 0, 1);  // settles him on the floor
        Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    }
    // Frames of one tick until the cut scene ends or `limit` frames passed; the frames it ran.
    int32_t RunToEnd(int32_t limit, const std::vector<SPadScript>& pad = {}) {
        int32_t n = 0;
        while (mpPlayer->mInCutScene && n < limit) {
            Frame(mpPlayer, pad, ++mTick, 1);
            if (CutSceneSkipped) mpPlayer->EndSkippedCutScene();  // as the level loop does
            ++n;
        }
        return n;
    }
    bool Traced(const std::string& text) const { return mCapture->Saw(text); }

    CPlayer* mpPlayer = nullptr;
    int32_t mTick = 0;
    int32_t mSavedDemo = 0;
};
}  // namespace

TEST(CutSceneSize, EndsAtTheFirstZeroWordFollowedBy255) {
    struct SRow {
        std::vector<uint16_t> words;
        size_t size;
    };
    const SRow rows[] = {
        {{0, 255}, 4},
        {{ANY, 9, 30, 0, 255}, 10},
        {{5, 255, 0, 255}, 8},           // an end command with a delay is no closing pair
        {{ANY, 3, 0, 255, 0, 255}, 8},   // the pair stands in a button's arguments, and ends the list
        {{ANY, 3, 1, 255, 0, 255}, 12},  // 255 after a word other than zero
        {{ANY, 9, 30, ANY, 255}, 0},     // no pair: nothing past the bytes given is read
        {{ANY, 255}, 0},
        {{ANY, 4, 1, 2}, 0},
        {{}, 0},
    };
    for (const SRow& row : rows) {
        std::vector<uint8_t> bytes;
        for (uint16_t w : row.words) {
            bytes.push_back(uint8_t(w));
            bytes.push_back(uint8_t(w >> 8));
        }
        EXPECT_EQ(Player_CutSceneSize(bytes), row.size) << ::testing::PrintToString(row.words);
    }
}

TEST_F(CCutSceneTest, EachListLastsItsTimeAndTheCommandsAfterItRun) {
    struct SRow {
        std::vector<uint16_t> words;
        int32_t frames;  // one-tick frames until the cut scene has ended
    };
    const SRow rows[] = {
        {{ANY, 9, 30, ANY, 255}, 32},
        {{ANY, 255}, 1},
        {{}, 1},  // the closing pair alone: its own end command
        {{5, 9, 10, ANY, 255}, 16},
        {{5, 255}, 5},            // the end command waits its delay
        {{ANY, 3, 1, 255}, 256},  // a button held for 255 frames
        // The pair 0, 255 of the button's arguments closes the list: the words after it are the command list's.
        {{ANY, 3, 0, 255}, 256},
        {{ANY, 77, ANY, 255}, 1},  // an unknown opcode is passed over
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.words));
        mpPlayer->mDropDamageMax = 0;
        Start(row.words);
        EXPECT_EQ(mpPlayer->mInCutScene, 1);
        EXPECT_EQ(mpPlayer->mDropDamageMax, 20);
        EXPECT_EQ(RunToEnd(400), row.frames);
        EXPECT_EQ(mpPlayer->mInCutScene, 0);
        EXPECT_EQ(mpPlayer->mpCutSceneRunning, nullptr);
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}

TEST_F(CCutSceneTest, ADelayAfterARunCountsFromTheArrival) {
    Start({ANY, 2, 1, 10, 255});
    CTape<int32_t> running{"running blocks"}, inScene{"in cut scene"}, z{"hero z"};
    for (int32_t t = 1; t < 600 && mpPlayer->mInCutScene; ++t) {
        Frame(mpPlayer, {}, ++mTick, 1);
        running.Record(uint64_t(t), mpPlayer->mpCutSceneRunning != nullptr);
        inScene.Record(uint64_t(t), mpPlayer->mInCutScene);
        z.Record(uint64_t(t), mpPlayer->mPos.z / U);
    }
    ASSERT_EQ(inScene.last(), 0) << z << running;
    // He ran to node 1 (z -400) and arrived within 64 units; the end was taken 10 ticks later.
    EXPECT_LT(z.last(), -400 + 64);
    EXPECT_GT(running.frames().size(), 30u);
    uint64_t arrived = 0;
    for (size_t i = 0; i < running.size(); ++i)
        if (running.values()[i] == 0) {
            arrived = running.frames()[i];
            break;
        }
    ASSERT_NE(arrived, 0u) << running;
    EXPECT_EQ(inScene.frames().back() - arrived, 10u) << inScene;
}

TEST_F(CCutSceneTest, AButtonPressOfNoFramesLastsOneFrame) {
    Start({ANY, 3, 1, 0, ANY, 9, 5, ANY, 255});
    CTape<int32_t> held{"button 1 held"};
    for (int32_t t = 1; t < 20 && mpPlayer->mInCutScene; ++t) {
        Frame(mpPlayer, {}, ++mTick, 1);
        held.Record(uint64_t(t), mpPlayer->mpInput->mButtons[1].mHeld);
    }
    EXPECT_EQ(held.at(1), 1) << held;
    EXPECT_EQ(held.changes(), 1u) << held;
    EXPECT_EQ(held.at(2), 0) << held;
}

TEST_F(CCutSceneTest, ASkipEmptiesTheListAndPlacesHimAtTheSkipNode) {
    Start({ANY, 16, 2, ANY, 6, 5, 500, ANY, 9, 1000, ANY, 255}, STrgList{}.Op(OP_SKIPALLOW).W(1));
    ASSERT_EQ(mpPlayer->mCutSceneSkipAllowed, 1);
    RunToEnd(5);
    ASSERT_NE(mpPlayer->mpCutSceneRunning, nullptr);
    EXPECT_EQ(mpPlayer->mSkipSnapNode, 2u);
    // Button 3 pressed skips: the running commands go at once and he stands at node 2, facing away from
    // node 1 (its first link), on the floor below it.
    const int32_t frames = RunToEnd(5, {{0, 1u << 3, 0, 0}});
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(mpPlayer->mInCutScene, 0);
    EXPECT_EQ(mpPlayer->mpCutSceneRunning, nullptr);
    EXPECT_EQ(CutSceneSkipped, 0);
    EXPECT_EQ(mpPlayer->mPos, CVector(-300 * U, -96 * U, 300 * U));
    EXPECT_EQ(mpPlayer->mState, PS_STAND);
    EXPECT_EQ(mpPlayer->mAnim, 0);
    EXPECT_GT(mpPlayer->mForward.z, 3000);  // from node 1 (-500, -400) toward node 2 (-300, 300)
    EXPECT_EQ(mpPlayer->mpInput->mButtons[BTN_JUMP].mHeld, 1);
    EXPECT_EQ(mpPlayer->mpInput->mButtons[3].mHeld, 1);
}

TEST_F(CCutSceneTest, TheEndOfACutSceneEndsTheDemo) {
    DemoPlay = 1;
    Start({ANY, 18, 1, ANY, 255});
    EXPECT_EQ(RunToEnd(5), 1);
    EXPECT_EQ(mEndCode, 7);
    EXPECT_EQ(CompassDisplay, 1);
}

TEST_F(CCutSceneTest, MissingNodesAndAnimationsMakeNoCommand) {
    const CVector start(-500 * U, -96 * U, 0);
    Start({ANY, 1, 99, ANY, 2, 1234, ANY, 6, 999, 10, ANY, 15, 301, ANY, 5, 7, 30, ANY, 8, 50, 5, ANY, 255});
    EXPECT_EQ(RunToEnd(5), 1);
    EXPECT_EQ(mpPlayer->mPos, start);
    EXPECT_EQ(mpPlayer->mAnim, 0);
    EXPECT_TRUE(Traced("CutSceneSnapVantorTo: node 99 has no position"));
    EXPECT_TRUE(Traced("CutSceneRunVantorTo: node 1234 has no position"));
    EXPECT_TRUE(Traced("CutSceneRunAnim: no animation 999"));
    EXPECT_TRUE(Traced("CutSceneWaitForSignal: no animation 301"));
    EXPECT_TRUE(Traced("CutSceneMoveVantorTo: node 7 has no position"));
    EXPECT_TRUE(Traced("CutSceneLookAtNode: node 50 has no position"));
}

TEST_F(CCutSceneTest, ACommandWithoutHeapRoomIsPassedOver) {
    Start({ANY, 9, 30, ANY, 255});
    // Fill the heap, then let the wait be taken.
    std::vector<void*> fill;
    for (size_t size = 1 << 16; size >= 8; size /= 2)
        while (void* p = Mem_NewObject(size))
            fill.push_back(p);
    mpPlayer->mFrames = 1;
    mpPlayer->RunCutScene();
    for (void* p : fill)
        Mem_DeleteObject(p);
    EXPECT_TRUE(Traced("No room for cut-scene command 9"));
    EXPECT_EQ(mpPlayer->mpCutSceneRunning, nullptr);
    EXPECT_EQ(mpPlayer->mInCutScene, 0);
}

TEST_F(CCutSceneTest, ABadButtonIsReportedAndRunsOutItsFrames) {
    Start({ANY, 3, 14, 2, ANY, 255});
    EXPECT_EQ(RunToEnd(10), 3);
    EXPECT_TRUE(Traced("Bad button"));
    EXPECT_EQ(mpPlayer->mpInput->mButtons[14].mHeld, 0);
}

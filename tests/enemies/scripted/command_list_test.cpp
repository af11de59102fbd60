// The timed command lists of the scripted actors: delays, each opcode, the commands that hold the list,
// the end, unknown opcodes, a list that runs to its node's end, and the queued actions as they run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/util/utils.h"
#include "tests/enemies/scripted/scripted_fixture.h"

namespace {
// Runs the timed command lists of scripted actors update by update and compares the queue,
// animation, speech and position they leave. A list is a run of words, each command a delay, an
// opcode and its operands, and MakeActing puts it in the actor's node and marks it active and
// running. RunCommandList reads commands until one holds the list, a delay is still open or the
// list ends, then runs the queued actions. An action that held the list sets it running again when
// it finishes, so reading resumes one update later.
constexpr int16_t AT_ONCE = -1;
constexpr int32_t TARGET = 20, SECOND = 21;

class CommandListTest : public ScriptedTest {
protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        // Seen from the origin the node is 500 units away across (300 and 400 make a 3-4-5
        // triangle), which gives the walking test simple fractions. y grows downward, so -50 is
        // above 0.
        PutPoint(TARGET, CVector(300, -50, 400));
        PutPoint(SECOND, CVector(-200, 0, 100));
    }
};

TEST_F(CommandListTest, WordListsAfterSomeUpdates) {
    struct SRow {
        const char* pName;
        uint16_t type;
        std::vector<int16_t> words;
        int32_t updates;
        int32_t frames;  // ticks an update
        std::vector<int32_t> queue;
        // The two marks part when reading has stopped but an action is still queued: a walk leaves
        // running 0 and active 1. Active falls to 0 only when the queue is empty as well.
        int32_t running, active;
        int32_t anim;  // -1: not looked at
        size_t spoken;
        bool moved = false;  // placed at TARGET, on the floor below it
        bool posed = false;  // the part matrices are asked for
    };
    // Delays count down by the ticks of each update: 5 at 3 ticks leaves 2, then -1, so the speech
    // comes on the second update. An action gets the current update's ticks on top of its time:
    // time 0 at 2 ticks starts with 2, drops to 0 in the same update and is still queued, then
    // falls below 0 on the next and goes.
    const SRow rows[] = {
        {"speech at once", VELVIX, {AT_ONCE, 4, 11, 2, 5, AT_ONCE, 255}, 1, 2, {}, 0, 0, -1, 1},
        {"a delay of 0 runs in the same update", VELVIX, {0, 4, 11, 2, 5, 0, 4, 12, 0, 1, 0, 255}, 1, 2, {}, 0, 0, -1, 2},
        {"a delay waits for its ticks", VELVIX, {5, 4, 11, 2, 5, AT_ONCE, 255}, 1, 3, {}, 1, 1, -1, 0},
        {"5 ticks are up on the second update of 3", VELVIX, {5, 4, 11, 2, 5, AT_ONCE, 255}, 2, 3, {}, 0, 0, -1, 1},
        {"a negative delay is at once", VELVIX, {-2, 4, 11, 2, 5, -300, 255}, 1, 2, {}, 0, 0, -1, 1},
        {"place does not hold", VELVIX, {AT_ONCE, 1, TARGET, AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255}, 1, 2, {}, 0, 0, -1, 1, true},
        {"walk holds", VELVIX, {AT_ONCE, 2, TARGET, AT_ONCE, 4, 1, 1, 1}, 1, 2, {2}, 0, 1, 2, 0},
        {"move holds", VELVIX, {AT_ONCE, 5, TARGET, 4, AT_ONCE, 4, 1, 1, 1}, 1, 2, {5}, 0, 1, -1, 0},
        {"animate does not hold", VELVIX, {AT_ONCE, 6, 3, 10, AT_ONCE, 4, 1, 1, 1, 100, 255}, 1, 2, {6}, 1, 1, 3, 1},
        {"look does not hold", VELVIX, {AT_ONCE, 8, TARGET, 10, AT_ONCE, 4, 1, 1, 1, 100, 255}, 1, 2, {8}, 1, 1, -1, 1, false, true},
        {"a wait holds and starts its anim", VELVIX, {AT_ONCE, 15, 9, AT_ONCE, 4, 1, 1, 1}, 1, 2, {15}, 0, 1, 9, 0},
        {"the skip node does not hold", VELVIX, {AT_ONCE, 16, SECOND, AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255}, 1, 2, {}, 0, 0, -1, 1},
        // The clone has no opcode 16: it reads no operand, so the node word is the next delay.
        {"the clone skips 16 without operands", VTCLONE, {AT_ONCE, 16, 5, 4, 1, 1, 1, AT_ONCE, 255}, 1, 2, {}, 1, 1, -1, 0},
        {"255 ends the reading", VELVIX, {AT_ONCE, 255, AT_ONCE, 4, 1, 1, 1}, 3, 2, {}, 0, 0, -1, 0},
        {"an unknown opcode reads no operands", VELVIX, {AT_ONCE, 99, AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255}, 1, 2, {}, 0, 0, -1, 1},
        {"opcode 6 with time 0 lasts one update", VELVIX, {AT_ONCE, 6, 3, 0, AT_ONCE, 255}, 1, 2, {6}, 0, 1, 3, 0},
        {"... and is gone on the next", VELVIX, {AT_ONCE, 6, 3, 0, AT_ONCE, 255}, 2, 2, {}, 0, 0, 3, 0},
        {"walk cancels animations, not looks", VELVIX,
         {AT_ONCE, 6, 3, 50, AT_ONCE, 8, TARGET, 50, AT_ONCE, 6, 5, 50, AT_ONCE, 2, TARGET}, 1, 2, {8, 2}, 0, 1, 2, 0, false, true},
        {"a list without 255 ends at its node's end", VELVIX, {AT_ONCE, 4, 1, 1, 1}, 1, 2, {}, 0, 0, -1, 1},
        {"a command cut off by the node's end does nothing", VELVIX, {AT_ONCE, 4, 1, 1}, 1, 2, {}, 0, 0, -1, 0},
        {"an empty list ends at once", PYREL, {}, 1, 2, {}, 0, 0, -1, 0},
        {"the clone's walk", VTCLONE, {AT_ONCE, 2, TARGET}, 1, 2, {2}, 0, 1, 1, 0},
        {"Pyrel's walk", PYREL, {AT_ONCE, 2, TARGET}, 1, 2, {2}, 0, 1, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // All rows share one world, so speech left by the row before would be counted in this one.
        mWorld.mSpeech.clear();
        CScriptedActor* p = MakeActing(row.type, row.words);
        ASSERT_NE(p, nullptr);
        for (int32_t i = 0; i < row.updates; ++i) {
            p->mFrames = row.frames;
            p->RunCommandList();
        }
        EXPECT_EQ(QueueKinds(p), row.queue);
        EXPECT_EQ(p->mListRunning, row.running);
        EXPECT_EQ(p->mListActive, row.active);
        if (row.anim >= 0) {
            EXPECT_EQ(p->mAnim, row.anim);
        }
        EXPECT_EQ(mWorld.mSpeech.size(), row.spoken);
        // The walk and move rows expect the origin too: RunCommandList only sets the velocity, and
        // nothing here integrates it.
        EXPECT_EQ(p->mPos, row.moved ? CVector(300 * U, -100 * U, 400 * U) : CVector());
        EXPECT_EQ((p->mFlags & CBody::BODYFLAG_POSED) != 0, row.posed);
        delete p;
    }
}

// The world records a speech as a pair, so only 31 and 2 can be compared. That the third word is
// consumed shows in the table row with two speeches, where the second is read from the right
// place.
TEST_F(CommandListTest, SpeechTakesItsThreeWords) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 4, 31, 2, 7, AT_ONCE, 255});
    p->RunCommandList();
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0], (std::pair<int32_t, int32_t>{31, 2}));
}

// The height comes from the floor under the node, less 100 units: 40 - 100 = -60. Neither the
// actor's own start at -900 nor the node's -50 plays a part.
TEST_F(CommandListTest, PlacingStandsOnTheFloorBelowTheNode) {
    mWorld.mFloorY = 40 * U;
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 1, TARGET, AT_ONCE, 255}, CVector(0, -900, 0));
    p->RunCommandList();
    EXPECT_EQ(p->mPos, CVector(300 * U, (40 - 100) * U, 400 * U));
}

// The 100 units of standing height are left out as well: y is exactly the node's -50.
TEST_F(CommandListTest, PlacingWithNoFloorInReachKeepsTheNodesHeight) {
    // The probe's failure value, -1, is no height: the actor stays where the node is.
    mWorld.mFloor = false;
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 1, TARGET, AT_ONCE, 255});
    p->RunCommandList();
    EXPECT_EQ(p->mPos, CVector(300 * U, -50 * U, 400 * U));
}

// 0 is a valid node index, so "none" has to be ACTOR_NO_NODE; a plain test for nonzero would lose
// this look and this skip target.
TEST_F(CommandListTest, NodeZeroIsANodeToLookAtAndToSkipTo) {
    PutPoint(0, CVector(500, 0, 0));
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 8, 0, 40, AT_ONCE, 16, 0, AT_ONCE, 255});
    EXPECT_EQ(p->mLookNode, ACTOR_NO_NODE);
    EXPECT_EQ(p->mSkipNode, ACTOR_NO_NODE);
    p->RunCommandList();
    EXPECT_EQ(p->mLookNode, 0);
    EXPECT_EQ(p->mSkipNode, 0);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
}

TEST_F(CommandListTest, AWaitEndsOnlyOnASignalAndRestartsItsAnim) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 15, 9, AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255});
    p->RunCommandList();
    EXPECT_EQ(p->mAnim, 9);
    for (int32_t i = 0; i < 5; ++i) {
        // The end of the animation is set by hand on each pass; a wait that did not restart it
        // would leave frame 7 and the done mark in place.
        p->mFrame = 7;
        p->mAnimDone = 1;
        p->RunCommandList();
        EXPECT_EQ(p->mAnimDone, 0) << "restarted when it ended";
        EXPECT_EQ(p->mFrame, 0);
        EXPECT_EQ(QueueKinds(p), std::vector<int32_t>{15});
    }
    EXPECT_TRUE(mWorld.mSpeech.empty());
    p->mSignals |= 0x01;
    p->RunCommandList();  // the wait goes and the list runs again on the next update
    EXPECT_EQ(p->mSignals & 0x01, 0);
    // Still 1 because the queue runs after the reading: had the list been read in this update, it
    // would have reached 255 and stopped. The signal bit is used up, so a later wait would need a
    // new one.
    EXPECT_EQ(p->mListRunning, 1);
    p->RunCommandList();
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(p->mListActive, 0);
}

TEST_F(CommandListTest, AnAnimationActionCountsItsFramesDown) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 6, 3, 4, AT_ONCE, 255});
    // Frames left 4 + 2; 2 a update: 4, 2, 0, then below 0.
    for (int32_t i = 0; i < 3; ++i) {
        p->RunCommandList();
        EXPECT_EQ(QueueKinds(p), std::vector<int32_t>{6}) << i;
        p->RunAnim(5, 0, -1);  // another anim: the action puts its own back
    }
    EXPECT_EQ(p->mAnim, 5);
    p->RunCommandList();
    EXPECT_TRUE(QueueKinds(p).empty());
    EXPECT_EQ(p->mListActive, 0);
    // The list is made active again with nothing queued, to show that a finished action no longer
    // touches the animation: 5 stays although it is marked done.
    p->mListActive = 1;
    p->mListRunning = 0;
    p->RunAnim(5, 0, -1);
    p->mAnimDone = 1;
    p->RunCommandList();
    EXPECT_EQ(p->mAnim, 5);
}

TEST_F(CommandListTest, WalkingTurnsAndArrivesWithinSixtyFourUnitsAcross) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 2, TARGET, AT_ONCE, 4, 1, 1, 1, AT_ONCE, 255});
    p->RunCommandList();
    EXPECT_EQ(p->mAnim, 2) << "the start anim";
    // Along the direction to (300, 400) at 3 units a frame.
    EXPECT_EQ(p->mVel.y, 0);
    // x gets 3/5 and z 4/5 of the speed 3 * 4096 = 12288, so about 7372 and 9830; the tolerance of
    // 12 takes up rounding in the direction. The node is 50 units higher, yet y stays 0, since
    // walking ignores height.
    EXPECT_NEAR(p->mVel.x, 3 * 3 * U / 5, 3 * 4);
    EXPECT_NEAR(p->mVel.z, 3 * 4 * U / 5, 3 * 4);
    EXPECT_NE(p->mSpinAccel.y, 0) << "turning toward it";
    p->mAnimDone = 1;
    p->RunCommandList();
    EXPECT_EQ(p->mAnim, 3) << "the walk loops once the start has ended";
    EXPECT_EQ(p->mAnimMode, CSuper::ANIM_LOOP);
    // 63 units away across, however high: she is there.
    p->mPos = CVector((300 - 63) * U, 900 * U, 400 * U);
    p->RunCommandList();
    EXPECT_TRUE(QueueKinds(p).empty());
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mSpin, CSVector());
    EXPECT_EQ(p->mAnim, 4) << "the arrival anim";
    EXPECT_EQ(p->mListRunning, 1);
    p->RunCommandList();
    EXPECT_EQ(mWorld.mSpeech.size(), 1u) << "the list reads on";
}

TEST_F(CommandListTest, MovingArrivesByTheFullDistance) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 5, TARGET, 4, AT_ONCE, 255});
    p->RunCommandList();
    ASSERT_EQ(QueueKinds(p), std::vector<int32_t>{5});
    const CSVector facing = p->mAngles;
    // Across, the distance is 0, so a walk would have arrived here. A move measures height too: 70
    // is too far, while the 63 set below is near enough.
    p->mPos = CVector(300 * U, (-50 + 70) * U, 400 * U);  // 70 units below: not there
    p->RunCommandList();
    EXPECT_EQ(QueueKinds(p), std::vector<int32_t>{5});
    EXPECT_EQ(p->mVel, CVector(0, -4 * U, 0));
    EXPECT_EQ(p->mAngles, facing) << "the facing stays";
    p->mPos = CVector(300 * U, (-50 + 63) * U, 400 * U);
    p->RunCommandList();
    EXPECT_TRUE(QueueKinds(p).empty());
    EXPECT_EQ(p->mListRunning, 1);
    p->RunCommandList();
    EXPECT_EQ(p->mListActive, 0);
}

// Without speed the distance could never shrink and the list would be held for good. The move is
// therefore queued and finished within one update, and the next one reads the 255.
TEST_F(CommandListTest, AMoveWithNoSpeedArrivesAtOnce) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 5, TARGET, 0, AT_ONCE, 255});
    p->RunCommandList();
    EXPECT_TRUE(QueueKinds(p).empty());
    EXPECT_EQ(p->mListRunning, 1);
    p->RunCommandList();
    EXPECT_EQ(p->mListActive, 0);
}

TEST_F(CommandListTest, AFastMoveStillArrives) {
    // 1000 units a frame toward a node 500 units away: an unclamped step would leap past it every time.
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 5, TARGET, 1000, AT_ONCE, 255}, CVector(300, -50, -100));
    int32_t updates = 0;
    // Integrate comes first, so each pass applies the velocity set by the update before; the first
    // pass moves nothing. The limit of 20 turns a move that never arrives into a failure instead
    // of an endless loop.
    for (; updates < 20 && p->mListActive; ++updates) {
        p->Integrate();
        p->RunCommandList();
    }
    EXPECT_EQ(p->mListActive, 0) << "arrived in " << updates;
    EXPECT_LT(std::abs((p->mPos.z >> 12) - 400), 64);
}

TEST_F(CommandListTest, LookingTurnsTheHeadForItsTime) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 8, TARGET, 2, AT_ONCE, 255});
    p->RunCommandList();  // 2 + 2 frames left, less 2
    EXPECT_EQ(p->mLookNode, TARGET);
    p->RunCommandList();  // 0
    EXPECT_EQ(p->mLookNode, TARGET);
    p->RunCommandList();
    EXPECT_EQ(p->mLookNode, ACTOR_NO_NODE);
    EXPECT_EQ(p->mListActive, 0);
}

TEST_F(CommandListTest, QueuedRecordsLinkAndUnlinkInOrder) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 6, 3, 90, AT_ONCE, 8, TARGET, 90, AT_ONCE, 15, 9});
    p->RunCommandList();
    ASSERT_EQ(QueueKinds(p), (std::vector<int32_t>{6, 8, 15}));
    SQueuedAction* pLook = p->mpQueue->mpNext;
    SQueuedAction* pWait = pLook->mpNext;
    // RemoveAction returns the record after the removed one, so a loop over the queue can go on
    // from there. Removing the head also moves mpQueue, and the last record gives null.
    EXPECT_EQ(p->RemoveAction(pLook), pWait);
    EXPECT_EQ(QueueKinds(p), (std::vector<int32_t>{6, 15}));
    EXPECT_EQ(p->RemoveAction(p->mpQueue), pWait);
    EXPECT_EQ(p->RemoveAction(pWait), nullptr);
    EXPECT_EQ(p->mpQueue, nullptr);
    // The destructor frees what is left.
    p->mListRunning = 1;
    // Steps back over the whole list: 4 + 4 + 3 = 11 words of 2 bytes. The wait had stopped the
    // reading just behind its operand, so this is the first delay again, and running had to be set
    // by hand because the wait was removed without a signal.
    p->mList.mpAt -= 2 * 11;
    p->RunCommandList();
    EXPECT_EQ(QueueKinds(p).size(), 3u);
    delete p;
}

TEST_F(CommandListTest, ASkippedSceneOnTheSceneLevelGoesToTheSkipNode) {
    SetLevel("l8a3_t");
    PutPoint(30, CVector(1000, -10, 0), {SECOND});
    struct SRow {
        uint16_t type;
        bool stopped;  // the velocity is zeroed
    };
    for (const SRow& row : {SRow{VELVIX, true}, SRow{PYREL, false}}) {
        SCOPED_TRACE(row.type);
        CScriptedActor* p = MakeActing(row.type, {AT_ONCE, 16, 30, AT_ONCE, 6, 3, 90, AT_ONCE, 15, 9});
        p->RunCommandList();
        ASSERT_EQ(QueueKinds(p), (std::vector<int32_t>{6, 15}));
        // A velocity other than zero is needed to tell the two types apart: Velvix clears it on
        // the skip, Pyrel keeps it.
        p->mVel = CVector(5, 6, 7);
        CutSceneSkipped = 1;
        p->RunCommandList();
        // The flag is global, so it is on for one update only and the next row starts its scene
        // unskipped.
        CutSceneSkipped = 0;
        EXPECT_TRUE(QueueKinds(p).empty());
        EXPECT_EQ(p->mListActive, 0);
        EXPECT_EQ(p->mPos, CVector(1000 * U, -10 * U, 0));
        // Facing its first link, (-200, 0, 100), at its own height.
        CSVector toward;
        // The target is given the actor's own height, -10, instead of the linked node's 0, so the
        // expected turn is level and the pitch stays 0.
        Math_AnglesToPoint(toward, p->mPos, CVector(-200 * U, -10 * U, 100 * U));
        EXPECT_EQ(p->mAngles.y, toward.y);
        EXPECT_EQ(p->mAngles.x, 0);
        EXPECT_EQ(p->mVel == CVector(), row.stopped);
        delete p;
    }
}

// Kind 7 is written straight into a queued record, since no list word produces it here; the queue
// has to report such a kind when it runs.
TEST_F(CommandListTest, AQueuedKindOutsideTheListIsReported) {
    CScriptedActor* p = MakeActing(VELVIX, {AT_ONCE, 15, 9});
    p->RunCommandList();
    p->mpQueue->mKind = 7;
    p->RunCommandList();
    EXPECT_TRUE(mCapture->Saw("Bad command"));
}
}  // namespace

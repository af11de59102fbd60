// The entrance command list: delays, each opcode and its action, the skip with and without a snap node,
// the pending flag, and lists or nodes that run past what the level holds.
#include <gtest/gtest.h>

#include "tests/bosses/dockru/dockru_fixture.h"

namespace {
// Runs the boss's command list one call at a time from lists written out as 16-bit words. A
// command is a delay, an opcode and its operands; reading it either acts at once or leaves an
// action that later calls carry on. mCommandsRunning says that the list is still being read,
// mCommandsPending that the list or an action is still alive. Start sets both before the first
// Step, and between steps the tests set the animation frame and apply the velocity by hand.
class DocKruCommandsTest : public DocKruTest {
protected:
    static constexpr uint16_t N = 0xFFFF;  // delay -1: at once
    static constexpr int32_t POINT = 20, LOOK = 21;
    void SetUp() override {
        DocKruTest::SetUp();
        mWorld.mNodes[POINT] = PointNode(CVector(300, -200, 400), {LOOK});
        // The linked node lies straight ahead in z but 700 units off in height, so aiming at it
        // without levelling would show up as a pitch.
        mWorld.mNodes[LOOK] = PointNode(CVector(300, -900, 1400));
        mWorld.mFloorY = 0;
    }
    CDocKru* Start(const std::vector<uint16_t>& list) {
        CDocKru* p = MakeDoc(list);
        if (!p) return nullptr;
        p->mCommandsPending = 1;
        p->mCommandsRunning = 1;
        return p;
    }
    // The opcode set says which commands this boss accepts; walking and flying need
    // SUPERKRU_COMMANDS.
    static void Step(CDocKru* p, uint32_t opcodes = DOCKRU_COMMANDS, int32_t frames = 1) {
        p->mFrames = frames;
        p->RunCommandList(*p, p->mHeight, opcodes);
    }
};

TEST_F(DocKruCommandsTest, DelaysCountTheFramesSinceThePreviousCommand) {
    struct SRow {
        uint16_t delay;
        int32_t callsUntilSpoken;  // the call on which the second line is spoken
    };
    const SRow rows[] = {{N, 1}, {0, 1}, {1, 2}, {3, 4}, {5, 6}};  // frames pass from the call after
    for (const SRow& row : rows) {
        SCOPED_TRACE(int16_t(row.delay));
        mWorld.mSpeech.clear();
        // With a delay of 3 the first line is spoken on call 1, calls 2 to 4 count the three
        // frames, and the second line is spoken on call 4. Delays of -1 and 0 both speak in the
        // same call as the line before.
        CDocKru* p = Start({N, 4, 10, 1, 0, row.delay, 4, 11, 2, 0, N, 255});
        ASSERT_NE(p, nullptr);
        int32_t calls = 0;
        // The cap turns a list that stalls into a failed count instead of an endless loop.
        while (mWorld.mSpeech.size() < 2 && calls < 10) {
            Step(p);
            ++calls;
        }
        EXPECT_EQ(calls, row.callsUntilSpoken);
        ASSERT_EQ(mWorld.mSpeech.size(), 2u);
        EXPECT_EQ(mWorld.mSpeech[0], std::make_pair(10, 1));
        EXPECT_EQ(mWorld.mSpeech[1], std::make_pair(11, 2));
        EXPECT_EQ(p->mCommandsRunning, 0) << "the end command ran at once";
        EXPECT_EQ(p->mCommandsPending, 0) << "no action is left";
        delete p;
    }
}

TEST_F(DocKruCommandsTest, PlaceFindsTheFloorBelowTheNodeOrKeepsItsHeight) {
    struct SRow {
        bool floor;
        int32_t floorY;  // whole units
        int32_t wantY;
    };
    // Y grows downward. The node is at -200: a floor at 1800 lies 2000 below it and he is put 100
    // above that floor, at 1700; one at 2100 is 2300 below, too far, and the node's height stays.
    const SRow rows[] = {{true, 0, -100}, {true, 1800, 1700}, {true, 2100, -200}, {false, 0, -200}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.floorY);
        mWorld.mFloor = row.floor;
        mWorld.mFloorY = row.floorY << 12;
        CDocKru* p = Start({N, 1, POINT, N, 255});
        ASSERT_NE(p, nullptr);
        Step(p);
        EXPECT_EQ(p->mPos, CVector(300 << 12, row.wantY << 12, 400 << 12));
        delete p;
    }
}

TEST_F(DocKruCommandsTest, ALoopOfNFramesRunsNFramesFromTheFrameItStarted) {
    CDocKru* p = Start({N, 6, 7, 4, N, 255});
    ASSERT_NE(p, nullptr);
    Pose(p, 3, 10, true);
    Step(p);
    EXPECT_EQ(p->mAnim, 7) << "another animation is replaced at once";
    EXPECT_EQ(p->CountActions(BOSSCMD_LOOP_ANIM), 1);
    for (int32_t frame = 1; frame <= 4; ++frame) {
        // The animation is posed as finished before the call, so a cleared mAnimDone means that
        // the loop restarted it.
        Pose(p, 7, 59, true);
        Step(p);
        EXPECT_EQ(p->mAnimDone, 0) << "restarted on frame " << frame;
        EXPECT_EQ(p->mCommandsPending, 1);
    }
    // The call that started the loop is not counted: four more calls restart the animation, and
    // the fifth leaves it finished.
    Pose(p, 7, 59, true);
    Step(p);
    EXPECT_EQ(p->mAnimDone, 1) << "its frames are over";
    EXPECT_EQ(p->mCommandsPending, 0) << "cleared once the last action is done";
}

TEST_F(DocKruCommandsTest, AHoldPosesTheHierarchyForItsFramesAndKeepsItsValue) {
    CDocKru* p = Start({N, 8, 9, 2, N, 255});
    ASSERT_NE(p, nullptr);
    // A hold of two frames gives three posed calls, the one that reads the command and two more.
    for (int32_t frame = 0; frame <= 2; ++frame) {
        // The flag is cleared by hand, as otherwise a pose from the call before would pass for a
        // new one.
        p->mFlags &= uint16_t(~CBody::BODYFLAG_POSED);
        Step(p);
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0) << frame;
        EXPECT_EQ(p->mActionValue, 9);
    }
    p->mFlags &= uint16_t(~CBody::BODYFLAG_POSED);
    Step(p);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mActionValue, 0);
    EXPECT_EQ(p->mCommandsPending, 0);
}

TEST_F(DocKruCommandsTest, AWaitForASignalHoldsTheListAndKeepsARunningAnimation) {
    CDocKru* p = Start({N, 15, 12, N, 4, 30, 1, 0, N, 255});
    ASSERT_NE(p, nullptr);
    Pose(p, 12, 20, false);
    Step(p);
    EXPECT_EQ(p->mFrame, 20) << "already running: not restarted";
    EXPECT_EQ(p->mCommandsRunning, 0);
    Step(p);
    EXPECT_TRUE(mWorld.mSpeech.empty()) << "the list waits";
    Pose(p, 12, 59, true);
    Step(p);
    EXPECT_EQ(p->mAnimDone, 0) << "looped while it waits";
    // The wait takes the signal bit and turns reading back on; the speech that follows is looked
    // for after one more call.
    p->mSignals |= 0x01;
    Step(p);
    EXPECT_EQ(p->mSignals & 0x01, 0);
    EXPECT_EQ(p->mCommandsRunning, 1) << "reading resumes";
    Step(p);
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(p->mCommandsPending, 0);

    CDocKru* q = Start({N, 15, 12, N, 255});
    Pose(q, 3, 20, false);
    Step(q);
    EXPECT_EQ(q->mAnim, 12) << "another animation is replaced";
    EXPECT_EQ(q->mAnimDone, 0);
}

TEST_F(DocKruCommandsTest, ASkipEndsTheListAndSnapsToTheSnapNodeWhenThereIsOne) {
    for (bool snap : {true, false}) {
        SCOPED_TRACE(snap);
        CDocKru* p = snap ? Start({N, 16, POINT, N, 6, 3, 100, N, 15, 12, N, 4, 30, 1, 0, N, 255})
                          : Start({N, 6, 3, 100, N, 15, 12, N, 4, 30, 1, 0, N, 255});
        ASSERT_NE(p, nullptr);
        const CVector before(5 << 12, -500 << 12, 6 << 12);
        p->mPos = before;
        Step(p);
        // The loop and the wait are the two actions; the snap command leaves none and just stores
        // its node.
        EXPECT_EQ(p->CountActions(), 2);
        EXPECT_EQ(p->mSnapNode, snap ? POINT : 0);
        CutSceneSkipRequest = 1;
        Step(p);
        CutSceneSkipRequest = 0;
        EXPECT_EQ(p->CountActions(), 0) << "the wait and the loop are gone";
        EXPECT_EQ(p->mCommandsRunning, 0);
        EXPECT_EQ(p->mCommandsPending, 0);
        EXPECT_TRUE(mWorld.mSpeech.empty()) << "the rest of the list is not read";
        if (snap) {
            EXPECT_EQ(p->mPos, CVector(300 << 12, -200 << 12, 400 << 12)) << "not snapped to the ground";
            CSVector look;
            Math_AnglesToPoint(look, p->mPos, CVector(300 << 12, -200 << 12, 1400 << 12));
            EXPECT_EQ(p->mAngles.y, look.y) << "toward the linked node at his own height";
            EXPECT_EQ(p->mAngles.x, 0);
        } else {
            EXPECT_EQ(p->mPos, before);
        }
        delete p;
    }
}

TEST_F(DocKruCommandsTest, AWalkCancelsTheLoopsAndEndsWithTheBossAtRest) {
    CDocKru* p = Start({N, 6, 3, 100, N, 6, 4, 100, N, 2, POINT, N, 255});
    ASSERT_NE(p, nullptr);
    // He stands on the node's x and 400 units short in z, so the whole speed falls on z. The
    // tolerance of 64 is 1/64 of a unit.
    p->mPos = CVector(300 << 12, 0, 0);
    Step(p, SUPERKRU_COMMANDS);
    EXPECT_EQ(p->CountActions(BOSSCMD_LOOP_ANIM), 0);
    EXPECT_EQ(p->CountActions(BOSSCMD_WALK), 1);
    EXPECT_NEAR(p->mVel.z, 16 << 12, 64) << "16 units a frame";
    EXPECT_GT(p->mVel.z, 0);
    // Fifty units from the node counts as arrived. The spin is set by hand to show that arrival
    // stops the turning as well as the walk.
    p->mPos = CVector(300 << 12, 0, 350 << 12);
    p->mSpin = CSVector(0, 20, 0);
    Step(p, SUPERKRU_COMMANDS);
    EXPECT_EQ(p->CountActions(), 0);
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mSpin, CSVector());
    EXPECT_EQ(p->mCommandsRunning, 1) << "reading resumes";
    Step(p, SUPERKRU_COMMANDS);
    EXPECT_EQ(p->mCommandsPending, 0) << "read on to the end";
}

TEST_F(DocKruCommandsTest, AFlyArrivesAtRestEvenWithAStepLongerThanTheArrivalWindow) {
    struct SRow {
        uint16_t speed;
        int32_t startZ;  // whole units from the node
    };
    // The last row steps 500 units with 400 to go, so he could jump past the node without landing
    // near it.
    const SRow rows[] = {{8, 200}, {100, 150}, {500, 400}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.speed);
        CDocKru* p = Start({N, 5, POINT, row.speed, N, 255});
        ASSERT_NE(p, nullptr);
        p->mPos = CVector(300 << 12, -200 << 12, (400 - row.startZ) << 12);
        int32_t frames = 0;
        while (p->mCommandsPending && frames < 100) {
            Step(p, SUPERKRU_COMMANDS);
            // The command sets a velocity and the test applies it, but not after arrival.
            if (p->mCommandsPending) p->mPos += p->mVel;
            ++frames;
        }
        EXPECT_EQ(p->mCommandsPending, 0) << "arrived";
        EXPECT_EQ(p->mVel, CVector()) << "at rest on arrival";
        delete p;
    }
}

// The plain doctor does not walk or fly; an opcode he does not know, or any unknown one, ends the list
// where it stands rather than reading its operands as commands.
TEST_F(DocKruCommandsTest, AnUnknownOpcodeStopsTheListAndIsReported) {
    for (uint16_t op : {3, 2, 5, 99, 0xFFFE}) {
        SCOPED_TRACE(op);
        mCapture->Clear();
        mWorld.mSpeech.clear();
        CDocKru* p = Start({N, op, N, 4, 30, 1, 0, N, 255});
        ASSERT_NE(p, nullptr);
        Step(p);
        Step(p);
        EXPECT_TRUE(mWorld.mSpeech.empty());
        EXPECT_EQ(p->mCommandsRunning, 0);
        EXPECT_EQ(p->mCommandsPending, 0);
        EXPECT_EQ(p->CountActions(), 0);
        EXPECT_TRUE(mCapture->Saw("Unknown command"));
        delete p;
    }
}

TEST_F(DocKruCommandsTest, AListOrANodePastWhatTheLevelHoldsIsRefused) {
    // No end command, an operand cut off at the node's end, and nodes the level does not have.
    const std::vector<std::vector<uint16_t>> lists = {
        {N, 4, 30, 1, 0}, {N, 4, 30}, {N, 1, 999, N, 255}, {N, 16, 999, N, 255}};
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        mCapture->Clear();
        CDocKru* p = Start(lists[i]);
        ASSERT_NE(p, nullptr);
        const CVector before = p->mPos;
        for (int32_t frame = 0; frame < 3; ++frame)
            Step(p);
        EXPECT_EQ(p->mCommandsPending, 0) << "the list is over";
        EXPECT_EQ(p->mPos, before);
        // The stored snap node is needed when the skip uses it. The capture is cleared first, so
        // the report checked below must come from the skip.
        if (i == 3) {
            mCapture->Clear();
            CutSceneSkipRequest = 1;
            Step(p);
            CutSceneSkipRequest = 0;
            EXPECT_EQ(p->mPos, before) << "a snap node the level lacks";
        }
        EXPECT_TRUE(mCapture->Saw(i < 2 ? "Command list runs past its node" : "Command node 999 has no position"));
        delete p;
    }
}
}  // namespace

// The black xenoform's command list, built word by word: delays counted from the read, the commands that
// do not wait, the speeds and arcs of "l5a1", the swing about a pivot, the skip to the snap node, the
// signal, the end of the list on each level, and lists that are broken.
#include <gtest/gtest.h>

#include "hero/web_swing.h"
#include "tests/bosses/vrask/vrask_fixture.h"

namespace {
class VraskScriptTest : public VraskWorldTest {
protected:
    // Node 1 the failure marker, 2 the success marker, 3 a point 100 units along z, 4 a point 3000 along
    // x, 5 the swing's target linked to its pivot 6, 7 a target with no pivot, 8 the snap node linked to 4.
    void LoadList(const std::vector<int16_t>& commands) {
        Load(commands, {Trg_Object(999, {}, {}, {0, 0, 0}), Trg_Object(999, {}, {}, {1000, 0, 0}),
                        Trg_Point({}, {0, -100, 100}), Trg_Point({}, {3000, -100, 0}), Trg_Point({6}, {2000, -100, 0}),
                        Trg_Point({}, {1000, -600, 0}), Trg_Point({}, {-700, -100, 50}), Trg_Point({4}, {500, -100, 500})});
    }
    int32_t Speed(const CVrask* p) const { return Vec_Distance(CVector(), p->mVel); }
};

// A delay is counted from the read of the command before: the run ends in a few frames, the speech waits
// out the 30.
TEST_F(VraskScriptTest, DelaysCountFromTheRead) {
    LoadList({-1, 2, 3, 30, 4, 50, 9, 5, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    Step(p);
    EXPECT_EQ(p->mAnim, 4);
    EXPECT_EQ(p->mCommandsRunning, 0);
    Step(p, 8);
    EXPECT_EQ(p->mpActionQueue, nullptr);  // arrived
    EXPECT_EQ(p->mAnim, 6);
    EXPECT_EQ(p->mCommandsRunning, 1);
    EXPECT_TRUE(mWorld.mSpeech.empty());
    Step(p, 30 - 9);
    EXPECT_TRUE(mWorld.mSpeech.empty());
    Step(p);  // update 31: 30 frames after the run was read
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0], std::make_pair(50, 9));
    EXPECT_EQ(p->mCommandsPending, 0);
    Step(p);
    EXPECT_TRUE(p->IsDead());  // the end of a scene's list
}

// A long run: the speech follows at once when the run ends after its delay.
TEST_F(VraskScriptTest, ADelayPastDuringAWaitReadsAtItsEnd) {
    LoadList({-1, 2, 4, 30, 4, 50, 9, 5, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    int32_t update = 0;
    while (p->mpActionQueue == nullptr || update == 0) {
        Step(p);
        ++update;
    }
    for (; update < 400 && mWorld.mSpeech.empty(); ++update)
        Step(p);
    EXPECT_GT(update, 100);
    EXPECT_EQ(p->mpActionQueue, nullptr);
    EXPECT_LT(Vec_DistanceXZ(p->mPos, CVector(3000 * U, 0, 0)), 64);
}

TEST_F(VraskScriptTest, CommandsThatDoNotWaitStartTogether) {
    LoadList({-1, 13, -1, 6, 3, 10, -1, 8, 4, 10, -1, 16, 8, -1, 4, 50, 1, 0, -1, 15, 3});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    Step(p);
    EXPECT_NE(p->mReact & VRASKF_FADE_IN, 0u);
    EXPECT_EQ(Sounds().front(), 240 | 0x8000);
    EXPECT_EQ(p->mLookNode, 4);
    EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0);
    EXPECT_EQ(p->mSnapNode, 8);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(p->mAnim, 3);  // the signal's wait keeps its own animation running
    EXPECT_EQ(p->mCommandsRunning, 0);
    // The look lasts its frames, then the head comes back.
    Step(p, 12);
    EXPECT_EQ(p->mLookNode, 0);
}

// The signal ends the wait; while the compass shows it highlights for 300 frames.
TEST_F(VraskScriptTest, TheSignalEndsTheWait) {
    LoadList({-1, 15, 8, -1, 15, 8, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    CompassOn = 1;
    CompassPulse = 0;
    Step(p, 5);
    EXPECT_NE(p->mpActionQueue, nullptr);
    p->mSignals |= 1;
    Step(p);
    EXPECT_EQ(CompassPulse, 300);
    EXPECT_EQ(p->mSignals & 1, 0);
    Step(p);
    EXPECT_NE(p->mpActionQueue, nullptr);  // the second wait, read on the next update
    CompassOn = 0;
    CompassPulse = 0;
    p->mSignals |= 1;
    Step(p, 2);
    EXPECT_EQ(CompassPulse, 0);
    EXPECT_EQ(p->mCommandsPending, 0);
}

// On "l5a1" the run goes at 18 near the hero, 14 between and 10 when he is farther than 5000; a leap's arc
// has 32, 48 or 64 points.
TEST_F(VraskScriptTest, TheChaseRouteKeepsPaceWithTheHero) {
    struct SRow {
        const char* level;
        int32_t heroDistance;
        int32_t speed, arc;
    };
    const SRow rows[] = {
        {"l5a1_t", 500, 18, 32}, {"l5a1_t", 3000, 14, 48}, {"l5a1_t", 6000, 10, 64}, {"l5a3_t", 6000, 14, 48}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.level << " " << row.heroDistance);
        LoadList({-1, 2, 4, -1, 255});
        CVrask* p = Make(row.level);
        ASSERT_NE(p, nullptr);
        mpHero->mPos = CVector(-row.heroDistance * U, 0, 0);
        Step(p, 2);
        EXPECT_EQ(Speed(p), row.speed);
        Reset();

        LoadList({-1, 11, 4, -1, 255});
        p = Make(row.level);
        ASSERT_NE(p, nullptr);
        mpHero->mPos = CVector(-row.heroDistance * U, 0, 0);
        Step(p);
        EXPECT_EQ(p->mLeapCount, uint32_t(row.arc));
        EXPECT_EQ(p->mAnim, 7);
        Reset();
    }
}

// The leap arc: n points from the start to the target, half a sine 256 units high.
TEST_F(VraskScriptTest, TheLeapArcIsAHalfSine) {
    LoadList({-1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(0, 0, 0);
    p->MakeLeapPath(CVector(4800 * U, 0, 0), 48);
    ASSERT_EQ(p->mLeapCount, 48u);
    ASSERT_NE(p->mpLeapPath, nullptr);
    EXPECT_EQ(p->mLeapIndex, 0u);
    const int32_t step = 2048 / 47;  // 43
    for (int32_t i : {0, 1, 23, 24, 47}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->mpLeapPath[i].x, 100 * U * (i + 1));
        EXPECT_EQ(p->mpLeapPath[i].y, -Math_Sin(i * step) * 256);
    }
    EXPECT_EQ(p->mpLeapPath[0].y, 0);
    EXPECT_LT(p->mpLeapPath[24].y, -250 * U);  // near the top
}

// SWINGVRASKTO: a leap to the point mirrored about the pivot, a swing web from the pivot, and the boss on
// the target when the swing is done.
TEST_F(VraskScriptTest, SwingsAboutThePivot) {
    LoadList({-1, 12, 5, -1, 4, 50, 2, 0, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    const CVector start = p->mPos;
    Step(p);
    EXPECT_EQ(p->mAnim, 14);
    ASSERT_EQ(p->mLeapCount, 48u);
    EXPECT_EQ(p->mLeapIndex, 2u);
    // The take-off point mirrors the target (2000, y, 0) about the pivot (1000, -600, 0): (0, y, 0).
    const int32_t sx = (0 - start.x) / 48;
    EXPECT_EQ(p->mpLeapPath[47].x, start.x + sx * 48);
    EXPECT_EQ(p->mpLeapPath[47].y, start.y + ((-100 * U - start.y) / 48) * 48 - Math_Sin(47 * (2048 / 47)) * 256);
    for (int32_t i = 0; i < 60 && !p->mpSwingWeb; ++i)
        Step(p);
    ASSERT_NE(p->mpSwingWeb, nullptr);
    EXPECT_EQ(p->mpLeapPath, nullptr);
    EXPECT_EQ(p->mLeapIndex, 0u);
    EXPECT_EQ(p->mAnim, 15);
    EXPECT_EQ(p->mpSwingWeb->mAnchor.x, 1000 * U);
    EXPECT_EQ(p->mpSwingWeb->mAnchor.y, -600 * U);
    EXPECT_EQ(p->mpSwingWeb->mLength, Vec_Distance(p->mPos, CVector(1000 * U, -600 * U, 0)));
    Step(p);
    EXPECT_TRUE(mWorld.mSpeech.empty());
    p->mpSwingWeb->mPhase = 4096;  // the swing is done
    Step(p);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    EXPECT_EQ(p->mPos.x, 2000 * U);
    EXPECT_EQ(p->mPos.y, -100 * U);
    Step(p);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
}

// Without a pivot the boss ends on the target; without its web the swing ends there too.
TEST_F(VraskScriptTest, ASwingWithoutPivotOrWebEndsAtTheTarget) {
    LoadList({-1, 12, 7, -1, 4, 50, 2, 0, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    Step(p);
    EXPECT_TRUE(mCapture->Saw("SWINGVRASKTO target node should be linked to pivot node"));
    EXPECT_EQ(p->mPos.x, -700 * U);
    EXPECT_EQ(p->mPos.z, 50 * U);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
    Reset();

    LoadList({-1, 12, 5, -1, 4, 50, 2, 0, -1, 255});
    p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < 60 && !p->mpSwingWeb; ++i)
        Step(p);
    ASSERT_NE(p->mpSwingWeb, nullptr);
    delete p->mpSwingWeb;
    p->mpSwingWeb = nullptr;
    Step(p, 2);
    EXPECT_TRUE(mCapture->Saw("No swinger for Vrask"));
    EXPECT_EQ(p->mPos.x, 2000 * U);
    EXPECT_EQ(mWorld.mSpeech.size(), 1u);
}

// A skip empties the queue, drops the web and the arc, and leaves the boss on the snap node facing its link.
TEST_F(VraskScriptTest, ASkipSnapsToTheSnapNode) {
    LoadList({-1, 16, 8, -1, 12, 5, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    Step(p, 3);
    ASSERT_NE(p->mpLeapPath, nullptr);
    CutSceneSkipRequest = 1;
    Step(p);
    CutSceneSkipRequest = 0;
    EXPECT_EQ(p->mpActionQueue, nullptr);
    EXPECT_EQ(p->mpLeapPath, nullptr);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    EXPECT_EQ(p->mSkipped, 1);
    EXPECT_EQ(p->mCommandsPending, 0);
    EXPECT_EQ(p->mPos.x, 500 * U);
    EXPECT_EQ(p->mPos.z, 500 * U);
    // Facing node 4 at (3000, 0): down the x axis and back along z.
    CSVector to;
    Math_AnglesToPoint(to, CVector(500 * U, 0, 500 * U), CVector(3000 * U, 0, 0));
    EXPECT_EQ(p->mAngles.y, to.y);
    Step(p);
    EXPECT_TRUE(p->IsDead());

    // During the swing itself the web goes too.
    Reset();
    LoadList({-1, 12, 5, -1, 255});
    p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    for (int32_t i = 0; i < 60 && !p->mpSwingWeb; ++i)
        Step(p);
    ASSERT_NE(p->mpSwingWeb, nullptr);
    CutSceneSkipRequest = 1;
    Step(p);
    CutSceneSkipRequest = 0;
    EXPECT_EQ(p->mpSwingWeb, nullptr);
}

// The end of the list: the fights turn to the wait, the scenes end in the boss's death.
TEST_F(VraskScriptTest, TheEndOfTheListByLevel) {
    struct SRow {
        const char* level;
        bool dies;
        bool looks;
    };
    const SRow rows[] = {{"l5a1_t", true, false}, {"l5a2_t", false, true}, {"l5a3_t", true, false},
                         {"l6a2_t", true, false}, {"l6a4_t", false, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.level);
        LoadList({-1, 255});
        CVrask* p = Make(row.level);
        ASSERT_NE(p, nullptr);
        mpHero->mPos = CVector();
        mpHero->mhCameraLookTarget = SMemHandle{nullptr, 0};
        Step(p, 2);
        EXPECT_EQ(p->IsDead(), row.dies);
        EXPECT_EQ(p->mState, VRASK_WAIT);
        EXPECT_EQ(Mem_GetHandlePtr(mpHero->mhCameraLookTarget) == p, row.looks);
        Reset();
    }
}

// Broken lists: an unknown opcode ends the list rather than reading its words as commands, a command cut
// off by the end of its node is not read past it, and a node without a position moves nothing.
TEST_F(VraskScriptTest, ABrokenListEndsWithoutReadingOn) {
    struct SRow {
        const char* what;
        std::vector<int16_t> list;
        const char* trace;
    };
    const SRow rows[] = {
        {"unknown opcode", {-1, 99, -1, 4, 50, 1, 0, -1, 255}, "Unknown Vrask command 99"},
        {"cut off", {-1, 4, 50}, "Vrask command 4 runs past its node"},
        {"no end", {-1, 16, 3}, nullptr},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        LoadList(row.list);
        CVrask* p = Make("l5a3_t");
        ASSERT_NE(p, nullptr);
        Step(p);
        EXPECT_TRUE(mWorld.mSpeech.empty());
        EXPECT_EQ(p->mCommandsPending, 0);
        if (row.trace) {
            EXPECT_TRUE(mCapture->Saw(row.trace));
        }
        Reset();
    }
    LoadList({-1, 1, 900, -1, 1, -2, -1, 255});
    CVrask* p = Make("l5a3_t");
    ASSERT_NE(p, nullptr);
    const CVector start = p->mPos;
    Step(p);
    EXPECT_EQ(p->mPos.x, start.x);
    EXPECT_EQ(p->mPos.z, start.z);
    EXPECT_TRUE(mCapture->Saw("Vrask command 1 to node 900 without a position"));
    EXPECT_TRUE(mCapture->Saw("Vrask command 1 to node 65534 without a position"));  // unsigned, not -2
}

// "l5a1": falling behind by more than the limit pulses the failure marker once; kid mode has no limit.
TEST_F(VraskScriptTest, TheChaseIsLostOnce) {
    struct SRow {
        int32_t difficulty, distance;
        size_t pulses;
    };
    for (const SRow row : {SRow{1, 9001, 1}, SRow{1, 8999, 0}, SRow{2, 7501, 1}, SRow{3, 6001, 1}, SRow{3, 5999, 0},
                           SRow{0, 20000, 0}}) {
        SCOPED_TRACE(testing::Message() << row.difficulty << " " << row.distance);
        Difficulty = row.difficulty;
        LoadList({-1, 15, 8, -1, 255});
        CVrask* p = Make("l5a1_t");
        ASSERT_NE(p, nullptr);
        mpHero->mPos = CVector(row.distance * U, p->mPos.y, 0);
        mCapture->Clear();
        Step(p, 20);
        EXPECT_EQ(Pulses(1), row.pulses);
        EXPECT_EQ((p->mReact & VRASKF_CHASE_LOST) != 0, row.pulses != 0);
        Reset();
    }
}
}  // namespace

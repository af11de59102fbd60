// The armoured scientist's chase: the events a path node's links carry, taken in link order in one read;
// the first path node of a read followed; nodes of the other mode passed over; a flinch and the chase
// after it; the ground under a walking node; and the bad paths a level may hold: speeds and temperatures
// out of range, links past the file, a node passed at speed, the path's end.
#include <gtest/gtest.h>

#include "tests/bosses/superkru/superkru_fixture.h"

namespace {
class SuperKruChaseTest : public SuperKruTest {};

// Node 0 (the boss) links to path node 1, whose links are the events in order and path node 9.
TEST_F(SuperKruChaseTest, APathNodesEventsTakeEffectInLinkOrderInOneRead) {
    Load({1}, {
                  Trg_IdScriptPoint(AIR, {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 9}, {0, -500, 1000}),  // 1
                  Trg_IdScriptPoint(0x100, {13}, {0, 0, 0}),                                     // 2 punish
                  Trg_IdScriptPoint(0x10, {}, {0, 0, 0}, 20),                                    // 3 speed
                  Trg_IdScriptPoint(4, {13}, {0, 0, 0}),                                         // 4 pulse
                  Trg_IdScriptPoint(8, {}, {0, 0, 0}, 500),                                      // 5 distance
                  Trg_IdScriptPoint(8, {}, {0, 0, 0}, 700),                                      // 6 distance
                  Trg_IdScriptPoint(0x20, {}, {0, 0, 0}, 3500),                                  // 7 core
                  Trg_IdScriptPoint(0x200, {13}, {0, 0, 0}, 9),                                  // 8 nothing
                  Trg_IdScriptPoint(AIR, {}, {300, -600, 4000}),                                 // 9 path
                  Trg_IdScriptPoint(0x100, {}, {0, 0, 0}),                                       // 10 punish
                  Trg_IdScriptPoint(0x10, {}, {0, 0, 0}, 12),                                    // 11 speed
                  Trg_IdScriptPoint(4, {14}, {0, 0, 0}),                                         // 12 pulse
                  Trg_Point({}, {5, 5, 5}),                                                      // 13
                  Trg_Point({}, {6, 6, 6}),                                                      // 14
              });
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();  // node 0: on to path node 1
    EXPECT_EQ(p->mCurrentNode, 1);
    EXPECT_EQ(p->mPathTarget, CVector(0, -500 * U, 1000 * U));
    mCapture->Clear();
    p->ReadPathNode();
    EXPECT_EQ(p->mCurrentNode, 9);
    EXPECT_EQ(p->mPathTarget, CVector(300 * U, -600 * U, 4000 * U));
    EXPECT_EQ(p->mNextMode, 0);
    EXPECT_EQ(p->mPunishNode, 10) << "the later punish node";
    EXPECT_EQ(p->mTargetSpeed, 12 * 4096) << "the later speed";
    EXPECT_EQ(p->mChaseDistance, 700);
    EXPECT_EQ(p->mCoreTemp, 3500);
    EXPECT_EQ(Pulses(13), 1u) << "only the pulse node's links: the punish and the empty node pulse nothing";
    EXPECT_EQ(Pulses(14), 1u);
    EXPECT_FALSE(mCapture->Saw("Error"));
    // The two pulses went out in link order.
    const std::vector<std::string> t = mCapture->Traces();
    size_t first = t.size(), second = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].find("Sending pulse to node 13") != std::string::npos && first == t.size()) first = i;
        if (t[i].find("Sending pulse to node 14") != std::string::npos) second = i;
    }
    EXPECT_LT(first, second);
}

TEST_F(SuperKruChaseTest, ASpeedOfTwentyIsTwentyUnitsAFrame) {
    Load({1}, {Trg_IdScriptPoint(AIR, {2}, {0, 0, 0}), Trg_IdScriptPoint(0x10, {}, {0, 0, 0}, 20)});
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    p->ReadPathNode();
    EXPECT_EQ(p->mTargetSpeed, 0x14000);
}

// Two path nodes linked from one: the first in link order is followed, whatever its mode.
TEST_F(SuperKruChaseTest, TheFirstPathNodeOfAReadWins) {
    struct SRow {
        int16_t first, second;
        uint8_t nextMode;
    };
    const SRow rows[] = {{AIR, GROUND, 0}, {GROUND, AIR, 1}, {3, AIR, 0}, {0x102 & 0x3 ? 0x1002 : 2, AIR, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.first);
        Load({1, 2}, {Trg_IdScriptPoint(row.first, {}, {100, -800, 200}),
                      Trg_IdScriptPoint(row.second, {}, {900, -800, 900})});
        CSuperKru* p = Chasing();
        ASSERT_NE(p, nullptr);
        p->ReadPathNode();
        EXPECT_EQ(p->mCurrentNode, 1);
        EXPECT_EQ(p->mNextMode, row.nextMode);
        EXPECT_EQ(p->mPathTarget.x, 100 * U);
        // A walking node's target is his hover height over the floor below it.
        EXPECT_EQ(p->mPathTarget.y, row.nextMode ? -100 * U : -800 * U);
        Fix_DeleteAllItems();
        Trig_FreeTriggerFile();
    }
}

TEST_F(SuperKruChaseTest, AWalkingNodeWithoutAFloorKeepsItsHeight) {
    Load({1}, {Trg_IdScriptPoint(GROUND, {}, {0, -800, 0})});
    CSuperKru* p = Chasing(1);
    ASSERT_NE(p, nullptr);
    mWorld.mFloorY = 4097 * U - 800 * U;  // beyond 4096 units below the node
    p->ReadPathNode();
    EXPECT_TRUE(mCapture->Saw("No ground"));
    EXPECT_EQ(p->mCurrentNode, 1);
    EXPECT_EQ(p->mPathTarget.y, -800 * U);
    mCapture->Clear();
    mWorld.mFloorY = 4096 * U - 800 * U;
    p->mCurrentNode = 0;
    p->ReadPathNode();
    EXPECT_FALSE(mCapture->Saw("No ground"));
    EXPECT_EQ(p->mPathTarget.y, (4096 - 800 - 100) * U);
}

// Flying, he passes over the walking nodes one read a frame until a flying one comes; their events count.
TEST_F(SuperKruChaseTest, NodesOfTheOtherModeArePassedOver) {
    Load({1}, {Trg_IdScriptPoint(GROUND, {2, 4}, {0, -500, 1000}),  // 1
               Trg_IdScriptPoint(GROUND, {3}, {0, -500, 2000}),     // 2
               Trg_IdScriptPoint(AIR, {}, {0, -500, 3000}),         // 3
               Trg_IdScriptPoint(8, {}, {0, 0, 0}, 333)});          // 4
    CSuperKru* p = Chasing(0);
    ASSERT_NE(p, nullptr);
    p->mAnimDone = 0;
    const int32_t nodes[] = {1, 2, 3};
    const int32_t subs[] = {0, 0, 1};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        p->mFrames = 1;
        p->StateChase();
        EXPECT_EQ(p->mCurrentNode, nodes[i]);
        EXPECT_EQ(p->mSubState, subs[i]);
        EXPECT_EQ(p->mMode, 0) << "still flying";
    }
    EXPECT_EQ(p->mChaseDistance, 333);
    // Step 1 flies toward it.
    p->StateChase();
    EXPECT_EQ(p->mAiFlags & SUPERKRU_FLY, SUPERKRU_FLY);
}

// A flinch node read in step 0 leaves the chase at once; the flinch over, the chase goes on at step 1
// toward the path node of the same read.
TEST_F(SuperKruChaseTest, AfterAFlinchTheChaseResumesTowardTheNodeOfTheSameRead) {
    Load({1, 2}, {Trg_IdScriptPoint(0x40, {}, {70, -80, 90}),  // 1 flinch
               Trg_IdScriptPoint(AIR, {}, {0, -500, 3000})});  // 2
    mWorld.mPositional.clear();
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int32_t(mode));
        CSuperKru* p = Chasing(mode);
        ASSERT_NE(p, nullptr);
        p->mVel = CVector(5, 6, 7);
        p->mAiFlags = SUPERKRU_FLY;
        p->mFrames = 1;
        p->StateChase();
        EXPECT_EQ(p->mState, SUPERKRU_FLINCH);
        EXPECT_EQ(p->mSubState, 0);
        EXPECT_EQ(p->mCurrentNode, 2);
        EXPECT_EQ(p->mVel, CVector());
        EXPECT_EQ(p->mAiFlags & SUPERKRU_FLY, 0u);
        ASSERT_FALSE(mWorld.mPositional.empty());
        EXPECT_EQ(mWorld.mPositional.back().first, 35) << "of the global bank";
        EXPECT_EQ(mWorld.mPositional.back().second, CVector(70 * U, -80 * U, 90 * U));
        p->mSoundsPlayed = 3;
        p->StateFlinch();
        EXPECT_EQ(p->mAnim, mode ? 16 : 17);
        EXPECT_EQ(p->mSoundsPlayed, 0u);
        EXPECT_EQ(p->mAnimDone, 0);
        p->StateFlinch();
        EXPECT_EQ(p->mState, SUPERKRU_FLINCH) << "until the animation ends";
        p->mAnimDone = 1;
        p->StateFlinch();
        EXPECT_EQ(p->mState, SUPERKRU_CHASE);
        EXPECT_EQ(p->mSubState, 1);
        p->mNextMode = p->mMode;
        p->StateChase();
        EXPECT_EQ(p->mAiFlags & SUPERKRU_FLY, SUPERKRU_FLY);
        EXPECT_EQ(p->mAnim, mode ? 5 : 1) << "the travel loop";
        delete p;
    }
}

// Step 1: the travel loop when the modes agree, the landing or the take-off when they differ.
TEST_F(SuperKruChaseTest, TheModeChangesWhenTheAnimationEnds) {
    Load({1}, {Trg_IdScriptPoint(AIR, {}, {0, -500, 3000})});
    struct SRow {
        uint8_t mode, next;
        int32_t anim;
        uint8_t after;
    };
    const SRow rows[] = {{0, 0, 1, 0}, {1, 1, 5, 1}, {0, 1, 4, 1}, {1, 0, 6, 0}};
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        p->SetState(SUPERKRU_CHASE, 1);
        p->mMode = row.mode;
        p->mNextMode = row.next;
        p->mAnimDone = 1;
        p->mSoundsPlayed = 7;
        p->StateChase();
        EXPECT_EQ(p->mAnim, row.anim);
        EXPECT_EQ(p->mMode, row.after);
        EXPECT_EQ(p->mSoundsPlayed, 0u);
    }
}

// Within 128 units of the target he reads the node's links.
TEST_F(SuperKruChaseTest, WithinReachOfTheNodeHeReadsItsLinks) {
    Load({1}, {Trg_IdScriptPoint(AIR, {2}, {0, -500, 3000}), Trg_IdScriptPoint(AIR, {}, {0, -500, 6000})});
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    p->SetState(SUPERKRU_CHASE, 1);
    p->mAnimDone = 0;
    p->mVel = CVector();
    p->mPos = CVector(0, -500 * U, (3000 - 128) * U);
    p->StateChase();
    EXPECT_EQ(p->mCurrentNode, 1);
    p->mPos = CVector(0, -500 * U, (3000 - 127) * U);
    p->StateChase();
    EXPECT_EQ(p->mCurrentNode, 2);
}

// Speeds and temperatures from the file are brought into range and reported.
TEST_F(SuperKruChaseTest, SpeedsAndTemperaturesOutOfRangeAreClamped) {
    struct SRow {
        uint16_t flags, param;
        int32_t speed, temp;
        bool report;
    };
    const SRow rows[] = {{0x10, 127, 127 * 4096, 0, false},     {0x10, 200, 127 * 4096, 0, true},
                         {0x10, 0xFFFB, 0, 0, true},             {0x10, 0x7FFF, 127 * 4096, 0, true},
                         {0x20, 4096, 0x10000, 4096, false},     {0x20, 5000, 0x10000, 4096, true},
                         {0x20, uint16_t(-100), 0x10000, 0, true}, {0x20, 0, 0x10000, 0, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.param);
        Load({1}, {Trg_IdScriptPoint(AIR, {2, 3}, {0, 0, 0}), Trg_IdScriptPoint(int16_t(row.flags), {}, {0, 0, 0}, row.param),
                   Trg_IdScriptPoint(AIR, {}, {0, 0, 9000})});
        CSuperKru* p = Chasing();
        ASSERT_NE(p, nullptr);
        p->ReadPathNode();
        mCapture->Clear();
        p->ReadPathNode();
        EXPECT_EQ(p->mTargetSpeed, row.speed);
        EXPECT_EQ(p->mCoreTemp, row.temp);
        EXPECT_EQ(mCapture->Saw("Bad"), row.report);
        EXPECT_EQ(p->mCurrentNode, 3);
        Fix_DeleteAllItems();
        Trig_FreeTriggerFile();
    }
}

// A link past the file's nodes is reported and skipped, and the links after it still count; a link to
// a node of another kind is an error and skipped.
TEST_F(SuperKruChaseTest, InvalidLinksAreSkippedWithAReport) {
    Load({1}, {Trg_IdScriptPoint(AIR, {40, 2, 0xFFFF, 3, 4}, {0, 0, 0}), Trg_Point({}, {1, 2, 3}),
               Trg_IdScriptPoint(8, {}, {0, 0, 0}, 900), Trg_IdScriptPoint(AIR, {}, {0, 0, 5000})});
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    mCapture->Clear();
    p->ReadPathNode();
    EXPECT_TRUE(mCapture->Saw("Bad link 40 of path node 1"));
    EXPECT_TRUE(mCapture->Saw("Bad link 65535 of path node 1"));
    EXPECT_TRUE(mCapture->Saw("Error")) << "node 2 is no script point";
    EXPECT_EQ(p->mChaseDistance, 900);
    EXPECT_EQ(p->mCurrentNode, 4);
}

// Faster than he can turn, he would pass the node and circle it: passing it counts as reaching it.
TEST_F(SuperKruChaseTest, ANodePassedAtSpeedIsReached) {
    Load({1}, {Trg_IdScriptPoint(AIR, {2}, {0, -500, 3000}), Trg_IdScriptPoint(AIR, {}, {0, -500, 9000})});
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    p->SetState(SUPERKRU_CHASE, 1);
    p->mAnimDone = 0;
    // Last frame's step of 100 units went from 50 short of the node's plane to 50 past it, 300 to its side.
    p->mVel = CVector(0, 0, 100 * U);
    p->mFrames = 1;
    p->mPos = CVector(300 * U, -500 * U, 3050 * U);
    p->StateChase();
    EXPECT_EQ(p->mCurrentNode, 2);
    // Still short of the plane, it is not passed.
    p->ReadPathNode();
    p->mCurrentNode = 1;
    p->mPathTarget = CVector(0, -500 * U, 3000 * U);
    p->mPos = CVector(300 * U, -500 * U, 2990 * U);
    p->StateChase();
    EXPECT_EQ(p->mCurrentNode, 1);
    // Nor one passed far off to the side.
    p->mPos = CVector(1500 * U, -500 * U, 3050 * U);
    p->StateChase();
    EXPECT_EQ(p->mCurrentNode, 1);
}

// A path node that links to no further path node ends the path: he stops and holds there, reading the
// links of no node again, the punish rule still in force.
TEST_F(SuperKruChaseTest, AtThePathsEndHeStopsAndHolds) {
    Load({1}, {Trg_IdScriptPoint(AIR, {2}, {0, -500, 3000}), Trg_IdScriptPoint(4, {3}, {0, 0, 0}),
               Trg_Point({}, {1, 2, 3})});
    CSuperKru* p = Chasing();
    ASSERT_NE(p, nullptr);
    p->ReadPathNode();
    p->SetState(SUPERKRU_CHASE, 1);
    p->mAnimDone = 0;
    p->mPos = CVector(0, -500 * U, 2950 * U);
    p->mVel = CVector(0, 0, 16 * U);
    p->mAiFlags = SUPERKRU_FLY;
    mCapture->Clear();
    p->StateChase();
    EXPECT_EQ(Pulses(3), 1u) << "the last node's events";
    EXPECT_EQ(p->mCurrentNode, -1);
    EXPECT_EQ(p->mAiFlags & SUPERKRU_FLY, 0u);
    EXPECT_EQ(p->mVel, CVector());
    const CVector held = p->mPos;
    mCapture->Clear();
    Step(p, 30);
    EXPECT_EQ(p->mPos, held);
    EXPECT_EQ(p->mCurrentNode, -1);
    EXPECT_EQ(p->mAiFlags & SUPERKRU_FLY, 0u);
    EXPECT_FALSE(mCapture->Saw("Error"));
    EXPECT_FALSE(mCapture->Saw("Bad node"));
    EXPECT_EQ(Pulses(3), 0u);
    // The same from step 0, and for a path node with no links at all.
    p->SetState(SUPERKRU_CHASE, 0);
    Step(p, 3);
    EXPECT_EQ(p->mPos, held);
    p->mCurrentNode = 3;
    mCapture->Clear();
    p->ReadPathNode();
    EXPECT_TRUE(mCapture->Saw("Error"));
    EXPECT_EQ(p->mCurrentNode, -1);
}

// The whole of a short chase through the update: entrance, the path node by node, the last one held.
TEST_F(SuperKruChaseTest, TheUpdateFliesHimAlongThePath) {
    Load({1}, {Trg_IdScriptPoint(AIR, {2}, {0, -500, 600}), Trg_IdScriptPoint(AIR, {3}, {400, -500, 1200}),
               Trg_IdScriptPoint(AIR, {}, {400, -500, 2000})});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    mpHero->mPos = CVector(0, 0, -200 * U);
    std::vector<int32_t> nodes;
    for (int32_t frame = 0; frame < 400; ++frame) {
        Step(p);
        if (nodes.empty() || nodes.back() != p->mCurrentNode) nodes.push_back(p->mCurrentNode);
    }
    EXPECT_EQ(nodes, (std::vector<int32_t>{0, 1, 2, 3, -1}));
    EXPECT_LT(Vec_Distance(p->mPos, CVector(400 * U, -500 * U, 2000 * U)), 128);
    EXPECT_FALSE(mCapture->Saw("Unknown"));
}
}  // namespace

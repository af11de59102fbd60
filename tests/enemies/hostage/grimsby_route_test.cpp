// The civilian's route through three rooms: travel to a hiding node and hiding until the hero carries
// the prop away, the stops and next-room nodes, the boss blocking his way (message 9 at most every 11
// updates), the flight after 80 damage, the wall break (message 8) and the boss's own message 8.
#include "tests/enemies/hostage/hostage_fixture.h"

namespace {
// The nodes of the route: the script id of an IDSCRIPTPOINT is its kind.
enum ERouteNode : int32_t {
    LIGHT = 0,        // node 0 would make the bare civilian for display
    START = 1,        // his own object node, linked to the first hiding node
    HIDE_1 = 2,       // kind 2: the prop, the next-room node, the stop
    PROP_1 = 3,       // the manipulable object
    NEXT_ROOM_2 = 4,  // kind 4
    STOP_1 = 5,       // kind 3, on to the next-room node
    TO_ROOM_3 = 6,    // kind 6, with its ID_BREAK_WALL node
    BREAK_WALL = 7,   // kind 5
    HIDE_3 = 8,       // kind 2 without a hiding place or a next-room link
    LAST_3 = 9,       // kind 1, the end of the route
    BARE_WALL = 10,   // kind 6 without an ID_BREAK_WALL link
};

class GrimsbyRouteTest : public HostageWorldTest {
protected:
    void SetUp() override {
        HostageWorldTest::SetUp();
        LoadNodes({
            Trg_Light({0, 0, 0}),
            ObjectNode(ORVIL, {HIDE_1}, {0, -100, 0}),
            Trg_IdScriptPoint(2, {PROP_1, NEXT_ROOM_2, STOP_1}, {600, -100, 0}),
            ObjectNode(MANIPOB, {}, {700, -100, 0}),
            Trg_IdScriptPoint(4, {TO_ROOM_3}, {2000, -100, 0}),
            Trg_IdScriptPoint(3, {NEXT_ROOM_2}, {1000, -100, 0}),
            Trg_IdScriptPoint(6, {BREAK_WALL, HIDE_3}, {3000, -100, 0}),
            Trg_IdScriptPoint(5, {}, {3200, -100, 0}),
            Trg_IdScriptPoint(2, {LAST_3}, {4000, -100, 0}),
            Trg_IdScriptPoint(1, {}, {5000, -100, 0}),
            Trg_IdScriptPoint(6, {HIDE_3}, {3000, -100, 0}),
        });
    }
    CGrimsby* Make() { return MakeGrimsby(CVector(0, -100, 0), START); }
    // Him at the node as if he had just reached it by a link of its kind.
    static void At(CGrimsby* p, int32_t node, int32_t kind) {
        p->mScriptNode = node;
        p->mNodeKind = kind;
        p->mState = 1;
        p->mSubState = 2;
    }
    static int32_t Hit(CGrimsby* p, int16_t damage) {
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mKind = 3;
        hit.mDamage = damage;
        return p->Hit(&hit);
    }
    // Updates until his state is the one given (at most the limit); false when it never came.
    static bool RunUntil(CGrimsby* p, int32_t state, int32_t limit = 3000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (p->mState == state) return true;
            Step(p);
        }
        return p->mState == state;
    }
};
}  // namespace

TEST_F(GrimsbyRouteTest, HeTravelsToHisHidingPlaceAndLeavesWhenTheHeroTakesIt) {
    CItem* pProp = MakeProp(PROP_1, CVector(700 * U, -100 * U, 0));
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(RunUntil(p, 5));
    EXPECT_EQ(p->mScriptNode, HIDE_1);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhHidingPlace), pProp);
    EXPECT_EQ(p->mHasNextRoom, 1);
    EXPECT_EQ(p->mNextRoomNode, NEXT_ROOM_2);
    EXPECT_LT(Vec_ApproxDistance(p->mPos, CVector(600 * U, -100 * U, 0)), 20);
    Step(p, 60);
    EXPECT_EQ(p->mState, 5) << "he stays while the prop is there";
    EXPECT_EQ(p->mAnim, 8) << "crouched";
    EXPECT_TRUE(p->mNodeFlags & GRIMSBY_HIDDEN);
    CGrimsby* record[1] = {p};
    int32_t status = -1;
    Grimsby_GetStatus(reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(&status));
    EXPECT_EQ(status, 2);
    // The hero picks the prop up: he leaves at once, by the one link that is neither a next room nor an
    // object.
    mpHero->mhCarried = Mem_MakeHandle(pProp);
    Step(p);
    EXPECT_EQ(p->mState, 1);
    EXPECT_EQ(p->mScriptNode, STOP_1);
    EXPECT_EQ(p->mNodeKind, 3);
    Step(p);
    EXPECT_FALSE(p->mNodeFlags & GRIMSBY_HIDDEN);
    mpHero->mhCarried = SMemHandle{};
}

TEST_F(GrimsbyRouteTest, AStopIsTakenOnlyOnceTheBossHasFoundHim) {
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    p->UseAnimSet(true);
    p->mScriptNode = STOP_1;
    p->mNodeKind = 3;
    EXPECT_FALSE(p->ArriveAtNode());
    p->mNodeFlags |= GRIMSBY_FOUND;
    p->mNodeFlags |= GRIMSBY_DUCKED;
    EXPECT_TRUE(p->ArriveAtNode());
    EXPECT_EQ(p->mAnim, 9);
    EXPECT_TRUE(p->Running());
    EXPECT_EQ(p->mSubState, 5);
    EXPECT_FALSE(p->mNodeFlags & GRIMSBY_DUCKED);
    // A running arrival at a next-room node passes on at once.
    p->mScriptNode = NEXT_ROOM_2;
    p->mNodeKind = 4;
    EXPECT_FALSE(p->ArriveAtNode());
}

TEST_F(GrimsbyRouteTest, AtTheWallHeAsksTheBossToBreakIt) {
    CFakeVespator* pBoss = MakeBoss(CVector(0, -100 * U, 3000 * U));
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    Step(p);  // he finds the boss
    p->mDamageTaken = 50;
    p->mNodeFlags |= GRIMSBY_LEAVE_ROOM | GRIMSBY_WAITING | GRIMSBY_TO_FLEE_LEG | GRIMSBY_DUCKED;
    p->mScriptNode = TO_ROOM_3;
    p->mNodeKind = 6;
    mWorld.mPositional.clear();
    EXPECT_FALSE(p->ArriveAtNode());
    CMessage* m = FindMessage(pBoss, MSG_BREAK_WALL);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mParam[0], BREAK_WALL);
    EXPECT_EQ(Mem_GetHandlePtr(m->mSender), p);
    EXPECT_EQ(p->mNodeFlags & (GRIMSBY_LEAVE_ROOM | GRIMSBY_WAITING | GRIMSBY_TO_FLEE_LEG | GRIMSBY_DUCKED), 0u);
    EXPECT_TRUE(p->mNodeFlags & GRIMSBY_WALL_BROKEN);
    EXPECT_TRUE(p->mNodeFlags & GRIMSBY_WAY_CLEAR);
    EXPECT_EQ(p->mDamageTaken, 0);
    EXPECT_EQ(Sounds(), std::vector<uint16_t>{181});
    // Now the blows no longer count toward his flight.
    Hit(p, 90);
    EXPECT_EQ(p->mDamageTaken, 0);
    // A wall node without its ID_BREAK_WALL link is reported and sends nothing.
    p->mScriptNode = BARE_WALL;
    p->ArriveAtNode();
    EXPECT_TRUE(mCapture->Saw("Can't find ID_BREAK_WALL IDSCRIPTPOINT attached to TO_NEXT_ROOM IDSCRIPTPOINT"));
    EXPECT_EQ(Messages(pBoss, MSG_BREAK_WALL), 1);
}

TEST_F(GrimsbyRouteTest, TheBossMessageSendsHimOnOnlyWhenItCanBeTaken) {
    CFakeVespator* pBoss = MakeBoss(CVector(0, -100 * U, 3000 * U));
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    p->mState = 2;
    p->mSubState = 1;
    new CMessage(pBoss, p, MSG_BREAK_WALL, nullptr);
    Step(p, 3);
    EXPECT_EQ(Messages(p, MSG_BREAK_WALL), 1) << "it waits while the boss does not hunt the hero";
    EXPECT_FALSE(p->mNodeFlags & GRIMSBY_LEAVE_ROOM);
    pBoss->mChasingHero = 1;
    Step(p);
    EXPECT_EQ(Messages(p, MSG_BREAK_WALL), 0);
    EXPECT_EQ(p->mNodeFlags & 0x0202u, 0x0202u);
    // After the wall break it is taken and changes nothing.
    p->mNodeFlags = GRIMSBY_WALL_BROKEN;
    new CMessage(pBoss, p, MSG_BREAK_WALL, nullptr);
    Step(p);
    EXPECT_EQ(Messages(p, MSG_BREAK_WALL), 0);
    EXPECT_EQ(p->mNodeFlags & 0x0202u, 0u);
}

TEST_F(GrimsbyRouteTest, HeFleesToTheNextRoomAfter80Damage) {
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    // At the hiding node with no prop left: he waits there, knowing the next room.
    At(p, HIDE_1, 2);
    EXPECT_TRUE(p->ArriveAtNode());
    EXPECT_TRUE(p->mNodeFlags & GRIMSBY_WAITING);
    EXPECT_EQ(p->mHasNextRoom, 1);
    struct SRow {
        int16_t damage;
        int32_t taken;
        bool flees;
    };
    for (const SRow& row : {SRow{50, 50, false}, SRow{29, 79, false}, SRow{1, 80, true}}) {
        SCOPED_TRACE(row.taken);
        Hit(p, row.damage);
        EXPECT_EQ(p->mState, 6);
        EXPECT_EQ(p->mDamageTaken, row.taken);
        for (int32_t i = 0; i < 40 && p->mState == 6; ++i)
            Step(p);
        if (row.flees) {
            EXPECT_EQ(p->mState, 7);
            EXPECT_EQ(p->mScriptNode, NEXT_ROOM_2);
            EXPECT_EQ(p->mNodeKind, 4);
            EXPECT_EQ(p->mNodeFlags & 0x0102u, 0x0102u);
        } else {
            EXPECT_EQ(p->mState, 1);
            EXPECT_EQ(p->mScriptNode, HIDE_1);
        }
        p->mScriptNode = HIDE_1;
    }
}

TEST_F(GrimsbyRouteTest, AHidingNodeWithoutANextRoomForgetsThePreviousOne) {
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    At(p, HIDE_1, 2);
    p->ArriveAtNode();
    ASSERT_EQ(p->mHasNextRoom, 1);
    At(p, HIDE_3, 2);
    p->ArriveAtNode();
    EXPECT_EQ(p->mHasNextRoom, 0);
    EXPECT_TRUE(mCapture->Saw("Missing next room node!"));
    // So 80 damage here does not send him back to the first room's next-room node.
    Hit(p, 80);
    for (int32_t i = 0; i < 40 && p->mState == 6; ++i)
        Step(p);
    EXPECT_EQ(p->mState, 1);
    EXPECT_EQ(p->mScriptNode, HIDE_3);
}

TEST_F(GrimsbyRouteTest, ChoosingOnlyNextRoomsWithoutOneHeStops) {
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    p->mScriptNode = HIDE_3;
    p->mNodeFlags |= GRIMSBY_NEXT_ROOM_ONLY;
    EXPECT_FALSE(p->ChooseNextNode());
    EXPECT_EQ(p->mScriptNode, HIDE_3);
    At(p, HIDE_3, 2);
    p->mRouteCount = 0;
    Step(p);
    EXPECT_EQ(p->mState, 2) << "no next node: he stops";
    // Without the flag the one link is taken whatever it is.
    p->mNodeFlags &= ~GRIMSBY_NEXT_ROOM_ONLY;
    EXPECT_TRUE(p->ChooseNextNode());
    EXPECT_EQ(p->mScriptNode, LAST_3);
    EXPECT_EQ(p->mNodeKind, 1);
    EXPECT_FALSE(p->ChooseNextNode()) << "the route's end has no links";
}

TEST_F(GrimsbyRouteTest, CorneredHeMessagesTheBossAtMostEvery11Updates) {
    CFakeVespator* pBoss = MakeBoss(CVector(300 * U, -100 * U, 0));
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    Step(p);
    p->mScriptNode = HIDE_1;
    p->mState = 4;
    p->mSubState = 0;
    p->mCounter = 0;
    // The boss stands in his way, and every line he tries for a dodge is blocked beside him.
    mWorld.mpOnLine = pBoss;
    mWorld.mSightClear = false;
    mWorld.mSightHit = p->mPos + CVector(50 * U, 0, 0);
    mWorld.mPositional.clear();
    std::vector<int32_t> at;
    for (int32_t update = 1; update <= 120; ++update) {
        const int32_t before = Messages(pBoss, MSG_CORNERED);
        Step(p);
        if (Messages(pBoss, MSG_CORNERED) > before) at.push_back(update);
        ASSERT_EQ(p->mState, 4) << update;
    }
    ASSERT_GE(at.size(), 4u);
    EXPECT_EQ(at[0], 1) << "at once on being cornered";
    for (size_t i = 2; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 11);
    CMessage* m = FindMessage(pBoss, MSG_CORNERED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mVec[1], CVector(600 * U, -100 * U, 0)) << "the node he was heading for";
    EXPECT_EQ(Sounds(), std::vector<uint16_t>{177});
    EXPECT_FALSE(p->mNodeFlags & GRIMSBY_DODGE_KNOWN) << "no free point was found";
    // The boss steps aside: he comes out of it.
    mWorld.mpOnLine = nullptr;
    for (int32_t i = 0; i < 60 && p->mState == 4; ++i)
        Step(p);
    EXPECT_EQ(p->mState, 1);
}

TEST_F(GrimsbyRouteTest, HeldByTheBossHeCowersUntilItLetsGo) {
    LoadFakeBossModule();
    CFakeVespator* pBoss = MakeBoss(CVector(300 * U, -100 * U, 0));
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    pBoss->mpHeld = p;
    pBoss->mHolding = true;
    Step(p);
    EXPECT_EQ(p->mState, 3) << "the intro is skipped outside a cut scene";
    Step(p, 200);
    EXPECT_EQ(p->mState, 3);
    EXPECT_FALSE(mWorld.mSpeech.empty());
    EXPECT_EQ(mWorld.mSpeech[0].first, 14);
    pBoss->mpHeld = nullptr;
    Step(p);
    EXPECT_EQ(p->mState, 1);
}

TEST_F(GrimsbyRouteTest, TheIntroStandsHimOnlyOnAFloorFound) {
    CGrimsby* p = Make();
    ASSERT_NE(p, nullptr);
    mpHero->mInCutScene = 1;
    mWorld.mFloor = false;
    p->mPos.y = -150 * U;
    p->mStandY = -150 * U;
    Step(p);
    EXPECT_EQ(p->mStandY, -150 * U) << "no floor: he is not stood on the probe's none";
    EXPECT_GT(p->mPos.y, -200 * U);
    EXPECT_EQ(p->mMuteTimer, 700);
    EXPECT_EQ(p->mCounter, 550);
    EXPECT_TRUE(p->mNodeFlags & GRIMSBY_INTRO);
    mWorld.mFloor = true;
    p->mSubState = 0;
    Step(p);
    EXPECT_EQ(p->mPos.y, -100 * U);
    mpHero->mInCutScene = 0;
}

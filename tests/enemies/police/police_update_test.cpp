// The officer's frame: the decision's inputs, the shared attacker, posts and shooter, the update's order,
// the shooting state's calls of the gun, the messages it reads and the sounds of its anims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "render/spool.h"
#include "tests/fixtures/part_list.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/enemies/police/police_rig.h"
#include "tests/world/baddy_fixture.h"
#include "world/action.h"
#include "world/base/hero_record.h"
#include "world/base/message.h"
#include "world/trig.h"

namespace {
// Single steps of an officer's frame run against a fake world whose sound, line-of-sight and
// web-breaking calls are replaced here. Make puts an officer straight into a chosen state, and a
// test then calls one state handler, PreThink, ReadMessages or Decide, or runs Frame, which moves
// the clocks and steps the anim before Update. Finished anims and actions are faked through
// mAnimDone and mDoneBits, and timers are set so low that one call ends them. CopAttacker,
// CopShooter and FlankPosts are shared, so looping tests delete the holders or reset the roles
// between rows.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
constexpr size_t HEADER = 4;          // the node's kind and flag words before its object data
constexpr int32_t GROUND = -100 * U;  // where an officer 100 units tall stands on the floor at 0

// One sound as the replaced service received it. The defaulted comparison lets a whole list of
// them be checked against an expected list at once.
struct SSound {
    uint16_t mId;
    int32_t mArg;
    bool operator==(const SSound&) const = default;
};
// A global because the service is a plain function pointer: the lambda that fills it may not
// capture the fixture.
std::vector<SSound> Played;
// Sight to the hero's own position is blocked while set; every other line is the fake world's.
bool BlockHero = false;
std::vector<int32_t> BrokenWebs;  // the kinds of the webs broken

class CopUpdateTest : public CCopWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        StartOfficers(30);
        // Globals outlive the fixture, so sounds left by the test before would otherwise be
        // counted in this one.
        Played.clear();
        WorldServices.mpPlayPositional = [](uint16_t id, const CVector&, int32_t arg) {
            Played.push_back({id, arg});
            return 1u;
        };
        BlockHero = false;
        // Only the end point is compared with the hero's position, and it has to match exactly.
        // Lines that end at a path spot or a place last seen go on to mSightClear, so sight and
        // path can be blocked apart from each other.
        WorldServices.mpLineOfSight = [](const CVector&, const CVector& b, CVector*, int32_t) {
            if (BlockHero && MechList && b == MechList->mPos) return 0;
            return FakeWorld->mSightClear ? 1 : 0;
        };
        BrokenWebs.clear();
        // HeroCalls is shared by the whole program, so the pointer it held is kept here and
        // TearDown puts it back.
        mSavedBreak = HeroCalls.mpBreakTrapWeb;
        HeroCalls.mpBreakTrapWeb = [](CSuper*, int32_t kind) { BrokenWebs.push_back(kind); };
        // Height grows downwards: the floor is 0 and a standing officer is at -100. The hero
        // starts 4 units lower, at -96, and a test raises him by subtracting from y.
        mpHero->mPos = CVector(0, GROUND + 4 * U, 0);
        mWorld.mFrameCount = 100;
        mWorld.mLevelFrameCount = 1000;
        Stub_StartRecording();
    }
    void TearDown() override {
        // Officers still hold roles and region data when they are deleted, so this has to come
        // before EndOfficers puts the roles back and empties the regions.
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        HeroCalls.mpBreakTrapWeb = mSavedBreak;
        EndOfficers();
        BaddyWorldTest::TearDown();
    }
    // An officer standing on the floor at (x, z) whole units, facing +z, with no script node.
    CCop* Make(int16_t type, int32_t x, int32_t z, int32_t state = 1) {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(uint32_t(x)).Long(uint32_t(-100)).Long(uint32_t(z));
        node.Word(0).Word(0).Word(0);
        node.Words("C_END");
        mWorld.mNodes[NODE] = node;
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + HEADER, uint16_t(NODE), type};
        CItem* pOut = nullptr;
        Cop_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        EXPECT_NE(pOut, nullptr);
        if (!pOut) return nullptr;
        Character_SetType(pOut, type);
        auto* p = static_cast<CCop*>(pOut);
        p->mHealth = 100;
        // The node served only the creation. Without this an officer would still have a script
        // node to walk to, and the tests of idling and arriving would end differently.
        p->mScriptNode = NO_SCRIPT_NODE;
        // The start state would settle these two heights on the floor. An officer put straight
        // into another state skips that step and needs them filled in by hand.
        p->mStandY = GROUND;
        p->mGroundY = 0;
        // Two frames elapse with each update, so a timer falls by 2 a call: 50 becomes 48, and a
        // timer set to 2 or 1 ends at once.
        p->mFrames = 2;
        // The id is added to the level clock when the officer looks for its turn to decide. With
        // 0, that turn comes on plain multiples of the period.
        p->mId = 0;
        // Written directly and not through SetState, so entering the state takes no role and
        // leaves no other trace.
        p->mState = state;
        return p;
    }
    // One frame of the world for the officer: the clocks move on, the anim steps, the officer updates.
    void Frame(CCop* p) {
        // The clocks move first, so a test that wants the update to see a certain frame number has
        // to set the one before it.
        ++mWorld.mFrameCount;
        ++mWorld.mLevelFrameCount;
        p->StepAnim();
        p->Update();
    }
    static size_t Count(const std::string& call) {
        size_t n = 0;
        // The whole record must match, arguments included: "CCop::FireShot(1)" is not found by the
        // bare method name.
        for (const std::string& c : Stub_Log())
            n += c == call;
        return n;
    }
    static int32_t Messages(CBaddy* p, int32_t type) {
        int32_t n = 0;
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            n += m->mType == type;
        return n;
    }
    static int32_t StateWaits(CBaddy* p, int32_t type) {
        int32_t n = 0;
        // The code marks the node as a state wait, and the cast below is valid only because it was
        // tested first. Finished nodes can still hang in the list, so they are left out.
        for (CActionNode* a = p->mpActions; a; a = a->mpNext)
            if (a->mCode == 0x60601 && !(a->mFlags & CActionNode::FLAG_FINISHED))
                n += static_cast<CStateWaitNode*>(a)->mMessageType == type;
        return n;
    }
    void Carry() {
        mpCarried = MakeBaddy(CVector(0, 0, 0));
        // The hero keeps a handle and not a pointer. The carried object belongs to the test, which
        // has to drop the handle when it deletes the object and goes on.
        mpHero->mhCarried = Mem_MakeHandle(mpCarried);
    }

    void (*mSavedBreak)(CSuper*, int32_t) = nullptr;
    CBaddy* mpCarried = nullptr;
};

// ---- The decision ----

TEST_F(CopUpdateTest, DecideTurnsWhatTheOfficerKnowsIntoAState) {
    struct SRow {
        const char* pWhat;
        int32_t state;
        bool alert, heroInSight, pathClear, seen, sniper, carried, shooter;
        int32_t distance;  // whole units, along x
        int32_t expected;  // -1: unchanged, result 0
    };
    // The distances stand on both sides of the limits: a sniper shoots at 1999 and not at 2000, an
    // unseen alert officer at 1499 and not at 1500. At 3600 the hero is beyond the sight range of
    // 3500, and the clear path no longer leads to a chase.
    const SRow rows[] = {
        {"seen, not alert: notice", 2, false, true, true, true, false, false, false, 1000, 3},
        {"alert with a clear path: chase", 2, true, true, true, false, false, false, false, 1000, 4},
        {"alert, clear path, out of sight range, unseen", 2, true, true, true, false, false, false, false, 3600, -1},
        {"seen, alert, blocked, far: chase", 2, true, true, false, true, false, false, false, 2000, 4},
        {"seen, alert, blocked, near: shoot", 2, true, true, false, true, false, false, false, 1000, 9},
        {"seen, alert, blocked, near, a shooter already", 2, true, true, false, true, false, false, true, 1000, 4},
        {"seen, alert, blocked, near, hero carrying", 2, true, true, false, true, false, true, false, 1000, 4},
        {"seen, alert, blocked, idle, far", 1, true, true, false, true, false, false, false, 2000, -1},
        {"seen, alert, blocked, idle, near: shoot", 1, true, true, false, true, false, false, false, 1000, 9},
        {"unseen sniper within its range", 2, false, true, true, false, true, false, false, 1999, 9},
        {"unseen sniper out of its range", 2, false, true, true, false, true, false, false, 2000, -1},
        {"unseen sniper, hero carrying", 2, false, true, true, false, true, true, false, 1000, -1},
        {"unseen, not alert", 2, false, true, true, false, false, false, false, 1000, -1},
        {"unseen, alert, blocked, near: shoot", 2, true, true, false, false, false, false, false, 1499, 9},
        {"unseen, alert, blocked, 1500 away", 2, true, true, false, false, false, false, false, 1500, -1},
        {"out of sight, alert: search", 2, true, false, true, false, false, false, false, 1000, 23},
        {"out of sight, alert, searching already", 23, true, false, true, false, false, false, false, 1000, -1},
        {"out of sight, alert, walking back", 24, true, false, true, false, false, false, false, 1000, -1},
        {"out of sight, not alert", 2, false, false, true, false, false, false, false, 1000, -1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CCop* p = Make(306, row.distance, 0, row.state);
        ASSERT_NE(p, nullptr);
        // Clears the handle of an earlier row, whose carried object has been deleted by now.
        mpHero->mhCarried = SMemHandle{nullptr, 0};
        if (row.carried) Carry();
        // The rival shooter is a real second officer, placed far behind so that only its role
        // matters to the one deciding.
        CCop* pShooter = row.shooter ? Make(320, 0, -3000) : nullptr;
        CopShooter = pShooter;
        p->mAlertTimer = row.alert ? 100 : 0;
        BlockHero = !row.heroInSight;
        mWorld.mFloorY = row.pathClear ? 0 : 1000 * U;  // no floor under the path: blocked
        p->mSightHeight = row.seen ? 400 : 0;           // a zero height sees nothing
        p->mNearSight = row.seen ? 5000 : 100;          // within the near sight: seen in any direction
        if (row.sniper) p->mNodeFlags |= CCop::NODEFLAG_SNIPER;
        // Cleared first, so that finding it set below shows that a decision with a result makes
        // the officer targetable.
        p->mItemFlags &= ~CItem::ITEMFLAG_TARGETABLE;
        const int32_t result = p->Decide();
        if (row.expected < 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(p->mState, row.state);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(p->mState, row.expected);
            EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
        }
        // Entering the shooting state claims the shooter's role. Each other outcome has to leave
        // the role with whoever held it, or empty.
        EXPECT_EQ(CopShooter, row.expected == 9 ? p : pShooter);
        delete p;
        delete pShooter;
        delete mpCarried;
        mpCarried = nullptr;
        CopShooter = nullptr;
    }
}

TEST_F(CopUpdateTest, OutOfSightTheOfficerWalksBackToWhereItLastSawTheHero) {
    CCop* p = Make(306, 1000, 0, 2);
    p->mAlertTimer = 100;
    // This flag says that the way to the last seen place may be used. The decision spends it, so a
    // walk back is tried once and the next loss of sight leads to a search.
    p->mBaddyFlags |= CBaddy::BADDYFLAG_PATH_CLEAR;
    p->mLastSeen = CVector(200 * U, GROUND, 300 * U);
    BlockHero = true;
    EXPECT_EQ(p->Decide(), 1);
    EXPECT_EQ(p->mState, 24);
    EXPECT_EQ(p->mBaddyFlags & CBaddy::BADDYFLAG_PATH_CLEAR, 0u);
    ASSERT_EQ(p->mRouteCount, 1);
    EXPECT_EQ(p->mRoute[0].x, 200 * U);
    EXPECT_EQ(p->mRoute[0].z, 300 * U);
    // The way back blocked: a search, and the place is forgotten.
    p->mState = 2;
    // Set again because the first decision cleared it. With the floor moved out of reach the same
    // situation now ends in a search, and the flag is spent all the same.
    p->mBaddyFlags |= CBaddy::BADDYFLAG_PATH_CLEAR;
    mWorld.mFloorY = 1000 * U;
    EXPECT_EQ(p->Decide(), 1);
    EXPECT_EQ(p->mState, 23);
    EXPECT_EQ(p->mBaddyFlags & CBaddy::BADDYFLAG_PATH_CLEAR, 0u);
}

TEST_F(CopUpdateTest, DecideDoesNothingForTheDeadTheTranslucentOrThePaused) {
    struct SRow {
        const char* pWhat;
        int16_t health, heroHealth;
        uint8_t translucent;
        int32_t pause;
    };
    // Each row changes a single thing from a case that would end in a chase, so the refusal can be
    // put down to that one condition.
    for (const SRow& row : {SRow{"the officer dead", 0, 100, 0, 0}, SRow{"the hero dead", 100, 0, 0, 0},
                            SRow{"the hero translucent", 100, 100, 1, 0}, SRow{"a script pause", 100, 100, 0, 5}}) {
        SCOPED_TRACE(row.pWhat);
        CCop* p = Make(306, 500, 0, 2);
        p->mAlertTimer = 100;  // alert with a clear path: a chase otherwise
        p->mHealth = row.health;
        mpHero->mHealth = row.heroHealth;
        mpHero->mTranslucent = row.translucent;
        p->mAiPause = row.pause;
        EXPECT_EQ(p->Decide(), 0);
        EXPECT_EQ(p->mState, 2);
        delete p;
    }
}

TEST_F(CopUpdateTest, TheDecisionPeriodFollowsTheDistance) {
    for (const auto& [distance, mask] :
         {std::pair{2001, 31}, std::pair{2000, 15}, std::pair{1001, 15}, std::pair{1000, 3}, std::pair{50, 3}}) {
        SCOPED_TRACE(distance);
        CCop* p = Make(306, 0, distance, 2);
        // The pause holds back the decision but not the choice of the period, which is what this
        // test reads.
        p->mAiPause = 5;
        p->Decide();
        // The mask is the period less one: 31 means a decision every 32 frames, 15 every 16 and 3
        // every 4. At exactly 2000 and 1000 units the shorter period already applies.
        EXPECT_EQ(p->mLookMask, mask);
        delete p;
    }
}

TEST_F(CopUpdateTest, AHeroVeryCloseStartsTheNoticeTimer) {
    struct SRow {
        int32_t distance, heroAbove, timer;
        bool alert;
        int32_t expected;
    };
    const SRow rows[] = {
        {199, 0, 0, false, 120},   // close
        {109, 0, 40, false, 120},  // within 110 and 200 of height: restarted
        {150, 0, 40, false, 40},   // close, but the timer runs
        {200, 0, 0, false, 0},     // not under 200
        {150, 200, 0, false, 0},   // too far above
        {150, 0, 0, true, 0},      // alert officers do not wait
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.distance * 1000 + row.heroAbove);
        CCop* p = Make(306, row.distance, 0, 2);
        // Raising the hero means a smaller y, so heroAbove is subtracted.
        mpHero->mPos.y = GROUND + 4 * U - row.heroAbove * U;
        p->mNoticeTimer = row.timer;
        p->mAlertTimer = row.alert ? 100 : 0;
        // Paused, so no decision can change the state, while the notice timer is still started.
        p->mAiPause = 5;
        p->Decide();
        EXPECT_EQ(p->mNoticeTimer, row.expected);
        delete p;
    }
}

// ---- The hero shared between officers ----

TEST_F(CopUpdateTest, AFlankingPostIsChosenByTheOfficersSideOfTheHero) {
    // The hero stands at x 0 and z 0, so the signs of x and z give the side directly. Zero counts
    // as at or below: {0, 500} falls into the second group and {500, 0} into the third.
    struct SRow {
        int32_t x, z;  // the officer's side
        int32_t preferred, expected;
    };
    const SRow rows[] = {
        // x and z at or below the hero's: posts 0 to 2 become 3.
        {-500, -500, 0, 3},
        {-500, -500, 1, 3},
        {-500, -500, 2, 3},
        {0, 0, 2, 3},
        {-500, -500, 4, 4},
        {-500, -500, 7, 7},
        // x at or below, z above: posts 2 to 4 become 5.
        {-500, 500, 2, 5},
        {-500, 500, 3, 5},
        {0, 500, 4, 5},
        {-500, 500, 1, 1},
        {-500, 500, 6, 6},
        // x above, z at or below: posts 0, 6 and 7 become 1.
        {500, -500, 0, 1},
        {500, 0, 6, 1},
        {500, -500, 7, 1},
        {500, -500, 2, 2},
        {500, -500, 5, 5},
        // x and z above: posts 4 to 6 become 7.
        {500, 500, 4, 7},
        {500, 500, 5, 7},
        {500, 500, 6, 7},
        {500, 500, 0, 0},
        {500, 500, 3, 3},
    };
    // An attacker out of reach of the hero's height keeps the attack; the others take posts.
    CCop* pAttacker = Make(320, 0, -3000, 4);
    // He is raised 500 units because the officers below are nearer to the hero than his 3000
    // units. On level ground they would take the attack from him and never ask for a post.
    pAttacker->mStandY = GROUND - 500 * U;
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.z) + " post " + std::to_string(row.preferred));
        // Role and posts are set again for each row, so the expected bit pattern starts from no
        // post taken.
        CopAttacker = pAttacker;
        pAttacker->mCloseRole = COP_ROLE_ATTACKER;
        FlankPosts = 0;
        CCop* p = Make(306, row.x, row.z, 4);
        p->mFlankPost = uint8_t(row.preferred);
        EXPECT_EQ(p->ClaimFlankPost(), 1);
        EXPECT_EQ(CopAttacker, pAttacker);
        EXPECT_EQ(p->mCloseRole, COP_ROLE_FLANK);
        EXPECT_EQ(p->mFlankPost, row.expected);
        // Post and bit have to agree, since the destructor frees the post through the bit: post 5
        // is bit value 32.
        EXPECT_EQ(p->mFlankBit, 1 << row.expected);
        EXPECT_EQ(FlankPosts, 1 << row.expected);
        EXPECT_EQ(p->mAnimSetMode, COP_MODE_FLANK);
        delete p;
        EXPECT_EQ(FlankPosts, 0) << "the post is given back";
    }
}

TEST_F(CopUpdateTest, TakenPostsPassToTheNextFreeOneAndANinthOfficerChasesTheHeroHimself) {
    CCop* pAttacker = Make(320, 0, -3000, 4);
    pAttacker->mStandY = GROUND - 500 * U;
    CopAttacker = pAttacker;
    pAttacker->mCloseRole = COP_ROLE_ATTACKER;
    struct SRow {
        uint8_t taken;
        int32_t preferred;
        int32_t expected;  // -1: none left
    };
    // The search goes upwards from the preferred post and wraps after 7. With 0xC0 taken, post 6
    // leads past 7 to 0. With 0x7F taken, this officer's side first turns post 0 into 3, and the
    // search then passes 4 to 6 and ends at 7. With 0xFF there is none.
    for (const SRow& row : {SRow{1 << 4, 4, 5}, SRow{0xC0, 6, 0}, SRow{0x7F, 0, 7}, SRow{0xFF, 2, -1}}) {
        SCOPED_TRACE(row.taken);
        FlankPosts = row.taken;
        CCop* p = Make(306, -500, -500, 4);
        p->mFlankPost = uint8_t(row.preferred);
        EXPECT_EQ(p->ClaimFlankPost(), row.expected >= 0 ? 1 : 0);
        if (row.expected >= 0) {
            EXPECT_EQ(p->mFlankPost, row.expected);
            EXPECT_EQ(FlankPosts, row.taken | (1 << row.expected));
        } else {
            EXPECT_EQ(p->mCloseRole, COP_ROLE_NONE);
            // A failed claim leaves the shared byte alone, so no other officer's post is lost.
            EXPECT_EQ(FlankPosts, 0xFF);
        }
        delete p;
    }
    // The chase's goal: the post around the hero, or with all eight taken the hero's own position.
    for (const auto& [taken, goalX, goalZ] : {std::tuple{uint8_t(0), 300, -300}, std::tuple{uint8_t(0xFF), 0, 0}}) {
        SCOPED_TRACE(taken);
        FlankPosts = taken;
        // The hero is at the origin, so the goal shows the post's offset from him: 300 units along
        // each axis. With all eight bits set there is no offset and the goal is the hero's own
        // position.
        CCop* p = Make(306, -1000, -1000, 4);
        p->mSubState = 1;
        p->SetAnimMode(COP_MODE_CHASE, 0);
        p->ChasePlayer();
        EXPECT_EQ(p->mState, 4);
        EXPECT_EQ(p->mSubState, 3) << "planned, and walking";
        ASSERT_EQ(p->mRouteCount, 1);
        EXPECT_EQ(p->mRoute[0].x, goalX * U);
        EXPECT_EQ(p->mRoute[0].z, goalZ * U);
        delete p;
    }
}

TEST_F(CopUpdateTest, ANearerOfficerTakesTheAttackAndTheOldAttackerDecidesAgain) {
    struct SRow {
        int32_t attackerState;
        int32_t nearer;  // whole units nearer the hero than the attacker
        int32_t attackerAbove;
        bool taken;
        int32_t attackerAfter;
    };
    const SRow rows[] = {
        {4, 200, 0, true, 23},  // chasing: it decides again (it lost sight of the hero: a search)
        {5, 151, 0, true, 23},  // striking
        {2, 200, 0, true, 2},   // any other state: no new decision
        {4, 150, 0, false, 4},  // not more than 150 nearer
        {4, 100, 0, false, 4}, {4, 200, 400, false, 4},  // an attacker 400 units off the hero's height is left alone
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.attackerState) + " " + std::to_string(row.nearer));
        // The attacker stands on the +x side and the rival on the -x side, so 200 nearer puts the
        // rival at x -800.
        CCop* pOld = Make(306, 1000, 0, row.attackerState);
        pOld->mStandY = GROUND - row.attackerAbove * U;
        // Alert, because the forced decision has to lead somewhere: an alert officer that cannot
        // see the hero goes searching, which is state 23.
        pOld->mAlertTimer = 100;
        CopAttacker = pOld;
        pOld->mCloseRole = COP_ROLE_ATTACKER;
        FlankPosts = 0;
        CCop* p = Make(320, -(1000 - row.nearer), 0, 4);
        // Sight is cut only during the claim, since the old attacker makes its new decision inside
        // that call. Its state afterwards tells whether it decided at all.
        BlockHero = true;
        p->ClaimFlankPost();
        BlockHero = false;
        // The gain has to be more than 150 units: 151 takes the attack and 150 does not. An
        // officer that fails to take it ends with a post.
        EXPECT_EQ(CopAttacker, row.taken ? p : pOld);
        EXPECT_EQ(pOld->mCloseRole, row.taken ? COP_ROLE_NONE : COP_ROLE_ATTACKER);
        EXPECT_EQ(p->mCloseRole, row.taken ? COP_ROLE_ATTACKER : COP_ROLE_FLANK);
        EXPECT_EQ(pOld->mState, row.attackerAfter);
        delete p;
        delete pOld;
    }
}

TEST_F(CopUpdateTest, DeletingARoleHolderFreesTheRoleForTheNext) {
    CCop* pAttacker = Make(306, 0, -500, 4);
    // With nobody attacking, the first officer to claim becomes the attacker and uses no post bit.
    EXPECT_EQ(pAttacker->ClaimFlankPost(), 1);
    EXPECT_EQ(CopAttacker, pAttacker);
    CCop* pFlank = Make(306, -500, -500, 4);
    pFlank->mFlankPost = 3;
    // About 707 units from the hero, it is farther away than the attacker at 500, so it cannot
    // take the attack and gets a post.
    pFlank->ClaimFlankPost();
    EXPECT_EQ(pFlank->mCloseRole, COP_ROLE_FLANK);
    EXPECT_EQ(FlankPosts, 1 << 3);
    delete pAttacker;
    EXPECT_EQ(CopAttacker, nullptr);
    CCop* pNext = Make(320, 0, 800, 4);
    pNext->ClaimFlankPost();
    EXPECT_EQ(CopAttacker, pNext) << "the attack is free again";
    delete pFlank;
    EXPECT_EQ(FlankPosts, 0);
    CCop* pLast = Make(306, -500, -500, 4);
    pLast->mFlankPost = 3;
    // Had the deleted officer left its bit behind, post 3 would count as taken and this one would
    // be moved on to 4.
    pLast->ClaimFlankPost();
    EXPECT_EQ(pLast->mFlankPost, 3) << "the post is free again";
}

// ---- The translucent hero and the carrying hero ----

TEST_F(CopUpdateTest, ATranslucentHeroIsNeverChosen) {
    mpHero->mTranslucent = 1;
    // The attacker that reaches him goes idle.
    CCop* p = Make(306, 100, 0, 4);
    p->mSubState = 1;
    p->SetAnimMode(COP_MODE_CHASE, 0);
    p->ChasePlayer();
    EXPECT_EQ(CopAttacker, p);
    EXPECT_EQ(p->mState, 1);
    // An alert officer that resumes looks around instead of walking on; a calm one walks.
    for (const auto& [alert, expected] : {std::pair{100, 25}, std::pair{0, 2}}) {
        CCop* q = Make(320, 1000, 0, 28);
        q->mAlertTimer = alert;
        // State 28 is the one an officer resumes from, and PreThink turns it into the next state.
        // With a translucent hero the alert timer alone separates looking around from walking.
        q->PreThink();
        EXPECT_EQ(q->mState, expected) << alert;
        delete q;
    }
    // The notice of a translucent hero ends in idling.
    CCop* r = Make(306, 1000, 0, 3);
    r->Notice();
    EXPECT_EQ(r->mState, 1);
    EXPECT_EQ(CopShooter, nullptr);
    // Waiting at a post, nothing makes it shoot.
    CCop* s = Make(306, 1000, 0, 4);
    // Substate 22 is the wait at a post, and a counter of 1 ends on this call. That is the moment
    // at which the officer would otherwise think of shooting.
    s->mSubState = 22;
    s->mCounter = 1;
    s->ChasePlayer();
    EXPECT_EQ(s->mState, 4);
    EXPECT_EQ(CopShooter, nullptr);
}

TEST_F(CopUpdateTest, AHeroCarryingSomethingIsNotShotAndAShooterLowersItsGun) {
    Carry();
    for (int32_t sub : {1, 2, 4}) {
        SCOPED_TRACE(sub);
        CCop* p = Make(306, 1000, 0, 9);
        p->mSubState = sub;
        // Time and bursts are left over, so neither a run-out aim nor a finished volley can
        // explain the lowered gun.
        p->mCounter = 100;
        p->mBursts = 3;
        Stub_StartRecording();
        p->Shoot();
        EXPECT_EQ(p->mState, 10);
        EXPECT_EQ(Count("CCop::FireShot(1)"), 0u);
        delete p;
    }
    // Nor does a waiting or a notice or a chasing officer start to shoot.
    CCop* p = Make(306, 1000, 0, 4);
    p->mSubState = 22;
    p->mCounter = 1;
    // At 1000 units the end of this wait would normally start the shooting. The carried object
    // alone holds it back, and the officer stays in the chase.
    p->ChasePlayer();
    EXPECT_EQ(p->mState, 4);
    CCop* q = Make(306, 1000, 0, 3);
    q->Notice();
    // From this distance a notice would normally lead to shooting. With something in the hero's
    // arms it falls back to the chase.
    EXPECT_EQ(q->mState, 4);
    EXPECT_EQ(CopShooter, nullptr);
}

// ---- The update ----

TEST_F(CopUpdateTest, TheUpdateRunsItsStepsInOrder) {
    // The start state thinks nothing: no alertness is counted down.
    CCop* p = Make(306, 1000, 0, 0);
    p->mAlertTimer = 50;
    p->mAiPause = 1000;     // no decisions
    mWorld.mFloor = false;  // it waits for a floor
    Frame(p);
    EXPECT_EQ(p->mAlertTimer, 50);
    // Idle: thought counts it down by the frames elapsed, the motion moves the body before the idle
    // state stops it, and the matrix follows the moved body.
    mWorld.mFloor = true;
    p->mState = 1;
    p->mSubState = 0;
    // One unit a frame along x. With two frames elapsed the body ends at 1002, and the idle state
    // then clears the speed.
    p->mVel = CVector(U, 0, 0);
    Frame(p);
    EXPECT_EQ(p->mAlertTimer, 48);
    EXPECT_EQ(p->mPos.x, 1002 * U);
    EXPECT_EQ(p->mVel, CVector());
    // The matrix holds whole units, so the position is shifted down by 12 bits. Matching the new
    // position shows that it is built after the motion.
    EXPECT_EQ(p->mMatrix.t, p->mPos >> 12);
    // A state that moves the body itself: no motion step. A posed body builds its own matrix.
    p->mState = 13;
    p->mVel = CVector(U, 0, 0);
    p->mFlags |= CBody::BODYFLAG_POSED;
    // Kept before the frame, because an unchanged matrix is the sign that the update left a posed
    // body's matrix alone.
    const CVector before = p->mMatrix.t;
    Frame(p);
    EXPECT_EQ(p->mPos.x, 1002 * U);
    EXPECT_EQ(p->mMatrix.t, before);
    p->mFlags &= ~CBody::BODYFLAG_POSED;
    // The shadow reads the frame's flags before they are cleared.
    p->mState = 1;
    p->mShadowLevel = 30;
    // The request to fade holds for one frame. The level falls by 5 to 25, and the flags are then
    // cleared, so without a new request the shadow returns.
    p->mFrameFlags = CCop::FRAMEFLAG_FADE_SHADOW;
    Frame(p);
    EXPECT_EQ(p->mShadowLevel, 25);
    EXPECT_EQ(p->mFrameFlags, 0);
    Frame(p);
    // The level comes back by 10 a frame, from 25 to 35. Two more frames would give 55, but 50 is
    // the top.
    EXPECT_EQ(p->mShadowLevel, 35);
    Frame(p);
    Frame(p);
    EXPECT_EQ(p->mShadowLevel, 50);
    EXPECT_EQ(p->mShadowPos, CVector(p->mPos.x, 0, p->mPos.z)) << "under the feet";
    // Messages are read before the state runs: a web line holds it, and the held state runs at once.
    new CMessage(nullptr, p, 6, nullptr);
    p->mBaddyFlags |= 0x08;  // the hero's pull shot holds it on the line
    Frame(p);
    EXPECT_EQ(p->mState, 19);
    EXPECT_EQ(p->mSubState, 1) << "the held state ran";
    EXPECT_EQ(p->mAnim, 17);
    EXPECT_NE(p->mBaddyFlags & CCop::BADDYFLAG_ENGAGED, 0u);
    // The action nodes run before the state: a face node that already faces the hero lets the strike
    // swing in the same frame.
    CCop* q = Make(306, 0, -100, 5);
    q->mSubState = 2;
    // Enough time left on the strike's limit, so it cannot give up before it faces the hero.
    q->mCounter = 100;
    new CFaceNode(q, mpHero, mpHero->mPos, 2, 100, 0);
    CSVector toHero;
    Math_AnglesToPoint(toHero, q->mPos, mpHero->mPos);
    // Turned to the exact yaw beforehand, so the face node can report itself done the first time
    // it runs.
    q->mAngles.y = toHero.y;
    Frame(q);
    EXPECT_EQ(q->mSubState, 3);
    EXPECT_EQ(q->mAnim, 30);
}

TEST_F(CopUpdateTest, EngagedStatesMarkTheOfficerAndKeepItAlert) {
    struct SRow {
        int32_t state;
        bool engaged, alert;
        const char* pHandler;
    };
    const SRow rows[] = {
        {1, false, false, nullptr},
        {2, false, false, nullptr},
        {3, true, true, nullptr},
        {4, true, true, nullptr},
        {5, true, true, nullptr},
        {9, true, true, nullptr},
        {10, true, false, nullptr},
        {12, true, true, "CCop::Stagger"},
        {13, false, false, "CCop::Dropped"},
        {14, true, true, "CCop::Pulled"},
        {15, true, true, "CCop::Pulled"},
        {16, false, false, "CCop::Thrown"},
        {17, true, false, "CCop::Slide"},
        {18, true, true, "CCop::StruggleInWeb"},
        {19, true, true, "CCop::HeldByLine"},
        {20, true, true, "CCop::Held"},
        {23, false, false, nullptr},
        {25, false, false, nullptr},
        {26, false, false, "CCop::Dying"},
        {27, false, false, "CCop::Dying"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        CCop* p = Make(306, 3000, 0, row.state);
        p->mAlertTimer = 0;
        p->mAiPause = 1000;
        // Both flags are set before the update, so the rows that expect no engagement show it
        // being cleared and not merely left unset. The grabbed flag also keeps state 20 from
        // dropping the officer at once.
        p->mBaddyFlags |= CCop::BADDYFLAG_ENGAGED | CCop::BADDYFLAG_GRABBED;
        // With id 0 the decision needs a frame number whose low bits are 0. Frame 1 misses the
        // turn for each of the three periods.
        mWorld.mLevelFrameCount = 1;  // no decision this frame
        Stub_StartRecording();
        p->StepAnim();
        // Called directly and not through Frame, which would first move the clock away from the
        // number just set.
        p->Update();
        EXPECT_EQ((p->mBaddyFlags & CCop::BADDYFLAG_ENGAGED) != 0, row.engaged);
        EXPECT_EQ(p->mAlertTimer, row.alert ? 300 : 0);
        if (row.pHandler) {
            // The reaction's handler ran its first step: it left substate 0 or the state.
            EXPECT_TRUE(p->mSubState != 0 || p->mState != row.state) << row.pHandler;
        }
        delete p;
    }
}

TEST_F(CopUpdateTest, AGrabbedOfficerThatTheHeroLetsGoIsDropped) {
    // The grabbed flag is not set here, which is how a held officer learns that the hero has let
    // go.
    CCop* p = Make(306, 300, 0, 20);
    Stub_StartRecording();
    Frame(p);
    EXPECT_EQ(p->mState, 13);
    EXPECT_EQ(p->mSubState, 0);
    EXPECT_EQ(Played, (std::vector<SSound>{SSound{32813, 0}}));
    EXPECT_EQ(Count("CCop::Held"), 0u);
}

TEST_F(CopUpdateTest, StatesWithoutAHandlerAreReported) {
    for (int32_t state : {6, 7, 8, 11}) {
        SCOPED_TRACE(state);
        // Emptied for each state, so a report left by the state before cannot satisfy the check.
        mCapture->Clear();
        CCop* p = Make(306, 3000, 0, state);
        mWorld.mLevelFrameCount = 1;
        p->Update();
        EXPECT_TRUE(mCapture->Saw(state == 11 ? "Shouldn't be in TOSS_GRENADE state" : "Unknown state!"));
        // The report changes nothing: the officer stays in the state and would report it again on
        // the next update.
        EXPECT_EQ(p->mState, state);
        delete p;
    }
}

TEST_F(CopUpdateTest, TheStartSettlesOnTheFloorThenIdlesOrWalks) {
    CCop* p = Make(306, 1000, 0, 0);
    p->mPos.y = -150 * U;
    // Frame moves the clock on before the update, so this makes the officer born in the very frame
    // it is updated, and it looks for the floor at once.
    p->mBirthFrame = int32_t(mWorld.mLevelFrameCount) + 1;
    Frame(p);
    EXPECT_EQ(p->mSubState, 1);
    // It was set 50 units too high. The found floor at 0 less its own 100 units gives the standing
    // height.
    EXPECT_EQ(p->mPos.y, GROUND);
    EXPECT_EQ(p->mStandY, GROUND);
    EXPECT_EQ(p->mGroundY, 0);
    EXPECT_EQ(p->mAnim, 3) << "the idle anim";
    Frame(p);
    EXPECT_EQ(p->mState, 1) << "no route and no next script";
    CCop* q = Make(306, 1000, 0, 0);
    q->mSubState = 1;
    q->mRouteCount = 1;
    Frame(q);
    EXPECT_EQ(q->mState, 2);
    // Long after its birth it probes only on every 16th frame.
    CCop* r = Make(306, 1000, 0, 0);
    r->mBirthFrame = 0;
    // Frame 1001 is not a multiple of 16, so an officer born long ago does not probe. Frame 1024
    // is one, and the settling goes on there. Update is called directly so that the clock keeps
    // these numbers.
    mWorld.mLevelFrameCount = 1001;
    const int32_t probes = mWorld.mFloorProbes;
    r->Update();
    EXPECT_EQ(mWorld.mFloorProbes, probes);
    EXPECT_EQ(r->mSubState, 0);
    mWorld.mLevelFrameCount = 1024;
    r->Update();
    EXPECT_EQ(r->mSubState, 1);
}

TEST_F(CopUpdateTest, PreThinkStartsTheStrikeAndPaysForACutPull) {
    // The attacker waiting at the hero, within 200 units (police) or 300 (SWAT).
    for (const auto& [type, distance, strikes] :
         {std::tuple{int16_t(306), 199, true}, std::tuple{int16_t(306), 200, false},
          std::tuple{int16_t(320), 299, true}, std::tuple{int16_t(320), 300, false}}) {
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(distance));
        CCop* p = Make(type, distance, 0, 4);
        // Substate 22 is the wait beside the hero. The strike also needs the attacker's role and
        // the flag set below.
        p->mSubState = 22;
        CopAttacker = p;
        p->mCloseRole = COP_ROLE_ATTACKER;
        p->mFrameFlags = CCop::FRAMEFLAG_MAY_STRIKE;
        p->PreThink();
        // The reach is exclusive and differs by variant: a police officer strikes at 199 and not
        // at 200, a SWAT officer at 299 and not at 300.
        EXPECT_EQ(p->mState, strikes ? 5 : 4);
        p->mFrameFlags = 0;
        p->mState = 4;
        p->PreThink();
        EXPECT_EQ(p->mState, 4) << "only while the flag is set";
        delete p;
    }
    CCop* p = Make(306, 1000, 0, 15);
    p->mNodeFlags |= CCop::NODEFLAG_PULLED;
    p->PreThink();
    // A pull that was cut short costs half of the 100 health. Clearing the flag along with it
    // keeps the next frame from charging again.
    EXPECT_EQ(p->mHealth, 50);
    EXPECT_EQ(p->mNodeFlags & CCop::NODEFLAG_PULLED, 0u);
    CCop* q = Make(306, 1000, 0, 14);
    q->mNodeFlags |= CCop::NODEFLAG_PULLED;
    q->PreThink();
    EXPECT_EQ(q->mHealth, 100) << "still being pulled";
}

TEST_F(CopUpdateTest, TheNoticeTimerEndsInANoticeWhenTheHeroIsStillClose) {
    struct SRow {
        int32_t state, distance;
        bool alert;
        int32_t expected;
    };
    for (const SRow& row :
         {SRow{2, 150, false, 3}, SRow{2, 250, false, 2}, SRow{2, 150, true, 2}, SRow{4, 150, false, 4}}) {
        SCOPED_TRACE(row.state * 1000 + row.distance);
        CCop* p = Make(306, row.distance, 0, row.state);
        // One call takes off two frames, so the timer ends here, and the end alone decides what
        // follows.
        p->mNoticeTimer = 2;
        p->mAlertTimer = row.alert ? 10 : 0;
        p->mAiPause = 1000;
        mWorld.mLevelFrameCount = 1;  // off the decision period
        p->PreThink();
        EXPECT_EQ(p->mNoticeTimer, 0);
        // Only the calm walking officer with the hero within reach notices him. At 250 units, when
        // alert or while chasing, the timer runs out without effect.
        EXPECT_EQ(p->mState, row.expected);
        delete p;
    }
}

TEST_F(CopUpdateTest, AnAlertOfficerInSightCallsAColleagueEvery32Frames) {
    CCop* pColleague = Make(320, 0, 800, 1);
    CCop* p = Make(306, 0, -800, 2);
    p->mAlertTimer = 100;
    p->mId = 5;
    p->mAiPause = 100;  // no decisions
    // The call goes out when clock plus id is a multiple of 32: 26 + 5 is 31 and misses, 27 + 5 is
    // 32 and calls. The next turn is 59, as 59 + 5 is 64.
    mWorld.mLevelFrameCount = 26;
    p->PreThink();
    EXPECT_EQ(Messages(pColleague, 7), 0);
    mWorld.mLevelFrameCount = 27;
    p->PreThink();
    EXPECT_EQ(Messages(pColleague, 7), 1);
    pColleague->mAlertTimer = 10;
    mWorld.mLevelFrameCount = 59;
    p->PreThink();
    EXPECT_EQ(Messages(pColleague, 7), 1) << "an alert colleague needs no call";
}

// ---- The gun ----

// A shot line that notes its deletion: the gun's shot drops the line of the shot before as it is called.
int32_t ShotLinesDropped = 0;
// The officer holds its line through a base class pointer. The destructor is virtual, so a line
// deleted that way is still counted here.
class CNotedShotLine : public CGPolyLine {
public:
    CNotedShotLine() : CGPolyLine(2) {}
    ~CNotedShotLine() override { ++ShotLinesDropped; }
};

TEST_F(CopUpdateTest, TheShooterCallsTheGunEveryAimingAndFiringFrameAndRearmsEachFiringAnim) {
    for (int16_t type : {int16_t(306), int16_t(320)}) {
        SCOPED_TRACE(type);
        const bool swat = type == 320;
        const std::string fire = swat ? "CCop::FireSwatShot(1)" : "CCop::FireShot(1)";
        CCop* p = Make(type, 0, -1000, 2);  // facing the hero
        CopShooter = p;
        p->SetState(9);
        // The shots drawn: the bursts first (SWAT firing anims also draw for their sound).
        Rand_Seed(11);
        // One to three firing anims. The draw is repeated here from the same seed, so it has to
        // remain the first one the shooting state makes.
        const int32_t bursts = 1 + Rand_Int(3);
        Rand_Seed(11);
        Played.clear();
        int32_t armed = 0, firingStarts = 0, expectedCalls = 0;
        size_t calls = 0;
        int32_t frames = 0;
        // The limit of 400 frames ends the test with a failure, and not a hang, if the officer
        // never leaves the state.
        while (p->mState == 9 && frames < 400) {
            const int32_t sub = p->mSubState;
            const uint16_t anim = p->mAnim;
            // A call shows as the placeholder's record, or as the gun dropping the line of the last shot.
            auto* pLine = new CNotedShotLine;
            // A new line is planted for each frame, so the gun always has one to drop, even on the
            // first shot.
            p->mpShotLine = pLine;
            ShotLinesDropped = 0;
            Stub_StartRecording();
            Frame(p);
            ++frames;
            const bool dropped = ShotLinesDropped > 0 && sub != 5;  // the last step drops the line itself
            // The planted line is still in place when no shot replaced it, and then the test has
            // to delete it. The count this adds does no harm, since it is set to 0 before the next
            // frame.
            if (p->mpShotLine == pLine) {
                p->mpShotLine = nullptr;
                delete pLine;
            } else {
                delete p->mpShotLine;  // the new shot's line
                p->mpShotLine = nullptr;
            }
            // The record goes before the dropped line, so a call that leaves both signs is counted
            // once.
            const size_t now = Count(fire) + (dropped && Count(fire) == 0 ? 1 : 0);
            EXPECT_LE(now, 1u) << "one call a frame";
            calls += now;
            // Each frame of aiming and firing calls it; the step that leaves the firing anim does not.
            if (sub == 1 || sub == 2 || (sub == 4 && p->mSubState == 4)) ++expectedCalls;
            // The test sets the flag at the end of each pass, so finding it clear here means that
            // the officer armed the gun during this frame.
            if (!(p->mNodeFlags & CCop::NODEFLAG_SHOT_FIRED)) ++armed;
            // A further burst repeats the same anim, so its start shows either as a change to anim
            // 11 or as anim 11 back at frame 0.
            if (p->mAnim == 11 && (anim != 11 || p->mFrame == 0) && p->mSubState == 4) ++firingStarts;
            // The gun marks the shot of this firing anim fired.
            p->mNodeFlags |= CCop::NODEFLAG_SHOT_FIRED;
        }
        EXPECT_EQ(p->mState, 10);
        EXPECT_EQ(calls, size_t(expectedCalls));
        EXPECT_GT(calls, 0u);
        EXPECT_EQ(firingStarts, bursts);
        EXPECT_EQ(armed, bursts) << "armed once at the start and again for each further firing anim";
        EXPECT_NE(std::find(Played.begin(), Played.end(), SSound{32797, 100}), Played.end()) << "the cock";
        // Lowering the gun: anim 12, then a new decision; the shooter's role ends as it leaves.
        Frame(p);
        EXPECT_EQ(p->mAnim, 12);
        while (p->mState == 10 && frames < 500) {
            Frame(p);
            ++frames;
        }
        EXPECT_NE(p->mState, 10);
        EXPECT_EQ(CopShooter, nullptr) << "the head snap message of its state wait";
        delete p;
    }
}

TEST_F(CopUpdateTest, TheShooterGivesUpWhenTheAimTakesTooLong) {
    CCop* p = Make(306, 0, -1000, 9);
    p->mSubState = 1;
    // Two frames elapse in the call, so the aim's time ends here and the officer goes back to the
    // chase without firing.
    p->mCounter = 2;
    p->Shoot();
    EXPECT_EQ(p->mState, 4);
    CCop* q = Make(306, 0, -1000, 10);
    q->mSubState = 7;
    q->Shoot();
    EXPECT_TRUE(mCapture->Saw("Unknown substate!"));
}

// ---- Messages ----

TEST_F(CopUpdateTest, TrapWebAndWebLineMessages) {
    struct SRow {
        int32_t type, state, subState;
        int32_t state2, subState2;
        bool sound;
    };
    // What a second web does depends on how far the struggle has come: from substate 3 it goes
    // back to 2, while from 1 it starts over at 0. A second web line changes nothing for an
    // officer already held.
    const SRow rows[] = {
        {5, 2, 1, 18, 0, false},   // webbed: trapped
        {5, 18, 3, 18, 2, false},  // webbed again while trapped: the struggle restarts
        {5, 18, 2, 18, 2, false}, {5, 18, 1, 18, 0, false}, {6, 2, 1, 19, 0, true},  // a web line: held
        {6, 19, 1, 19, 1, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " in " + std::to_string(row.state));
        CCop* p = Make(306, 1000, 0, row.state);
        p->mSubState = row.subState;
        // Any leftover count would do. In the later struggle steps the message has to set it back
        // to 0, or the new struggle would start partly spent.
        p->mCounter = 9;
        Played.clear();
        // The new message hangs itself into the officer's queue, and ReadMessages deletes it, so
        // the test keeps no pointer to it.
        new CMessage(nullptr, p, row.type, nullptr);
        p->ReadMessages();
        EXPECT_EQ(p->mState, row.state2);
        EXPECT_EQ(p->mSubState, row.subState2);
        if (row.type == 5 && row.state == 18 && row.subState >= 2) {
            EXPECT_EQ(p->mCounter, 0);
        }
        EXPECT_EQ(Played.size(), row.sound ? 1u : 0u);
        if (row.sound) {
            EXPECT_EQ(Played[0].mId, 32782);
            // Being held leaves a state wait behind that sends message 15 once the state ends.
            EXPECT_EQ(StateWaits(p, 15), 1);
        }
        EXPECT_EQ(p->mpMessages, nullptr) << "read and deleted";
        delete p;
    }
}

TEST_F(CopUpdateTest, ACallOrANoiseSendsAnIdleOrWalkingOfficerToLook) {
    struct SRow {
        int32_t type, state;
        int32_t fromX;  // the caller or the noise, along x
        bool translucent;
        bool goes;
        int32_t alert;
        int32_t goalX;  // where it heads, whole units
    };
    const SRow rows[] = {
        {7, 1, 2000, false, true, 60, 0},      // the hero in view: it heads for him
        {7, 2, 2000, true, true, 60, 1900},    // translucent: 100 short of the caller, on its side
        {10, 1, 2000, true, true, 300, 1900},  // a noise makes it alert
        {7, 4, 2000, false, false, 0, 0},      // busy
        {7, 1, 3600, false, false, 0, 0},      // too far
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " in " + std::to_string(row.state));
        mpHero->mTranslucent = row.translucent;
        CCop* pCaller = Make(320, row.fromX, 0, 4);
        CCop* p = Make(306, 0, -200, row.state);
        // A mark to read the result by: an officer that sets off starts the walk from substate 0,
        // and a busy one keeps its 3.
        p->mSubState = 3;
        if (row.type == 7) {
            new CMessage(pCaller, p, 7, nullptr);
        } else {
            SMessageParams params;
            const CVector point(row.fromX * U, GROUND, 0);
            params.mNumVectors = 1;
            params.mpVectors[0] = &point;
            new CMessage(nullptr, p, 10, &params);
        }
        p->ReadMessages();
        if (row.goes) {
            EXPECT_EQ(p->mState, 2);
            EXPECT_EQ(p->mSubState, 0);
            EXPECT_EQ(p->mAlertTimer, row.alert);
            EXPECT_NE(p->mRequests & CCop::REQUEST_HURRY, 0u);
            ASSERT_EQ(p->mRouteCount, 1);
            // The sender stands at 2000 and the officer near 0, so a goal 100 units short of the
            // sender is 1900. With the hero in view his own x of 0 is the goal.
            EXPECT_EQ(p->mRoute[0].x, row.goalX * U);
        } else {
            EXPECT_EQ(p->mState, row.state);
            EXPECT_EQ(p->mSubState, 3);
        }
        delete p;
        delete pCaller;
    }
}

TEST_F(CopUpdateTest, TheHeadSnapEndsTheShooterRoleOutsideTheShootingState) {
    for (const auto& [state, cleared] : {std::pair{10, true}, std::pair{28, true}, std::pair{9, false}}) {
        SCOPED_TRACE(state);
        CCop* p = Make(306, 1000, 0, state);
        CopShooter = p;
        // Set so that its clearing can be seen. The head returns to its normal pose in each of the
        // three rows, also where the shooter keeps the role.
        p->mFlags |= CBody::BODYFLAG_POSED;
        new CMessage(nullptr, p, 12, nullptr);
        p->ReadMessages();
        EXPECT_EQ(CopShooter, cleared ? nullptr : p);
        EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
        EXPECT_EQ(p->mpMessages, nullptr);
        delete p;
        CopShooter = nullptr;
    }
}

// The head's part list holds its two parts in whole records, the root first and the neck's child under it.
TEST_F(CopUpdateTest, TheHeadSnapPosesTheHeadPartsFromWholeRecords) {
    CCop* p = Make(306, 1000, 0, 2);
    p->PoseHead();
    using E = std::pair<int32_t, int32_t>;
    // Pairs of part and parent: part 2 is the root with parent -1, and part 3 hangs under it.
    EXPECT_EQ(Fix_PartListEntries(p->mpHierarchy), (std::vector<E>{{2, -1}, {3, 2}}));
    delete p;
}

TEST_F(CopUpdateTest, WebBreakShotLineAndPitchMessages) {
    CCop* p = Make(306, 1000, 0, 2);
    new CMessage(nullptr, p, 14, nullptr);
    p->ReadMessages();
    EXPECT_EQ(BrokenWebs, std::vector<int32_t>{0});
    EXPECT_EQ(Played, (std::vector<SSound>{SSound{32813, 0}}));
    p->mNodeFlags |= CCop::NODEFLAG_WEB_KILLED;
    new CMessage(nullptr, p, 14, nullptr);
    p->ReadMessages();
    // The count stays at 1: message 14 leaves the web in place when the flag says that it killed
    // the officer.
    EXPECT_EQ(BrokenWebs.size(), 1u) << "a web that killed it stays";
    // 15: while reeled in it waits for the reel to end; otherwise the second web breaks.
    new CMessage(nullptr, p, 15, nullptr);
    p->ReadMessages();
    EXPECT_EQ(BrokenWebs, (std::vector<int32_t>{0, 1}));
    p->mState = 14;
    new CMessage(nullptr, p, 15, nullptr);
    p->ReadMessages();
    // In state 14 the break is put off through a state wait that sends message 15 again, so the
    // web goes once the pull is over.
    EXPECT_EQ(StateWaits(p, 15), 1);
    EXPECT_EQ(BrokenWebs.size(), 2u);
    // 17: the shot line goes.
    p->mpShotLine = new CGPolyLine(4);
    new CMessage(nullptr, p, 17, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mpShotLine, nullptr);
    // 19: a pitched officer is set straight and lowered by its lift.
    p->mAngles.x = 300;
    p->mLift = 3;
    p->mNodeFlags |= 0x20;
    const int32_t y = p->mPos.y;
    new CMessage(nullptr, p, 19, nullptr);
    p->ReadMessages();
    EXPECT_EQ(p->mAngles.x, 0);
    // Each step of lift is 512 position units, so a lift of 3 lowers the officer by 1536, which is
    // three eighths of a whole unit.
    EXPECT_EQ(p->mPos.y, y + 3 * 512);
    EXPECT_EQ(p->mLift, 0);
    EXPECT_EQ(p->mNodeFlags & 0x20, 0u);
}

TEST_F(CopUpdateTest, TheHeadWobbleLastsEightFramesAndEndsAtOnceInDeath) {
    CCop* p = Make(306, 1000, 0, 2);
    // The wobble keeps its own message in the queue while it runs. Eight reads leave it there, and
    // the ninth takes it out and ends the pose.
    new CMessage(p, p, 20, nullptr);
    for (int32_t n = 1; n <= 8; ++n) {
        p->ReadMessages();
        EXPECT_EQ(Messages(p, 20), 1) << n;
        EXPECT_NE(p->mFlags & CBody::BODYFLAG_POSED, 0) << n;
    }
    p->ReadMessages();
    EXPECT_EQ(Messages(p, 20), 0);
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_POSED, 0);
    p->mState = COP_DYING;
    new CMessage(p, p, 20, nullptr);
    p->ReadMessages();
    EXPECT_EQ(Messages(p, 20), 0);
    // The dying read only the messages above 10.
    new CMessage(nullptr, p, 5, nullptr);
    new CMessage(nullptr, p, 17, nullptr);
    p->ReadMessages();
    // An unread message is not lost: type 5 stays in the queue of the dying officer, while type 17
    // is read and deleted.
    EXPECT_EQ(Messages(p, 5), 1);
    EXPECT_EQ(Messages(p, 17), 0);
    EXPECT_EQ(p->mState, COP_DYING);
}

// ---- Anim sounds ----

TEST_F(CopUpdateTest, AnimFramesPlayTheirSounds) {
    struct SRow {
        int16_t type;
        uint16_t anim;
        int16_t frame;
        int32_t kind;  // 0 footstep, 1 the fixed sound, 2 a bank sound of the shot, 3 a dust ring
        int32_t value;
    };
    const SRow rows[] = {
        {306, 8, 4, 0, 50},    {306, 8, 14, 0, 50},   {306, 10, 5, 1, 100},  {306, 14, 13, 0, 300},
        {306, 14, 27, 0, 300}, {306, 22, 15, 3, 100}, {306, 24, 23, 3, -30}, {320, 8, 4, 0, 50},
        {320, 8, 13, 0, 50},   {320, 10, 3, 1, 100},  {320, 11, 5, 2, 0},    {320, 14, 2, 0, 300},
        {320, 14, 12, 0, 300}, {320, 22, 15, 3, 50},  {320, 24, 28, 3, -50},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " anim " + std::to_string(row.anim) + " frame " +
                     std::to_string(row.frame));
        CCop* p = Make(row.type, 1000, 0, 1);
        p->mAnim = row.anim;
        // The first call runs one frame early, so the officer has a last frame on record. The next
        // call then passes just the frame the row names.
        p->mFrame = int16_t(row.frame - 1);
        p->PlayAnimSounds();
        Played.clear();
        Bit_DeleteAll();
        Rand_Seed(3);
        // Footsteps draw one of four sounds, 32 to 35, and the SWAT shot one of two, 30 or 31.
        // Fixed sounds and dust rings are expected without a draw.
        const int32_t draw = row.kind == 0 ? Rand_Int(4) : row.kind == 2 ? Rand_Int(2) : 0;
        Rand_Seed(3);
        p->mFrame = row.frame;
        p->PlayAnimSounds();
        switch (row.kind) {
            case 0: EXPECT_EQ(Played, (std::vector<SSound>{SSound{uint16_t(0x8000 | (32 + draw)), row.value}})); break;
            case 1: EXPECT_EQ(Played, (std::vector<SSound>{SSound{32797, row.value}})); break;
            case 2: EXPECT_EQ(Played, (std::vector<SSound>{SSound{uint16_t(0x8000 | (30 + draw)), 0}})); break;
            default: {
                EXPECT_TRUE(Played.empty());
                ASSERT_NE(FlatBitList, nullptr);
                // The ring lies under the point ahead of (or behind) the officer facing +z.
                int32_t n = 0;
                for (CBit* b = FlatBitList; b; b = b->mpNext)
                    ++n;
                EXPECT_EQ(n, 24);
                EXPECT_EQ(FlatBitList->mPos.x, p->mPos.x);
                // The officer faces +z, so 100 puts the ring in front of it and -30 behind it.
                EXPECT_EQ(FlatBitList->mPos.z, p->mPos.z + row.value * U);
                break;
            }
        }
        // The same frame again plays nothing more; the frame before plays nothing.
        Played.clear();
        p->PlayAnimSounds();
        EXPECT_TRUE(Played.empty());
        delete p;
    }
    // A frame no row lists, and a step that passes a listed frame.
    CCop* p = Make(306, 1000, 0, 1);
    p->mAnim = 8;
    p->mFrame = 5;
    p->PlayAnimSounds();
    Played.clear();
    // Anim 8 has its police footsteps at frames 4 and 14. From 5 to 10 it passes neither, and from
    // 10 to 16 it passes 14, which plays although no update ever stood on it.
    p->mFrame = 10;
    p->PlayAnimSounds();
    EXPECT_TRUE(Played.empty());
    p->mFrame = 16;
    p->PlayAnimSounds();
    EXPECT_EQ(Played.size(), 1u) << "frame 14 was passed";
}

// ---- The free states ----

// The first action node of the class, or null.
template <class T>
T* FindNode(CBaddy* p, uint32_t code) {
    // The code tells which class the node is, so a wrong code for T would make the cast invalid.
    // Finished nodes are passed over, as they may stay in the list for a while.
    for (CActionNode* a = p->mpActions; a; a = a->mpNext)
        if (a->mCode == code && !(a->mFlags & CActionNode::FLAG_FINISHED)) return static_cast<T*>(a);
    return nullptr;
}

TEST_F(CopUpdateTest, IdlingRunsItsAnimsInTurn) {
    for (const auto& [type, start, breakAnim] : {std::tuple{int16_t(306), 12, 7}, std::tuple{int16_t(320), 33, 32}}) {
        SCOPED_TRACE(type);
        CCop* p = Make(type, 1000, 0, 1);
        p->Idle();
        EXPECT_EQ(p->mAnim, start);
        EXPECT_EQ(p->mAnimDone, 0);
        // The anim's end is faked, so one call moves to the next step without running the frames
        // between.
        p->mAnimDone = 1;
        Rand_Seed(5);
        // The loop of anim 31 lasts 20 to 49 frames, and the same draw times the idle anim later
        // in the cycle.
        const int32_t first = 20 + Rand_Int(30);
        Rand_Seed(5);
        p->Idle();
        EXPECT_EQ(p->mAnim, 31);
        EXPECT_EQ(p->mCounter, first);
        p->mCounter = 2;
        p->Idle();
        EXPECT_EQ(p->mAnim, breakAnim);
        p->mAnimDone = 1;
        p->Idle();
        EXPECT_EQ(p->mAnim, 3) << "the idle anim of the patrol";
        EXPECT_GE(p->mCounter, 20);
        EXPECT_LT(p->mCounter, 50);
        p->mCounter = 2;
        p->Idle();
        EXPECT_EQ(p->mSubState, 0);
        // Already looping anim 31: no opening anim.
        p->CycleAnim(31, 1);
        p->Idle();
        EXPECT_EQ(p->mAnim, 31);
        p->Idle();
        EXPECT_EQ(p->mSubState, 2);
        delete p;
    }
}

TEST_F(CopUpdateTest, TheWalkHurriesToItsWayPointsAndStrollsToItsScriptNode) {
    struct SRow {
        int16_t type;
        bool wayPoint;
        int32_t mode, speed, tolerance;
    };
    for (const SRow& row : {SRow{306, true, 1, 200, 193}, SRow{306, false, 0, 120, 500}, SRow{320, true, 1, 144, 193},
                            SRow{320, false, 0, 48, 500}}) {
        SCOPED_TRACE(std::to_string(row.type) + (row.wayPoint ? " way point" : " node"));
        CCop* p = Make(row.type, 0, 0, 2);
        // A mode that neither walk uses, so the expected mode has to come from the walk itself.
        p->SetAnimMode(COP_MODE_FLANK, 0);
        CopAttacker = p;
        p->mCloseRole = COP_ROLE_ATTACKER;
        p->mRequests = CCop::REQUEST_LOOK_ABOUT;
        if (row.wayPoint) {
            p->mRouteCount = 1;
            p->mRoute[0] = CVector(1000 * U, GROUND, 0);
        } else {
            // The script node, 1000 units along x.
            mWorld.mNodes[9] = Asm_ScriptNode(1000, {}, CVector(1000, -100, 0), CScriptAsm("C_END"));
            p->mScriptNode = 9;
        }
        p->Walk();
        EXPECT_EQ(p->mSubState, 1);
        EXPECT_EQ(p->mAnimSetMode, row.mode);
        auto* pLeap = FindNode<CLeapNode>(p, 0x702);
        ASSERT_NE(pLeap, nullptr);
        // The product is taken before the shift: 4096 * 200 >> 4 is 51200, or 12.5 units a frame.
        // The slowest row, 48, gives 12288, or 3 units.
        EXPECT_EQ(pLeap->mVel.x, 4096 * row.speed >> 4) << "toward +x at the speed";
        auto* pFace = FindNode<CFaceNode>(p, 0x102);
        ASSERT_NE(pFace, nullptr);
        EXPECT_EQ(pFace->mRate, 70);
        EXPECT_EQ(pFace->mTolerance, row.tolerance);
        EXPECT_EQ(p->mRequests & CCop::REQUEST_HURRY, 0u) << "the hurry is spent";
        // A stop to look about belongs to the walk towards a script node. Heading for a way point
        // drops the request.
        EXPECT_EQ((p->mRequests & CCop::REQUEST_LOOK_ABOUT) != 0, !row.wayPoint);
        EXPECT_EQ((p->mBaddyFlags & CCop::BADDYFLAG_NO_ROUTE) != 0, !row.wayPoint);
        EXPECT_EQ(CopAttacker, row.wayPoint ? p : nullptr) << "the role goes without a way point";
        delete p;
    }
}

TEST_F(CopUpdateTest, ArrivingTheWalkUsesAWayPointOrTheNextScript) {
    struct SRow {
        int32_t state;
        int32_t alert;
        int32_t wayPoints;
        uint32_t requests;
        int32_t expectedState, expectedSub, wayPointsLeft;
    };
    const SRow rows[] = {
        {24, 100, 1, 0, 23, 0, 1},  // back where it saw him, alert: a search
        {24, 0, 2, 0, 2, 0, 1},     // calm: on with the walk
        {2, 0, 0, 0, 1, 0, 0},      // no way point and no next script: idle
        {2, 0, 2, CCop::REQUEST_LOOK_ABOUT, 2, 2, 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state * 100 + row.wayPoints);
        CCop* p = Make(306, 0, 0, row.state);
        p->mSubState = 1;
        p->mAlertTimer = row.alert;
        p->mAiPause = 100;  // the decision holds back
        p->mRouteCount = row.wayPoints;
        p->mRoute[0] = CVector(U, 0, 0);
        p->mRoute[1] = CVector(2 * U, 0, 0);
        p->mRequests = row.requests;
        // Bit 1 is how the walk learns that it has arrived, so the officer need not be moved
        // there.
        p->mDoneBits |= 1;
        p->Walk();
        EXPECT_EQ(p->mState, row.expectedState);
        EXPECT_EQ(p->mSubState, row.expectedSub);
        EXPECT_EQ(p->mRouteCount, row.wayPointsLeft);
        if (row.wayPoints == 2 && row.expectedState == 2) {
            // The front way point is taken out and the rest move up, so index 0 is the next goal.
            EXPECT_EQ(p->mRoute[0], CVector(2 * U, 0, 0)) << "the next way point";
        }
        if (row.expectedSub == 2) {
            // The look about is its own small chain: anim 12, then 31 for 50 frames, then 7, and
            // back to substate 0 to start the next stretch.
            EXPECT_EQ(p->mAnim, 12);
            p->mAnimDone = 1;
            p->Walk();
            EXPECT_EQ(p->mAnim, 31);
            EXPECT_EQ(p->mCounter, 50);
            p->mCounter = 1;
            p->Walk();
            EXPECT_EQ(p->mAnim, 7);
            p->mAnimDone = 1;
            p->Walk();
            EXPECT_EQ(p->mSubState, 0);
        }
        delete p;
    }
}

TEST_F(CopUpdateTest, TheNoticeShoutsAndThenChasesOrShoots) {
    struct SRow {
        int32_t distance, heroAbove;
        bool shooter;
        int32_t expected;
    };
    // Shooting needs a distance above 650 and under 2000 and nobody else in the shooter's role.
    // When one of these fails, the officer chases.
    const SRow rows[] = {
        {650, 0, false, 4},    // close: a chase
        {651, 0, false, 9},    // beyond 650: it shoots
        {2000, 0, false, 4},   // too far to shoot
        {1000, 0, true, 4},    // someone shoots already
        {500, 100, false, 2},  // the hero 100 units off its height is not noticed: it walks on
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.distance);
        CCop* pOther = row.shooter ? Make(320, 0, -3000) : nullptr;
        CopShooter = pOther;
        CCop* p = Make(306, row.distance, 0, 3);
        mpHero->mPos.y = GROUND + 4 * U - row.heroAbove * U;
        p->mAiPause = 10;
        Played.clear();
        Rand_Seed(9);
        // The shout is one of three, 14 to 16, and it comes in each row, before the choice between
        // chase and gun.
        const uint16_t shout = uint16_t(0x8000 | (14 + Rand_Int(3)));
        Rand_Seed(9);
        p->Notice();
        EXPECT_EQ(p->mState, row.expected);
        ASSERT_FALSE(Played.empty());
        EXPECT_EQ(Played[0].mId, shout);
        EXPECT_EQ(CopShooter, row.expected == 9 ? p : pOther);
        delete p;
        delete pOther;
        CopShooter = nullptr;
        mpHero->mPos.y = GROUND + 4 * U;
    }
}

TEST_F(CopUpdateTest, AWaitingOfficerFacesTheHeroThenClosesInOrShoots) {
    CCop* p = Make(306, 500, 0, 4);
    p->mSubState = 20;
    p->ChasePlayer();
    EXPECT_EQ(p->mSubState, 21) << "the face node does not finish in the same frame";
    EXPECT_EQ(p->mDangerLevel, 20);
    auto* pFace = FindNode<CFaceNode>(p, 0x101);
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->mDoneBits, 2u);
    EXPECT_EQ(pFace->mRate, 100);
    EXPECT_EQ(pFace->mTolerance, 200);
    // PreThink starts the strike only while this flag is set, so the waiting step raises it each
    // time it runs.
    EXPECT_NE(p->mFrameFlags & CCop::FRAMEFLAG_MAY_STRIKE, 0);
    // Bit 2 is what the face node sets when it is done, as its mDoneBits above shows. Setting it
    // by hand ends the turn.
    p->mDoneBits |= 2;
    p->ChasePlayer();
    EXPECT_EQ(p->mSubState, 22);
    EXPECT_EQ(p->mCounter, 30 - 2) << "30 frames, the first counted in the same frame";
    delete p;
    struct SRow {
        int32_t distance, heroAbove;
        bool shoots;
    };
    // Near the hero an officer waits for its strike, unless he is more than 100 units up and out
    // of reach: then it shoots even at 400. On level ground 650 is still too near, and 2000 is too
    // far.
    for (const SRow& row :
         {SRow{651, 0, true}, SRow{650, 0, false}, SRow{400, 100, false}, SRow{400, 101, true}, SRow{2000, 0, false}}) {
        SCOPED_TRACE(row.distance * 1000 + row.heroAbove);
        CCop* q = Make(306, row.distance, 0, 4);
        mpHero->mPos.y = GROUND + 4 * U - row.heroAbove * U;
        q->mSubState = 22;
        q->mCounter = 2;
        q->ChasePlayer();
        EXPECT_EQ(q->mState == 9, row.shoots);
        EXPECT_EQ(CopShooter, row.shoots ? q : nullptr);
        delete q;
        CopShooter = nullptr;
        mpHero->mPos.y = GROUND + 4 * U;
    }
}

TEST_F(CopUpdateTest, AChaseThatCannotReachItsGoalTriesTheNextPostOrShoots) {
    struct SRow {
        bool attacker;
        int32_t distance;
        int32_t expected;
    };
    // Only an attacker between the limits shoots when it cannot get through. At exactly 650 or
    // 1500 units it goes idle, as an officer on a post does even at 1000.
    for (const SRow& row : {SRow{true, 1000, 9}, SRow{true, 650, 1}, SRow{true, 1500, 1}, SRow{false, 1000, 1}}) {
        SCOPED_TRACE(std::to_string(row.attacker) + " " + std::to_string(row.distance));
        CCop* pOther = nullptr;
        if (!row.attacker) {
            // This attacker is much nearer to the hero, so the officer under test cannot take the
            // attack and has to go for a post.
            pOther = Make(320, 0, -200, 4);
            CopAttacker = pOther;
            pOther->mCloseRole = COP_ROLE_ATTACKER;
        }
        CCop* p = Make(306, -row.distance, 0, 4);
        p->mSubState = 1;
        p->mFlankPost = 7;
        p->SetAnimMode(COP_MODE_CHASE, 0);
        mWorld.mFloorY = 1000 * U;  // no floor on the way
        p->ChasePlayer();
        // Put back at once, so that the next row's officers meet a normal floor.
        mWorld.mFloorY = 0;
        EXPECT_EQ(p->mState, row.expected);
        EXPECT_EQ(p->mCloseRole, COP_ROLE_NONE);
        EXPECT_EQ(CopAttacker, pOther);
        // A chase that fails gives its claim back, so the post it asked for does not stay blocked
        // for the others.
        EXPECT_EQ(FlankPosts, 0);
        EXPECT_EQ(CopShooter, row.expected == 9 ? p : nullptr);
        if (!row.attacker) {
            EXPECT_EQ(p->mFlankPost, 0) << "the next post, wrapping";
        }
        delete p;
        delete pOther;
        CopShooter = nullptr;
        CopAttacker = nullptr;
    }
}

TEST_F(CopUpdateTest, TheStrikeFacesSwingsAndStepsBack) {
    CCop* p = Make(306, 100, 0, 5);
    p->Strike();
    EXPECT_EQ(p->mDangerLevel, 20);
    EXPECT_EQ(p->mAnimSetMode, COP_MODE_CLOSE);
    p->Strike();
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mCounter, 120);
    auto* pFace = FindNode<CFaceNode>(p, 0x101);
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->mRate, 100);
    // The face action is reported done by hand, which lets the swing begin on the next call.
    p->mDoneBits |= 2;
    Played.clear();
    p->Strike();
    EXPECT_EQ(p->mSubState, 3);
    EXPECT_EQ(p->mAnim, 30);
    auto* pAttack = FindNode<CAttackNode>(p, 0x501);
    ASSERT_NE(pAttack, nullptr);
    // The blow can land from frame 6 to frame 11 of the swing. The mask 0x8e stands for bits 1, 2,
    // 3 and 7.
    EXPECT_EQ(pAttack->mFirstFrame, 6);
    EXPECT_EQ(pAttack->mLastFrame, 11);
    EXPECT_EQ(pAttack->mPartMask, 0x8eu);
    EXPECT_EQ(Played, (std::vector<SSound>{SSound{32788, 0}}));
    // The blow done, within 105 units it steps back: ((120 - 100) x offset x 17) >> 12.
    p->mAnimDone = 1;
    p->Strike();
    EXPECT_EQ(p->mSubState, 6);
    // The officer is at 409600 along x, so the step is (409600 * 20 * 17) >> 12 = 34000, a little
    // over 8 units away from the hero.
    const int32_t spotX = 100 * U + int32_t((int64_t(100 * U) * 20 * 17) >> 12);
    EXPECT_EQ(p->mStepSpot, CVector(spotX, GROUND, 0));
    p->Strike();
    // Each call covers half of what is left: 34000, then 17000, then 8500. After the third call
    // the count runs out and the strike goes on from where the officer is.
    EXPECT_EQ(p->mPos.x, 100 * U + (spotX - 100 * U) / 2) << "half the way a frame";
    p->Strike();
    p->Strike();
    EXPECT_EQ(p->mSubState, 4);
    p->Strike();
    EXPECT_EQ(p->mSubState, 1) << "still within reach: again";
    // Out of reach after the blow: a new decision.
    p->mPos.x = 300 * U;
    p->mSubState = 4;
    // The distance to the hero is kept with the frame it was measured in. The officer was moved by
    // hand within the same frame, so the stamp is cleared to have it measured again.
    p->mHeroDistStamp = 0;
    p->Strike();
    EXPECT_EQ(p->mState, 28);
    // The limit runs out before it faces the hero: back to the chase.
    p->SetState(5);
    p->mSubState = 2;
    // The time to turn ends on this call without the done bit, so the officer gives the strike up.
    p->mCounter = 1;
    p->Strike();
    EXPECT_EQ(p->mState, 4);
}

TEST_F(CopUpdateTest, TheStepBackReachesByVariant) {
    struct SRow {
        int16_t type;
        int32_t distance;
        bool steps;
        int32_t reach, scale;
    };
    for (const SRow& row : {SRow{306, 104, true, 120, 17}, SRow{306, 105, false, 0, 0}, SRow{320, 161, true, 185, 11},
                            SRow{320, 162, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.distance));
        CCop* p = Make(row.type, 0, row.distance, 5);
        EXPECT_EQ(p->StepBack(), row.steps ? 1 : 0);
        if (row.steps) {
            // At 104 units the step is 104 * 16 * 17 = 28288 position units, nearly 7 whole ones.
            // For the SWAT officer at 161 it is 161 * 24 * 11 = 42504, over 10. The step shrinks
            // as the distance nears the reach.
            EXPECT_EQ(
                p->mStepSpot.z,
                row.distance * U + int32_t((int64_t(row.distance * U) * (row.reach - row.distance) * row.scale) >> 12));
            EXPECT_EQ(p->mCounter, 3);
        }
        delete p;
    }
}

TEST_F(CopUpdateTest, TheSearchTriesSpotsAroundTheHeroThenAroundItself) {
    CCop* p = Make(306, 1000, 0, 23);
    p->mAlertTimer = 100;
    Rand_Seed(21);
    const int32_t code = Rand_Int(64);
    Rand_Seed(21);
    p->Search();
    // The search keeps its direction code in mId, the same byte that sets the officer's turn to
    // decide.
    EXPECT_EQ(p->mId, code);
    EXPECT_EQ(p->mAnim, 3);
    p->Search();
    EXPECT_EQ(p->mState, 24);
    CVector spot;
    // The expected spot is worked out by the officer's own method, 100 units from the hero in the
    // direction of the drawn code, so the test does not depend on how a code maps to an angle.
    p->OffsetByDirection(mpHero->mPos, 100 * U, code, spot);
    ASSERT_EQ(p->mRouteCount, 1);
    EXPECT_EQ(p->mRoute[0].x, spot.x);
    EXPECT_EQ(p->mRoute[0].z, spot.z);
    // No spot reachable: 128 candidates, then it calms down and walks.
    CCop* q = Make(306, 1000, 0, 23);
    q->mAlertTimer = 100;
    q->Search();
    // The floor goes only after the first call, which merely sets the search up. From here each
    // call spends one candidate: 127 leave it searching, and the 128th ends it.
    mWorld.mFloorY = 1000 * U;
    for (int32_t i = 0; i < 127; ++i)
        q->Search();
    EXPECT_EQ(q->mState, 23);
    q->Search();
    EXPECT_EQ(q->mState, 2);
    EXPECT_EQ(q->mAlertTimer, 0);
}

TEST_F(CopUpdateTest, LookingAroundTurnsAFewTimesThenResumes) {
    CCop* p = Make(306, 1000, 0, 25);
    p->mAngles.y = 100;
    Rand_Seed(4);
    // The three draws have to come in this order, as the officer makes them: 2 to 4 looks, a turn
    // of 1000 to 1999, then the side.
    const int32_t looks = 2 + Rand_Int(3);
    const int32_t turn = 1000 + Rand_Int(1000);
    const int32_t side = Rand_Int(2);
    Rand_Seed(4);
    p->LookAround();
    EXPECT_EQ(p->mCounter, looks);
    p->LookAround();
    EXPECT_EQ(p->mSubState, 5);
    p->LookAround();
    auto* pFace = FindNode<CFaceNode>(p, 0x103);
    ASSERT_NE(pFace, nullptr);
    // Angles wrap at 4096. A left turn of 1500 from 100 gives -1400, which the mask turns into
    // 2696.
    EXPECT_EQ(pFace->mTargetYaw, (side ? 100 + turn : 100 - turn) & 0xfff);
    EXPECT_EQ(pFace->mRate, 80);
    EXPECT_EQ(pFace->mTolerance, 200);
    // The first turn was made before the loop, so the count starts at 1. In the loop a turn is a
    // call that begins in substate 5.
    int32_t turns = 1;
    for (int32_t i = 0; i < 50 && p->mState == 25; ++i) {
        p->mDoneBits |= 2;
        const int32_t sub = p->mSubState;
        p->LookAround();
        turns += sub == 5;
    }
    EXPECT_EQ(p->mState, 28);
    EXPECT_EQ(p->mAlertTimer, 0);
    EXPECT_EQ(turns, looks);
}

TEST_F(CopUpdateTest, TheBanterFacesThePartnerAfterItsLine) {
    CCop* pPartner = Make(320, 500, 500, 1);
    CCop* p = Make(306, 1000, 0, 21);
    // The partner is held by a handle, and the face node below has to lead back to the same
    // officer through its own.
    p->mhBanterPartner = Mem_MakeHandle(pPartner);
    p->Banter();
    EXPECT_EQ(p->mAnim, 2);
    EXPECT_EQ(Played, (std::vector<SSound>{SSound{32782, 0}}));
    auto* pFace = FindNode<CFaceNode>(p, 0x101);
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->mRate, 70);
    EXPECT_EQ(Mem_GetHandlePtr(pFace->mTarget), pPartner);
    p->Banter();
    EXPECT_EQ(p->mState, 21);
    // The banter lasts as long as its anim. Until that is done the state stays, and then the
    // officer resumes through state 28.
    p->mAnimDone = 1;
    p->Banter();
    EXPECT_EQ(p->mState, 28);
}

TEST_F(CopUpdateTest, TheIdByteStaggersTheDecisions) {
    struct SRow {
        uint8_t id;
        uint32_t frame;
        int32_t mask;
        bool decides;
    };
    // An officer decides when (frame + id) & mask is 0. For id 5 at frame 1003 the sum is 1008: a
    // multiple of 16, so mask 15 decides, but not of 32, so mask 31 waits.
    const SRow rows[] = {
        {0, 1000, 3, true},   {1, 1000, 3, false},  {1, 1003, 3, true},  {5, 1003, 15, true},
        {5, 1003, 31, false}, {8, 1017, 15, false}, {8, 1032, 15, true}, {0, 1024, 31, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " at " + std::to_string(row.frame));
        CCop* p = Make(306, 1000, 0, 2);
        p->mId = row.id;
        // Set by hand, because a decision would pick the mask from the distance, and here it has
        // to vary while the officer stays at 1000 units.
        p->mLookMask = row.mask;
        p->mAlertTimer = 100;  // alert with the hero in sight and a clear path: the decision chases him
        mWorld.mLevelFrameCount = row.frame;
        p->PreThink();
        EXPECT_EQ(p->mState, row.decides ? 4 : 2);
        delete p;
    }
}
}  // namespace

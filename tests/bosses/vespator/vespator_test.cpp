// The tailed boss: its hit rules and knock-back, the escorted civilian's services, its leaps, the tail
// attack's rows, the tail's curve and radii, the tail region left free without its texture, the route's
// break-wall point, the beam's life and the impact flash's greys.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "bosses/boss.h"
#include "bosses/vespator/vespator.h"
#include "bosses/vespator/vespator_internal.h"
#include "core/modules/module.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "enemies/enemies.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/bosses/vespator/vespator_fixture.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/front_calls.h"
#include "world/trig.h"
#include "hero/web.h"
#include "core/sound/ambient.h"

namespace {
using namespace vespator_test;

// Each row runs on a boss of its own, so the health lost is measured from the full 900 and no
// stagger carries over. The product is cut to a whole number: 100 x 80 x 40 / 4096 is 78.125 and
// costs 78. Kinds 1 and 2 take off their damage unscaled.
TEST_F(VespatorTest, HitsTakeDamageByKindAndDifficulty) {
    struct SRow {
        const char* what;
        int32_t difficulty, kind, damage, lost, state;
    } rows[] = {
        // Kinds 2 and 23 push the boss away from the hero after the stagger starts.
        {"kind 23, normal", 2, 23, 100, 78, VESPATOR_KNOCKBACK},  // 100 x 80 x 40 / 4096
        {"kind 23, kid", 0, 23, 100, 195, VESPATOR_KNOCKBACK},    // 100 x 200 x 40 / 4096
        {"kind 23, hard", 3, 23, 100, 58, VESPATOR_KNOCKBACK},    // 100 x 60 x 40 / 4096
        {"kind 6", 2, 6, 100, 24, VESPATOR_STAGGER},              // 100 x 1000 / 4096
        {"kind 1", 2, 1, 100, 100, VESPATOR_STAGGER},
        {"kind 2", 2, 2, 100, 100, VESPATOR_KNOCKBACK},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Difficulty = row.difficulty;
        CVespator* p = Make();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mHealth, 900);
        // The starting state matters: a boss on its route takes the damage but is not staggered,
        // so the expected states below hold for a boss that is free to react.
        p->mState = VESPATOR_SEEK;
        HITINFO h = Blow(row.kind, int16_t(row.damage));
        EXPECT_EQ(p->Hit(&h), 1);
        EXPECT_EQ(900 - p->mHealth, row.lost);
        EXPECT_EQ(p->mHurtFrames, 30);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mTargetMode, VESPATOR_TARGET_HERO);
        delete p;
    }
}

// A blow of 900 takes the health to exactly 0 and still counts as a hit, returning 1. From then on
// Hit returns 0, and neither the health nor the running death sequence may change.
TEST_F(VespatorTest, AHitAtZeroOrWhileDyingIsRefused) {
    CVespator* p = Make();
    p->mState = VESPATOR_SEEK;
    HITINFO h = Blow(1, 900);
    EXPECT_EQ(p->Hit(&h), 1);
    EXPECT_EQ(p->mState, VESPATOR_DEATH) << "exactly 0 enters the death";
    EXPECT_EQ(mWorld.mPositional.size(), 0u) << "without the cry";
    // Moves the death past its first step, so a blow that restarted the sequence would show up as
    // a changed sub-state.
    p->mSubState = 1;
    HITINFO again = Blow(1, 10);
    EXPECT_EQ(p->Hit(&again), 0) << "a second blow at 0 must not restart the death";
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mHealth, 0);
    // The refusal has to cover health below 0 as well as exactly 0.
    p->mHealth = -5;
    EXPECT_EQ(p->Hit(&again), 0);
}

// Half of 900 is 450. The blows take the health from 900 to 500, then 400, then 390, and just the
// second one crosses the mark. The signal is a type 8 message in the civilian's queue, so a null
// mpNext shows that a single one was posted.
TEST_F(VespatorTest, TheHalfHealthSignalIsPostedOnceAndNoStaggerInTheRoute) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    p->mState = VESPATOR_ROUTE;
    HITINFO h = Blow(1, 400);
    p->Hit(&h);
    EXPECT_EQ(pCivilian->mpMessages, nullptr) << "900 to 500 stays above half";
    EXPECT_EQ(p->mState, VESPATOR_ROUTE) << "no stagger in the route";
    HITINFO h2 = Blow(1, 100);
    p->Hit(&h2);
    ASSERT_NE(pCivilian->mpMessages, nullptr);
    EXPECT_EQ(pCivilian->mpMessages->mType, 8);
    EXPECT_EQ(pCivilian->mpMessages->mpNext, nullptr);
    HITINFO h3 = Blow(1, 10);
    p->Hit(&h3);
    EXPECT_EQ(pCivilian->mpMessages->mpNext, nullptr) << "only the hit that crosses 450";
    p->mState = VESPATOR_SEEK;
    // The state alone would allow a stagger here; the melee frame flag has to hold it back so that
    // an attack under way is not cut off.
    p->mFrameFlags = VSPFRAME_MELEE;
    p->Hit(&h3);
    EXPECT_EQ(p->mState, VESPATOR_SEEK) << "a melee move is not staggered";
}

// A hit that carries a slide turns the stagger into a knock-back lasting mCounter frames. Flags
// 0x16 and 0x0e share the bits 0x06; the first adds 0x10 and the second 0x08, and the second gives
// no slide. With the slide flag but 0 frames the boss stays staggered too.
TEST_F(VespatorTest, KnockBackFollowsTheSlideOnlyWithItsFlagAndFrames) {
    struct SRow {
        const char* what;
        uint8_t flags;
        int16_t speed, frames;
        int32_t state;
        int32_t counter;
    } rows[] = {
        {"slide", 0x16, 40, 4, VESPATOR_KNOCKBACK, 4},
        {"fast slide scaled", 0x16, 200, 10, VESPATOR_KNOCKBACK, 6},  // 10 x 2252 / 4096 + 1
        {"slide of 0 frames", 0x16, 40, 0, VESPATOR_STAGGER, 0},
        {"push without a slide", 0x0e, 40, 0, VESPATOR_STAGGER, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CVespator* p = Make();
        p->mState = VESPATOR_SEEK;
        HITINFO h = Blow(1, 10, row.flags);
        // The direction is a unit vector in fixed point, U being 1.0. The slide's speed and frame
        // count travel in fields of their own.
        h.mDirection = CVector(U, 0, 0);
        h.mSlideSpeed = row.speed;
        h.mSlideFrames = row.frames;
        // Cleared so that the stagger rows can expect 0: a counter left from before would look
        // like slide frames.
        p->mCounter = 0;
        EXPECT_EQ(p->Hit(&h), 1);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mCounter, row.counter);
        delete p;
    }
}

// When the way is blocked, the slide is cut to the number of frames that fit before the wall, and
// it is dropped if fewer than 3 fit. The division truncates: 35 x 4 / 40 is 3.5 and gives 3
// frames, each covering a third of the 35 units.
TEST_F(VespatorTest, KnockBackAtAWallStopsShortOrNotAtAll) {
    struct SRow {
        const char* what;
        int32_t wallAt;  // whole units along x
        int32_t state, counter, velocity;
    } rows[] = {
        // n = A.x x f / (s x D.x): 20 x 4 / 40 = 2 is below 3, so the boss stays staggered.
        {"too near", 20, VESPATOR_STAGGER, 0, 0},
        // 35 x 4 / 40 = 3: velocity A / 3, counter 2.
        {"room for three frames", 35, VESPATOR_KNOCKBACK, 2, 35 * U / 3},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CVespator* p = Make();
        p->mState = VESPATOR_STAGGER;
        mWorld.mSightBlocks = 3;
        mWorld.mSightHit = CVector(row.wallAt * U, p->mPos.y + 80 * U, 0);
        p->KnockBack(CVector(U, 0, 0), 40, 4);
        EXPECT_EQ(p->mState, row.state);
        // The staggered row has no slide to measure, so its counter and velocity are not compared.
        if (row.state == VESPATOR_KNOCKBACK) {
            EXPECT_EQ(p->mCounter, row.counter);
            EXPECT_EQ(p->mVel.x, row.velocity);
        }
        // Lifts the block so that the next row sets up its own sight test from an open world.
        mWorld.mSightBlocks = 0;
        delete p;
    }
    // A straight-up push has no horizontal direction; blocked where the boss stands, measuring the wall's
    // distance along it would divide by 0. Nothing happens.
    CVespator* p = Make();
    p->mState = VESPATOR_STAGGER;
    mWorld.mSightBlocks = 3;
    mWorld.mSightHit = CVector(0, p->mPos.y + 80 * U, 0);
    p->KnockBack(CVector(), 40, 4);
    EXPECT_EQ(p->mState, VESPATOR_STAGGER);
}

// The held object is the civilian while the target mode names him and the handle to him still
// resolves. The boss must cope with his deletion at any moment, so both the lookup through the
// handle and Civilian() have to give null afterwards.
TEST_F(VespatorTest, TheCivilianReadsHoldingAndTheHeldObject) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    ASSERT_EQ(p->Civilian(), pCivilian);
    // The getter takes its arguments as integers: the address of a record whose first entry is the
    // boss, and the address where the result goes.
    CVespator* record[1] = {p};
    // A non-null starting value, so that a null result proves the getter wrote to it.
    CItem* pOut = reinterpret_cast<CItem*>(1);
    Vespator_GetHeldObject(reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "target mode 0";
    p->mTargetMode = VESPATOR_TARGET_CIVILIAN;
    p->mhTarget = Mem_MakeHandle(pCivilian);
    EXPECT_TRUE(p->IsHolding());
    Vespator_GetHeldObject(reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, pCivilian);
    delete pCivilian;
    Vespator_GetHeldObject(reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "a stale handle gives null";
    EXPECT_EQ(p->Civilian(), nullptr) << "a reaped civilian is not used";
    p->mTargetMode = VESPATOR_TARGET_HERO;
    EXPECT_FALSE(p->IsHolding());
    p->mState = VESPATOR_DEATH;
    // Sub-state 2 is where the death comes to rest, so this Update does not move the sequence on
    // while it sets mChasingHero from the target mode.
    p->mSubState = 2;
    p->Update();
    EXPECT_EQ(p->mChasingHero, 1);
}

// No civilian is created, so the choice has to fall through to the hero. That also starts the
// chase and 180 frames of mHeroAggroFrames.
TEST_F(VespatorTest, WithNoCivilianTheChoiceEndsOnTheHero) {
    CVespator* p = Make();
    p->mState = VESPATOR_SEEK;
    p->ChooseTarget();
    EXPECT_EQ(p->mTargetMode, VESPATOR_TARGET_HERO);
    EXPECT_EQ(p->Target(), mpHero);
    EXPECT_EQ(p->mState, VESPATOR_CHASE);
    EXPECT_EQ(p->mHeroAggroFrames, 180);
}

// The civilian's Status is left as the setup gives it. The prop tests further down set it to 2,
// and then the boss picks among the props instead of him.
TEST_F(VespatorTest, TheCivilianInTheOpenIsTheTarget) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    p->ChooseTarget();
    EXPECT_EQ(p->mTargetMode, VESPATOR_TARGET_CIVILIAN);
    EXPECT_EQ(p->Target(), pCivilian);
    EXPECT_EQ(p->mState, VESPATOR_SEEK);
}

// A leap first pulls its landing point back 550 units from the target and then caps the distance
// at 2000. For 3000 units the pull gives 2450, which the cap cuts to 2000; for 1200 it gives 650
// and the cap does not matter.
TEST_F(VespatorTest, LongLeapsKeepTheirLimits) {
    CVespator* p = Make();
    EXPECT_EQ(p->LeapToward(CVector(0, 0, 1000 * U)), 0) << "nearer than 1100";
    ASSERT_EQ(p->LeapToward(CVector(0, 0, 3000 * U)), 1);
    EXPECT_EQ(p->mLeapTarget.z, 2000 * U) << "no farther than 2000 from the boss";
    // Sub-state 666 marks a leap in progress, and the walk enters it too when it decides to leap.
    EXPECT_EQ(p->mSubState, 666);
    EXPECT_EQ(p->mLeapKind, 2);
    // A second boss, because the first is now in the middle of its leap.
    CVespator* q = Make();
    ASSERT_EQ(q->LeapToward(CVector(0, 0, 1200 * U)), 1);
    EXPECT_EQ(q->mLeapTarget.z, 650 * U) << "pulled back to 550 from the target";
}

// Kinds 0 and 1 are the sideways hops, where LeapToward gave kind 2. A hop that is too long is
// shortened rather than refused: 600 units become 400, with a flag to record it, while 150 or less
// is refused outright.
TEST_F(VespatorTest, SideHopsAreShortenedAndNeedMoreThan150Units) {
    CVespator* p = Make();
    p->mAngles = CSVector();
    p->mLeapTarget = CVector(600 * U, 0, 0);  // a quarter turn round
    ASSERT_EQ(p->ChooseLeap(), 1);
    EXPECT_TRUE(p->mLeapKind == 0 || p->mLeapKind == 1);
    // The distance helper answers in whole units, so the result is compared with 400 and not with
    // 400 * U.
    EXPECT_EQ(Vec_ApproxDistanceXZ(p->mPos, p->mLeapTarget), 400);
    EXPECT_NE(p->mReactFlags & VSPFLAG_LEAP_SHORTENED, 0u);
    CVespator* q = Make();
    q->mLeapTarget = CVector(150 * U, 0, 0);
    EXPECT_EQ(q->ChooseLeap(), 0) << "150 units is not above the shortest";
}

// The waypoint lies 1500 units away, beyond the 1100 a long leap needs, so distance never rules a
// leap out here. The third attempt is refused because mLeapCount has reached 2.
TEST_F(VespatorTest, AtMostTwoLeapsInARow) {
    CVespator* p = Make();
    p->mState = VESPATOR_WALK;
    // Waypoints are counted from 1: with mRouteCount at 1, the current one is mRoute[1].
    p->mRouteCount = 1;
    p->mRoute[1] = CVector(0, 0, 1500 * U);
    for (int32_t leap = 0; leap < 2; ++leap) {
        // Puts the walk back at its deciding step without flying the leap. The boss has not moved,
        // and mLeapCount is what carries over between the rounds.
        p->mSubState = 0;
        p->StateWalk();
        EXPECT_EQ(p->mSubState, 666) << leap;
    }
    p->mSubState = 0;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 1) << "the third walks";
    EXPECT_EQ(p->mLeapCount, 2);
}

TEST_F(VespatorTest, TheGoToNodeGivesUpAfter64Tries) {
    CVespator* p = Make();
    p->mState = VESPATOR_GO_TO_NODE;
    p->mSubState = 1;
    p->mCounter = 0;
    // Every probe meets a wall behind its start, so no path counts as open and no detour is ever found.
    WorldServices.mpLineOfSight = [](const CVector& a, const CVector& b, CVector* pHit, int32_t) {
        *pHit = a - (b - a);
        return 0;
    };
    // Old counter 0..64 each try a detour: 65 frames of searching, the 66th gives up.
    for (int32_t i = 0; i < 65; ++i) {
        p->StateGoToNode();
        ASSERT_EQ(p->mState, VESPATOR_GO_TO_NODE) << "gave up after " << i + 1 << " tries";
    }
    // The counter rises by one a call, so 65 is the first value above the limit of 64, and the
    // next call is the one that gives up.
    EXPECT_EQ(p->mCounter, 65);
    p->StateGoToNode();
    EXPECT_EQ(p->mState, VESPATOR_ROUTE);
    EXPECT_EQ(p->mRouteCount, 1);
    // Giving up leaves the boss's own position as the sole waypoint, so the route begins where it
    // stands instead of waiting for a node it cannot reach.
    EXPECT_EQ(p->mRoute[1], p->mPos);
}

// The rows check both sides of each border. -512 to 511 gives row 2, -1536 to -513 row 0, 512 to
// 1535 row 1, and beyond those it is row 2 again. The lower border of a range belongs to it and
// the upper one does not, hence 511 and 512 differ.
TEST_F(VespatorTest, TheBearingPicksTheTailAttackRow) {
    const struct {
        int32_t bearing, row;
    } rows[] = {{-512, 2}, {511, 2}, {-513, 0}, {-1536, 0}, {512, 1}, {1535, 1}, {-1537, 2}, {1536, 2}, {0, 2}};
    for (const auto& row : rows)
        EXPECT_EQ(Vespator_StrikeRow(row.bearing), row.row) << row.bearing;
}

// Control points come in whole units and the curve comes out in fixed point, so the weights on the
// 4096 scale also do the conversion.
TEST_F(VespatorTest, BezierEndsAreExactAndTwoPointsWriteOnlyThem) {
    const CVector control[4] = {{10, 20, 30}, {100, 0, 0}, {0, 100, 0}, {-40, 50, 70}};
    CVector out[12];
    Vespator_CalcBezier(control, 12, out);
    EXPECT_EQ(out[0], CVector(10 * U, 20 * U, 30 * U));
    // The last point cannot come from the weights: with 12 points the step is 372, and 11 x 372 is
    // 4092, short of the full 4096. It has to match the control point exactly for the curve to
    // meet what it is attached to.
    EXPECT_EQ(out[11], CVector(-40 * U, 50 * U, 70 * U));
    // k = 1: s = 4096 / 11 = 372, t = 372, u = 3724: u·u >> 12 = 3385, c0 = 3385·3724 >> 12 = 3077,
    // c1 = 3385·372·3 >> 12 = 922, c2 = (3724·372·3 >> 12 = 1014)·372 >> 12 = 92, c3 = (33·372) >> 12 = 2.
    EXPECT_EQ(out[1].x, 10 * 3077 + 100 * 922 + 0 * 92 - 40 * 2);
    // In numbers: 61540 + 0 + 9200 + 100 = 70840, about 17.3 units. The four weights add up to
    // 4093 and not 4096, because each shift drops its remainder.
    EXPECT_EQ(out[1].y, 20 * 3077 + 0 * 922 + 100 * 92 + 50 * 2);
    // The third entry is a sentinel: with a count of 2 the function must write the two ends and
    // leave it untouched.
    CVector two[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    Vespator_CalcBezier(control, 2, two);
    EXPECT_EQ(two[0], CVector(10 * U, 20 * U, 30 * U));
    EXPECT_EQ(two[1], CVector(-40 * U, 50 * U, 70 * U));
    EXPECT_EQ(two[2], CVector(7, 7, 7));
}

// The radius holds at 15 up to index 2 and at 9 from index 16. Between them it tapers: a straight
// line gives about 12.4 at index 8, which is cut to 12.
TEST_F(VespatorTest, TheTailNarrowsFrom15To9) {
    EXPECT_EQ(Vespator_TailRadius(1), 15);
    EXPECT_EQ(Vespator_TailRadius(2), 15);
    EXPECT_EQ(Vespator_TailRadius(8), 12);
    EXPECT_EQ(Vespator_TailRadius(16), 9);
    EXPECT_EQ(Vespator_TailRadius(21), 9);
}

TEST_F(VespatorTest, WithoutItsTextureTheTailLeavesTheRegionFree) {
    const int32_t freed = mFilled.back();
    // An empty name marks a region as free. With one on offer, the test can tell whether the tail
    // takes it although its texture is missing.
    PSXRegions[freed].mName[0] = 0;
    CVespator* p = Make();
    p->BuildTailModel();
    EXPECT_EQ(p->mTailBody.mRegion, TAIL_NO_REGION);
    EXPECT_EQ(PSXRegions[freed].mName[0], 0) << "the region is not claimed";
    EXPECT_EQ(p->mpTailModel, nullptr);
    delete p;  // a boss whose tail was never built releases nothing
    EXPECT_EQ(PSXRegions[freed].mName[0], 0);
}

// Arriving at the end of the waypoints makes the boss read its script node. A break-wall point
// sends it to sub-state 5 with the wall's checksum; a missing marker or a node that ends too early
// must give checksum 0, not a value picked up from other data.
TEST_F(VespatorTest, TheRouteBreaksTheWallItsPointNames) {
    CVespator* p = Make();
    // A break-wall point: kind, id 5, no links, position, angles, then 0x2138 and the checksum.
    CScriptAsm n;
    n.Word(NODE_IDSCRIPTPOINT).Word(5).Word(0);
    n.Long(0).Long(0).Long(0);
    n.Word(0).Word(0).Word(0);
    n.Word(0x2138).Long(0xCAFEF00D);
    mWorld.mNodes[4] = n;
    p->mScriptNode = 4;
    p->mState = VESPATOR_ROUTE;
    // No waypoints are left, so the arrival acts on the script node instead of walking on.
    p->mRouteCount = 0;
    p->WalkArrived();
    EXPECT_EQ(p->mSubState, 5);
    EXPECT_EQ(p->mWallChecksum, 0xCAFEF00Du);

    // Without the marker word nothing is read, and nothing will be ruined.
    CScriptAsm bad;
    bad.Word(NODE_IDSCRIPTPOINT).Word(5).Word(0);
    bad.Long(0).Long(0).Long(0);
    bad.Word(0).Word(0).Word(0);
    bad.Word(0x1234).Long(0xDEADBEEF);
    mWorld.mNodes[4] = bad;
    // A stale checksum from an earlier wall, planted to show that a bad node clears it rather than
    // leaving it in force.
    p->mWallChecksum = 1;
    p->mSubState = 2;
    p->WalkArrived();
    EXPECT_EQ(p->mWallChecksum, 0u);

    // With the marker but no room for the checksum in the node, nothing is read past its end.
    CScriptAsm cut;
    cut.Word(NODE_IDSCRIPTPOINT).Word(5).Word(0);
    cut.Long(0).Long(0).Long(0);
    cut.Word(0).Word(0).Word(0);
    cut.Word(0x2138);
    mWorld.mNodes[4] = cut;
    p->mWallChecksum = 1;
    p->WalkArrived();
    EXPECT_EQ(p->mWallChecksum, 0u);
    EXPECT_EQ(p->mSubState, 5) << "the boss still goes to break the wall, which ruins nothing";
}

// A script point with no links ends the route, and the boss taunts where it stands. The three
// route flags go together, since a request left set would start the route over again.
TEST_F(VespatorTest, TheRouteEndClearsTheRequestThatWouldLoopIt) {
    CVespator* p = Make();
    CScriptAsm n;
    // A plain script point carries no id word, so the second word is already its number of links,
    // here 0.
    n.Word(NODE_SCRIPTPOINT).Word(0);
    n.Long(0).Long(0).Long(0);
    n.Word(0).Word(0).Word(0);
    mWorld.mNodes[4] = n;
    p->mScriptNode = 4;
    p->mState = VESPATOR_ROUTE;
    p->mRouteCount = 0;
    p->mReactFlags = VSPFLAG_ROUTE_ON | VSPFLAG_DECOY | VSPFLAG_ROUTE_REQUEST;
    p->WalkArrived();
    EXPECT_EQ(p->mState, VESPATOR_TAUNT_HERE);
    EXPECT_EQ(p->mReactFlags & (VSPFLAG_ROUTE_ON | VSPFLAG_DECOY | VSPFLAG_ROUTE_REQUEST), 0u);
}

// Forty draws cover the random choice. The variants run from 10 to 12, and the caller's variable
// holds the previous one between calls, so 0 at the start excludes none of them.
TEST_F(VespatorTest, TauntsNeverRepeatTheLastVariant) {
    CVespator* p = Make();
    int32_t last = 0;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t before = last;
        p->Taunt(p, 13, 10, &last);
        EXPECT_NE(last, before);
        EXPECT_GE(last, 10);
        EXPECT_LE(last, 12);
        EXPECT_EQ(mWorld.mSpeech.back(), std::make_pair(13, last));
    }
}

// The list names its targets by handle, so a deleted target drops out even if a new object takes
// over its memory. A comparison of plain addresses would strike the newcomer.
TEST_F(VespatorTest, TheTipTestSkipsTargetsGoneSinceTheListWasBuilt) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    p->mTargetMode = VESPATOR_TARGET_CIVILIAN;
    p->BuildTailTargets();
    EXPECT_EQ(p->mTailTargets[2].mState, VESPATOR_TARGET_END);
    // Puts the whole tail, and so its tip, at the origin. The hero is moved 5000 units away so
    // that nothing but the newcomer is within reach.
    for (CVector& v : p->mTailPoints)
        v = CVector();
    pCivilian->mPos = CVector(0, 0, 100 * U);
    mpHero->mPos = CVector(0, 0, 5000 * U);
    delete pCivilian;
    // A newcomer in the same spot (and likely the same memory) is no target of this attack.
    auto* pNewcomer = new CFakeGrimsby;
    pNewcomer->mPos = CVector(0, 0, 100 * U);
    EXPECT_EQ(p->CheckTip(), 0);
    EXPECT_EQ(pNewcomer->mHits, 0);
}

TEST_F(VespatorTest, OneTipTestStrikesTheNearCivilianOnce) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    p->mTargetMode = VESPATOR_TARGET_CIVILIAN;
    p->mMeleeDamage = 30;
    p->BuildTailTargets();
    // Moved after the list was built: the list keeps who the targets are, and the tip test reads
    // where they stand now.
    pCivilian->mPos = CVector(0, 0, 100 * U);
    // The result is a bit mask by list entry. The hero is entry 0 and the civilian entry 1, so
    // striking him alone gives 1 << 1 = 2.
    EXPECT_EQ(p->CheckTip(), 0x2);
    EXPECT_EQ(pCivilian->mHits, 1);
    EXPECT_EQ(p->mTailTargets[1].mState, 1);
    EXPECT_NE(p->mReactFlags & VSPFLAG_IMPACT, 0u);
}

// While the boss goes for the prop, the list holds the hero and then its end mark, so a swipe at
// the prop cannot hurt the civilian beside it.
TEST_F(VespatorTest, NoCivilianInTheListWhileSmashingHisProp) {
    new CFakeGrimsby;
    CVespator* p = Make();
    p->mTargetMode = VESPATOR_TARGET_PROP;
    p->BuildTailTargets();
    EXPECT_EQ(p->mTailTargets[0].mHandle.mpPtr != nullptr, true);
    EXPECT_EQ(p->mTailTargets[1].mState, VESPATOR_TARGET_END);
}

// The flash lives for seven updates, rising at once to its peak grey of 8 and fading back to 0,
// and it is dead in the same update that reaches 0.
TEST_F(VespatorTest, TheImpactFlashGreysAndDies) {
    auto* pFlash = new CVespatorImpactModel(CVector(), 0, 4096, 2048, 350, 6, 0, 8, 30, 105);
    ASSERT_NE(pFlash, nullptr);
    EXPECT_EQ(pFlash->mWidthTo, 3185);
    const int32_t greys[7] = {0, 8, 8, 7, 5, 3, 0};
    for (int32_t i = 0; i < 7; ++i) {
        pFlash->Update();
        // Multiplying by 0x010101 copies the grey into all three colour bytes: 8 becomes 0x080808.
        EXPECT_EQ(pFlash->mColour, uint32_t(greys[i]) * 0x010101u) << i;
        EXPECT_EQ(pFlash->IsDead(), i == 6) << i;
    }
}

// The beam lives on being refreshed. The first Update uses up the refresh, and the next one,
// finding no new one, ends the beam and its sound. Its owner therefore has to call Refresh every
// frame and need not delete it.
TEST_F(VespatorTest, TheBeamKeepsItsEndsAndGoesOneFrameAfterTheLastRefresh) {
    auto* pBeam = new CVespatorBeam;
    ASSERT_NE(pBeam, nullptr);
    SMemHandle h = Mem_MakeHandle(pBeam);
    const CVector from(100 * U, 0, 0), to(100 * U, 0, 1900 * U);
    pBeam->Refresh(from, to, 0);
    ASSERT_NE(pBeam->mpCore, nullptr);
    EXPECT_EQ(pBeam->mpCore->mPoints[0].mPos, from);
    EXPECT_EQ(pBeam->mpCore->mPoints[19].mPos, to);
    EXPECT_EQ(pBeam->mpHalo->mPoints[19].mPos, to);
    EXPECT_EQ(pBeam->mpCore->mPoints[0].mWidth, 8);
    EXPECT_EQ(mWorld.mPlayed.size(), 1u);
    EXPECT_EQ(mWorld.mPlayed[0], 0x81cd);
    pBeam->Update();
    EXPECT_FALSE(pBeam->mDead) << "refreshed this frame";
    pBeam->Update();
    EXPECT_TRUE(pBeam->mDead || Mem_GetHandlePtr(h) == nullptr);
    EXPECT_EQ(pBeam->mLoopVoices, 0u) << "its sound stops with it";
}

// Sub-state 0 starts the death animation and takes the controls away from the hero, 1 waits for
// the animation to finish, and 2 is the resting place that further calls must not leave.
TEST_F(VespatorTest, DeathFreezesTheHeroAndPulsesTheNodeOnce) {
    CVespator* p = Make();
    p->mState = VESPATOR_DEATH;
    p->mSubState = 0;
    p->StateDeath();
    EXPECT_EQ(p->mAnim, 26);
    EXPECT_EQ(mpHero->mIgnoreInputFrames, 0x8000);
    EXPECT_EQ(p->mSubState, 1);
    p->mAnimDone = 1;
    p->StateDeath();
    EXPECT_EQ(p->mSubState, 2);
    p->StateDeath();
    EXPECT_EQ(p->mSubState, 2);
}

TEST_F(VespatorTest, TheShadowGoesWithTheBoss) {
    CVespator* p = Make();
    p->UpdateShadow();
    ASSERT_NE(p->mpShadow, nullptr);
    EXPECT_EQ(p->mpShadow->mProtected, 1);
    // Counted once the shadow exists, so a drop of exactly one shows that the boss took its shadow
    // along and nothing else.
    const int32_t before = NumBits;
    delete p;
    EXPECT_EQ(NumBits, before - 1);
}

// Once the boss is gone, the camera must not go on naming it. The destructor clears BossCamTarget,
// hands tripod and focus to the hero and returns the camera to follow mode.
TEST_F(VespatorTest, TheDestructorGivesTheCameraBack) {
    CCamera* pCam = new CCamera(mpHero);
    // The boss is never given this camera directly; it is put on the global list for the boss to
    // find.
    pCam->AddToList(&CameraList);
    CVespator* p = Make();
    p->Update();
    EXPECT_EQ(BossCamTarget, p);
    pCam->SetTripodItem(p);
    pCam->SetFocusItem(p);
    delete p;
    EXPECT_EQ(BossCamTarget, nullptr);
    EXPECT_EQ(pCam->GetTripodItem(), mpHero);
    EXPECT_EQ(pCam->GetFocusItem(), mpHero);
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
}
TEST_F(VespatorTest, WanderSetsNoWalkWithoutAWaypoint) {
    auto* pCivilian = new CFakeGrimsby;
    CVespator* p = Make();
    p->mState = VESPATOR_SEEK;
    p->mSubState = 3;
    p->mCounter = 0;
    p->mRouteCount = 0;
    // The first candidate, 525 units out at angle 200, is where the civilian stands: nothing is set.
    pCivilian->mPos = CVector(Math_Cos(200) * 525, 0, Math_Sin(200) * 525);
    p->Wander();
    EXPECT_EQ(p->mState, VESPATOR_SEEK) << "no walk without a waypoint";
    EXPECT_EQ(p->mRouteCount, 0);
    // The counter moves on even when a candidate is rejected. Without that, the next call would
    // try the same blocked spot again.
    EXPECT_EQ(p->mCounter, 1);
    pCivilian->mPos = CVector(0, 0, -3000 * U);
    p->Wander();  // the next candidate is clear of him
    EXPECT_EQ(p->mState, VESPATOR_WALK);
    EXPECT_EQ(p->mRouteCount, 1);
}

// The hero stands 1000 units off, straight in the line of fire, and a wall at 400 units covers
// him. The obstacle has to be looked for before the hero: otherwise he would be hit through it.
TEST_F(VespatorTest, TheBeamEndsAtAnObstacleAndSparesTheHeroBehindIt) {
    CVespator* p = Make();
    mpHero->mPos = CVector(0, 0, 1000 * U);
    p->mState = VESPATOR_BEAM;
    p->mSubState = 3;
    p->mBeamFrames = 0;
    p->mBeamAimStart = CVector(0, 0, 1000 * U);
    // A step of zero keeps the aim on the same point in both calls, so the wall is all that
    // changes between them.
    p->mBeamAimStep = CVector();
    CItem wall;
    mWorld.mLineHits = 1;
    mWorld.mpLineItem = &wall;
    mWorld.mHitPoint = CVector(0, 0, 400 * U);
    mWorld.mpOnLine = mpHero;  // the hero's bounds lie on the line beyond the wall
    Stub_StartRecording();
    p->StateBeam();
    EXPECT_EQ(Stub_Log().size(), 0u) << "no hit through the wall";
    EXPECT_EQ(p->mState, VESPATOR_BEAM);
    auto* pBeam = static_cast<CVespatorBeam*>(Mem_GetHandlePtr(p->mhBeam));
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(pBeam->mpCore->mPoints[19].mPos, CVector(0, 0, 400 * U)) << "the beam ends at the wall";
    mWorld.mpLineItem = nullptr;

    // In the open the hero on the line takes the hit and the beam stops at him.
    mWorld.mLineHits = 0;
    p->StateBeam();
    EXPECT_EQ(Count("CPlayer::Hit(6,15,20)"), 1u);
    // One hit ends the attack, so the hero is not struck again in each following frame.
    EXPECT_EQ(p->mState, VESPATOR_SEEK);
    EXPECT_EQ(pBeam->mpCore->mPoints[19].mPos, CVector(0, 0, 1000 * U));
}

// The destructor may release only what this boss has taken. A bare boss is created and deleted
// beside a placed one, whose camera target and front-end entry have to survive until the placed
// boss itself goes.
TEST_F(VespatorTest, ABareBossLeavesWhatOthersHoldAlone) {
    // Static because a lambda that captures nothing is stored as a plain function pointer, and it
    // can still reach a static. It is set to 0 again below since it outlives a single run of the
    // test.
    static int32_t cleared = 0;
    cleared = 0;
    const SFrontCalls saved = FrontCalls;
    FrontCalls.mpClearBoss = [] { ++cleared; };
    CVespator* pPlaced = Make();
    BossCamTarget = pPlaced;
    auto* pBare = static_cast<CVespator*>(Vespator_NewBare());
    ASSERT_NE(pBare, nullptr);
    // The mask 0xfe0000 is bits 17 to 23, seven parts hidden from the start.
    EXPECT_EQ(pBare->mHiddenParts[0], 0xfe0000u);
    EXPECT_EQ(pBare->mType, VESPATOR);
    delete pBare;
    EXPECT_EQ(BossCamTarget, pPlaced);
    EXPECT_EQ(cleared, 0);
    delete pPlaced;
    EXPECT_EQ(cleared, 1);
    FrontCalls = saved;
}
// In animation 2 the feet land on frames 2 and 17. Each of the 60 calls on those frames must play
// one of four samples, 160 to 163, different from the one before it.
TEST_F(VespatorTest, FootstepsNeverRepeatASampleTwiceInARow) {
    CVespator* p = Make();
    p->mAnim = 2;
    for (int32_t i = 0; i < 60; ++i) {
        p->mFrame = int16_t(i % 2 ? 2 : 17);
        p->PlayFootsteps();
    }
    p->mFrame = 3;
    p->PlayFootsteps();  // no step between its two frames
    ASSERT_EQ(mWorld.mPositional.size(), 60u);
    for (size_t i = 0; i < mWorld.mPositional.size(); ++i) {
        const uint16_t id = mWorld.mPositional[i].first;
        EXPECT_GE(id, 0x8000 | 160);
        EXPECT_LE(id, 0x8000 | 163);
        if (i > 0) {
            EXPECT_NE(id, mWorld.mPositional[i - 1].first) << i;
        }
    }
}
// The attack needs a distance strictly below 550, so 549 strikes while 550 and 551 chase.
TEST_F(VespatorTest, ATargetExactly550UnitsAwayIsChasedNotAttacked) {
    const struct {
        int32_t distance, state;
    } rows[] = {{550, VESPATOR_CHASE}, {549, VESPATOR_TAIL_ATTACK}, {551, VESPATOR_CHASE}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        CVespator* p = Make();
        mpHero->mPos = CVector(0, 0, row.distance * U);
        p->mState = VESPATOR_SEEK;
        p->mSubState = 0;
        p->mTargetMode = VESPATOR_TARGET_HERO;
        p->mhTarget = Mem_MakeHandle(mpHero);
        p->StateSeek();
        EXPECT_EQ(p->mState, row.state);
        delete p;
    }
}

class VespatorPropTest : public VespatorTest {
protected:
    // The prop goes onto the environmental object list, where the boss looks for things to smash.
    // The caller gets a plain pointer for comparing and for making handles.
    CItem* Prop(const CVector& pos) {
        auto* p = new CItem;
        p->mType = MANIPOB;
        p->mPos = pos;
        p->AddToList(&EnvironmentalObjectList);
        return p;
    }
};

// The hiding prop is too close on both axes to be struck well, so the boss smashes another prop
// first. The decoy flag records this, so that the next choice goes to the prop that hides him.
TEST_F(VespatorPropTest, AnAwkwardHidingPropSendsTheBossToADecoy) {
    auto* pCivilian = new CFakeGrimsby;
    CFakeGrimsby::Status = 2;
    CItem* pHiding = Prop(CVector(100 * U, 0, 100 * U));  // within 190 of the boss in x and in z
    CItem* pDecoy = Prop(CVector(0, 0, 800 * U));
    pCivilian->mhHidingPlace = Mem_MakeHandle(pHiding);
    CVespator* p = Make();
    p->mState = VESPATOR_SEEK;
    p->ChooseTarget();
    EXPECT_EQ(p->mState, VESPATOR_TAUNT);
    EXPECT_EQ(p->mTargetMode, VESPATOR_TARGET_PROP);
    EXPECT_EQ(p->Target(), pDecoy);
    // The midpoint on each axis: (100 + 0) / 2 = 50 and (100 + 800) / 2 = 450.
    EXPECT_EQ(p->mFacePoint, CVector(50 * U, 0, 450 * U)) << "between the decoy and the hiding prop";
    EXPECT_NE(p->mReactFlags & VSPFLAG_DECOY, 0u);
    EXPECT_EQ(p->mReactFlags & VSPFLAG_HIDING_PROP, 0u);
}

TEST_F(VespatorPropTest, AfterADecoyAnEasyHidingPropIsTheTarget) {
    auto* pCivilian = new CFakeGrimsby;
    CFakeGrimsby::Status = 2;
    CItem* pHiding = Prop(CVector(0, 0, 900 * U));
    Prop(CVector(800 * U, 0, 0));
    pCivilian->mhHidingPlace = Mem_MakeHandle(pHiding);
    CVespator* p = Make();
    p->mReactFlags = VSPFLAG_DECOY;
    // Repeated because the choice without the flag is random: a single pass could meet the right
    // prop by luck.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(p->ChooseHidingProp(), 1);
        EXPECT_EQ(p->Target(), pHiding) << i;
        EXPECT_NE(p->mReactFlags & VSPFLAG_HIDING_PROP, 0u);
        EXPECT_NE(p->mReactFlags & VSPFLAG_DECOY, 0u) << "the decoy flag keeps its value";
    }
    // Before any decoy, an easy hiding prop still loses to a decoy about half the time.
    int32_t decoys = 0;
    for (int32_t i = 0; i < 40; ++i) {
        // Cleared each round, since a decoy pick sets the decoy flag, and that would force the
        // hiding prop in the next round.
        p->mReactFlags = 0;
        p->ChooseHidingProp();
        decoys += p->Target() != pHiding;
    }
    // Around 20 of the 40 are expected. The wide limits keep an unlucky run of draws from failing
    // the test while still catching a choice that is always the same.
    EXPECT_GT(decoys, 5);
    EXPECT_LT(decoys, 35);
}

// Every segment touches every model throughout, so the entry's struck mark is all that prevents a
// second hit. MonitorTail returns 0 in the call that still had a target to strike and 1 once none
// is left.
TEST_F(VespatorTest, EachTargetIsStruckOncePerSwipe) {
    CVespator* p = Make();
    p->mMeleeDamage = 25;
    p->mTargetMode = VESPATOR_TARGET_HERO;
    p->BuildTailTargets();
    mWorld.mSegmentHits = 100;  // every segment touches every model
    EXPECT_EQ(p->MonitorTail(), 0) << "the hero was a target still untouched this frame";
    EXPECT_EQ(p->MonitorTail(), 1) << "nothing is left to strike";
    EXPECT_EQ(p->MonitorTail(), 1);
    EXPECT_EQ(Count("CPlayer::Hit(15,15,25)"), 1u);
    EXPECT_EQ(p->mTailTargets[0].mState, 1);
}

// Follows the whole passage by sub-state: 2 arrives, 5 reads the next point, 6 turns, 7 plays the
// break-through, 8 waits for it to end, and 0 walks on. The wall must fall at frame 28 of the
// animation, not when it starts.
TEST_F(VespatorTest, TheRouteBreaksThroughTheWallAtFrame28) {
    CVespator* p = Make();
    CScriptAsm wall;  // a break-wall point linked to the next room's script point 5
    wall.Word(NODE_IDSCRIPTPOINT).Word(5).Word(1).Word(5);
    wall.Long(0).Long(0).Long(0);
    wall.Word(0).Word(0).Word(0);
    wall.Word(0x2138).Long(0x0BADF00Du);
    mWorld.mNodes[4] = wall;
    CScriptAsm next;
    next.Word(NODE_SCRIPTPOINT).Word(0);
    // Long takes an unsigned value, so -900 is passed as its 32-bit pattern and places the point
    // on the negative z side.
    next.Long(0).Long(0).Long(uint32_t(-900));
    next.Word(0).Word(0).Word(0);
    next.Words("C_END");
    mWorld.mNodes[5] = next;
    p->mScriptNode = 4;
    p->mState = VESPATOR_ROUTE;
    p->mSubState = 2;
    p->mRouteCount = 0;
    p->mReactFlags = VSPFLAG_ROUTE_REQUEST;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 5);
    EXPECT_EQ(p->mWallChecksum, 0x0BADF00Du);
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 6) << "turning to the next room";
    // Stands in for the finished turn, which sub-state 6 waits for.
    p->mDoneBits |= 2;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 7);
    EXPECT_EQ(p->mAnim, 25);
    EXPECT_EQ(p->mScriptNode, 5) << "on to the next room's point";
    p->mFrame = 27;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 7);
    // No wall with this checksum exists in the test world, so the complaint in the log is the
    // trace that the ruin was requested.
    EXPECT_FALSE(mCapture->Saw("Bad checksum")) << "nothing ruined before frame 28";
    p->mFrame = 28;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 8);
    EXPECT_TRUE(mCapture->Saw("Bad checksum")) << "the ruin was asked for the wall's checksum";
    p->mAnimDone = 1;
    p->StateWalk();
    EXPECT_EQ(p->mSubState, 0);
    // The request has now been served and becomes the running route: the one flag is cleared while
    // the other stays set.
    EXPECT_EQ(p->mReactFlags & (VSPFLAG_ROUTE_REQUEST | VSPFLAG_ROUTE_ON), VSPFLAG_ROUTE_ON);
}

// Variant 2 is silence, 0 goes with hunting the hero and 1 with hunting the civilian. Silence
// gives way at once, but a playing piece is changed only near its end so that it is not cut off.
TEST_F(VespatorTest, TheMusicFollowsWhomTheBossHunts) {
    CVespator* p = Make();
    p->mState = VESPATOR_INTRO;
    p->UpdateAmbient();
    EXPECT_EQ(AmbientVariant, 2) << "silent in the intro";
    p->mState = VESPATOR_SEEK;
    p->mTargetMode = VESPATOR_TARGET_HERO;
    AmbientNearEnd = 0;
    // An arbitrary running time, so the checks can tell a step forced to its end from one left
    // alone.
    AmbientElapsed = 5;
    p->UpdateAmbient();
    EXPECT_EQ(AmbientVariant, 0) << "from silence at once";
    EXPECT_EQ(AmbientElapsed, AMBIENT_STEP_ENDED);
    AmbientElapsed = 5;
    p->mTargetMode = VESPATOR_TARGET_CIVILIAN;
    p->UpdateAmbient();
    EXPECT_EQ(AmbientVariant, 0) << "waits for the end of the piece";
    EXPECT_EQ(AmbientElapsed, 5u);
    AmbientNearEnd = 1;
    p->UpdateAmbient();
    EXPECT_EQ(AmbientVariant, 1);
}
// The thrust tests its tip in a single frame. The miss at frame 5 still moves on to sub-state 3,
// so a target who steps within reach by frame 8 is not struck.
TEST_F(VespatorTest, TheThrustTestsItsTipOnceFromFrame5) {
    auto* pCivilian = new CFakeGrimsby;
    pCivilian->mPos = CVector(0, 0, 2000 * U);  // out of reach when the tip is tested
    CVespator* p = Make();
    p->mTargetMode = VESPATOR_TARGET_CIVILIAN;
    p->mhTarget = Mem_MakeHandle(pCivilian);
    p->BuildTailTargets();
    for (CVector& v : p->mTailPoints)
        v = CVector();
    p->mState = VESPATOR_TAIL_ATTACK;
    p->mStrikeKind = 2;
    p->mSubState = 2;
    p->RunOnce(29);
    p->mFrame = 4;
    p->StateTailAttack(pCivilian);
    EXPECT_EQ(p->mSubState, 2) << "not before frame 5";
    p->mFrame = 5;
    p->StateTailAttack(pCivilian);
    EXPECT_EQ(p->mSubState, 3) << "tested once, and missed";
    // The same 100 units at which the tip does strike in the tests above, so distance is not what
    // spares him here.
    pCivilian->mPos = CVector(0, 0, 100 * U);  // steps in later
    p->mFrame = 8;
    p->StateTailAttack(pCivilian);
    EXPECT_EQ(pCivilian->mHits, 0);
}

TEST_F(VespatorTest, TheCameraCirclesTheDyingBossAndTheNodeIsPulsedOnce) {
    CCamera* pCam = new CCamera(mpHero);
    pCam->AddToList(&CameraList);
    CVespator* p = Make();
    p->mState = VESPATOR_DEATH;
    p->mSubState = 0;
    p->StateDeath();
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
    EXPECT_EQ(pCam->GetTripodItem(), p);
    EXPECT_EQ(pCam->GetFocusItem(), p);
    EXPECT_EQ(pCam->GetDistXZ(), 450);
    EXPECT_EQ(pCam->GetDistY(), 50);
    // Two frames have passed in this step. The turn's length comes from its own plan of 16 frames
    // at 32, 512 in all.
    p->mFrames = 2;
    p->StateDeath();
    EXPECT_EQ(FollowYaw.mFrames, 16) << "turning by 32 a frame over 16 frames";
    EXPECT_EQ(p->mNodePulsed, 0);
    p->mAnimDone = 1;
    p->StateDeath();
    EXPECT_EQ(p->mNodePulsed, 1);
    EXPECT_EQ(p->mSubState, 2);
    // The health is still full, as the death was entered by hand, so it is the state itself that
    // refuses the blow.
    HITINFO h = Blow(1, 10);
    EXPECT_EQ(p->Hit(&h), 0);
    delete p;
}
// While the hero climbs, the boss camera lets go and the wall's camera sets distances of its own.
// On his return the boss camera has to bring back the 700 and 120 it had, not the 300 and 40 left
// by the wall.
TEST_F(VespatorTest, TheBossCameraKeepsTheDistancesAcrossTheHerosClimbs) {
    CCamera* pCam = new CCamera(mpHero);
    pCam->AddToList(&CameraList);
    pCam->SetDistXZ(700, 0);
    pCam->SetDistY(120, 0);
    CVespator* p = Make();
    p->UpdateBossCamera();
    EXPECT_EQ(pCam->mMode, CAMMODE_BOSSSEE);
    EXPECT_EQ(pCam->mBossSpinRate, 127);
    EXPECT_EQ(BossCamTarget, p);
    EXPECT_EQ(BossCamStationaryRadius, 0);
    EXPECT_EQ(pCam->GetDistXZ(), 700);
    mpHero->mCrawling = 1;  // on a wall
    p->UpdateBossCamera();
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
    EXPECT_EQ(BossCamTarget, nullptr);
    pCam->SetDistXZ(300, 0);  // the wall's own camera work
    pCam->SetDistY(40, 0);
    mpHero->mCrawling = 0;
    p->UpdateBossCamera();
    EXPECT_EQ(pCam->mMode, CAMMODE_BOSSSEE);
    EXPECT_EQ(pCam->GetDistXZ(), 700) << "the distances it had";
    EXPECT_EQ(pCam->GetDistY(), 120);
    mpHero->mIgnoreInputFrames = 5;
    mpHero->mCrawling = 1;
    p->UpdateBossCamera();
    EXPECT_EQ(pCam->mMode, CAMMODE_BOSSSEE) << "nothing changes while his input is ignored";
}
// The web is measured every fifth update, and just the growth since the last measurement adds
// time. Going from 40 to 50 segments adds 10 x 8000 / 4096 = 19 frames, giving 92.
TEST_F(VespatorTest, FreshWebbingLengthensTheStruggle) {
    CVespator* p = Make();
    auto* pWeb = new CTrapWebEffect(p, 0);
    ASSERT_NE(pWeb, nullptr);
    p->mState = VESPATOR_TRAPPED;
    p->mSubState = 0;
    p->StateTrapped();
    EXPECT_EQ(p->mCounter, 5);
    pWeb->mNumSegs = 40;
    for (int32_t i = 0; i < 5; ++i)
        p->StateTrapped();
    EXPECT_EQ(p->mStruggleFrames, 78) << "40 x 8000 / 4096";
    EXPECT_EQ(p->mWebStrength, 40);
    pWeb->mNumSegs = 50;
    for (int32_t i = 0; i < 5; ++i)
        p->StateTrapped();
    EXPECT_EQ(p->mStruggleFrames, 78 - 5 + 19) << "a frame less each update, then 10 x 8000 / 4096";
    for (int32_t i = 0; i < 5; ++i)
        p->StateTrapped();
    // About 87 frames are still on the clock at this point, so it is the unchanged count of 50
    // segments that moves the boss on, not the clock reaching 0.
    EXPECT_EQ(p->mSubState, 2) << "no fresh webbing: the struggle runs out";
    EXPECT_NE(p->mFrameFlags & VSPFRAME_STRUGGLING, 0u);
}

TEST_F(VespatorTest, TheKnockBackStopsShortOfTheCivilian) {
    auto* pCivilian = new CFakeGrimsby;
    pCivilian->mPos = CVector(300 * U, 0, 0);
    CVespator* p = Make();
    // One frame has passed, so a single step of mVel is taken and its end can be worked out by
    // hand.
    p->mFrames = 1;
    p->mState = VESPATOR_KNOCKBACK;
    p->mSubState = 1;
    p->mCounter = 5;
    p->mVel = CVector(100 * U, 0, 0);  // the first step ends 200 units from him, inside 60 + 175
    p->StateKnockBack();
    // The step is undone as a whole rather than shortened, so the boss never ends up inside the
    // civilian's circle: 300 - 100 = 200 is less than 235.
    EXPECT_EQ(p->mPos, CVector()) << "put back";
    EXPECT_EQ(p->mVel, CVector());
    EXPECT_EQ(p->mState, VESPATOR_STAGGER);
}

// The message carries two points, the target and the origin, and the line between them is what the
// boss has to clear. Reading it stores both and sets a flag; the reposition state then turns them
// into a waypoint beside that line.
TEST_F(VespatorTest, TheCivilianAsksForRoomAndTheBossStepsAside) {
    CVespator* p = Make();
    p->mState = VESPATOR_SEEK;
    const CVector target(0, 0, 1000 * U), origin(0, 0, -1000 * U);
    SMessageParams params;
    params.mNumVectors = 2;
    params.mpVectors[0] = &target;
    params.mpVectors[1] = &origin;
    // The message is not kept here: constructing it puts it in the boss's queue, where
    // ReadMessages finds it.
    new CMessage(nullptr, p, 9, &params);
    p->ReadMessages();
    EXPECT_EQ(p->mRepositionTarget, target);
    EXPECT_EQ(p->mRepositionOrigin, origin);
    EXPECT_NE(p->mReactFlags & VSPFLAG_REPOSITION, 0u);
    p->SetState(VESPATOR_REPOSITION);
    p->StateReposition();
    // Along +z: step (0, 0, 100), side (4096, 0, 0) x 215 negated once; the first candidate stands
    // 4 steps before the target less 4, beside it.
    EXPECT_EQ(p->mState, VESPATOR_WALK);
    EXPECT_EQ(p->mRouteCount, 1);
    // Eight steps of 100 units before the target, which is z = 200 units. The side is left open,
    // so x is compared by size alone.
    EXPECT_EQ(p->mRoute[1].z, 1000 * U - 8 * 100 * U);
    EXPECT_EQ(std::abs(p->mRoute[1].x), 215 * U);
    EXPECT_NE(p->mReactFlags & VSPFLAG_FACE_HERO, 0u) << "after the walk it turns to the hero";
    // While it walks, a further request is ignored.
    new CMessage(nullptr, p, 9, &params);
    // Cleared after the second message is posted, so the flag could come back only if ReadMessages
    // accepted it during the walk.
    p->mReactFlags = 0;
    p->ReadMessages();
    EXPECT_EQ(p->mReactFlags & VSPFLAG_REPOSITION, 0u);
}
}  // namespace

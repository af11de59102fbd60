// The officer's reactions: the yank web's reel-in and throw, the grab, the pull path, the knock-back
// slide with its walls and drops, bowling colleagues over, the trap web and the deaths.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "core/memory/mem.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/police/police_internal.h"
#include "hero/web.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/enemies/police/police_rig.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/hero_record.h"
#include "world/trig.h"

namespace {
// Fixed-point scale: positions and velocities carry 12 fraction bits, so one whole unit is 4096.
// WallX, DropX and the coordinates written into the script node are in whole units and must be
// scaled before they are compared with a position.
constexpr int32_t U = 4096;
constexpr int32_t NODE = 7;
// Bytes taken by the two 16-bit words Make writes ahead of the coordinates. The create record has
// to point past them.
constexpr size_t HEADER = 4;
// Height of a standing officer's origin. The floor is at 0 and y grows downward, so standing means
// 100 units on the negative side.
constexpr int32_t GROUND = -100 * U;

// The room: a wall across x = WallX (whole units; INT_MAX none), everything blocked while BlockAll is
// set, and the floor at 0 up to x = DropX and nothing beyond.
int32_t WallX = INT_MAX;
int32_t DropX = INT_MAX;
bool BlockAll = false;

// Stands in for the line-of-sight service: 1 means clear, 0 means blocked with the hit point in
// pHit, which may be null. Under BlockAll the hit is the start point itself, so an officer has no
// room in either direction.
int32_t Sight(const CVector& a, const CVector& b, CVector* pHit, int32_t) {
    if (BlockAll) {
        if (pHit) *pHit = a;
        return 0;
    }
    if (WallX == INT_MAX) return 1;
    const int64_t w = int64_t(WallX) * U;
    // A point exactly on the wall counts as beyond it, so a path from x = 0 that ends at WallX is
    // already blocked.
    if ((a.x < w) == (b.x < w) || a.x == b.x) return 1;
    if (pHit) {
        // t is the crossing's share of the path in 4096ths. From x = 0 to 324 with the wall at 200
        // it is 2528. The product needs 64 bits, since 200 * 4096 * 4096 is already over the int32
        // range.
        const int64_t t = (w - a.x) * 4096 / (int64_t(b.x) - a.x);
        *pHit = CVector(int32_t(w), a.y + int32_t((int64_t(b.y) - a.y) * t / 4096),
                        a.z + int32_t((int64_t(b.z) - a.z) * t / 4096));
    }
    return 0;
}

// Beyond DropX there is no floor and the height is left unwritten; a point exactly at DropX still
// has one.
bool Floor(const CVector& p, int32_t, int32_t, int32_t* pHeight, CItem**) {
    if (DropX != INT_MAX && p.x > DropX * U) return false;
    *pHeight = 0;
    return true;
}

class CopReactTest : public CCopWorldTest {
protected:
    // The room's globals outlive a test, so they are reset here and a test may leave WallX, DropX
    // or BlockAll set. The services are replaced after the base set-up, and the trap-web hook is
    // saved because HeroCalls is shared as well.
    void SetUp() override {
        BaddyWorldTest::SetUp();
        StartOfficers(8);
        WallX = DropX = INT_MAX;
        BlockAll = false;
        WorldServices.mpLineOfSight = Sight;
        WorldServices.mpFloorHeight = Floor;
        mSavedBreak = HeroCalls.mpBreakTrapWeb;
        HeroCalls.mpBreakTrapWeb = [](CSuper*, int32_t) {};
        mpHero->mPos = CVector(0, GROUND + 4 * U, 8000 * U);
        mWorld.mFrameCount = 100;
        mWorld.mLevelFrameCount = 1001;
    }
    // Items and bits go first, while the officers' data and the base world still stand; the base
    // tear-down comes last.
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        HeroCalls.mpBreakTrapWeb = mSavedBreak;
        EndOfficers();
        BaddyWorldTest::TearDown();
    }
    // Creates an officer through the real creation call from a hand-built script node, then
    // overwrites the fields the tests depend on. The caller may delete the result or leave it to
    // TearDown. If creation yields nothing, the expectation fails and null is returned.
    CCop* Make(int16_t type, int32_t x, int32_t z, int32_t state = 1) {
        CScriptAsm node;
        node.Word(1).Word(0);
        node.Long(uint32_t(x)).Long(uint32_t(-100)).Long(uint32_t(z));
        node.Word(0).Word(0).Word(0);
        node.Words("C_END");
        mWorld.mNodes[NODE] = node;
        // Taken from the world's stored node and not from the local writer, which is gone once
        // Make returns.
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        STrigCreateRecord record{data.data() + HEADER, uint16_t(NODE), type};
        CItem* pOut = nullptr;
        Cop_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        EXPECT_NE(pOut, nullptr);
        if (!pOut) return nullptr;
        Character_SetType(pOut, type);
        auto* p = static_cast<CCop*>(pOut);
        p->mHealth = 100;
        // Detaches the officer from the node, so the script does not compete with the state a test
        // sets by hand.
        p->mScriptNode = NO_SCRIPT_NODE;
        p->mStandY = GROUND;
        p->mGroundY = 0;
        // Two frames an update, matching the step of 2 that Frame adds to the level's frame count.
        p->mFrames = 2;
        p->mId = 1;
        p->mState = state;
        return p;
    }
    // One update of one officer. Others in the room are not stepped, so their state changes only
    // through what this officer does to them.
    void Frame(CCop* p) {
        ++mWorld.mFrameCount;
        mWorld.mLevelFrameCount += 2;
        p->StepAnim();
        p->Update();
    }
    void (*mSavedBreak)(CSuper*, int32_t) = nullptr;
};

// ---- The yank web and the grab ----

TEST_F(CopReactTest, AYankWithThrowPointsKeepsTheBlockAndThrows) {
    CCop* p = Make(306, 0, 0);
    void* pFirst = Mem_New(8 * sizeof(CVector));
    void* pSecond = Mem_New(8 * sizeof(CVector));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Set beforehand so that the check below proves the yank clears it.
    p->mBaddyFlags |= 0x08;
    EXPECT_EQ(p->Yank(nullptr, CVector(), pFirst), 1);
    EXPECT_EQ(p->mpThrowPoints, pFirst);
    EXPECT_EQ(p->mState, 16);
    EXPECT_EQ(p->mBaddyFlags & 0x08, 0u);
    // A second throw frees the first block and keeps the new one; the officer frees it when it goes.
    EXPECT_EQ(p->Yank(nullptr, CVector(), pSecond), 1);
    EXPECT_EQ(p->mpThrowPoints, pSecond);
    // Filling the block after the yank works because the officer holds this very pointer, not a
    // copy. The points run from x = 10 to 80 units in steps of 10, at standing height.
    auto* pts = static_cast<CVector*>(pSecond);
    for (int32_t i = 0; i < 8; ++i)
        pts[i] = CVector((10 + 10 * i) * U, GROUND, 0);
    // The first update only moves on to sub-state 1, so pts[0] is reached on the second Frame and
    // pts[1] on the third.
    p->mSubState = 0;
    Frame(p);
    EXPECT_EQ(p->mSubState, 1);
    Frame(p);
    EXPECT_EQ(p->mPos, pts[0]) << "one point a frame";
    Frame(p);
    EXPECT_EQ(p->mPos, pts[1]);
    // Also frees the second block, which belongs to the officer; freeing it here as well would be
    // a double free.
    delete p;
}

TEST_F(CopReactTest, AYankWithoutThrowPointsReelsTheOfficerIn) {
    struct SRow {
        const char* pWhat;
        bool blockAll;
        int32_t health;
        int32_t result, state;
        bool fallBack;
    };
    const SRow rows[] = {
        {"clear", false, 100, 1, 14, false},
        {"clear, weak: falls backward", false, 40, 1, 14, true},
        {"blocked on both sides: refused", true, 100, 0, 1, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CCop* p = Make(306, 0, 0);
        p->mHealth = int16_t(row.health);
        BlockAll = row.blockAll;
        EXPECT_EQ(p->Yank(nullptr, CVector(-2 * U, 0, 0), nullptr), row.result);
        EXPECT_EQ(p->mState, row.state);
        // Bit 0x10 marks the backward fall, expected at 40 health but not at 100.
        EXPECT_EQ((p->mBaddyFlags & 0x10) != 0, row.fallBack);
        if (row.result) {
            EXPECT_NE(p->mNodeFlags & CCop::NODEFLAG_PULLED, 0u);
            EXPECT_EQ(p->mVel, CVector(-2 * U, 0, 0));
            EXPECT_EQ(p->mCounter, 79);
        }
        delete p;
    }
}

TEST_F(CopReactTest, GoToPointIsRefusedInTheStatesThatSayNoAndWithoutARoute) {
    struct SRow {
        int32_t state;
        bool routed;
        int32_t result;
    };
    const SRow rows[] = {{1, true, 1}, {2, true, 1}, {19, true, 0}, {20, true, 0}, {0, true, 0}, {14, true, 0},
                         {1, false, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.state);
        CCop* p = Make(306, 0, 0, row.state);
        // The officer's single route point is where he already stands, and the wall at 50 cuts him
        // off from the goal at 100, so no way is left.
        if (!row.routed) {
            p->mRouteCount = 1;
            p->mRoute[0] = p->mPos;
            WallX = 50;
        }
        EXPECT_EQ(p->GoToPoint(CVector(100 * U, GROUND, 0)), row.result);
        // In the row that starts in state 20 this passes either way; the result and the grabbed
        // flag tell a refusal from a success there.
        EXPECT_EQ(p->mState, row.result ? 20 : row.state);
        EXPECT_EQ((p->mBaddyFlags & CCop::BADDYFLAG_GRABBED) != 0, row.result == 1);
        WallX = INT_MAX;
        delete p;
    }
}

// ---- The pull path ----

TEST_F(CopReactTest, ThePullPathStopsAtWallsAndRefusesWhatCannotMove) {
    struct SRow {
        const char* pWhat;
        int32_t vx, vz;  // whole units a frame
        int32_t wall;    // whole units along x; INT_MAX none
        bool blockAll;
        int32_t frames;
        int32_t result, counter;
        uint32_t flags;  // node flags 0x100 and 0x400
    };
    // Results: 1 the pull keeps its length, 2 it is cut short, 3 it is refused. At 4 units a
    // frame, a wall at 200 leaves 200 / 4 = 50 frames. A wall at 150 is 37 frames off, beyond the
    // 20 asked for, so the count stays 20 though 0x400 is set. The last two rows have no speed
    // along x, so distance over speed gives no frame count.
    const SRow rows[] = {
        {"clear", 4, 0, INT_MAX, false, 80, 1, 79, 0x100},
        {"a wall within the pull", 4, 0, 200, false, 80, 2, 50, 0x400},
        {"a wall the probe meets beyond the frames", 4, 0, 150, false, 20, 1, 20, 0x400},
        {"blocked on both sides", 4, 0, INT_MAX, true, 80, 3, 0, 0},
        {"no horizontal velocity against a wall", 0, 0, INT_MAX, true, 80, 3, 0, 0},
        {"no velocity on the wall's axis", 0, 3, INT_MAX, true, 80, 3, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CCop* p = Make(306, 0, 0);
        WallX = row.wall;
        const CVector v(row.vx * U, 0, row.vz * U);
        // One step past the last frame: 80 frames at 4 units put the goal at 324. It is passed as
        // a variable because a shortened pull rewrites it.
        CVector goal = p->mPos + CVector(v.x * (row.frames + 1), 0, v.z * (row.frames + 1));
        BlockAll = row.blockAll;
        EXPECT_EQ(p->TestPullPath(goal, v, row.frames), row.result);
        BlockAll = false;
        EXPECT_EQ(p->mCounter, row.counter);
        EXPECT_EQ(p->mNodeFlags & 0x500u, row.flags);
        if (row.result == 2) {
            // The goal is pulled back to the shortened path's end: 50 frames of 4 units, or x =
            // 200.
            EXPECT_EQ(goal.x, p->mPos.x + v.x * row.counter);
        }
        delete p;
    }
}

TEST_F(CopReactTest, ACompletePullCostsNothingAndAnInterruptedOneFifty) {
    CCop* p = Make(306, 0, 0);
    ASSERT_EQ(p->Yank(nullptr, CVector(-2 * U, 0, 0), nullptr), 1);
    // The cap of 200 updates makes an officer who never gets up fail the test instead of hanging
    // it.
    for (int32_t i = 0; i < 200 && p->mState != 2; ++i)
        Frame(p);
    EXPECT_EQ(p->mState, 2) << "reeled in and up again";
    EXPECT_EQ(p->mHealth, 100);
    EXPECT_EQ(p->mNodeFlags & CCop::NODEFLAG_PULLED, 0u);
    delete p;

    CCop* q = Make(306, 0, 0);
    ASSERT_EQ(q->Yank(nullptr, CVector(-2 * U, 0, 0), nullptr), 1);
    Frame(q);
    Frame(q);
    // Leaves the pull state while NODEFLAG_PULLED is still set; the next update must notice this,
    // take 50 health and clear the flag.
    q->mState = 12;  // struck meanwhile
    q->mSubState = 0;
    Frame(q);
    EXPECT_EQ(q->mHealth, 50);
    EXPECT_EQ(q->mNodeFlags & CCop::NODEFLAG_PULLED, 0u);
    delete q;
}

// ---- Slides and edges ----

TEST_F(CopReactTest, ASlideStopsShortOfWallsAndNeverStartsWithoutFrames) {
    struct SRow {
        const char* pWhat;
        int32_t wall;  // whole units along x
        int32_t frames;
        int32_t state, counter;
    };
    // 20 units a frame along x.
    const SRow rows[] = {
        {"clear", INT_MAX, 10, 17, 10},
        {"a wall within 4 frames: no slide", 70, 10, 12, 0},
        {"a wall further away: cut a frame short of it", 150, 10, 17, 6},
        {"no frames: no slide", INT_MAX, 0, 12, 0},
    };
    // A wall at 70 is 3 whole frames away at 20 units a frame, too near to slide, so state 12 and
    // the zero counter stay. A wall at 150 is 7 whole frames away, less one gives 6.
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CCop* p = Make(306, 0, 0, 12);
        p->mCounter = 0;
        WallX = row.wall;
        // Arguments are distance, frames and direction. With 0 frames the distance is still 20, so
        // it is the frame count that refuses the slide.
        p->StartSlide(20 * (row.frames ? row.frames : 1), row.frames, CVector(U, 0, 0));
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mCounter, row.counter);
        if (row.state == 17) {
            EXPECT_EQ(p->mVel, CVector(20 * U, 0, 0));
        }
        delete p;
    }
}

TEST_F(CopReactTest, AnOfficerSlidingTowardADropDiesAtTheEdge) {
    CCop* p = Make(306, 0, 0, 12);
    DropX = 100;
    // 400 units in 20 frames would carry him well past the edge at 100.
    p->StartSlide(400, 20, CVector(U, 0, 0));
    ASSERT_EQ(p->mState, 17);
    CVector last = p->mPos;
    for (int32_t i = 0; i < 30 && p->mState == 17; ++i) {
        // Saved before each update, so after the loop it holds the position from before the fatal
        // step.
        last = p->mPos;
        Frame(p);
    }
    EXPECT_EQ(p->mState, COP_DYING);
    EXPECT_EQ(p->mPos.x, last.x) << "put back where it stood at the start of the frame";
    EXPECT_LE(p->mPos.x, 100 * U);
    delete p;
}

TEST_F(CopReactTest, ASpinningDyingOfficerBowlsAtMostOnceEveryTenFrames) {
    CCop* p = Make(306, 0, 0, 17);
    std::vector<CCop*> others;
    // Colleagues stand 40 units apart, about what the officer covers in one update, so without the
    // interval he could knock someone over on nearly every update.
    for (int32_t i = 0; i < 8; ++i)
        others.push_back(Make(306, 60 + 40 * i, 0, 1));
    p->mHealth = 0;
    p->mSubState = 10;
    p->mNodeFlags |= 0x2000;
    p->mCounter = 40;
    p->mVel = CVector(20 * U, 0, 0);
    std::vector<int32_t> knocked;  // the updates at which someone was knocked over
    for (int32_t i = 0; i < 20 && p->mState == 17; ++i) {
        size_t before = 0;
        for (CCop* o : others)
            before += o->mState != 1;
        Frame(p);
        size_t after = 0;
        for (CCop* o : others)
            after += o->mState != 1;
        if (after > before) knocked.push_back(i);
    }
    // With fewer than two knocks the loop below would compare nothing and pass.
    ASSERT_GE(knocked.size(), 2u);
    for (size_t k = 1; k < knocked.size(); ++k)
        EXPECT_GE((knocked[k] - knocked[k - 1]) * 2, 10) << "two frames an update";
}

// ---- The trap web ----

TEST_F(CopReactTest, EightySegmentsOfTrapWebSmotherTheOfficer) {
    CCop* p = Make(306, 0, 0, 18);
    auto* pWeb = new CTrapWebEffect(p, 0);
    // The effect registers itself with the officer through a memory handle; the updates below
    // depend on that link.
    ASSERT_EQ(Mem_GetHandlePtr(p->mTrapWeb[0]), pWeb);
    p->mSubState = 2;
    p->mCounter = 1;
    pWeb->mNumSegs = 10;
    Frame(p);
    EXPECT_EQ(p->mWrapSeen, 10);
    // Ten segments buy 80000 / 4096 = 19 updates, rounded down.
    EXPECT_EQ(p->mTrapTime, (10 * 8000) >> 12);
    pWeb->mNumSegs = 20;
    for (int32_t i = 0; i < 5; ++i)
        Frame(p);
    EXPECT_EQ(p->mWrapSeen, 20);
    // Five updates are spent from the first 19, and the ten new segments add another 19, giving
    // 33.
    EXPECT_EQ(p->mTrapTime, 19 - 5 + 19);
    pWeb->mNumSegs = 80;
    for (int32_t i = 0; i < 5 && p->mState == 18; ++i)
        Frame(p);
    EXPECT_EQ(p->mState, COP_DYING);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mNodeFlags & 0xc0u, 0xc0u);
    // The update that kills him only sets the state, health and flags; the death animation starts
    // on the next one.
    Frame(p);
    EXPECT_EQ(p->mAnim, 36) << "the wrapped death";
    EXPECT_EQ(p->mSubState, 5);
    delete p;
}

TEST_F(CopReactTest, AWebThatStopsGrowingLetsTheOfficerGoWhenItsTimeRunsOut) {
    CCop* p = Make(306, 0, 0, 18);
    p->mSubState = 2;
    p->mCounter = 1;
    // No web effect exists here, so nothing adds to these 3 and the officer is free within the
    // three updates that follow the first.
    p->mTrapTime = 3;
    Frame(p);
    EXPECT_EQ(p->mSubState, 3) << "no web: nothing grows";
    for (int32_t i = 0; i < 3; ++i)
        Frame(p);
    EXPECT_NE(p->mState, 18);
    delete p;
}
}  // namespace

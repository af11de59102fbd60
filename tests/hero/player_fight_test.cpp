// The hero's fight and hands-on states on the synthetic level: what a punch or kick starts, carrying,
// throwing and switches against stub objects, the dive from the swing and the leap from a wall, and
// breaking free when seized.
#include <gtest/gtest.h>

#include <vector>

#include "core/save/savegame.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/move.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"
#include "tests/hero/stub_baddy.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"
#include "world/objects/switch.h"

namespace {
// One bit for each button number, the form Tick hands to the pad script as its held buttons.
constexpr uint32_t PUNCH = 1u << BTN_PUNCH, KICK = 1u << BTN_KICK;

class CFightTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetLevel();
    }
    // Bits that a test leaves behind, such as dive trails, are deleted before the base fixture is
    // torn down.
    void TearDown() override {
        Bit_DeleteAll();
        CHeroTest::TearDown();
    }
    // One frame with an empty script is run first, so a test starts from a hero who has already
    // been updated once. Clearing mIgnoreInputFrames afterwards lets the very next Tick's buttons
    // count.
    CPlayer* Hero(const CVector& pos = CVector(-500 * U, -96 * U, 0)) {
        CPlayer* p = MakeHero(pos);
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        return p;
    }
    // The script is a single row starting at tick 0 and the frame is run at time 0, so the given
    // buttons and stick hold for exactly this frame. Time does not move on by itself here, so mAge
    // is advanced by hand.
    void Tick(CPlayer* p, uint32_t held, int32_t ticks = 2, int8_t x = 0, int8_t y = 0) {
        p->mAge += ticks;
        Frame(p, {{0, held, x, y}}, 0, ticks);
    }
    // A crate of the objects' list, built without node data, at the point.
    static CManipOb* Crate(const CVector& pos) {
        auto* p = new CManipOb(nullptr, CItem::NO_NODE);
        p->mPos = pos;
        p->mNode = CItem::NO_NODE;
        return p;
    }
    // A switch that is up, aimed at the point.
    static CSwitch* Switch(const CVector& point) {
        auto* p = new CSwitch(nullptr, CItem::NO_NODE);
        p->mNode = CItem::NO_NODE;
        p->mState = CSwitch::UP;
        p->mUpPos = point;
        p->mPos = point;
        return p;
    }
};
}  // namespace

// The stub stands at the same spot in each row, so its type alone decides the outcome. The punch
// starts an attack every time, and only the thug ends up behind mhAttackTarget.
TEST_F(CFightTest, HostagesAndTheCivilianAreNoAttackTarget) {
    struct SRow {
        uint16_t type;
        bool noted;
    } rows[] = {{THUG, true}, {HOSTAGE, false}, {HOSTAGE2, false}, {ORVIL, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.type);
        CPlayer* p = Hero();
        auto* pBaddy = new CStrikeStub(p->mPos + CVector(300 * U, 0, 0), row.type);
        Tick(p, PUNCH);
        EXPECT_EQ(p->mState, PS_ATTACK);
        EXPECT_EQ(Mem_GetHandlePtr(p->mhAttackTarget) == pBaddy, row.noted);
        delete pBaddy;
        delete p;
    }
}

TEST_F(CFightTest, CarryingAKickDoesNothingAndAPunchThrows) {
    // Animation 195 gets 20 frames, enough for the throw to run past frame 12, where the crate may
    // leave his hands.
    SetHeroRig({{195, 20}});
    CPlayer* p = Hero();
    CManipOb* pCrate = Crate(p->mPos);
    p->mhCarried = Mem_MakeHandle(pCrate);
    Tick(p, KICK);
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->GetCarried(), pCrate);
    // A frame without buttons separates the two, so the punch arrives as a new press with the kick
    // let go.
    Tick(p, 0);
    Tick(p, PUNCH);
    EXPECT_EQ(p->mState, PS_THROW);
    EXPECT_EQ(p->mAnim, 195);
    std::vector<int32_t> frames;  // the frame the crate left the hands
    // The loop ends on the frame in which GetCarried turns null, so the vector holds one entry, or
    // none if he still carries the crate after 20 frames. The size check below tells these apart.
    for (int32_t t = 0; t < 20 && p->GetCarried(); ++t) {
        Tick(p, 0);
        if (!p->GetCarried()) frames.push_back(p->mFrame);
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_GT(frames[0], 12 - 1);
    EXPECT_TRUE(pCrate->mManipFlags & CManipOb::MANIPFLAG_MOVING);
    // No target: along the hero's forward and up.
    EXPECT_EQ(pCrate->mVel, p->mUp * 16 + p->mForward * -32);
    delete pCrate;
    delete p;
}

TEST_F(CFightTest, APunchPicksUpTheCrateInFront) {
    SetHeroRig({{190, 20}});
    CPlayer* p = Hero();
    // mForward points out of his back, so a negative factor puts the crate ahead of him. The
    // throw's velocity uses the same sign.
    CManipOb* pCrate = Crate(p->mPos + p->mForward * -150);
    Tick(p, PUNCH);
    ASSERT_EQ(p->mState, PS_PICKUP);
    EXPECT_EQ(p->mAnim, 190);
    std::vector<int32_t> tape;  // whether carrying, by frame
    // Stops as soon as he leaves PS_PICKUP, so the checks below see him just after the animation
    // has ended; the bound of 30 keeps a stuck state from hanging the test.
    for (int32_t t = 0; t < 30 && p->mState == PS_PICKUP; ++t) {
        Tick(p, 0);
        tape.push_back(p->GetCarried() == pCrate);
    }
    EXPECT_EQ(p->GetCarried(), pCrate);
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mAnim, 194);  // the light carrying idle
    EXPECT_TRUE(pCrate->mFlags & CBody::BODYFLAG_NO_COLLIDE);
    delete pCrate;
    delete p;
}

TEST_F(CFightTest, ASwitchIsPressedAtFrameTwelveAndAGoneOneEndsTheUse) {
    SetHeroRig({{37, 20}});
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed);
        CPlayer* p = Hero();
        CSwitch* pSwitch = Switch(p->mPos + p->mForward * -100);
        Tick(p, KICK);
        ASSERT_EQ(p->mState, PS_SWITCH);
        EXPECT_EQ(p->mAnim, 37);
        int32_t pressedAt = -1;
        for (int32_t t = 0; t < 40 && p->mState == PS_SWITCH; ++t) {
            // The switch goes away from frame 4 on, well before the press at frame 12. The pointer
            // is nulled so that the state check below and the final delete don't touch a deleted
            // object.
            if (removed && p->mFrame >= 4 && pSwitch) {
                delete pSwitch;
                pSwitch = nullptr;
            }
            Tick(p, 0);
            // Keeps only the first frame at which the switch is seen down; -1 means that it was
            // never pressed.
            if (pSwitch && pressedAt < 0 && pSwitch->mState == CSwitch::DOWN) pressedAt = p->mFrame;
        }
        // Holds for both rows: losing the switch halfway must not leave him stuck in PS_SWITCH.
        EXPECT_EQ(p->mState, PS_STAND);
        if (!removed) {
            EXPECT_EQ(pressedAt, 12);
        }
        delete pSwitch;
        delete p;
    }
}

TEST_F(CFightTest, TheDiveFromTheSwingNeedsATargetWellBelow) {
    struct SRow {
        // The target is 300 units to the side in each row and only its depth varies. A drop of 50
        // is refused and one of 600 accepted, so the limit lies somewhere between and is not
        // pinned down here.
        const char* what;
        int32_t below;  // units the target lies below the hero
        bool dives;
    } rows[] = {{"well below", 600, true}, {"level", 0, false}, {"a little below", 50, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        auto* pTarget = new CStrikeStub(p->mPos + CVector(300 * U, row.below * U, 0), THUG);
        p->mhTarget = Mem_MakeHandle(pTarget);
        p->mState = PS_JUMP;
        p->mpSwingWeb = nullptr;  // no swing web: nothing to release
        // TryDiveAttack is called directly, with no Frame to feed the pad from a script, so the
        // press is written into the pad itself.
        Pads[0].mButtons[BTN_PUNCH].mHeld = Pads[0].mButtons[BTN_PUNCH].mPressed = 1;
        EXPECT_EQ(p->TryDiveAttack(), row.dives);
        if (row.dives) {
            EXPECT_EQ(p->mState, PS_DIVE);
            EXPECT_EQ(p->mAnim, 133);
            EXPECT_NE(p->mpDiveTrail[0], nullptr);
            EXPECT_EQ(p->mDiveTarget, pTarget->mPos);
        }
        p->StopAttackTrail();
        delete pTarget;
        delete p;
        // Clears this row's trails, so that the next row starts without bits.
        Bit_DeleteAll();
    }
}

TEST_F(CFightTest, ALeapFromAWallDivesAtTheTargetAndStrikesIt) {
    CPlayer* p = Hero();
    // He hangs 504 units above the target, from y -600 to y -96, and 300 units from it along z. No
    // wall is needed: mOnWall alone marks him as being on one.
    p->mPos.y = -600 * U;
    auto* pTarget = new CStrikeStub(CVector(-500 * U, -96 * U, -300 * U), THUG);
    p->mhTarget = Mem_MakeHandle(pTarget);
    p->mOnWall = 1;
    Pads[0].mButtons[BTN_KICK].mHeld = Pads[0].mButtons[BTN_KICK].mPressed = 1;
    ASSERT_TRUE(p->TryLeapAttack());
    EXPECT_EQ(p->mState, PS_DIVE);
    EXPECT_EQ(p->mAnim, 133);
    EXPECT_EQ(p->mOnWall, 0);
    // The kick is let go before the dive runs, so the hit that follows comes from the dive and not
    // from a held button.
    Pads[0].mButtons[BTN_KICK].mHeld = Pads[0].mButtons[BTN_KICK].mPressed = 0;
    // Ends on the first frame with a hit, so a count of exactly one also shows that the dive did
    // not strike twice in that frame.
    for (int32_t t = 0; t < 60 && pTarget->mHits.empty(); ++t)
        Tick(p, 0);
    ASSERT_EQ(pTarget->mHits.size(), 1u);
    EXPECT_EQ(pTarget->mHits[0].mKind, 2);
    EXPECT_EQ(pTarget->mHits[0].mDamage, 20);
    EXPECT_EQ(p->mDiveHit, 1);
    p->StopAttackTrail();
    delete pTarget;
    delete p;
}

TEST_F(CFightTest, SeizedNineAlternatingPushesBreakFree) {
    SetHeroRig({{153, 6}});
    CPlayer* p = Hero();
    ASSERT_EQ(p->mState, PS_STAND);
    // The hold point is 40 units away. Halving the gap each frame covers 20, then 30, then 35
    // units, so the third frame takes him past the 30 checked further down.
    ASSERT_TRUE(p->StartSeized(p->mPos + CVector(40 * U, 0, 0), CVector(0, 0, -4096)));
    EXPECT_EQ(p->mState, PS_SEIZED);
    EXPECT_EQ(p->mAnim, 150);
    // A fixed seed makes the random numbers, and so the number of pushes needed, the same on every
    // run.
    Rand_Seed(7);
    int32_t freedAfter = -1;
    for (int32_t push = 0; push < 12 && freedAfter < 0; ++push) {
        // One tick a push, with the stick thrown to the opposite side each time. Animation 153
        // marks the break, and push counts from 0, hence the 1 added below.
        Tick(p, 0, 1, 0, push % 2 ? -100 : 100);
        if (p->mAnim == 153) freedAfter = push + 1;
    }
    EXPECT_GE(freedAfter, 9);
    EXPECT_LE(freedAfter, 11);
    // Drawn halfway to the hold point each frame.
    EXPECT_GT(p->mPos.x, -500 * U + 30 * U);
    // Animation 153 has 6 frames, so ten frames of two ticks are ample for it to finish and return
    // him to standing.
    for (int32_t t = 0; t < 10 && p->mState == PS_SEIZED; ++t)
        Tick(p, 0);
    EXPECT_EQ(p->mState, PS_STAND);
    // Only from standing.
    p->mState = PS_JUMP;
    EXPECT_FALSE(p->StartSeized(p->mPos, CVector(0, 0, -4096)));
    delete p;
}

TEST_F(CFightTest, ABlowTakenFinishesTheDiveTrails) {
    struct SRow {
        const char* what;
        int32_t immuneTicks;
        bool taken;
    } rows[] = {{"taken", 0, true}, {"while immune", 10, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        p->StartAttackTrail();
        // Copied beforehand, because a blow that is taken nulls the hero's own pointers while the
        // trails must still be reached to read mReleased.
        CBitTrail* trails[2] = {p->mpDiveTrail[0], p->mpDiveTrail[1]};
        ASSERT_NE(trails[0], nullptr);
        ASSERT_NE(trails[1], nullptr);
        p->mHitImmuneTicks = row.immuneTicks;
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = 1;
        // A blow refused through immunity returns 0 and leaves both trails attached and
        // unreleased.
        EXPECT_EQ(p->Hit(&hit), row.taken ? 1 : 0);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(p->mpDiveTrail[i], row.taken ? nullptr : trails[i]);
            EXPECT_EQ(trails[i]->mReleased, row.taken ? 1 : 0);
        }
        // After a taken blow both pointers are already null, so this call is there for the immune
        // row, whose trails are still running.
        p->StopAttackTrail();
        delete p;
        Bit_DeleteAll();
    }
}

// The hero's web and fight rules at their limits: the target's range, the timing of the web fist and the
// trap shot, the hold of the grab punches, the swing anchor's elevation and probes, the dome wave's
// objects, the dive's landing and the break-free mash.
#include <gtest/gtest.h>

#include <utility>

#include "core/util/rand.h"
#include "hero/move.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "tests/hero/web_fixture.h"
#include "world/base/object_types.h"

namespace {
constexpr uint32_t HOLD_WEB = 1u << BTN_WEB, HOLD_SWING = 1u << BTN_SWING;

class CWebLimitsTest : public CWebTest {
protected:
    void SetUp() override {
        CWebTest::SetUp();
        mSavedRand = RandState;
    }
    void TearDown() override {
        RandState = mSavedRand;
        CWebTest::TearDown();
    }
    static void Hold(uint32_t held) {
        for (int32_t i = 0; i < PAD_BUTTONS; ++i) {
            Pads[0].mButtons[i].mHeld = held >> i & 1;
            Pads[0].mButtons[i].mPressed = held >> i & 1;
        }
    }
    // Seeds the generator so that its first draw of n is, or is not, 0.
    static void SeedFirstDraw(int32_t n, bool zero) {
        for (int32_t seed = 0;; ++seed) {
            Rand_Seed(seed);
            if ((Rand_Int(n) == 0) == zero) {
                Rand_Seed(seed);
                return;
            }
        }
    }
    SRandState mSavedRand{};
};
}  // namespace

TEST_F(CWebLimitsTest, ATargetMustBeCloserThanTheRange) {
    CPlayer* p = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(190 * U, 0, 0));
    pBaddy->mItemFlags |= CItem::ITEMFLAG_TARGETABLE;
    EXPECT_EQ(Move_FindTarget(p, 190, -4096, 4096, 0), nullptr);
    pBaddy->mPos = CVector(189 * U, 0, 0);
    EXPECT_EQ(Move_FindTarget(p, 190, -4096, 4096, 0), pBaddy);
    EXPECT_EQ(Move_FindTarget(p, 0, -4096, 4096, 0), nullptr);
    delete p;
}

// The web button: with the stick to the left the web fist needs more than 30 ticks since the last one,
// and so does the trap shot.
TEST_F(CWebLimitsTest, TheWebFistAndTheTrapShotWaitThirtyTicks) {
    struct SRow {
        int8_t stickY;
        uint32_t since;
        bool fired;
        uint32_t state;
        int32_t anim;
    } rows[] = {
        {-127, 31, true, PS_KNOCKDOWN, 285},
        {-127, 30, false, PS_STAND, 0},
        {0, 31, true, PS_TRAPSHOT, 250},
        {0, 30, false, PS_STAND, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.stickY);
        SCOPED_TRACE(row.since);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_STAND;
        p->SetMove(0, 0, -1);
        GameTicks = 1000;
        p->mWebFistTick = 1000 - row.since;
        p->mStickY = row.stickY;
        Hold(HOLD_WEB);
        EXPECT_EQ(p->TryWebAttack(), row.fired);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

// In the trap shot's first five frames the stick may still change it: back a pull, forward a web ball,
// left (31 ticks after the last) the web fist.
TEST_F(CWebLimitsTest, TheTrapShotChangesOnlyBeforeFrameFive) {
    struct SRow {
        int16_t frame;
        int8_t stickX, stickY;
        uint32_t since;
        uint32_t state;
        int32_t anim;
    } rows[] = {
        {4, 127, 0, 1000, PS_PULLSHOT, 252},   {5, 127, 0, 1000, PS_TRAPSHOT, 250},
        {4, -127, 0, 1000, PS_BALLSHOT, 255},  {5, -127, 0, 1000, PS_TRAPSHOT, 250},
        {4, 0, -127, 31, PS_KNOCKDOWN, 285},   {4, 0, -127, 30, PS_TRAPSHOT, 250},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.frame);
        SCOPED_TRACE(row.stickX);
        SCOPED_TRACE(row.since);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_TRAPSHOT;
        p->SetMove(250, row.frame, -1);
        p->mAnimEnded = -1;
        p->mWebDirLatches = 0;
        GameTicks = 1000;
        p->mWebFistTick = 1000 - row.since;
        p->mStickX = row.stickX;
        p->mStickY = row.stickY;
        Hold(0);
        p->StateTrapShot(-1);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p->mpYankWeb;
        p->mpYankWeb = nullptr;
        delete p;
    }
}

// The grab punches hold their enemy for 300 ticks; past them he springs away.
TEST_F(CWebLimitsTest, TheGrabPunchesHoldForThreeHundredTicks) {
    for (const auto& [since, held] : {std::pair{300u, true}, std::pair{301u, false}}) {
        SCOPED_TRACE(since);
        CPlayer* p = MakeHero(CVector());
        auto* pBaddy = new CStubBaddy(p->mPos - p->mForward * 32);
        p->mhGrabbed = Mem_MakeHandle(pBaddy);
        p->mState = PS_GRABPUNCH;
        p->SetMove(128, 0, -1);
        p->mAnimEnded = -1;
        GameTicks = 5000;
        p->mGrabTick = 5000 - since;
        p->mVel = CVector();
        Hold(0);
        p->StateGrabPunch(-1);
        EXPECT_EQ(p->mState, held ? PS_GRABPUNCH : PS_FALL);
        EXPECT_EQ(p->mAnim, held ? 128 : 127);
        EXPECT_EQ(p->mVel.y, held ? 0 : -0x40000);
        delete p;
    }
}

// An anchor seen at an elevation whose sine, v.y x 4096 / L, reaches 2896 (45 degrees) is refused.
TEST_F(CWebLimitsTest, AnAnchorAtFortyFiveDegreesIsRefused) {
    SetLevel();
    struct SRow {
        int32_t x;  // the anchor 2896 units up and x along
        bool ok;
    } rows[] = {{2897, false}, {2900, true}};  // L 4096: sine 2896; L 4098: sine 2894
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.x);
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        p->mState = PS_JUMP;
        SLineCheck c = {};
        ASSERT_TRUE(Player_Probe(c, p->mPos, p->mPos + CVector(0, 200 * U, 0)));
        c.mHitNormal = CSVector(0, -4096, 0);
        c.mBest = 1000;
        c.mHitPoint = p->mPos + CVector(row.x * U, -2896 * U, 0);
        EXPECT_EQ(p->CheckWebAnchor(c), row.ok);
        delete p;
    }
}

// In the open the swing finds nothing; each try in the air moves both probe tables on by one, round
// their six angles.
TEST_F(CWebLimitsTest, TheAirProbesCycleThroughSixAngles) {
    CPlayer* p = MakeHero(CVector());
    p->mState = PS_JUMP;
    Hold(HOLD_SWING);
    for (int32_t k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(p->TryWebSwing());
        EXPECT_EQ(p->mElevProbeIndex, k % 6);
        EXPECT_EQ(p->mSideProbeIndex, k % 6);
    }
    delete p;
}

// The swing web fired in the air stops a fall at once and keeps a rise.
TEST_F(CWebLimitsTest, TheSwingWebStopsAFallButNotARise) {
    SetLevel();
    for (const int32_t vy : {0x20000, -0x20000}) {
        SCOPED_TRACE(vy);
        CPlayer* p = MakeHero(CVector(0, -96 * U, -500 * U));
        p->mForward = CVector(0, 0, 4096);  // facing the wall at z = -1500
        p->mState = PS_JUMP;
        p->mVel = CVector(0, vy, 0);
        Hold(HOLD_SWING);
        ASSERT_TRUE(p->TryWebSwing());
        EXPECT_EQ(p->mState, PS_SWINGFIRED);
        EXPECT_EQ(p->mAnim, 282);
        EXPECT_EQ(p->mOnWebLine, 1);
        EXPECT_EQ(p->mVel.y, vy > 0 ? 0 : vy);
        delete p;
    }
}

// The dome's wave passes over the objects the hero can pick up.
TEST_F(CWebLimitsTest, TheDomeWaveLeavesPickUpObjectsAlone) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    struct CCounting : CItem {
        int32_t Hit(HITINFO*) override { return ++hits; }
        int32_t hits = 0;
    };
    auto* pCrate = new CCounting;
    pCrate->mType = MANIPOB;
    pCrate->mPos = CVector(100 * U, 50 * U, 0);
    pCrate->mItemFlags |= CItem::ITEMFLAG_TARGETABLE;
    pCrate->AddToList(&EnvironmentalObjectList);
    auto* pOther = new CCounting;
    pOther->mPos = pCrate->mPos;
    pOther->mItemFlags |= CItem::ITEMFLAG_TARGETABLE;
    pOther->AddToList(&EnvironmentalObjectList);
    auto* pWave = new CDomeShockWave(0);
    pWave->Update();
    EXPECT_EQ(pCrate->hits, 0);
    EXPECT_EQ(pOther->hits, 1);
    p->RemoveFromList(&MechList);
    delete p;
}

// A dive that lands less than 120 ticks after the one before waits (666) before he stands; after 120 he
// stands at once.
TEST_F(CWebLimitsTest, ADiveSoonAfterTheLastWaitsOnLanding) {
    for (const auto& [gap, landed] : {std::pair{119u, 666}, std::pair{120u, 0}}) {
        SCOPED_TRACE(gap);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_DIVE;
        p->SetMove(129, 0, -1);
        p->mAnimEnded = -1;
        p->mDiveLanded = 0;
        p->mDiveTarget = p->mPos - CVector(0, 100 * U, 0);  // above him: the dive is over
        p->mPrevDiveTick = 1000;
        p->mDiveTick = 1000 + gap;
        p->mLastHitState = 0;
        p->StateDive(-1);
        EXPECT_EQ(p->mDiveLanded, landed);
        EXPECT_EQ(p->mAnim, 130);
        EXPECT_EQ(p->mState, landed ? PS_DIVE : PS_STAND);
        delete p;
    }
}

// Seized, a mash count above 8 breaks free (animation 153); on one frame in eight the count drops first.
TEST_F(CWebLimitsTest, MoreThanEightPushesBreakFree) {
    struct SRow {
        int32_t count;
        bool drop;
        int32_t countAfter, anim;
    } rows[] = {{8, false, 8, 150}, {9, false, 9, 153}, {9, true, 8, 150}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.count);
        SCOPED_TRACE(row.drop);
        CPlayer* p = MakeHero(CVector());
        p->mState = PS_SEIZED;
        p->SetMove(150, 0, -1);
        p->mAnimEnded = -1;
        p->mSeizePoint = p->mPos;
        p->mMashCount = row.count;
        p->mMashLatches = 0;
        Hold(0);
        SeedFirstDraw(8, row.drop);
        p->StateSeized(-1);
        EXPECT_EQ(p->mMashCount, row.countAfter);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

// Counted tick by tick: a released line finishes on its 17th tick, a pulling one on its 65th.
TEST_F(CWebLimitsTest, ALineEndsOnTheTickPastItsTime) {
    for (const bool pull : {false, true}) {
        SCOPED_TRACE(pull);
        CPlayer* p = MakeHero(CVector());
        p->AddToList(&MechList);
        auto* pWeb = new CYankWeb(0, 0);
        ASSERT_TRUE(pWeb->Fire(CVector(), CVector(0, 0, 500 * U), nullptr, 0, CVector()));
        if (pull)
            pWeb->Pull(CVector(), nullptr);
        else
            pWeb->Release();
        int32_t finished = -1;
        for (int32_t t = 1; t <= 100 && finished < 0; ++t) {
            GameTicks += 1;
            pWeb->Update();
            if (pWeb->mYankState == CYankWeb::FINISHED) finished = t;
        }
        EXPECT_EQ(finished, pull ? 65 : 17);
        delete pWeb;
        p->RemoveFromList(&MechList);
        delete p;
        Bit_DeleteAll();
    }
}

// A falling piece of web: each end moves by its speed, then its fall speed grows by 0x7390 an update.
TEST_F(CWebLimitsTest, AFallingPieceGainsSpeedByItsGravity) {
    auto* pPiece = new CFallingWebLine(CVector(0, 0, 0), CVector(400 * U, 0, 0), CVector(), CVector());
    const int32_t y0 = pPiece->mEnds[0].y;
    int32_t expected = y0, speed = 0;
    for (int32_t i = 0; i < 4; ++i) {
        pPiece->Update();
        expected += speed;
        speed += 0x7390;
        EXPECT_EQ(pPiece->mEnds[0].y, expected) << i;
        EXPECT_EQ(pPiece->mEnds[1].y, expected) << i;
        EXPECT_EQ(pPiece->mEndVel[0].y, speed) << i;
    }
    Bit_DeleteAll();
}

// A falling piece aims at an eighth of its first length and closes a sixteenth of what is left an update.
TEST_F(CWebLimitsTest, AFallingPieceShrinksTowardAnEighth) {
    auto* pPiece = new CFallingWebLine(CVector(0, 0, 0), CVector(400 * U, 0, 0), CVector(), CVector());
    EXPECT_EQ(pPiece->mRestLength, 50);
    pPiece->Update();
    EXPECT_EQ(Vec_Distance(pPiece->mEnds[0], pPiece->mEnds[1]), 400 - (400 - 50) / 16);
    Bit_DeleteAll();
}

// Only the trap shot's line jitters its glints.
TEST_F(CWebLimitsTest, OnlyATrapLineJitters) {
    for (const auto& [kind, jitter] : {std::pair{uint8_t(1), 1}, std::pair{uint8_t(2), 0}, std::pair{uint8_t(8), 0}}) {
        SCOPED_TRACE(int(kind));
        CPlayer* p = MakeHero(CVector());
        p->AddToList(&MechList);
        p->mWebKind = kind;
        auto* pWeb = new CYankWeb(0, 0);
        ASSERT_TRUE(pWeb->Fire(CVector(), CVector(0, 0, 500 * U), nullptr, 0, CVector()));
        ASSERT_NE(pWeb->mpLine, nullptr);
        EXPECT_EQ(pWeb->mpLine->mJitter, jitter);
        delete pWeb;
        p->RemoveFromList(&MechList);
        delete p;
        Bit_DeleteAll();
    }
}

// The swing sets the hero's frame from its phase: frames x (phase - 2048) >> 11.
TEST_F(CWebLimitsTest, TheSwingFrameFollowsThePhase) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    SMatrix frame{};
    frame.m[0][0] = frame.m[1][1] = frame.m[2][2] = 4096;
    auto* pSwing = new CSwingWeb(CVector(), 3600, frame, CVector(0, 4096, 0), 0);
    for (const auto& [phase, at] : {std::pair{2048, 0}, std::pair{3072, 10}, std::pair{4095, 19}, std::pair{2150, 0}}) {
        pSwing->mPhase = phase;
        pSwing->SetSwingFrame(20);
        EXPECT_EQ(p->mFrame, at) << phase;
    }
    delete pSwing;
    p->RemoveFromList(&MechList);
    delete p;
}

// A pull wrap (kind 1) on a baddy of size a climbs in six steps to (a / 3 - a) / 2, then to a new target
// of Rand_Int(2a / 3) - a / 3 in six more; the angle turns 256 each step.
TEST_F(CWebLimitsTest, APullWrapPicksItsHeightsInTheUpperThirds) {
    auto* pBaddy = new CStubBaddy(CVector());
    pBaddy->mSuperBytes[0] = 120;
    pBaddy->mSuperBytes[1] = 30;
    Rand_Seed(77);
    auto* pWrap = new CTrapWebEffect(pBaddy, 1);
    const int32_t first = (120 / 3 - 120) / 2;
    EXPECT_EQ(pWrap->mHeightStep, first / 6);
    for (int32_t i = 0; i < 6; ++i)
        pWrap->NextWrapHeight();
    EXPECT_EQ(pWrap->mHeight, 6 * (first / 6));
    EXPECT_EQ(pWrap->mAngle, 6 * 256);
    // The same draw again: the one the sixth step took.
    Rand_Seed(77);
    const int32_t target = Rand_Int(2 * 120 / 3) - 120 / 3;
    EXPECT_EQ(pWrap->mHeightStep, (target - pWrap->mHeight) / 6);
    EXPECT_EQ(pWrap->mStepsLeft, 6);
    pWrap->Break();
}

// A fire wrap's pulse turns 80 a frame: the baddy's red is 206 + sine x 100 / 4096 below a sine of 2048,
// else 255; the tint deepens 8 a frame.
TEST_F(CWebLimitsTest, AFireWrapPulsesByEighty) {
    LoadXennyStandIn();
    auto* pBaddy = new CStubBaddy(CVector());
    auto* pWrap = new CTrapWebEffect(pBaddy, 0);
    pWrap->mFire = 1;
    for (int32_t k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        pWrap->Update();
        EXPECT_EQ(pWrap->mPulse, 80 * k);
        EXPECT_EQ(pWrap->mTint, 8 * k);
        const int32_t s = Math_Sin(80 * k);
        EXPECT_EQ(int32_t(pBaddy->mColour & 0xff), s < 2048 ? 206 + s * 100 / 4096 : 255);
    }
    pWrap->Break();
}

// A web ball ends on the tick its life runs out, leaving a ring of 3216 growing 316 a frame.
TEST_F(CWebLimitsTest, AWebBallEndsWhenItsLifeIsFlown) {
    CPlayer* p = MakeHero(CVector());
    p->AddToList(&MechList);
    auto* pBall = new CImpactWeb(CVector(), CSVector(0, 0, 0), 40 * U, 10, 10);
    ASSERT_EQ(pBall->mLife, 10);
    int32_t ended = -1;
    for (int32_t t = 1; t <= 20 && ended < 0; ++t) {
        GameTicks += 1;
        pBall->Update();
        if (pBall->mDead) ended = t;
    }
    EXPECT_EQ(ended, 10);
    const CImpactRing* pRing = nullptr;
    for (CBit* b = FlatBitList; b; b = b->mpNext)
        if (auto* r = dynamic_cast<CImpactRing*>(b)) pRing = r;
    ASSERT_NE(pRing, nullptr);
    EXPECT_EQ(pRing->mFinalSize, 3216);
    EXPECT_EQ(pRing->mGrowRate, 316);
    Bit_DeleteAll();
    p->RemoveFromList(&MechList);
    delete p;
}

// A line set vibrating starts at level 20 and loses its decay, 1, an update.
TEST_F(CWebLimitsTest, AVibrationStartsAtTwenty) {
    auto* pLine = new CWebLine(CVector(), CVector(800 * U, 0, 0));
    pLine->mTwang = 1;
    pLine->Update();
    EXPECT_EQ(pLine->mTwang, 0);
    EXPECT_EQ(pLine->mTwangLevel, 19);
    pLine->Update();
    EXPECT_EQ(pLine->mTwangLevel, 18);
    Bit_DeleteAll();
}

// A dropped swing line fades: each channel above 10 loses 10, the rest stay.
TEST_F(CWebLimitsTest, ADroppedLineFadesByTenAChannelAboveTen) {
    auto* pLine = new CReleasedWebLine(CVector(), CVector(800 * U, 0, 0));
    pLine->mLineColour = 0x550b0a0c;
    pLine->Update();
    EXPECT_EQ(pLine->mLineColour, 0x55010a02u);
    Bit_DeleteAll();
}

// The marker over the target: type 503, radius 100, above the target by its height, turning 16 a tick.
TEST_F(CWebLimitsTest, TheTargetMarkerStandsAboveTheTarget) {
    CPlayer* p = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(p->mPos - p->mForward * 500);
    pBaddy->mItemFlags |= CItem::ITEMFLAG_TARGETABLE;
    pBaddy->mSuperBytes[0] = 90;
    p->mFrames = 2;
    p->UpdateTargetMarker();
    ASSERT_NE(p->mpTargetMarker, nullptr);
    EXPECT_EQ(p->GetTarget(), pBaddy);
    EXPECT_EQ(p->mpTargetMarker->mType, 503);
    EXPECT_EQ(p->mpTargetMarker->mRadius, 100);
    EXPECT_EQ(p->mpTargetMarker->mPos, pBaddy->mPos - CVector(0, 90 * U, 0));
    EXPECT_EQ(p->mpTargetMarker->mAngles.y, 32);
    delete p;
}

// Held and not mashing, the count drops on exactly the frames whose draw of Rand_Int(8) is 0.
TEST_F(CWebLimitsTest, TheMashCountDropsOnADrawOfZeroInEight) {
    CPlayer* p = MakeHero(CVector());
    p->mState = PS_SEIZED;
    p->SetMove(150, 0, -1);
    p->mAnimEnded = -1;
    p->mSeizePoint = p->mPos;
    p->mMashCount = 1000;
    Hold(0);
    Rand_Seed(12345);
    for (int32_t i = 0; i < 200; ++i)
        p->StateSeized(-1);
    Rand_Seed(12345);
    int32_t drops = 0;
    for (int32_t i = 0; i < 200; ++i)
        drops += Rand_Int(8) == 0;
    EXPECT_EQ(p->mMashCount, 1000 - drops);
    delete p;
}

// A dive ends when the target is no longer below (d.y under 1, whole units) or when a hit less than 6
// ticks old knocks him out of it.
TEST_F(CWebLimitsTest, ADiveEndsLevelWithTheTargetOrOnAFreshHit) {
    struct SRow {
        int32_t below;       // the target this far below him
        uint32_t hitAgo;     // a hit in the dive this many ticks ago (0: none)
        uint32_t state;
        int32_t anim;
    } rows[] = {
        {0, 0, PS_STAND, 130}, {1, 0, PS_DIVE, 129}, {500, 5, PS_FALL, 175}, {500, 6, PS_DIVE, 129},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.below);
        SCOPED_TRACE(row.hitAgo);
        CPlayer* p = MakeHero(CVector(0, -2000 * U, 0));
        p->mState = PS_DIVE;
        p->SetMove(129, 0, -1);
        p->mAnimEnded = -1;
        p->mDiveLanded = 0;
        p->mContact = 0;
        p->mDiveTarget = p->mPos + CVector(300 * U, row.below * U, 0);
        p->mPrevDiveTick = 0;
        p->mDiveTick = 1000;
        GameTicks = 2000;
        p->mLastHitState = row.hitAgo ? uint32_t(PS_DIVE) : 0u;
        p->mLastHitTick = 2000 - row.hitAgo;
        p->StateDive(-1);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mAnim, row.anim);
        delete p;
    }
}

// In target mode the aim keeps its world direction: the heading's change is taken off the aim yaw, a
// change beyond 512 either way counted 4096 the other way; on a ceiling it is added.
TEST_F(CWebLimitsTest, TheAimTakesTheHeadingChangeWrappedBeyond512) {
    struct SRow {
        int32_t change;
        uint8_t ceiling;
        int32_t yaw;
    } rows[] = {{512, 0, -512}, {513, 0, -(513 - 4096)}, {-512, 0, 512}, {-513, 0, -(-513 + 4096)}, {100, 1, 100}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.change);
        CPlayer* p = MakeHero(CVector());
        p->mInTargetMode = 1;
        p->mOnCeiling = row.ceiling;
        const int32_t heading = p->GetHeading();
        p->mLastAimHeading = heading - row.change;
        AimYaw = AimYawLag = AimPitch = AimPitchLag = 0;
        p->UpdateTargetMode();
        EXPECT_EQ(AimYaw, row.yaw);
        EXPECT_EQ(p->mLastAimHeading, heading);
        AimYaw = AimYawLag = AimPitch = AimPitchLag = 0;
        p->mInTargetMode = 0;
        delete p;
    }
}

// The eye comes in to three quarters of the way to a surface between it and the hero more than 15 units
// away; a nearer one leaves it where it is.
TEST_F(CWebLimitsTest, TheEyeComesInBeforeASurfaceBeyondFifteenUnits) {
    for (const int32_t above : {100, 40, 17, 16, 15, 14}) {
        SCOPED_TRACE(above);
        const ByteVec ceiling =
            FaceModel({{{-1000, 0, -1000}, {1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}}}, {0, 4096, 0});
        SetEnviro({ceiling}, {CVector(0, -above * U, 0)});
        CPlayer* p = MakeHero(CVector());
        p->mInTargetMode = 1;
        p->mEyeOffset = CVector(0, -200 * U, 0);
        p->mLastAimHeading = p->GetHeading();
        SLineCheck up = {};
        ASSERT_TRUE(Player_Probe(up, p->mPos, p->mPos + p->mEyeOffset));
        const bool pulled = (up.mHitPoint - p->mPos).Length() > 15;
        EXPECT_EQ(pulled, above > 16 || (above == 16 && (up.mHitPoint - p->mPos).Length() == 16));
        p->UpdateTargetMode();
        EXPECT_EQ(p->mEyePoint, pulled ? p->mPos + (up.mHitPoint - p->mPos) * 3 / 4 : p->mPos + p->mEyeOffset);
        AimYaw = AimYawLag = AimPitch = AimPitchLag = 0;
        p->mInTargetMode = 0;
        delete p;
    }
}

// The hero's web shots: what a shot costs and returns, the web ball's flight, the trap shot held on a
// webbed enemy, a pull line on a switch, the web grab, the yank arc and the target choice.
#include "hero/player_internal.h"
#include "tests/hero/web_fixture.h"
#include "world/base/object_types.h"
#include "world/objects/switch.h"

namespace {
// Pad scripts take a mask of buttons, so the button number is turned into its bit here.
constexpr uint32_t HOLD_WEB = 1u << BTN_WEB;
const CVector STAND(-500 * U, -96 * U, 0);  // on the test level's floor

// Adds counters for the bits a shot creates and guards AnimFollowTable. That table is global and
// the grab punch test writes to it, so a change left in place would leak into later tests.
class CShotTest : public CWebTest {
protected:
    void SetUp() override {
        CWebTest::SetUp();
        // The copy must be taken before the test body runs; the field has the shape of two follow
        // entries for MAX_ANIMS animations.
        std::memcpy(mSavedFollow, AnimFollowTable, sizeof(mSavedFollow));
    }
    void TearDown() override {
        std::memcpy(AnimFollowTable, mSavedFollow, sizeof(mSavedFollow));
        CWebTest::TearDown();
    }
    // Declaring a Count here hides the base class's overloads of the same name, which is why the
    // using line below brings them back.
    static int32_t Count(CBit* pList, auto pred) { return CountBits(pList, pred); }
    using CWebTest::Count;
    // The list is shared by several kinds of bit, so the type is tested by dynamic_cast; the
    // length of the list would count rings as balls.
    static int32_t Balls() {
        return Count(FlatBitList, [](CBit* p) { return dynamic_cast<CImpactWeb*>(p) != nullptr; });
    }
    static int32_t Rings() {
        return Count(FlatBitList, [](CBit* p) { return dynamic_cast<CImpactRing*>(p) != nullptr; });
    }
    static int32_t Craters() {
        return Count(QuadBitList, [](CBit* p) { return dynamic_cast<CWebBallCrater*>(p) != nullptr; });
    }
    // A frame here is 2 ticks. Reaping after the update takes the dead bits off the lists, so the
    // counters see live ones.
    static void RunBits(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            GameTicks += 2;
            Bit_UpdateAll();
            Bit_Reap();
        }
    }
    // The hero after his first frame on the floor, and a point d units in front of him.
    CPlayer* Ready() {
        CPlayer* p = MakeHero(STAND);
        Frame(p, {}, 0);
        // Cleared so that a script's buttons act from frame 1, which is where the tests begin
        // their loops.
        p->mIgnoreInputFrames = 0;
        return p;
    }
    // The hero faces against mForward, hence the minus. A plus would put the point behind his
    // back.
    static CVector Front(const CPlayer* p, int32_t d) { return p->mPos - p->mForward * d; }
    // Holds the table as it was before the test, for TearDown to put back.
    uint16_t mSavedFollow[MAX_ANIMS][2];
};

// A shot needs more fluid than it costs. In animation 139 the cost is 300 although 900 is passed
// in: 301 fires and leaves 1, while 300 returns 1, makes no ball and keeps its fluid. In animation
// 0 the passed 900 counts, so the same edge lies between 901 and 900.
TEST_F(CShotTest, AWebBallCosts300FromTheComboAnd900Otherwise) {
    struct SRow {
        int32_t anim;
        int32_t fluid;
        int32_t result;
        int32_t balls;
    };
    for (const SRow& row : {SRow{139, 301, 0, 1}, SRow{139, 300, 1, 0}, SRow{0, 901, 0, 1}, SRow{0, 900, 1, 0}}) {
        // Animation and fluid are packed into one number to name the row, such as 1390301 for
        // animation 139 with 301 of fluid.
        SCOPED_TRACE(row.anim * 10000 + row.fluid);
        CPlayer* pHero = MakeHero(CVector());
        pHero->mAnim = uint16_t(row.anim);
        pHero->mWebFluid = row.fluid;
        // With no cartridges in hand the result rests on the fluid alone.
        pHero->mNumCartridges = 0;
        EXPECT_EQ(pHero->FireWeb(0, 900, CVector(0, 0, 1000 * U), 0, nullptr), row.result);
        EXPECT_EQ(Balls(), row.balls);
        EXPECT_EQ(pHero->mWebFluid, row.result ? row.fluid : 1);
        delete pHero;
        // Balls of this row must go before the next one, which counts from zero again.
        Bit_DeleteAll();
    }
}

// No level is set and no baddy stands in the way, so the ball ends by itself within 70 updates.
// The ring outlasts it, which is why it is counted twice: still there after 70 updates, gone after
// 90.
TEST_F(CShotTest, ABallThatMeetsNothingLeavesOnlyTheRing) {
    CPlayer* pHero = MakeHero(CVector());
    pHero->FireWeb(0, 900, CVector(0, 0, 5000 * U), 0, nullptr);
    ASSERT_EQ(Balls(), 1);
    RunBits(70);
    EXPECT_EQ(Balls(), 0);
    EXPECT_EQ(Craters(), 0);
    EXPECT_EQ(Strands(), 0);
    EXPECT_EQ(Rings(), 1);
    RunBits(20);
    EXPECT_EQ(Rings(), 0) << "the ring grows past its size and dies";
}

TEST_F(CShotTest, ABallOnTheFloorLeavesACrater) {
    SetLevel();
    CPlayer* pHero = MakeHero(CVector(0, -200 * U, 0));
    CSVector angles;
    // Y grows downwards, so going from -200 to 100 is 300 units down for 300 along z, a dive at 45
    // degrees into the floor.
    Math_AnglesToPoint(angles, CVector(0, -200 * U, 0), CVector(0, 100 * U, 300 * U));
    // The ball is built directly to choose its angles; the 32 is its speed, which must not be
    // zero.
    new CImpactWeb(CVector(0, -200 * U, 0), angles, 32, 50, 120);
    RunBits(8);
    EXPECT_EQ(Balls(), 0);
    EXPECT_EQ(Craters(), 1);
    EXPECT_EQ(Rings(), 1);
    // That makes 28 updates in all, fewer than the 31 the crater holds for, so it must still be
    // there whichever update it landed on.
    RunBits(20);
    EXPECT_EQ(Rings(), 0);
    EXPECT_EQ(Craters(), 1) << "the crater holds for 31 updates after the one that arms it";
    // Now 68 updates have run. The longest case is 8 to land, 1 to arm, 31 held and 8 to fade, 48
    // in total, which leaves 20 to spare.
    RunBits(40);
    EXPECT_EQ(Craters(), 0) << "then fades 3 a channel an update: its grey 22 is black within 8";
    (void)pHero;
}

// The ball is updated 10 times but may strike once, so the number of hits is asserted before the
// first is read. The direction gets a tolerance of 2 on z for fixed-point rounding, while y must
// be exactly 0 to keep the slide level.
TEST_F(CShotTest, ABallThatHitsABaddySlidesItAndDropsStrands) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 300 * U));
    pHero->FireWeb(0, 900, CVector(0, 0, 1000 * U), 0, nullptr);
    RunBits(10);
    ASSERT_EQ(pBaddy->mHits.size(), 1u);
    const HITINFO& hit = pBaddy->mHits[0];
    EXPECT_EQ(hit.mFlags, 30);
    EXPECT_EQ(hit.mKind, 6);
    EXPECT_EQ(hit.mDamage, 50);
    EXPECT_EQ(hit.mSlideSpeed, 300);
    EXPECT_EQ(hit.mSlideFrames, 12);
    EXPECT_NEAR(hit.mDirection.z, 4096, 2);
    EXPECT_EQ(hit.mDirection.y, 0);
    EXPECT_EQ(Strands(), 30);
    EXPECT_EQ(pHero->mRecentActionTicks, 360);
}

TEST_F(CShotTest, WithoutWebDebrisAHitDropsNoStrands) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 300 * U));
    // The switch is global. It is turned back on right after the updates, so that later tests get
    // their strands.
    WebDebrisOn = 0;
    pHero->FireWeb(0, 900, CVector(0, 0, 1000 * U), 0, nullptr);
    RunBits(10);
    WebDebrisOn = 1;
    EXPECT_EQ(pBaddy->mHits.size(), 1u);
    EXPECT_EQ(Strands(), 0);
}

// The first argument of 1 fires along the line in mpYankWeb, which therefore has to exist before
// the call. A baddy with the immune flag gives result 8 and the line is let go, yet the 600 is
// still paid: 4096 - 600 = 3496.
TEST_F(CShotTest, APullShotAtABaddyThatRefusesTheWebReleasesTheLine) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 600 * U));
    pBaddy->mBaddyFlags |= CBaddy::BADDYFLAG_WEB_IMMUNE;
    pHero->mhTarget = Mem_MakeHandle(pBaddy);
    pHero->mWebKind = 2;
    pHero->mpYankWeb = new CYankWeb(0, 0);
    EXPECT_EQ(pHero->FireWeb(1, 600, CVector(), 0, nullptr), 8);
    EXPECT_EQ(pHero->mpYankWeb->mYankState, CYankWeb::RELEASED);
    EXPECT_EQ(pHero->mWebFluid, 4096 - 600);
}

// The same shot as at the immune baddy, without the flag: the result is 2 instead of 8, the line
// keeps the baddy as its contact and bit 8 is set in his flags.
TEST_F(CShotTest, APullShotAtAWillingBaddyHoldsIt) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 600 * U));
    pHero->mhTarget = Mem_MakeHandle(pBaddy);
    pHero->mWebKind = 2;
    pHero->mpYankWeb = new CYankWeb(0, 0);
    EXPECT_EQ(pHero->FireWeb(1, 600, CVector(), 0, nullptr), 2);
    EXPECT_TRUE(pBaddy->mBaddyFlags & 8);
    EXPECT_EQ(pHero->mpYankWeb->Contact(), pBaddy);
}

TEST_F(CShotTest, ATrapShotWrapsABaddyThatTakesTheHit) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 600 * U));
    pHero->mhTarget = Mem_MakeHandle(pBaddy);
    // Kind 1 makes the line shot a trap, where kind 2 makes it a pull.
    pHero->mWebKind = 1;
    pHero->mpYankWeb = new CYankWeb(0, 0);
    EXPECT_EQ(pHero->FireWeb(1, 256, CVector(), 0, nullptr), 2);
    // The wrap is reached through the handle kept on the baddy, and the cast is unchecked, so the
    // null test has to come before its points are read.
    auto* pTrap = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[0]));
    ASSERT_NE(pTrap, nullptr);
    EXPECT_EQ(pTrap->NumPoints(), 8);
}

// Holding the web button keeps the trap shot at frame 5 and spends 128 fluid a frame on the enemy.
TEST_F(CShotTest, AHeldTrapShotStaysAtFrame5AndSpends128AFrame) {
    // Animation 250 is given 20 frames, so it could run well past 5 in the 29 frames played.
    // Without the hold the frame check would fail.
    SetHeroRig({{250, 20}});
    SetLevel();
    GameTicks = 1000;
    CPlayer* pHero = Ready();
    auto* pBaddy = new CStubBaddy(Front(pHero, 600));
    const std::vector<SPadScript> script = {{0, HOLD_WEB, 0, 0}};
    std::vector<int32_t> frames, fluid;
    for (int32_t t = 1; t < 30; ++t) {
        Frame(pHero, script, t);
        frames.push_back(pHero->mFrame);
        fluid.push_back(pHero->mWebFluid);
    }
    ASSERT_EQ(pHero->mState, PS_TRAPSHOT);
    ASSERT_NE(pHero->mpYankWeb, nullptr);
    EXPECT_EQ(pHero->mpYankWeb->Contact(), pBaddy);
    EXPECT_EQ(frames.back(), 5);
    // The last two samples are compared because the shot has settled by then; earlier ones include
    // the frames before the hold. Even 128 for all 29 frames is 3712, less than a full 4096, so
    // the fluid need not run out first.
    EXPECT_EQ(frames[frames.size() - 2], 5);
    EXPECT_EQ(fluid[fluid.size() - 2] - fluid.back(), 128);
}

// The hero is put straight into the pull shot with no baddy as target; the switch 600 units ahead
// is what the line meets.
TEST_F(CShotTest, APullLineOnASwitchDoesNotPull) {
    SetHeroRig({{252, 8}});
    SetLevel();
    CPlayer* pHero = Ready();
    auto* pSwitch = new CSwitch(nullptr, CItem::NO_NODE);
    pSwitch->mState = CSwitch::UP;
    pSwitch->mUpPos = Front(pHero, 600);
    pHero->mWebKind = 2;
    pHero->mState = PS_PULLSHOT;
    pHero->SetMove(252, 0, -1);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}};
    // The state is kept for each frame, since a pull that began and ended within the loop would
    // not show in the last state.
    std::vector<uint32_t> states;
    for (int32_t t = 1; t < 12; ++t) {
        Frame(pHero, script, t);
        states.push_back(pHero->mState);
    }
    EXPECT_EQ(pSwitch->mState, CSwitch::DOWN) << "the line pressed the switch";
    EXPECT_EQ(std::count(states.begin(), states.end(), PS_PULLING), 0);
    // A pull goes on to animation 254, as the full pull test further down shows. Here the shot
    // goes to 253 and the line is released.
    EXPECT_EQ(pHero->mAnim, 253);
    ASSERT_NE(pHero->mpYankWeb, nullptr);
    EXPECT_EQ(pHero->mpYankWeb->mYankState, CYankWeb::RELEASED);
}

// Both rows play the same punch press on frame 2 and differ in the enemy's type alone. The THUG
// row proves that the press does reach the grab, so the THRAKUL row cannot pass merely because the
// input was missed.
TEST_F(CShotTest, AWebGrabOnThrakulNeverTurnsIntoPunches) {
    struct SRow {
        uint16_t type;
        uint32_t state;
    };
    for (const SRow& row : {SRow{THRAKUL, PS_WEBGRAB}, SRow{THUG, PS_GRABPUNCH}}) {
        SCOPED_TRACE(row.type);
        SetLevel();
        CPlayer* pHero = Ready();
        auto* pBaddy = new CStubBaddy(Front(pHero, 100));
        pBaddy->mType = row.type;
        pHero->mhGrabbed = Mem_MakeHandle(pBaddy);
        pHero->mState = PS_WEBGRAB;
        pHero->mGrabTick = GameTicks;
        pHero->SetMove(123, 0, -1);
        const std::vector<SPadScript> script = {{0, 0, 0, 0}, {2, 1u << BTN_PUNCH, 0, 0}};
        for (int32_t t = 1; t < 4; ++t)
            Frame(pHero, script, t);
        EXPECT_EQ(pHero->mState, row.state);
        // Hero, baddy and bits are removed by hand so that the next row starts with an empty
        // level.
        delete pHero;
        delete pBaddy;
        Bit_DeleteAll();
    }
}

// While the enemy accepts, he is sent to a point 32 units in front of the hero, though he started
// at 150, and the hero stays in animation 120.
TEST_F(CShotTest, TheWebGrabHoldsAWillingEnemyInFront) {
    SetLevel();
    CPlayer* pHero = Ready();
    auto* pBaddy = new CStubBaddy(Front(pHero, 150));
    pHero->mhGrabbed = Mem_MakeHandle(pBaddy);
    pHero->mState = PS_WEBGRAB;
    pHero->SetMove(120, 0, -1);
    Frame(pHero, {{0, 0, 0, 0}}, 1);
    EXPECT_EQ(pBaddy->mGoTos, 1);
    EXPECT_EQ(pBaddy->mGoToPoint, Front(pHero, 32));
    EXPECT_EQ(pHero->mAnim, 120);
    // Once the enemy refuses to be moved, a single frame is enough to change the animation to 121
    // and drop the grab handle.
    pBaddy->mAcceptGoTo = false;
    Frame(pHero, {{0, 0, 0, 0}}, 2);
    EXPECT_EQ(pHero->mAnim, 121);
    EXPECT_EQ(Mem_GetHandlePtr(pHero->mhGrabbed), nullptr);
}

// The limit is inclusive: a contact 128 units above the hero gives an arc and one at 129 gives
// null.
TEST_F(CShotTest, TheYankArcNeedsTheContactWithin128UnitsOfHeight) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(0, -128 * U, 1000 * U));
    pHero->mWebKind = 1;
    pHero->mpYankWeb = new CYankWeb(0, 0);
    pHero->mpYankWeb->Fire(CVector(), pBaddy->mPos, pBaddy, 0, CVector());
    CVector* pArc = pHero->BuildYankArc();
    ASSERT_NE(pArc, nullptr);
    // The contact's height is left out of the first point; it lies 1000 units ahead at the hero's
    // own height.
    EXPECT_EQ(pArc[0], CVector(0, 0, 1000 * U));
    // A step turns by 256 of 4096, so point 4 is at 1024, a quarter turn. The sine is then 4096
    // and the point lies 256 units up, the top of the arc.
    EXPECT_EQ(pArc[4].y, -Math_Sin(1024) * 256);
    // The reach shrinks in steps of (1000 - 256) / 7 = 106, and four of them are gone by point 7:
    // 1000 - 424 = 576. The angle there is 1792, or 157.5 degrees, whose cosine is negative, so z
    // ends about 532 units behind the hero.
    const int32_t d7 = 1000 - 4 * ((1000 - 256) / 7);
    EXPECT_EQ(pArc[7].z, (d7 * Math_Cos(7 * 256) >> 12) * 4096);
    // The array belongs to the caller, who has to free it.
    Mem_Delete(pArc);
    // The baddy is moved after the line was fired, and the result changes with him: the arc
    // follows the contact's present position.
    pBaddy->mPos.y = -129 * U;
    EXPECT_EQ(pHero->BuildYankArc(), nullptr);
}

TEST_F(CShotTest, TheTargetIsTheBestBaddyInFront) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBehind = new CStubBaddy(CVector(0, 0, -300 * U));
    auto* pFar = new CStubBaddy(CVector(0, 0, 1500 * U));
    auto* pNear = new CStubBaddy(CVector(100 * U, 0, 500 * U));
    EXPECT_EQ(Move_FindTarget(pHero, 2048, 2896, 4096, 4096), pNear);
    // Clearing the targetable flag takes the nearest baddy out of the choice without deleting him,
    // so the next best, at 1500 units, comes up.
    pNear->mItemFlags &= ~CItem::ITEMFLAG_TARGETABLE;
    EXPECT_EQ(Move_FindTarget(pHero, 2048, 2896, 4096, 4096), pFar);
    EXPECT_EQ(Move_FindTarget(pHero, 1024, -4096, 4096, 0), pBehind);
    pHero->UpdateTargetMarker();
    ASSERT_NE(pHero->mpTargetMarker, nullptr);
    EXPECT_EQ(pHero->mpTargetMarker->mType, 503);
    EXPECT_EQ(pHero->GetTarget(), pFar);
    // The baddy behind can still be targeted, but the marker's search does not take him, so both
    // the marker and the target become null.
    pFar->mItemFlags &= ~CItem::ITEMFLAG_TARGETABLE;
    pHero->UpdateTargetMarker();
    EXPECT_EQ(pHero->mpTargetMarker, nullptr);
    EXPECT_EQ(pHero->GetTarget(), nullptr);
}
}  // namespace

namespace {
// The hero webs a stub baddy with the stick back and pulls it in: pull shot, the line held, the pull
// given once with the straight throw, and the rope that follows the baddy.
TEST_F(CShotTest, TheHeroWebsAndPullsABaddy) {
    SetLevel();
    GameTicks = 1000;
    CPlayer* pHero = Ready();
    auto* pBaddy = new CStubBaddy(Front(pHero, 600));
    // The web button goes down on frame 1 with the stick at 100 and both are released on frame 3,
    // before the pull is over.
    const std::vector<SPadScript> script = {{1, HOLD_WEB, 100, 0}, {3, 0, 0, 0}};
    std::vector<uint32_t> states;
    std::vector<int32_t> anims;
    CYankWeb* pLine = nullptr;
    for (int32_t t = 1; t < 40; ++t) {
        Frame(pHero, script, t);
        // The hero gives up his pointer once the pull is done, so the line is remembered here to
        // prove there was one.
        if (pHero->mpYankWeb) pLine = pHero->mpYankWeb;
        // A value is added when it differs from the last, which turns 39 frames into the bare
        // sequence of states and animations.
        if (states.empty() || states.back() != pHero->mState) states.push_back(pHero->mState);
        if (anims.empty() || anims.back() != pHero->mAnim) anims.push_back(pHero->mAnim);
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{PS_PULLSHOT, PS_PULLING, PS_STAND}));
    EXPECT_EQ(anims, (std::vector<int32_t>{252, 254, 259, 0}));
    EXPECT_EQ(pBaddy->mYanks, 1);
    EXPECT_TRUE(pBaddy->mBaddyFlags & 8) << "the web message held it";
    // The hero's front lies against mForward, so a velocity along it brings the baddy towards him,
    // with half as much lift.
    EXPECT_EQ(pBaddy->mYankVelocity, pHero->mForward * 32 + pHero->mUp * 16);
    EXPECT_EQ(pHero->mpYankWeb, nullptr) << "the pulled line lives on in the web list";
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pHero->mWebFluid, 4096 - 600);
}

TEST_F(CShotTest, TheGrabKickHitsOnceFromFrame16) {
    SetHeroRig({{124, 20}});
    SetLevel();
    CPlayer* pHero = Ready();
    auto* pBaddy = new CStubBaddy(Front(pHero, 100));
    pHero->mhGrabbed = Mem_MakeHandle(pBaddy);
    pHero->mState = PS_GRABKICK;
    pHero->SetMove(124, 0, -1);
    std::vector<int32_t> hitFrames;
    for (int32_t t = 1; t < 30; ++t) {
        // Comparing the number of hits before and after the frame ties a hit to the frame shown at
        // that moment. The list {16} then proves the timing and the single hit together.
        const size_t before = pBaddy->mHits.size();
        Frame(pHero, {}, t);
        if (pBaddy->mHits.size() != before) hitFrames.push_back(pHero->mFrame);
    }
    EXPECT_EQ(hitFrames, (std::vector<int32_t>{16}));
    ASSERT_EQ(pBaddy->mHits.size(), 1u);
    EXPECT_EQ(pBaddy->mHits[0].mKind, 2);
    EXPECT_EQ(pBaddy->mHits[0].mDamage, 70);
    EXPECT_EQ(pBaddy->mHits[0].mSlideSpeed, 600);
    EXPECT_GT(pHero->mRecentActionTicks, 300);
    EXPECT_EQ(pHero->mState, PS_STAND);
}

// Five frames without input land one punch and no second. A press while animation 128 waits starts
// 126 again, and a jump goes to 127 and drops the enemy.
TEST_F(CShotTest, GrabPunchesLandOnEachPunchAndJumpSpringsAway) {
    SetHeroRig({{126, 4}, {128, 4}});
    SetLevel();
    CPlayer* pHero = Ready();  // the hero builds the tables first
    AnimFollowTable[126][0] = 126;
    AnimFollowTable[126][1] = 128;  // the game's table waits for the next punch
    auto* pBaddy = new CStubBaddy(Front(pHero, 100));
    pHero->mhGrabbed = Mem_MakeHandle(pBaddy);
    pHero->mState = PS_GRABPUNCH;
    pHero->mGrabTick = GameTicks;
    pHero->SetMove(126, 0, -1);
    for (int32_t t = 1; t < 6; ++t)
        Frame(pHero, {}, t);
    ASSERT_EQ(pBaddy->mHits.size(), 1u);
    EXPECT_EQ(pBaddy->mHits[0].mKind, 3);
    EXPECT_EQ(pBaddy->mHits[0].mFlags, 6);
    EXPECT_EQ(pBaddy->mHits[0].mDamage, 20);
    // Set by hand, so the check of the next punch does not depend on how long the first one ran.
    pHero->SetMove(128, 0, -1);
    Frame(pHero, {{0, 1u << BTN_PUNCH, 0, 0}}, 6);
    EXPECT_EQ(pHero->mAnim, 126);
    Frame(pHero, {{0, 1u << BTN_JUMP, 0, 0}}, 7);
    EXPECT_EQ(pHero->mAnim, 127);
    EXPECT_EQ(Mem_GetHandlePtr(pHero->mhGrabbed), nullptr);
    EXPECT_EQ(pHero->mHeadLook, 1);
}

// No handle is ever set, so the grab finds nobody. The hero leaves through animation 127, the same
// one as for the jump, and a trace is written.
TEST_F(CShotTest, ALostGrabTargetIsReportedAndEndsThePunches) {
    SetLevel();
    CPlayer* pHero = Ready();
    pHero->mState = PS_GRABPUNCH;
    pHero->SetMove(126, 0, -1);
    Frame(pHero, {}, 1);
    EXPECT_EQ(pHero->mAnim, 127);
    EXPECT_FALSE(mCapture->Traces().empty());
}
}  // namespace

namespace {
// A zero speed or grow rate is reported and the bit dies at once instead of dividing by it.
TEST_F(CShotTest, AZeroSpeedBallAndAZeroRateRingDieAtOnce) {
    MakeHero(CVector());
    auto* pBall = new CImpactWeb(CVector(), CSVector(), 0, 50, 120);
    auto* pRing = new CImpactRing(CVector(), 200, 210, 255, 3216, 0);
    // The constructors mark the bits dead themselves, before any update. The objects stay
    // allocated until the reap below, so reading them here is valid.
    EXPECT_TRUE(pBall->mDead);
    EXPECT_TRUE(pRing->mDead);
    // Looks for the text anywhere inside a captured trace, so whatever else the message holds does
    // not matter.
    auto reported = [&](const std::string& text) {
        for (const std::string& t : mCapture->Traces())
            if (t.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("Zero speed sent to CImpactWeb"));
    EXPECT_TRUE(reported("Zero GrowRate sent to CImpactRing"));
    Bit_Reap();
    EXPECT_EQ(Balls() + Rings(), 0);
}
}  // namespace

namespace {
TEST_F(CShotTest, FireWebbingThrowsTheXenoformBallAndBurnsTheWrap) {
    LoadXennyStandIn();
    CPlayer* pHero = MakeHero(CVector());
    pHero->mFireWeb = 1;
    EXPECT_EQ(pHero->FireWeb(0, 900, CVector(0, 0, 1000 * U), 0, nullptr), 0);
    // The shot reports success with 0, as a plain ball does, but no CImpactWeb is made; the throw
    // shows up in XennyCalls.
    EXPECT_EQ(Balls(), 0);
    auto* pBaddy = new CStubBaddy(CVector(0, 0, 600 * U));
    Web_Trap(pBaddy, 1);
    // Updated once by hand, so the wrap adds exactly one call. The list is compared in order: the
    // throw's {2, 50} first, then the wrap's {5, 256}.
    static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[0]))->Update();
    EXPECT_EQ(XennyCalls, (std::vector<std::pair<int32_t, int32_t>>{{2, 50}, {5, 256}}));
}
}  // namespace

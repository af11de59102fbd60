// The Xenoform's behaviour: attack sectors, strikes by distance, the spit timer, knock-back and landing,
// the fire trap web, the wrestle's throw and the script point it cannot stretch to.
#include <set>

#include "core/util/utils.h"
#include "hero/web.h"
#include "tests/enemies/xenoform/xenny_fixture.h"
#include "world/action.h"

using namespace xenny_test;

class XennyStatesTest : public XennyTest {
protected:
    // A creature standing on the floor at (x, z) in the state, facing yaw 0, alert.
    CXenny* Standing(int32_t state, int32_t x = 0, int32_t z = 0) {
        CXenny* p = Make({x, -100, z});
        if (!p) return nullptr;
        p->mPos = CVector(x * U, -100 * U, z * U);
        p->mState = state;
        p->mSubState = 0;
        p->mPoolDelay = 100000;
        p->mStandY = p->mPos.y;
        p->mGroundY = 0;
        p->mSpecialAnims = 0;  // set A already
        p->mAlert = CXenny::ALERT;
        return p;
    }
    static void Frame(CXenny* p, int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            XennyTest::Frame(p);
            p->StepAnim();
        }
    }
    static void HeroAt(CPlayer* pHero, int32_t x, int32_t y, int32_t z) { pHero->mPos = CVector(x * U, y * U, z * U); }
};

TEST_F(XennyStatesTest, ThreeTakeTheSectorsAndAFourthWaits) {
    HeroAt(mpHero, 0, -100, 0);
    // From four sides: the sector whose yaw is nearest each one's own yaw to the hero.
    const int32_t places[4][2] = {{0, 800}, {700, -400}, {-700, -400}, {0, -800}};
    std::vector<CXenny*> all;
    for (const auto& at : places) {
        CXenny* p = Standing(9, at[0], at[1]);
        ASSERT_NE(p, nullptr);
        all.push_back(p);
    }
    for (CXenny* p : all) {
        p->mHeroDistStamp = 0;
        Frame(p);
    }
    uint32_t held = 0;
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(all[i]->mState, 4);
        ASSERT_NE(all[i]->mSectorBits, 0u);
        EXPECT_EQ(held & all[i]->mSectorBits, 0u);
        held |= all[i]->mSectorBits;
        CSVector toHero;
        Math_AnglesToPoint(toHero, all[i]->mPos, mpHero->mPos);
        EXPECT_LE(std::abs(Math_AngleDelta(toHero.y, all[i]->mSectorAngle)), 682 + 1365 / 2);
    }
    EXPECT_EQ(XennySectors, 7u);
    EXPECT_EQ(all[3]->mState, 4);  // none free
    EXPECT_EQ(all[3]->mSectorBits, 0u);
    // Back in state 4 it goes for a point again while the hero is within 1500 and level.
    all[3]->mHeroDistStamp = 0;
    Frame(all[3]);
    EXPECT_EQ(all[3]->mState, 9);
    // A sector given back is taken.
    delete all[0];
    Frame(all[3]);
    EXPECT_NE(all[3]->mSectorBits, 0u);
    for (int32_t i = 1; i < 4; ++i)
        delete all[i];
}

TEST_F(XennyStatesTest, StrikesByDistanceBandBendTheirLimbs) {
    struct SRow {
        int32_t distance;
        std::vector<int32_t> anims;  // the strikes the band may choose
    } rows[] = {
        {150, {15, 14}},
        {300, {15, 14, 41, 42, 16}},
        {400, {15, 14, 41, 42}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.distance);
        std::set<int32_t> seen;
        for (int32_t k = 0; k < 40; ++k) {
            CXenny* p = Standing(17);
            ASSERT_NE(p, nullptr);
            HeroAt(mpHero, 0, -100, -row.distance);  // straight ahead (yaw 0 looks along -z)
            p->mHeroDistStamp = 0;
            Frame(p, 3);
            ASSERT_NE(p->mSubState, 1) << "the turn never finished";
            seen.insert(p->mAnim);
            const int32_t sub = p->mAnim == 15 || p->mAnim == 41 ? 2 : p->mAnim == 16 ? 5 : 3;
            EXPECT_EQ(p->mSubState, sub);
            const uint32_t flag = sub == 2 ? CXenny::XF_BENT_A : sub == 3 ? CXenny::XF_BENT_B : CXenny::XF_BENT_C;
            // From frame 10 the limb pair bends.
            p->mFrame = 10;
            p->mAnimDone = 0;
            p->Attack();
            EXPECT_TRUE(p->mXennyFlags & flag);
            EXPECT_TRUE(p->mFlags & CItem::BODYFLAG_POSED);
            EXPECT_EQ(p->mCountdown, 1);  // the reach count
            delete p;
        }
        EXPECT_EQ(std::vector<int32_t>(seen.begin(), seen.end()), [&] {
            std::vector<int32_t> v = row.anims;
            std::sort(v.begin(), v.end());
            return v;
        }());
    }
}

TEST_F(XennyStatesTest, SpitTimerOfLevel1104LeadsToASpit) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    p->mLevelId = 0x1104;
    HeroAt(mpHero, 0, -100, 5000);
    mpHero->mTranslucent = 1;  // draws nothing else
    p->mSpitTimer = 599;
    Frame(p);
    EXPECT_NE(p->mState, 18);  // 600 is not above 600
    p->mState = 4;
    p->mSubState = 0;
    Frame(p);
    ASSERT_EQ(p->mState, 18);
    int32_t n = 0;
    while (p->mState == 18 && n++ < 100)
        Frame(p);
    EXPECT_EQ(p->mState, 4);
    EXPECT_EQ(CountBits<CXennySpit>(QuadBitList), 1);
    EXPECT_GT(p->mSpitTimer, 450 - 150);
    EXPECT_LE(p->mSpitTimer, 450 + 2);
    const std::vector<uint16_t> s = Sounds();
    EXPECT_NE(std::find(s.begin(), s.end(), uint16_t(XENNY_BANK | 348)), s.end());
}

TEST_F(XennyStatesTest, KnockBackRunsItsBudgetThenLands) {
    CXenny* p = Standing(11);
    ASSERT_NE(p, nullptr);
    HeroAt(mpHero, 0, -100, 2000);
    p->mVel = CVector(0, 0, 20 * U);
    p->mCounter = 5;  // the push's budget
    Frame(p);
    EXPECT_EQ(p->mSubState, 1);
    Frame(p, 5);
    EXPECT_EQ(p->mPos.z, 5 * 20 * U);
    EXPECT_EQ(p->mVel, CVector());
    int32_t n = 0;
    while (p->mState == 11 && n++ < 30)
        Frame(p);
    EXPECT_EQ(p->mState, 8);  // lands
    n = 0;
    while (p->mState == 8 && n++ < 100)
        Frame(p);
    EXPECT_EQ(p->mState, 4);
    delete p;
}

TEST_F(XennyStatesTest, FireTrapWebBurnsOnlyAbove40StrandPoints) {
    struct SRow {
        bool fire;
        int32_t points;
        bool burns;
    } rows[] = {{true, 41, true}, {true, 40, false}, {false, 80, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.points);
        CXenny* p = Standing(12);
        ASSERT_NE(p, nullptr);
        auto* pWeb = new CTrapWebEffect(p, 0);
        pWeb->mFire = row.fire;
        if (!pWeb->mpStrand) {
            pWeb->mpStrand = new CGPolyLine(99);
            pWeb->mpStrand->mProtected = 1;
        }
        pWeb->mpStrand->mNumPoints = row.points;
        Frame(p);  // the first substate never burns
        EXPECT_EQ(p->mState, 12);
        Frame(p);
        EXPECT_EQ(p->mState == 23, row.burns);
        p->mTrapWeb[0] = SMemHandle{nullptr, 0};
        delete p;
    }
}

TEST_F(XennyStatesTest, WrestleThrowsTheHeroAndGivesHisStateFunctionBack) {
    struct SRow {
        bool blocked;
        int32_t speed;  // whole units a frame along the facing
    } rows[] = {{false, 256}, {true, 256 >> 2}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.blocked);
        CXenny* p = Standing(14);
        ASSERT_NE(p, nullptr);
        p->mBaddyFlags |= 0x40;
        HeroAt(mpHero, 0, -100, -150);
        const auto own = mpHero->mpUpdateState;
        mpHero->mState = 0x8000000;  // punching it
        p->mSubState = 2;
        p->mCountdown = 1;
        Frame(p);  // the wrestle's time is over: it seizes him
        ASSERT_EQ(p->mSubState, 10);
        EXPECT_EQ(p->mAnim, 48);
        Frame(p);
        EXPECT_FALSE(mpHero->mpUpdateState == own);
        EXPECT_TRUE(p->mpSavedPlayerHook == own);
        mWorld.mSightClear = !row.blocked;
        p->mFrame = 5;  // from frame 5 of anim 48 he is thrown
        XennyTest::Frame(p);
        EXPECT_EQ(p->mSubState, row.blocked ? 13 : 12);
        if (!row.blocked) {
            EXPECT_EQ(p->mHoldPoint, p->mMouth);
            p->mFrame = 35;
        }
        XennyTest::Frame(p);
        EXPECT_EQ(p->mState, 4);
        EXPECT_TRUE(mpHero->mpUpdateState == own);
        EXPECT_EQ(mpHero->mState, 0x800000u);
        const int32_t horizontal = Vec_ApproxDistanceXZ(CVector(), mpHero->mVel);
        EXPECT_NEAR(horizontal, row.speed, 2);
        EXPECT_EQ(mpHero->mVel.y, row.blocked ? (-16 * U) >> 2 : -16 * U);
        mWorld.mSightClear = true;
        delete p;
    }
}

TEST_F(XennyStatesTest, AScriptPointItCannotStretchToIsLeaptTo) {
    mWorld.mNodes.clear();
    CXenny* p = Standing(2);
    ASSERT_NE(p, nullptr);
    p->mNodeFlags = 0x20;
    p->mXennyFlags |= CXenny::XF_NO_TRAVEL;  // no stretch is possible
    p->mScriptNode = 0;  // node 0: a point at the origin
    Frame(p);
    EXPECT_EQ(p->mState, 2);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(p->mNodeFlags & 0x20, 0u);
    delete p;
}

// The node flags are what the script point's own script asks: C_REQUEST_20 there makes the creature
// stretch to it.
TEST_F(XennyStatesTest, AScriptPointWhoseScriptAsksForAStretchIsStretchedTo) {
    CScriptAsm point;
    point.Word(NODE_SCRIPTPOINT).Word(0).Long(0).Long(0).Long(uint32_t(-600)).Word(0).Word(0).Word(0);
    point.Word(C_REQUEST_20).Words("C_END");
    const std::span<const uint8_t> bytes = point.Data();
    ASSERT_TRUE(LoadNodes({XennyNode({0, -100, 0}, "C_END", {2}), Trg_Raw(ByteVec(bytes.begin(), bytes.end()))}));
    std::vector<CXenny*> all = Xennies();
    ASSERT_EQ(all.size(), 1u);
    CXenny* p = all.back();
    p->mPoolDelay = 100000;
    p->mSpecialAnims = 0;
    int32_t n = 0;
    while (p->mState != 2 && n++ < 10)
        Frame(p);
    ASSERT_EQ(p->mState, 2);
    EXPECT_EQ(p->mScriptNode, 2);
    Frame(p);
    EXPECT_EQ(p->mState, 24);
    EXPECT_EQ(p->mTarget.x, 0);
    EXPECT_EQ(p->mTarget.z, -600 * U);
    EXPECT_EQ(p->mNodeFlags & 0x20, 0u);  // taken
    delete p;
}

TEST_F(XennyStatesTest, AWrestleEndedMidThrowGivesTheHeroHisStateFunctionBack) {
    CXenny* p = Standing(14);
    ASSERT_NE(p, nullptr);
    p->mBaddyFlags |= 0x40;
    HeroAt(mpHero, 0, -100, -150);
    const auto own = mpHero->mpUpdateState;
    p->mSubState = 10;
    XennyTest::Frame(p);  // seized
    ASSERT_FALSE(mpHero->mpUpdateState == own);
    p->mBaddyFlags &= ~0x40u;  // the hold is gone
    XennyTest::Frame(p);
    EXPECT_EQ(p->mState, 4);
    EXPECT_TRUE(mpHero->mpUpdateState == own);
    EXPECT_EQ(p->mpSavedPlayerHook, nullptr);
    delete p;
}

TEST_F(XennyStatesTest, WithoutAHoldPointTheWrestleLetsGo) {
    CXenny* p = Standing(14);
    ASSERT_NE(p, nullptr);
    p->mBaddyFlags |= 0x40;
    HeroAt(mpHero, 0, -100, -150);
    p->mSubState = 2;
    p->mCountdown = 100;
    XennyTest::Frame(p);  // the hero holds nothing: no hold point
    EXPECT_EQ(p->mBaddyFlags & 0x40, 0u);
    XennyTest::Frame(p);
    EXPECT_EQ(p->mState, 4);
    delete p;
}

TEST_F(XennyStatesTest, WanderStrikesSeeksOrTravelsByTheHero) {
    struct SRow {
        const char* name;
        int32_t heroY, heroZ;  // whole units; the creature stands at (0, -100, 0)
        bool translucent;
        int32_t state;  // after the decision; 5 = walks off
    } rows[] = {
        {"near and level", -100, -300, false, 17},
        {"in reach of a point", -100, -1000, false, 9},
        {"far", -100, -3000, false, 5},
        {"near but above", -250, -300, false, 5},
        {"near but translucent", -100, -300, true, 5},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        CXenny* p = Standing(4);
        ASSERT_NE(p, nullptr);
        p->mXennyFlags |= CXenny::XF_NO_TRAVEL;  // no stretch nor climb: the walk is the way left
        HeroAt(mpHero, 0, row.heroY, row.heroZ);
        mpHero->mTranslucent = row.translucent;
        p->mHeroDistStamp = 0;
        int32_t n = 0;
        while (p->mState == 4 && n++ < 6)
            Frame(p);
        EXPECT_EQ(p->mState, row.state);
        mpHero->mTranslucent = 0;
        delete p;
    }
}

TEST_F(XennyStatesTest, SightingInTheScriptGoesForTheHero) {
    CXenny* p = Standing(2, 0, 2000);
    ASSERT_NE(p, nullptr);
    p->mAlert = 0;
    p->mScriptNode = 0;  // a point at the origin, far ahead
    HeroAt(mpHero, 0, -100, 1700);  // ahead, in the cone
    p->mHeroDistStamp = 0;
    int32_t n = 0;
    while (p->mState == 2 && n++ < 10)
        Frame(p);
    EXPECT_EQ(p->mState, 9);
    EXPECT_GE(p->mAlert, CXenny::ALERT - 10);
    const std::vector<uint16_t> s = Sounds();
    EXPECT_NE(std::find(s.begin(), s.end(), uint16_t(XENNY_BANK | 340)), s.end());
    delete p;
}

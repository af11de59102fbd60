// The Xenoform's travel in a small room: the stretch checks, the stretch's fill, drain and regrow with
// its base sizes, the climb to the ceiling, the falls, and the bases it leaves behind.
#include "core/util/utils.h"
#include "tests/enemies/xenoform/xenny_fixture.h"
#include "world/action.h"

using namespace xenny_test;

namespace {
// The room, whole units (up is smaller y): a floor at 0, a step up to -10 from z = 3000 on, a pit from
// x = 3000 to 4000 (a bottom at 3000 for x below 3500, none beyond), a ceiling at -1000 over z < 2000, a
// wall across x = -2000, another across z = 1500 beyond x = 5000, and a special floor face (an environmental object's) from z = 6000 on.
constexpr int32_t CEILING = -1000;
CItem* SpecialFace = nullptr;

struct SSurface {
    bool mFound;
    int32_t mY;  // whole units
};

SSurface FloorAt(int32_t x, int32_t z) {
    if (x >= 3000 * U && x < 4000 * U) return {x < 3500 * U, 3000};
    return {true, z >= 3000 * U ? -10 : 0};
}

// A floor probe looks down and meets only faces looking up: never the ceiling, whose back it would see.
bool RoomFloor(const CVector& p, int32_t up, int32_t down, int32_t* pH, CItem** ppItem) {
    if (ppItem) *ppItem = nullptr;
    const int64_t top = int64_t(p.y) - (int64_t(up) << 12), bottom = int64_t(p.y) + (int64_t(down) << 12);
    const SSurface f = FloorAt(p.x, p.z);
    if (f.mFound && int64_t(f.mY) * U >= top && int64_t(f.mY) * U <= bottom) {
        *pH = f.mY * U;
        if (ppItem && p.z >= 6000 * U) *ppItem = SpecialFace;
        return true;
    }
    *pH = -1;
    return false;
}

// The point of a-b at fraction num/den.
CVector Along(const CVector& a, const CVector& b, int64_t num, int64_t den) {
    return CVector(a.x + int32_t((b.x - a.x) * num / den), a.y + int32_t((b.y - a.y) * num / den),
                   a.z + int32_t((b.z - a.z) * num / den));
}

int32_t RoomSight(const CVector& a, const CVector& b, CVector* pHit, int32_t) {
    const int32_t wall = -2000 * U, wallZ = 1500 * U, ceiling = CEILING * U;
    if ((a.x < wall) != (b.x < wall)) {
        if (pHit) *pHit = Along(a, b, wall - a.x, b.x - a.x);
        return 0;
    }
    if (a.x > 5000 * U && (a.z < wallZ) != (b.z < wallZ)) {
        if (pHit) *pHit = Along(a, b, wallZ - a.z, b.z - a.z);
        return 0;
    }
    const bool crosses = (a.y <= ceiling) != (b.y <= ceiling) || (a.y == ceiling && b.y < ceiling);
    if (crosses && a.z < 2000 * U) {
        if (pHit) *pHit = a.y == b.y ? a : Along(a, b, ceiling - a.y, b.y - a.y);
        return 0;
    }
    return 1;
}
}  // namespace

class XennyTravelTest : public XennyTest {
protected:
    void SetUp() override {
        XennyTest::SetUp();
        SpecialFace = new CItem();
        WorldServices.mpFloorHeight = RoomFloor;
        WorldServices.mpLineOfSight = RoomSight;
    }
    void TearDown() override {
        delete SpecialFace;
        SpecialFace = nullptr;
        XennyTest::TearDown();
    }
    // A creature standing on the floor at (x, z) in the state, facing yaw 0.
    CXenny* Standing(int32_t state, int32_t x = 0, int32_t z = 0) {
        CXenny* p = Make({x, -100, z});
        if (!p) return nullptr;
        p->mPos = CVector(x * U, -100 * U, z * U);
        p->mState = state;
        p->mSubState = 0;
        p->mPoolDelay = 100000;
        p->mStandY = p->mPos.y;
        p->mGroundY = 0;
        return p;
    }
    static std::vector<CXennyBase*> Bases() {
        std::vector<CXennyBase*> out;
        for (CItem* p = BaddyList; p; p = p->Next())
            if (auto* b = dynamic_cast<CXennyBase*>(p)) out.push_back(b);
        return out;
    }
    // A frame with the anim stepped after it, as the world's item update does.
    static void Frame(CXenny* p, int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            XennyTest::Frame(p);
            p->StepAnim();
        }
    }
    // The frames until the creature leaves the substate (or the state), at most limit.
    static int32_t FramesIn(CXenny* p, int32_t subState, int32_t limit = 500) {
        int32_t n = 0;
        while (p->mSubState == subState && n < limit) {
            Frame(p);
            ++n;
        }
        return n;
    }
};

TEST_F(XennyTravelTest, StretchChecksRefuseWhatThePathOrTheEndForbids) {
    struct SRow {
        const char* name;
        int32_t x, z;      // the creature
        int32_t tx, tz;    // the target, at the creature's height
        int32_t state = 4;
        uint32_t flags = 0;
        int32_t heroX = 0, heroY = -100, heroZ = 9000;
        bool reserved = false;  // another creature holds the target first
        int32_t expected = 1;
    } rows[] = {
        {"plain", 0, 0, 700, 0},
        {"no travel", 0, 0, 700, 0, 4, CXenny::XF_NO_TRAVEL, 0, -100, 9000, false, 0},
        {"on a special face", 0, 6500, 700, 6500, 4, 0, 0, -100, 9000, false, 0},
        {"target under 200", 0, 0, 150, 0, 4, 0, 0, -100, 9000, false, 0},
        {"hero near and level", 0, 0, 700, 0, 4, 0, 300, -100, 0, false, 0},
        {"hero near, script", 0, 0, 700, 0, 2, 0, 300, -100, 0, false, 1},
        {"hero near, 150 above", 0, 0, 700, 0, 4, 0, 300, -250, 0, false, 1},
        {"arc blocked by the wall", -1700, 0, -2400, 0, 4, 0, 0, -100, 9000, false, 0},
        {"target over the pit", 2500, 0, 3700, 0, 4, 0, 0, -100, 9000, false, 0},
        {"a side on the step", 0, 2400, 0, 2999, 4, 0, 0, -100, 9000, false, 0},
        {"a side over the pit", 2300, 0, 2999, 0, 4, 0, 0, -100, 9000, false, 0},
        {"target held", 0, 0, 700, 0, 4, 0, 0, -100, 9000, true, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        XennySlotsUsed = 0;
        CXenny* p = Standing(row.state, row.x, row.z);
        ASSERT_NE(p, nullptr);
        p->mXennyFlags |= row.flags;
        mpHero->mPos = CVector(row.heroX * U, row.heroY * U, row.heroZ * U);
        p->mHeroDistStamp = 0;
        CXenny* pOther = nullptr;
        if (row.reserved) {
            pOther = Standing(4, 5000, 5000);
            ASSERT_EQ(Xenny_ReserveSlot(pOther, CVector(row.tx * U, 0, row.tz * U)), 1);
        }
        p->mTarget = CVector(row.tx * U, -100 * U, row.tz * U);
        p->mMoveDir = CVector(4096, 0, 0);
        EXPECT_EQ(p->SetUpStretch(), row.expected);
        if (row.expected) {
            EXPECT_EQ(p->mTarget, CVector(row.tx * U, 0, row.tz * U));  // on the floor
            EXPECT_EQ(p->mArcHeight, 280);
        }
        delete pOther;
        delete p;
    }
}

TEST_F(XennyTravelTest, StretchOf700FillsDrainsAndRegrowsWithTheBaseSizes) {
    CXenny* p = Standing(6);
    ASSERT_NE(p, nullptr);
    p->mTarget = CVector(700 * U, -100 * U, 0);
    p->mMoveDir = CVector(4096, 0, 0);
    ASSERT_EQ(p->SetUpStretch(), 1);
    Frame(p);  // the turn starts
    ASSERT_EQ(p->mSubState, 1);
    FramesIn(p, 1, 50);
    ASSERT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mProgressRate, 204);  // 4096 / (707 / 35)
    EXPECT_TRUE(p->mXennyFlags & CXenny::XF_IN_TRANSIT);
    ASSERT_EQ(Bases().size(), 1u);
    CXennyBase* pStart = Bases()[0];
    EXPECT_TRUE(p->mXennyFlags & CXenny::XF_OWNS_BASE);

    Frame(p);  // 29 grow frames left: scale 29 x 136
    EXPECT_EQ(p->mScale.x, 29 * 136);
    EXPECT_EQ(p->mFootOffset, (29 * 136 * 100) >> 12);
    EXPECT_EQ(pStart->mTargetScale, (((4096 - 29 * 136) * 1904) >> 12) + 4096);
    Frame(p, 28);
    ASSERT_EQ(p->mSubState, 2);
    Frame(p);  // sunk: the travel starts in the same frame
    ASSERT_EQ(p->mSubState, 3);
    EXPECT_NE(p->slinkribbon, nullptr);
    EXPECT_EQ(p->mProgress[0], 204);
    EXPECT_EQ(pStart->mTargetScale, ((4681 - 204) * 6000) >> 12);
    EXPECT_TRUE(p->mFlags & CItem::BODYFLAG_HIDDEN);
    // 4095 at 204 a frame: 21 frames in all, the first already taken.
    EXPECT_EQ(FramesIn(p, 3), 20);
    ASSERT_EQ(p->mSubState, 4);
    EXPECT_EQ(p->mPos, CVector(700 * U, 0, 0));
    // The arrival base is the one the creature now holds.
    CXennyBase* pEnd = XennyBase_Resolve(p->mhBase);
    ASSERT_NE(pEnd, nullptr);
    EXPECT_NE(pEnd, pStart);
    EXPECT_EQ(pEnd->mTargetScale, 100);
    EXPECT_EQ(pEnd->mPos, CVector(700 * U, 0, 0));
    EXPECT_EQ(pStart->mTargetScale, 0);
    pStart->Update();
    EXPECT_TRUE(pStart->IsDead());  // snapped away

    Frame(p);
    EXPECT_EQ(p->mDrained, 204);
    EXPECT_EQ(pEnd->mTargetScale, (204 * 6000) >> 12);
    EXPECT_EQ(FramesIn(p, 4), 20);
    ASSERT_EQ(p->mSubState, 5);
    EXPECT_EQ(p->slinkribbon, nullptr);
    EXPECT_FALSE(p->mXennyFlags & CXenny::XF_OWNS_RIBBON);

    Frame(p);  // regrowing
    EXPECT_EQ(p->mScale.x, 136);
    EXPECT_EQ(pEnd->mTargetScale, ((136 * 1904) >> 12) + 4096);
    Frame(p, 29);
    ASSERT_EQ(p->mState, 6);
    Frame(p);  // past 30
    EXPECT_EQ(p->mState, 4);
    EXPECT_EQ(p->mFootOffset, 100);
    EXPECT_FALSE(p->mFlags & CItem::BODYFLAG_SCALED);
    EXPECT_FALSE(p->mXennyFlags & (CXenny::XF_IN_TRANSIT | CXenny::XF_OWNS_BASE));
    EXPECT_FALSE(XennyBase_Resolve(p->mhBase));
    // Let go, not deleted under the list walk: it goes at its own next update.
    ASSERT_EQ(Bases().size(), 2u);
    EXPECT_FALSE(pEnd->IsDead());
    pEnd->Update();
    EXPECT_TRUE(pEnd->IsDead());
    delete p;
}

TEST_F(XennyTravelTest, StretchRateNeverDropsToZero) {
    struct SRow {
        int32_t length;  // whole units along x
        int32_t rate;
    } rows[] = {{20, 4096 / 5}, {700, 204}, {143360, 1}, {200000, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.length);
        CXenny* p = Standing(6);
        ASSERT_NE(p, nullptr);
        p->mTarget = CVector(row.length * U, -100 * U, 0);
        p->mSubState = 1;
        p->mDoneBits = 2;
        p->Stretch();
        EXPECT_EQ(p->mProgressRate, row.rate);
        delete p;
    }
}

TEST_F(XennyTravelTest, RibbonPointsFollowTheArc) {
    CXenny* p = Standing(6);
    ASSERT_NE(p, nullptr);
    p->mStart = CVector(0, 0, 0);
    p->mTarget = CVector(4096 * U, 0, 0);
    p->mArcHeight = 280;
    p->slinkribbon = new CSimpleTexturedRibbon(6);
    p->slinkribbon->mProtected = 1;
    for (int32_t i = 0; i < 7; ++i)
        p->mProgress[i] = i < 3 ? 585 : 0;  // three segments full
    p->mDrained = 0;
    p->PlaceSlinkRibbon();
    // Point 0 has all 1755 behind it, points 3 to 6 none.
    const CVector p0 = p->slinkribbon->mpPoints[0].mPos;
    EXPECT_EQ(p0.x, 1755 * U);
    EXPECT_EQ(p0.y, -Math_Sin(1755 >> 1) * 280);
    EXPECT_EQ(p->slinkribbon->mpPoints[6].mPos, CVector());
    EXPECT_EQ(p->slinkribbon->mpPoints[0].mHalfWidth, 30 - ((585 * 175) >> 12));
    EXPECT_EQ(p->slinkribbon->mpPoints[2].mHalfWidth, 30 - (((585 / 2) * 175) >> 12));
    EXPECT_EQ(p->slinkribbon->mpPoints[5].mHalfWidth, 30);
    delete p;
}

TEST_F(XennyTravelTest, ClimbNeedsACeilingBetween750And1500Up) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    p->mHeading = 0;
    ASSERT_EQ(p->ChooseMoveTarget(2), 1);
    EXPECT_EQ(p->mCeiling.y, (CEILING + 5) * U);
    EXPECT_EQ(p->mTarget.y, (CEILING + 5) * U);
    // No ceiling over z >= 2000; a ceiling 700 above is too near.
    p->mPos = CVector(0, -100 * U, 2500 * U);
    EXPECT_EQ(p->ChooseMoveTarget(2), 0);
    p->mPos = CVector(0, -350 * U, 0);
    EXPECT_EQ(p->ChooseMoveTarget(2), 0);
    p->mPos = CVector(0, -100 * U, 0);
    p->mXennyFlags |= CXenny::XF_NO_TRAVEL;
    EXPECT_EQ(p->ChooseMoveTarget(2), 0);
    delete p;
}

TEST_F(XennyTravelTest, ClimbHangsCrawlsAndDrops) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    p->mHeading = 0;
    ASSERT_EQ(p->ChooseMoveTarget(2), 1);
    p->mState = 7;
    p->mSubState = 0;
    Frame(p);
    EXPECT_EQ(p->mSubState, 1);
    EXPECT_EQ(FramesIn(p, 1), 16);  // 4096 - 16 x 250 < 251
    EXPECT_EQ(p->mTravelLength, 995);
    EXPECT_NE(p->slinkribbon, nullptr);
    FramesIn(p, 2);
    ASSERT_EQ(p->mSubState, 3);
    EXPECT_NE(XennyBase_Resolve(p->mhEndBase), nullptr);
    FramesIn(p, 3);
    ASSERT_EQ(p->mSubState, 4);
    EXPECT_TRUE(p->mXennyFlags & CXenny::XF_UPSIDE_DOWN);
    EXPECT_EQ(p->slinkribbon, nullptr);
    FramesIn(p, 4);
    ASSERT_EQ(p->mSubState, 5);
    EXPECT_EQ(p->mPos.y, (CEILING + 5 + 100) * U);  // hangs its height below the ceiling
    EXPECT_FALSE(p->mFlags & CItem::BODYFLAG_SCALED);
    // The ceiling probe looks up from its radius below to its radius above, and finds the ceiling.
    ASSERT_EQ(p->ProbeCeiling(), 1);
    EXPECT_EQ(p->mCeilingY, CEILING * U);
    const int32_t z0 = p->mPos.z;
    int32_t n = 0;
    while (p->mState == 7 && n++ < 400)
        Frame(p);
    ASSERT_EQ(p->mState, 8);  // the crawl ended: it drops
    EXPECT_NE(p->mPos.z, z0);
    EXPECT_LT(Vec_ApproxDistanceXZ(p->mPos, p->mTarget), 100);  // dropped where the crawl arrived
    n = 0;
    while (p->mState == 8 && n++ < 400)
        Frame(p);
    EXPECT_EQ(p->mState, 4);
    EXPECT_FALSE(p->mXennyFlags & CXenny::XF_UPSIDE_DOWN);
    EXPECT_EQ(p->mPos.y, -100 * U);  // back on the floor
    EXPECT_EQ(p->mAnimStep, 4096);  // the landing anim has no frames: one step, no division by 0
    delete p;
}

TEST_F(XennyTravelTest, PitFallDiesAfter75FramesOrSplatsOnABottom) {
    CXenny* p = Standing(8, 3700);  // nothing below
    ASSERT_NE(p, nullptr);
    Frame(p);
    ASSERT_EQ(p->mState, 19);
    Frame(p);  // set up
    int32_t n = 0;
    while (!p->IsDead() && n < 200) {
        Frame(p);
        ++n;
    }
    EXPECT_EQ(n, 75);
    EXPECT_EQ(p->mState, 19);
    EXPECT_EQ(p->mRadius, 0);
    delete p;

    p = Standing(8, 3200);  // a bottom 3000 down, past the fall's 2000
    ASSERT_NE(p, nullptr);
    Frame(p, 2);
    ASSERT_EQ(p->mState, 19);
    n = 0;
    while (p->mState == 19 && n < 200) {
        Frame(p);
        ++n;
    }
    EXPECT_LT(n, 75);
    EXPECT_EQ(p->mState, 22);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mPos.y, (3000 - 100) * U);
    delete p;
}

TEST_F(XennyTravelTest, OrphanedAndReleasedBasesShrinkAway) {
    CXenny* p = Standing(4);
    ASSERT_NE(p, nullptr);
    auto* pKept = new CXennyBase(p, p->mPos, 4096, 4096);
    auto* pLet = new CXennyBase(p, p->mPos, 4096, 4096);
    EXPECT_EQ(pKept->mPos.y, 0);  // snapped to the floor below
    EXPECT_FALSE(pKept->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
    SMemHandle h = Mem_MakeHandle(pLet);
    XennyBase_Release(h);
    EXPECT_EQ(Mem_GetHandlePtr(h), nullptr);
    pLet->Update();
    EXPECT_EQ(pLet->mScale.x, 4096 - 100);
    // Growing a quarter of the way, snapping within 40.
    pKept->mScale = CSVector(100, 100, 100);
    pKept->Update();
    EXPECT_EQ(pKept->mScale.x, 100 + ((4096 - 100) >> 2));
    delete p;  // the owner goes
    pKept->Update();
    EXPECT_EQ(pKept->mActive, 0);
    int32_t n = 0;
    while (!pKept->IsDead() && n++ < 100)
        pKept->Update();
    EXPECT_TRUE(pKept->IsDead());
    EXPECT_LT(pKept->mScale.x, 100);
    delete pKept;
    delete pLet;
}

TEST_F(XennyTravelTest, DeletedWhileHoldingTheHeroGivesHisStateFunctionBack) {
    CXenny* p = Standing(14);
    ASSERT_NE(p, nullptr);
    const auto own = mpHero->mpUpdateState;
    p->mpSavedPlayerHook = own;
    mpHero->mpUpdateState = &CPlayer::UpdateShadow;
    delete p;
    EXPECT_TRUE(mpHero->mpUpdateState == own);
}

TEST_F(XennyTravelTest, WallCutHeadingTakesTheShortWayRound) {
    CXenny* p = Standing(4, 6000, 2000);
    ASSERT_NE(p, nullptr);
    // Toward the wall across z, whose yaw is 0: headings either side of it wrap.
    CSVector toWall;
    Math_AnglesToPoint(toWall, p->mPos, p->mPos - CVector(0, 0, 1000 * U));
    ASSERT_EQ(toWall.y & 0xFFF, 0);
    p->mXennyFlags |= CXenny::XF_STAYS;  // the walk's own height, no second look at the way
    p->mHeading = (toWall.y + 100) & 0xFFF;
    p->mAngles.y = int16_t((toWall.y - 96) & 0xFFF);
    ASSERT_EQ(p->ChooseMoveTarget(1), 1);
    EXPECT_TRUE(p->mXennyFlags & CXenny::XF_WALL_CUT);
    CSVector toTarget;
    Math_AnglesToPoint(toTarget, p->mPos, p->mTarget);
    const int32_t mid = (p->mAngles.y + (Math_AngleDelta(p->mAngles.y, toTarget.y) >> 1)) & 0xFFF;
    EXPECT_EQ(p->mHeading, mid);
    EXPECT_LT(std::abs(Math_AngleDelta(p->mHeading, toWall.y)), 100);
    delete p;
}

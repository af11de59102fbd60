// The yank web and its rope: pulled, released and refused lines, the rope's floor, and owners or targets
// deleted while a line holds them.
#include "core/flow/init.h"
#include "effects/fx.h"
#include "tests/hero/web_fixture.h"
#include "world/objects/manipob.h"

namespace {
class CYankTest : public CWebTest {
protected:
    // A yank web fired by the hero from the hand at the target, its line laid from the target to the hand.
    CYankWeb* Shoot(CPlayer* pHero, CItem* pTarget, const CVector& hand, const CVector& target, int32_t kind = 2) {
        pHero->mWebKind = uint8_t(kind);
        auto* pWeb = new CYankWeb(0, 0);
        pHero->mpYankWeb = pWeb;
        EXPECT_TRUE(pWeb->Fire(hand, target, pTarget, 0, CVector()));
        return pWeb;
    }
    // Runs the hero's web list for `ticks` ticks, two a frame, and gives the ticks the line lived.
    static int32_t RunUntilGone(CYankWeb* pWeb, int32_t maxTicks) {
        for (int32_t t = 0; t < maxTicks; t += 2) {
            GameTicks += 2;
            CItemWalk walk(WebList);
            bool found = false;
            while (CItem* p = walk.Next()) {
                if (p == pWeb) found = true;
                if (p->IsDead())
                    delete p;
                else
                    p->Update();
            }
            if (!found) return t;
        }
        return -1;
    }
};

TEST_F(CYankTest, RopePointsNeverCrossTheFloor) {
    std::vector<CVector> start;
    for (int32_t i = 0; i < 8; ++i)
        start.push_back(CVector(i * 50 * U, -200 * U, 0));
    CRope rope(start.data(), 8, 50, 0x6000, 2400, 2048);
    rope.SetFloor(0);
    int32_t lowest = INT32_MIN;
    for (int32_t step = 0; step < 200; ++step) {
        rope.Update(CVector(step * 8 * U, -200 * U + (step % 40) * 4 * U, 0));
        for (int32_t i = 1; i < rope.mCount; ++i)
            lowest = std::max(lowest, rope.mPoints[i].mPos.y);
    }
    EXPECT_LE(lowest, 0);
    EXPECT_EQ(lowest, 0) << "the points came down to the floor";
}

TEST_F(CYankTest, ARopeKeepsItsSegmentLength) {
    const CVector start[3] = {CVector(), CVector(100 * U, 0, 0), CVector(200 * U, 0, 0)};
    CRope rope(start, 3, 100, 0, 4096, 0);
    rope.Update(CVector(-300 * U, 0, 0));
    EXPECT_NEAR(Vec_Distance(rope.mPoints[0].mPos, rope.mPoints[1].mPos), 100, 1);
    EXPECT_NEAR(Vec_Distance(rope.mPoints[1].mPos, rope.mPoints[2].mPos), 100, 1);
}

TEST_F(CYankTest, TheRopeHasAFloorOnlyWithin30UnitsOfTheHero) {
    struct SRow {
        int32_t above;
        int32_t floorOn;
    };
    for (const SRow& row : {SRow{29, 1}, SRow{30, 0}, SRow{-29, 1}, SRow{-30, 0}}) {
        SCOPED_TRACE(row.above);
        CPlayer* pHero = MakeHero(CVector());
        auto* pBaddy = new CStubBaddy(CVector(500 * U, -row.above * U, 0));
        CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(0, -50 * U, 0), pBaddy->mPos);
        pWeb->Pull(CVector(), nullptr);
        ASSERT_NE(pWeb->mpChain, nullptr);
        EXPECT_EQ(pWeb->mpChain->mFloorOn, row.floorOn);
        if (row.floorOn) {
            EXPECT_EQ(pWeb->mpChain->mFloorY, 120 * U);
        }
        delete pBaddy;
        delete pHero;
        Bit_DeleteAll();
    }
}

TEST_F(CYankTest, ReleasedLinesGoAfter16TicksPullingOnesAfter64) {
    struct SRow {
        bool pull;
        int32_t ticks;
    };
    for (const SRow& row : {SRow{false, 16}, SRow{true, 64}}) {
        SCOPED_TRACE(row.ticks);
        CPlayer* pHero = MakeHero(CVector());
        auto* pBaddy = new CStubBaddy(CVector(500 * U, 0, 0));
        CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
        if (row.pull)
            pWeb->Pull(CVector(), nullptr);
        else
            pWeb->Release();
        // The line finishes on the first update past the limit and is deleted two updates later.
        int32_t finished = -1;
        for (int32_t t = 2; t <= 200 && finished < 0; t += 2) {
            GameTicks += 2;
            pWeb->Update();
            if (pWeb->mYankState == CYankWeb::FINISHED) finished = t;
        }
        EXPECT_EQ(finished, row.ticks + 2);
        EXPECT_EQ(pWeb->mpLine, nullptr);
        pHero->mpYankWeb = nullptr;
        EXPECT_EQ(RunUntilGone(pWeb, 10), 4);
        delete pBaddy;
        delete pHero;
        Bit_DeleteAll();
    }
}

TEST_F(CYankTest, AReleasedLineSlidesFromTheHandToTheTarget) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(1000 * U, 0, 0));
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Release();
    GameTicks += 8;
    pWeb->Update();
    // cos(512) of the way back from the target: the free end about 293 units out from the hand, the line
    // reaching on to the target.
    ASSERT_NE(pWeb->mpLine, nullptr);
    const CWebLine& line = *pWeb->mpLine;
    EXPECT_NEAR(line.mStart.x / U, 1000 - 707, 1);
    EXPECT_EQ(line.mStart.y, 0);
    EXPECT_EQ(line.LastPoint(), pBaddy->mPos);
    EXPECT_EQ(line.mNumPoints, 1000 / WEBLINE_UNITS_PER_POINT);  // laid when fired, the full length
}

TEST_F(CYankTest, ARefusedPullBreaksIntoSixPiecesOrFewerUnder600Units) {
    struct SRow {
        int32_t length;
        int32_t pieces;
        int32_t flashes;  // every second piece flashes at its far end
    };
    for (const SRow& row : {SRow{1200, 6, 3}, SRow{600, 6, 3}, SRow{599, 5, 2}, SRow{300, 3, 1}, SRow{50, 1, 0}}) {
        SCOPED_TRACE(row.length);
        CPlayer* pHero = MakeHero(CVector());
        auto* pBaddy = new CStubBaddy(CVector(row.length * U, 0, 0), false);
        CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
        pWeb->Pull(CVector(U, 0, 0), nullptr);
        EXPECT_EQ(pBaddy->mYanks, 1);
        EXPECT_EQ(FallingLines(), row.pieces);
        std::vector<CVector> flashes;
        for (CBit* pBit = GlowList; pBit; pBit = pBit->mpNext)
            if (auto* pFlash = dynamic_cast<CGlowFlash*>(pBit)) flashes.insert(flashes.begin(), pFlash->mPos);
        ASSERT_EQ(int32_t(flashes.size()), row.flashes);
        // The line runs from the baddy to the hand; the flashes sit at the ends of pieces 2, 4 and 6.
        for (int32_t f = 0; f < row.flashes; ++f) {
            const int64_t span = int64_t(row.length) * U;
            EXPECT_EQ(flashes[size_t(f)], CVector(int32_t(span - span * (2 * f + 2) / row.pieces), 0, 0)) << f;
        }
        EXPECT_TRUE(pWeb->IsDead());
        EXPECT_EQ(pWeb->mpChain, nullptr);
        pHero->mpYankWeb = nullptr;
        delete pBaddy;
        delete pHero;
        Bit_DeleteAll();
    }
}

TEST_F(CYankTest, FallingPiecesDieAfter31Updates) {
    new CFallingWebLine(CVector(), CVector(100 * U, 0, 0), CVector(), CVector());
    for (int32_t i = 0; i < 30; ++i) {
        Bit_UpdateAll();
        Bit_Reap();
    }
    EXPECT_EQ(FallingLines(), 1);
    Bit_UpdateAll();
    Bit_Reap();
    EXPECT_EQ(FallingLines(), 0);
}

// Only baddies are asked to give way; anything else drops the line, and the throw points never leak.
TEST_F(CYankTest, OnlyBaddiesAreAskedToComeAndTheThrowPointsAreFreed) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pProp = new CSuper;
    pProp->mPos = CVector(400 * U, 0, 0);
    pProp->AddToList(&BaddyList);
    CYankWeb* pWeb = Shoot(pHero, pProp, CVector(), pProp->mPos);
    void* pArc = Mem_NewAligned(96, 1, 0, 0, 0);
    pWeb->Pull(CVector(), pArc);
    EXPECT_TRUE(pWeb->IsDead());
    EXPECT_EQ(FallingLines(), 4);
}

TEST_F(CYankTest, ABaddyThatComesTakesTheThrowPoints) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(400 * U, 0, 0));
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Pull(CVector(0, -U, 0), Mem_NewAligned(96, 1, 0, 0, 0));
    EXPECT_EQ(pBaddy->mYanks, 1);
    EXPECT_TRUE(pBaddy->mHadThrowPoints);
    EXPECT_EQ(pWeb->mYankState, CYankWeb::PULLING);
    EXPECT_EQ(pHero->mFightStarted, 1);
}

TEST_F(CYankTest, AManipulableObjectIsYankedAndThrowPointsAreFreed) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pOb = new CManipOb(nullptr, CItem::NO_NODE);
    pOb->mPos = CVector(300 * U, 0, 0);
    pOb->AddToList(&EnvironmentalObjectList);
    CYankWeb* pWeb = Shoot(pHero, pOb, CVector(), pOb->mPos);
    pWeb->Pull(CVector(0, -U, 0), Mem_NewAligned(96, 1, 0, 0, 0));
    EXPECT_EQ(pWeb->mYankState, CYankWeb::PULLING);
    EXPECT_TRUE(pOb->mManipFlags & CManipOb::MANIPFLAG_YANKED);
}

TEST_F(CYankTest, ANonSuperTargetIsNotYanked) {
    CPlayer* pHero = MakeHero(CVector());
    mCapture->Clear();  // what the hero's making reported
    auto* pItem = new CItem;
    pItem->AddToList(&MiscList);
    pHero->mWebKind = 2;
    auto* pWeb = new CYankWeb(0, 0);
    EXPECT_FALSE(pWeb->Fire(CVector(), CVector(), pItem, 0, CVector()));
    EXPECT_EQ(pWeb->mpLine, nullptr);
    EXPECT_EQ(pWeb->mYankState, CYankWeb::IDLE);
    EXPECT_EQ(mCapture->Traces().size(), 1u);
}

TEST_F(CYankTest, WithoutAHeroNothingIsFired) {
    delete MechList;
    auto* pWeb = new CYankWeb(0, 0);
    EXPECT_FALSE(pWeb->Fire(CVector(), CVector(), nullptr, 0, CVector()));
    EXPECT_EQ(pWeb->mpLine, nullptr);
    delete pWeb;
}

TEST_F(CYankTest, APullWrapsTheTargetAndBreaksItsTrap) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(400 * U, 0, 0));
    Web_Trap(pBaddy, 0);
    auto* pTrap = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[0]));
    ASSERT_NE(pTrap, nullptr);
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos, 2);
    EXPECT_TRUE(pTrap->mDead);
    auto* pWrap = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[1]));
    ASSERT_NE(pWrap, nullptr);
    EXPECT_EQ(pWrap->NumPoints(), 16);
    EXPECT_EQ(pWeb->mpLine->mTwang, 1);
    // A second pull line grows the same wrap.
    auto* pSecond = new CYankWeb(0, 0);
    pHero->mpYankWeb = pSecond;
    pSecond->Fire(CVector(), pBaddy->mPos, pBaddy, 0, CVector());
    EXPECT_EQ(Mem_GetHandlePtr(pBaddy->mTrapWeb[1]), pWrap);
    EXPECT_EQ(pWrap->NumPoints(), 32);
}

// The owners and the targets of a line deleted while it holds them: nothing is left on the heap.
TEST_F(CYankTest, TheTargetDeletedMidPullEndsTheLine) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(400 * U, 0, 0));
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Pull(CVector(), nullptr);
    delete pBaddy;
    GameTicks += 2;
    pWeb->Update();
    EXPECT_EQ(pWeb->mYankState, CYankWeb::FINISHED);
    EXPECT_EQ(pWeb->mpLine, nullptr);
    EXPECT_EQ(pWeb->mpChain, nullptr);
}

TEST_F(CYankTest, TheHeroDeletedMidPullTakesHisLines) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(400 * U, 0, 0));
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Pull(CVector(), nullptr);
    Shoot(pHero, pBaddy, CVector(), pBaddy->mPos, 1);
    delete pHero;
    EXPECT_EQ(WebList, nullptr);
}

TEST_F(CYankTest, TheLevelCleanupMidPullLeavesNothing) {
    CPlayer* pHero = MakeHero(CVector());
    auto* pBaddy = new CStubBaddy(CVector(400 * U, 0, 0));
    Web_Trap(pBaddy, 1);
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Pull(CVector(), nullptr);
    new CImpactWeb(CVector(), CSVector(), 32, 50, 120);
    const size_t before = mCapture->Traces().size();
    Init_ClearItemLists();
    EXPECT_EQ(NumBits, 0);
    EXPECT_EQ(WebList, nullptr);
    EXPECT_EQ(mCapture->Traces().size(), before) << "no leftovers were reported";
}
}  // namespace

namespace {
TEST_F(CYankTest, SettingTheEndsOfAWebWithoutALineIsReportedOnly) {
    MakeHero(CVector());
    mCapture->Clear();  // what the hero's making reported
    auto* pWeb = new CYankWeb(0, 0);
    pWeb->SetEnds(CVector(U, 0, 0));
    EXPECT_EQ(pWeb->mHandEnd, CVector(U, 0, 0));
    EXPECT_EQ(pWeb->mpLine, nullptr);
    EXPECT_EQ(mCapture->Traces().size(), 1u);
}
}  // namespace

namespace {
// The hero's update deletes his finished line and forgets it, so no state reaches a deleted line.
TEST_F(CYankTest, TheHeroForgetsHisLineWhenItIsDeleted) {
    SetLevel();
    CPlayer* pHero = MakeHero(CVector(-500 * U, -96 * U, 0));
    auto* pBaddy = new CStubBaddy(CVector(-500 * U, -96 * U, 600 * U));
    CYankWeb* pWeb = Shoot(pHero, pBaddy, CVector(), pBaddy->mPos);
    pWeb->Release();
    for (int32_t t = 0; t < 15; ++t)
        Frame(pHero, {}, t);
    EXPECT_EQ(pHero->mpYankWeb, nullptr);
    EXPECT_EQ(WebList, nullptr);
}
// A line fired with the flash lights the point it meets, 10 units out along the hit normal: grey for a web,
// orange for a fire web.
TEST_F(CYankTest, AFlashingShotLightsThePointInTheWebsColour) {
    CPlayer* pHero = MakeHero(CVector());
    const struct {
        uint8_t fire;
        uint32_t colour;
    } rows[] = {{0, 0x808080u}, {1, 0x007BFFu}};
    for (const auto& row : rows) {
        pHero->mWebKind = 1;
        auto* pWeb = new CYankWeb(0, row.fire);
        EXPECT_TRUE(pWeb->Fire(CVector(), CVector(0, -500 * U, 0), nullptr, 1, CVector(0, 4096, 0)));
        auto* pFlash = dynamic_cast<CWebImpactFlash*>(QuadBitList);
        ASSERT_NE(pFlash, nullptr) << int(row.fire);
        EXPECT_EQ(pFlash->mColour, row.colour);
        EXPECT_EQ(pFlash->mCentre, CVector(0, -490 * U, 0));
        delete pFlash;
        delete pWeb;
    }
}
}  // namespace

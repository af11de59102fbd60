// The turret: its module's slots, the watch that waits for a hero in range, the lay-on and sweep with
// the beam's limited hits, the floor dust, and destruction by blasts only.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "tests/fixtures/part_list.h"
#include "tests/world/baddy_fixture.h"
#include "world/coll.h"
#include "world/objects/turret.h"

namespace {
constexpr int32_t U = 4096;

struct SFakeLines {
    bool mHeroOnLine = false;
    bool mWall = false;
    int16_t mNormalY = -4096;
} FakeLines;

class TurretTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        mSavedLines = WorldServices;
        FakeLines = {};
        WorldServices.mpCheckLine = [](SLineCheck* p, int32_t) {
            if (!FakeLines.mWall) return 0;
            p->mHitPoint = p->mEnd;
            p->mHitNormal = CSVector(0, FakeLines.mNormalY, 0);
            return 1;
        };
        WorldServices.mpFindItemOnLine = [](const CVector& a, const CVector&, CVector* pHit, CItem* pList,
                                            const CItem*, int32_t) -> CItem* {
            if (!FakeLines.mHeroOnLine) return nullptr;
            *pHit = a;
            return pList;
        };
        GameTicks = 1000;
        mData.fill(0);
        mpTurret = new CTurret(mData, 7);
        mpTurret->mFrames = 2;
        mpTurret->mDistToHero = 1000;
        Stub_StartRecording();
    }
    void TearDown() override {
        WorldServices = mSavedLines;
        BaddyWorldTest::TearDown();
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            GameTicks += 2;
            mpTurret->Update();
        }
    }
    // Calls recorded under the name, whatever their arguments.
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    static size_t SmokeEmitters() {
        size_t n = 0;
        for (CBit* p = NonRenderedBitList; p; p = p->mpNext)
            n += dynamic_cast<CSmokeEmitter*>(p) != nullptr;
        return n;
    }
    SWorldServices mSavedLines{};
    alignas(4) std::array<uint8_t, 20> mData{};
    CTurret* mpTurret = nullptr;
};

TEST_F(TurretTest, ModuleSlotsAndConstruction) {
    Module_Load("turret", 1);
    ASSERT_NE(LoadedModules, nullptr);
    EXPECT_EQ(LoadedModules->mpUser[0], Turret_Create);
    EXPECT_EQ(LoadedModules->mpUnload, Turret_DeleteAll);
    EXPECT_EQ(mpTurret->mType, TURRET);
    EXPECT_EQ(mpTurret->mHealth, 10);
    EXPECT_EQ(mpTurret->mRadius, 128);
    EXPECT_EQ(mpTurret->mBaddyFlags & 0x10200u, 0x10200u);
    CItem* pOut = reinterpret_cast<CItem*>(1);
    Turret_Create(0, reinterpret_cast<intptr_t>(&pOut));
    EXPECT_EQ(pOut, nullptr) << "no record: nothing made";
    Module_Unload("turret");
    EXPECT_EQ(Baddy_FindByType(TURRET), nullptr);
    mpTurret = nullptr;
}

TEST_F(TurretTest, WatchesAHeroInRangeThenLaysOnAndSweeps) {
    Frames(1);
    using E = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Fix_PartListEntries(mpTurret->mpHierarchy), (std::vector<E>{{0, -1}, {1, 0}})) << "base, then the gun";
    EXPECT_EQ(mpTurret->mPos.y, -220 * U) << "hangs above the floor";
    EXPECT_EQ(mpTurret->mSubState, 1);
    mpTurret->mDistToHero = 4500;  // out of range: the counter restarts
    Frames(30);
    EXPECT_EQ(mpTurret->mRegs[0], 0);
    mpTurret->mDistToHero = 1000;
    Frames(60);
    EXPECT_EQ(mpTurret->mSubState, 1);
    EXPECT_EQ(mpTurret->mpTarget, mpHero);
    Frames(1);  // t = 122 > 120
    EXPECT_EQ(mpTurret->mSubState, 2);
    EXPECT_EQ(mpTurret->mRegs[0], 30);
    Frames(15);
    EXPECT_EQ(mpTurret->mSubState, 3);
    EXPECT_EQ(mpTurret->mFiring, 1);
    Frames(45);
    EXPECT_EQ(mpTurret->mSubState, 3);
    Frames(1);
    EXPECT_EQ(mpTurret->mSubState, 1);
    EXPECT_EQ(mpTurret->mFiring, 0);
}

TEST_F(TurretTest, AHeroInStealthIsNeverWatched) {
    mpHero->mStealth = 1;
    Frames(200);
    EXPECT_EQ(mpTurret->mSubState, 1);
    EXPECT_EQ(mpTurret->mRegs[0], 0);
}

TEST_F(TurretTest, TheBeamHurtsAtMostOnceIn120Ticks) {
    CTurretTracer tracer;
    FakeLines.mHeroOnLine = true;
    for (int32_t i = 0; i < 100; ++i) {
        GameTicks += 2;
        EXPECT_EQ(tracer.Fire(CVector(), CSVector()), 1);
    }
    EXPECT_EQ(Count("CPlayer::Hit(6,27,25)"), 2u);  // at 1002 and 1124 of 1002..1200
}

TEST_F(TurretTest, DustRisesOnlyFromTheFloor) {
    CTurretTracer tracer;
    FakeLines.mWall = true;
    FakeLines.mNormalY = 0;
    const size_t emitters = SmokeEmitters();
    tracer.Fire(CVector(), CSVector());
    EXPECT_EQ(SmokeEmitters(), emitters);
    EXPECT_EQ(tracer.mHasImpact, 1);
    FakeLines.mNormalY = -4096;
    Stub_StartRecording();
    tracer.Fire(CVector(), CSVector());
    EXPECT_EQ(SmokeEmitters(), emitters + 1);
    EXPECT_EQ(tracer.mpCore->mPoints[0].r, 0xFF);
    EXPECT_EQ(tracer.mpCore->mPoints[0].g, 0);
    EXPECT_EQ(tracer.mFresh, 1);
    tracer.Update();
    EXPECT_EQ(tracer.mDead, 0);
    tracer.Update();
    EXPECT_EQ(tracer.mDead, 1) << "a tracer not fired for a frame dies";
}

TEST_F(TurretTest, EveryShotRedrawsTheFlickerFromOneRandomByteAPoint) {
    CTurretTracer tracer;
    ASSERT_NE(tracer.mpFlicker, nullptr);
    const SRandState saved = RandState;
    Rand_Seed(77);
    tracer.Fire(CVector(), CSVector());  // nothing struck: the flicker draws the only numbers
    Rand_Seed(77);
    for (int32_t i = 0; i < tracer.mpFlicker->mNumPoints; ++i) {
        const uint32_t c = 255u * uint32_t(Rand_Int(256));
        const uint32_t colour = (c >> 8) | (c << 8) | c;
        const SRibbonPoint& p = tracer.mpFlicker->mPoints[i];
        EXPECT_EQ(uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16, colour & 0xFFFFFF) << i;
    }
    RandState = saved;
}

TEST_F(TurretTest, OnlyBlastsBreakIt) {
    HITINFO hit;
    hit.mDamage = 6;
    mpTurret->Hit(&hit);
    EXPECT_EQ(mpTurret->mHealth, 10);
    hit.mFlags = 4;
    mpTurret->Hit(&hit);
    EXPECT_EQ(mpTurret->mHealth, 4);
    mpTurret->Hit(&hit);
    EXPECT_TRUE(mpTurret->IsDead());
    size_t blasts = 0;
    for (CItem* p = BulletList; p; p = p->Next())
        blasts += dynamic_cast<CBigExplosionPart*>(p) != nullptr;
    EXPECT_EQ(blasts, 3u);
    size_t pieces = 0;
    for (CItem* p = BaddyList; p; p = p->Next())
        pieces += p->mType == 401;
    EXPECT_EQ(pieces, 2u) << "the gun and the wreck";
}
}  // namespace

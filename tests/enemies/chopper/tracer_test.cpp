// The tracers: their 300-unit steps, the impact on a wall one update after the head gets there, the
// hero's damage by shooter, the crater's life and the chip's flight.
#include "chopper_fixture.h"

namespace {

class TracerTest : public ChopperTest {};

// Follows one missed shot to its end. The head starts somewhere from -199 to 0, so every
// expectation is built from its starting value.
TEST_F(TracerTest, ATracerMoves300UnitsAnUpdateAndMissesAt5000) {
    auto* p = Chopper_FireTracer(CVector(), CVector(0, 0, 1000 * U), nullptr, 15);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mTotalD, 5000) << "a near target: the path runs on to 5000 units";
    EXPECT_EQ(p->mDirection, CVector(0, 0, U));
    EXPECT_EQ(p->mTail, p->mHead - 250);
    EXPECT_LE(p->mHead, 0);
    EXPECT_GT(p->mHead, -200);
    EXPECT_EQ(p->mEnd0, CVector());
    EXPECT_EQ(p->mEnd1, CVector());
    // Copied because the tracer is deleted inside the loop, and the sum at the end still needs its
    // starting head.
    const int32_t head = p->mHead;
    int32_t updates = 0;
    for (; updates < 40 && Tracers() == 1; ++updates) {
        // The check comes before the update, so three steps have been made here. Even from a head
        // of -199 the tail is then at -449 + 900 = 451, so neither end is still held at the
        // muzzle.
        if (updates == 3) {
            EXPECT_EQ(p->mHead, head + 3 * 300);
            EXPECT_EQ(p->mEnd1, CVector(0, 0, (head + 900) * U));
            EXPECT_EQ(p->mEnd0, CVector(0, 0, (head + 650) * U));
        }
        RunBits();
    }
    // It dies on the update its tail passes 5000.
    EXPECT_EQ(updates, (5000 - (head - 250)) / 300 + 1);
    EXPECT_EQ(CountBits<CSplat>(QuadBitList), 0) << "a miss leaves no crater";
}

TEST_F(TracerTest, AWallImpactComesOneUpdateAfterTheHeadArrives) {
    mWorld.mLineHits = 1;
    mWorld.mHitPoint = CVector(0, 0, 1000 * U);
    mWorld.mHitNormal = CSVector(0, 0, -U);
    auto* p = Chopper_FireTracer(CVector(), CVector(0, 0, 2000 * U), nullptr, 15);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mTotalD, 1000);
    EXPECT_EQ(p->mHitsWall, 1);
    int32_t headThere = -1, impact = -1;
    for (int32_t u = 1; u <= 10 && impact < 0; ++u) {
        // Sampled before the update because the impact deletes the tracer; for the same reason the
        // count is tested before mHead is read again. From any start between -199 and 0 the head
        // passes 1000 on update 4, so the impact is due on update 5.
        const bool wasThere = p->mHead >= 1000;
        RunBits();
        if (Tracers() == 0) {
            impact = u;
        } else if (!wasThere && p->mHead >= 1000) {
            headThere = u;
            EXPECT_EQ(p->mEnd1, CVector(0, 0, 1000 * U)) << "the head stops at the wall";
        }
    }
    ASSERT_GT(headThere, 0);
    EXPECT_EQ(impact, headThere + 1);
    ASSERT_EQ(CountBits<CSplat>(QuadBitList), 1);
    const auto* pCrater = dynamic_cast<CSplat*>(QuadBitList);
    EXPECT_EQ(pCrater->mType, 33);
    EXPECT_EQ(pCrater->mColour & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(CountBits<CImpactDebris>(FlatBitList), 1);
    EXPECT_EQ(CountBits<CFadingLine>(GLineList), 1) << "the ricochet";
}

TEST_F(TracerTest, TheHeroTakesTheShootersDamage) {
    struct SRow {
        uint16_t ownerType;
        int32_t damage;
    };
    for (const SRow row : {SRow{BADDYCHOPPER, 5}, SRow{SNIPERTARGET, 10}, SRow{0, 15}}) {
        SCOPED_TRACE(row.damage);
        Stub_StartRecording();
        CItem* pOwner = nullptr;
        if (row.ownerType == BADDYCHOPPER) pOwner = MakeChopper(CVector(0, -1000, 0));
        if (row.ownerType == SNIPERTARGET) {
            PutObject(70, SNIPERTARGET, {}, CVector());
            pOwner = new CSniperTarget(70);
        }
        mWorld.mpOnLine = mpHero;
        Chopper_FireTracer(CVector(), mpHero->mPos, pOwner, row.damage);
        RunBits(3);
        mWorld.mpOnLine = nullptr;
        EXPECT_EQ(Count("CPlayer::Hit"), 1u);
        EXPECT_EQ(Count("CPlayer::Hit(4,0," + std::to_string(row.damage) + ")"), 1u);
        EXPECT_EQ(Tracers(), 0);
        // The cast gives null for the chopper and for the shot without an owner, so just the
        // sniper's tally is checked.
        if (auto* pSniper = dynamic_cast<CSniperTarget*>(pOwner)) {
            EXPECT_EQ(pSniper->mShotsDone, 1);
            EXPECT_EQ(pSniper->mHitHero, 1);
        }
        delete pOwner;
        Bit_DeleteAll();
    }
}

TEST_F(TracerTest, ACraterArmsHolds31UpdatesAndFadesOver22) {
    auto* p = new CSplat();
    ASSERT_NE(p, nullptr);
    p->SetRGB(64, 64, 64);
    RunBits(1);
    EXPECT_EQ(p->mMode, CSplat::SPLAT_HOLDING);
    EXPECT_EQ(p->mAge, 0);
    RunBits(31);
    EXPECT_EQ(p->mMode, CSplat::SPLAT_FADING);
    EXPECT_EQ(p->mColour & 0xFFFFFF, 0x404040u);
    RunBits(21);
    ASSERT_EQ(CountBits<CSplat>(QuadBitList), 1);
    // Each fading update takes 3 from a channel: 64 - 21 x 3 = 1. The next would go below zero, so
    // the crater is gone 1 + 31 + 22 = 54 updates after it was made.
    EXPECT_EQ(p->mColour & 0xFFFFFF, 0x010101u);
    RunBits(1);
    EXPECT_EQ(CountBits<CSplat>(QuadBitList), 0) << "black after 22 fading updates, and reaped";
}

TEST_F(TracerTest, ASplatInAnUnknownModeIsReportedAndLeftAlone) {
    auto* p = new CSplat();
    p->SetRGB(64, 64, 64);
    p->mMode = 7;
    RunBits(100);
    EXPECT_EQ(p->mColour & 0xFFFFFF, 0x404040u);
    EXPECT_TRUE(mCapture->Saw("Bad CSplat mode"));
}

TEST_F(TracerTest, AChipIsThrownUpAndFallsBack) {
    auto* p = new CImpactDebris(CVector());
    ASSERT_NE(p, nullptr);
    const int32_t up = -p->mVel.y / U;
    EXPECT_GE(up, 20);
    EXPECT_LE(up, 49);
    EXPECT_GE(p->mLifetime, 10);
    EXPECT_LE(p->mLifetime, 19);
    EXPECT_EQ(p->mScaleY, 0x0C00);
    const CVector v = p->mVel;
    RunBits(1);
    // The chip moves by its old velocity first and gains 0x7390 of fall afterwards; in the other
    // order mPos.y would be larger by that amount.
    EXPECT_EQ(p->mPos, v);
    EXPECT_EQ(p->mVel.y, v.y + 0x7390);
    // Copied because the chip is deleted during the run. With a lifetime of 10 the two runs make
    // 11 updates.
    const int32_t lifetime = p->mLifetime;
    RunBits(lifetime);
    EXPECT_EQ(CountBits<CImpactDebris>(FlatBitList), 0) << "gone after its lifetime + 1 updates";
}

// A target on the muzzle gives no direction: the shot is reported and flies straight down as a miss.
TEST_F(TracerTest, ATargetOnTheMuzzleIsReportedAndRunsOutAsAMiss) {
    auto* p = Chopper_FireTracer(CVector(5 * U, 0, 0), CVector(5 * U, 0, 0), nullptr, 15);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mCapture->Saw("Zero mTotalD"));
    EXPECT_EQ(p->mDirection, CVector(0, U, 0));
    EXPECT_EQ(p->mTotalD, 5000);
    // A miss lasts 18 or 19 updates, depending on the starting head, so 30 are enough.
    RunBits(30);
    EXPECT_EQ(Tracers(), 0);
}

TEST_F(TracerTest, ARicochetSoundsByItsShooter) {
    struct SRow {
        uint16_t ownerType;
        std::vector<uint16_t> sounds;
    };
    for (const SRow& row : {SRow{BADDYCHOPPER, {0x8027, 0x8028}}, SRow{SNIPERTARGET, {0x8075, 0x8076}}}) {
        CItem* pOwner = nullptr;
        if (row.ownerType == BADDYCHOPPER) pOwner = MakeChopper(CVector(0, -1000, 0));
        if (row.ownerType == SNIPERTARGET) {
            PutObject(70, SNIPERTARGET, {}, CVector());
            pOwner = new CSniperTarget(70);
        }
        // Cleared after the shooter is made, so that a sound from making him is not taken for the
        // ricochet.
        mWorld.mPositional.clear();
        mWorld.mLineHits = 1;
        mWorld.mHitPoint = CVector(0, 0, 500 * U);
        mWorld.mHitNormal = CSVector(0, 0, -U);
        Chopper_FireTracer(CVector(), CVector(0, 0, 2000 * U), pOwner, 5);
        // The head reaches the wall at 500 on update 2 or 3 and the impact follows one later, so 5
        // updates cover it.
        RunBits(5);
        ASSERT_FALSE(mWorld.mPositional.empty());
        const uint16_t id = mWorld.mPositional.back().first;
        EXPECT_TRUE(id == row.sounds[0] || id == row.sounds[1]) << id;
        delete pOwner;
        Bit_DeleteAll();
    }
}

}  // namespace

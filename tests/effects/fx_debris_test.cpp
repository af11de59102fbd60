// Dust puffs and debris over scripted frames: a puff's hold, rise and fade, the spin by the side of the
// camera's line of sight, debris that bounces at half speed and dies at its fifth bounce or sixtieth frame.
#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "tests/effects/bit_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t U = 4096;

class FxDebrisTest : public CBitTest {
protected:
    void SetUp() override {
        CBitTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(5);
        mOldCamera = CameraPosition;
        CameraPosition = CVector();
    }
    void TearDown() override {
        CameraPosition = mOldCamera;
        CBitTest::TearDown();
    }
    static int32_t Flats() {
        int32_t n = 0;
        for (CBit* p = FlatBitList; p; p = p->mpNext)
            ++n;
        return n;
    }
    CVector mOldCamera;
};

TEST_F(FxDebrisTest, APuffWithNoHoldRisesAtOnceAndFadesOutInEightUpdates) {
    auto* p = new CDustPuff(CVector(0, 0, 1000 * U), CVector(100 * U, 0, 1000 * U), 1);
    EXPECT_EQ(p->mColour & 0xFFFFFF, 0x202020u);
    EXPECT_TRUE(p->mColour & 0x02000000u);
    EXPECT_EQ(p->mFadeRate, 4);
    EXPECT_EQ(p->mSpin, 150);
    p->mHold = 0;
    p->mRise = 3;
    std::vector<int32_t> heights;
    int32_t updates = 0;
    while (FlatBitList && updates < 50) {
        heights.push_back(p->mPos.y / U);
        EXPECT_EQ(p->mPos.x, 0) << "it never moves toward its target";
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(heights, (std::vector<int32_t>{0, -3, -6, -9, -12, -15, -18, -21}));
}

TEST_F(FxDebrisTest, PuffsSpinOppositeWaysEitherSideOfTheLineOfSight) {
    // Looking down +z at the centre: a target to the left rolls one way, to the right the other.
    Effects_DustCloud(CVector(0, 0, 1000 * U), CVector(4096, 0, 0), CVector(0, 4096, 0), 300, 40);
    int32_t left = 0, right = 0;
    for (CBit* b = FlatBitList; b; b = b->mpNext) {
        const auto* p = static_cast<const CDustPuff*>(b);
        if (p->mTarget.x == 0) continue;
        EXPECT_EQ(p->mSpin, p->mTarget.x > 0 ? -150 : 150);
        (p->mTarget.x < 0 ? left : right)++;
    }
    EXPECT_EQ(Flats(), 40);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(FxDebrisTest, DebrisOnTheGroundBouncesAtHalfSpeedAndDiesAtItsFifthBounce) {
    auto* p = new CDebrisBit(CVector(), 0, CDebrisBit::KIND_OPAQUE);
    EXPECT_EQ(p->mBlendCode, 0);
    EXPECT_EQ(p->mScaleY, 3072);
    p->mVel = CVector(8 * U, 10 * U, 0);
    std::vector<int32_t> bounceSpeeds;
    int32_t updates = 0;
    while (FlatBitList && updates < 100) {
        const int32_t before = p->mBounces;
        Frame();
        ++updates;
        if (FlatBitList && p->mBounces != before) bounceSpeeds.push_back(p->mVel.x / U);
    }
    EXPECT_EQ(bounceSpeeds, (std::vector<int32_t>{4, 2, 1, 0}));
    EXPECT_LT(updates, 60);
}

TEST_F(FxDebrisTest, ABounceKeepsHalfOfEverySpeedAndTurnsTheFallUp) {
    auto* p = new CDebrisBit(CVector(), 0, CDebrisBit::KIND_OPAQUE);
    p->mVel = CVector(8 * U, 10 * U, -12289);
    const uint16_t angle = p->mAngle;
    Frame();
    // Below the ground: x and z become speed x 128 / 256 (arithmetic shift: -12289 gives -6145), the fall
    // becomes a rise of half its speed, y the ground height; then gravity adds 29584.
    EXPECT_EQ(p->mPos, CVector(8 * U, 0, -12289));
    EXPECT_EQ(p->mVel, CVector(4 * U, -5 * U + 29584, -6145));
    EXPECT_EQ(p->mBounces, 1);
    EXPECT_EQ(p->mAngle, uint16_t(angle + p->mSpin));
    // It falls 9104 into the ground again and keeps half of that as its rise.
    Frame();
    EXPECT_EQ(p->mPos, CVector(12 * U, 0, -12289 - 6145));
    EXPECT_EQ(p->mVel, CVector(2 * U, -4552 + 29584, -3073));
    EXPECT_EQ(p->mBounces, 2);
    // Above the ground nothing is kept back: only gravity changes the speed.
    p->mPos.y = -100 * U;
    Frame();
    EXPECT_EQ(p->mVel, CVector(2 * U, 25032 + 29584, -3073));
    EXPECT_EQ(p->mBounces, 2);
}

TEST_F(FxDebrisTest, DebrisShowsForAtMostSixtyFrames) {
    Effects_Debris(CVector(), 0);
    EXPECT_EQ(Flats(), 10);
    for (CBit* b = FlatBitList; b; b = b->mpNext)
        static_cast<CDebrisBit*>(b)->mGround = 0x7FFFFFFF;
    int32_t updates = 0;
    while (FlatBitList && updates < 100) {
        Frame();
        ++updates;
    }
    EXPECT_EQ(updates, 61);
}
}  // namespace

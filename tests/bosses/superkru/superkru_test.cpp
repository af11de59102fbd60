// The armoured scientist's class: his node and first values, the refused blows, the speed toward its
// target and the speed-up while the hero is far, the stop while he turns fast, the punishment of a hero
// left behind by difficulty, his shadow on the floor and his goo strands.
#include <gtest/gtest.h>

#include "bosses/boss.h"
#include "effects/bit_internal.h"
#include "effects/fx.h"
#include "frontend/hud/panel.h"
#include "tests/bosses/superkru/superkru_fixture.h"

namespace {
class SuperKruClassTest : public SuperKruTest {};

TEST_F(SuperKruClassTest, TheNodeGivesHisPlaceAndHisChaseStartsAtItsFirstValues) {
    Load({}, {}, {120, -340, 560});
    GameTicks = 777;
    CountdownRunning = 0;
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BaddyList, p);
    EXPECT_EQ(p->mPos, CVector(120 << 12, -340 << 12, 560 << 12));
    EXPECT_EQ(p->mType, 309);
    EXPECT_EQ(p->mHealth, 500);
    EXPECT_EQ(p->mRadius, 0);
    EXPECT_EQ(p->mItemFlags & 0x10, 0) << "not hittable";
    EXPECT_EQ(p->mFlags & 0x480, 0x480);
    EXPECT_EQ(p->mNode, BOSS_NODE);
    EXPECT_EQ(p->mScriptNode, BOSS_NODE);
    EXPECT_EQ(p->mState, SUPERKRU_INIT);
    EXPECT_EQ(p->mChaseDistance, 1024);
    EXPECT_EQ(p->mSpeed, 0x10000);
    EXPECT_EQ(p->mTargetSpeed, 0x10000);
    EXPECT_EQ(p->mHeight, 100);
    EXPECT_EQ(p->mCurrentNode, -1);
    EXPECT_EQ(p->mHiddenParts[0], 0xFFFE0000u) << "parts 17 to 31";
    EXPECT_EQ(p->mHiddenParts[1], 0x00001FFFu) << "parts 32 to 44";
    EXPECT_EQ(CountdownRate, 4096);
    EXPECT_EQ(CountdownTicks, 16777215u);
    EXPECT_EQ(CountdownRunning, 1);
    EXPECT_EQ(CountdownLastTicks, 777u);
    EXPECT_EQ(BossSlot, nullptr) << "the chase has no boss bar";
    GameTicks = 0;

    // Init heads for his own node's links; the entrance then runs its list and the chase starts.
    p->mFrames = 1;
    p->RunState();
    EXPECT_EQ(p->mCurveStep, 455);
    EXPECT_EQ(p->mCurrentNode, BOSS_NODE);
    EXPECT_EQ(p->mState, SUPERKRU_INTRO);
    p->RunState();
    EXPECT_EQ(p->mCommandsPending, 1);
    EXPECT_EQ(p->mCommandsRunning, 1);
    p->RunState();
    EXPECT_EQ(p->mCommandsPending, 0) << "the list is only its end";
    p->RunState();
    EXPECT_EQ(p->mState, SUPERKRU_CHASE);
    EXPECT_EQ(p->mSubState, 0);
}

TEST_F(SuperKruClassTest, EveryBlowIsRefused) {
    Load({}, {});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    for (uint8_t flags : {0, 0x4, 0x6, 0xC, 0x1E}) {
        for (int32_t state : {SUPERKRU_INIT, SUPERKRU_CHASE, SUPERKRU_FLINCH}) {
            p->mState = state;
            HITINFO hit;
            hit.mFlags = flags;
            hit.mDamage = 100;
            hit.mKind = 26;
            EXPECT_EQ(p->Hit(&hit), 0);
            EXPECT_EQ(p->mHealth, 500);
        }
    }
}

// The hero at a horizontal distance; the speed steps toward its target, or up by 256 a frame while the
// hero is beyond the chase distance and the speed below 35 units a frame.
TEST_F(SuperKruClassTest, TheSpeedStepsToItsTargetAndUpWhileTheHeroIsFar) {
    Load({}, {});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    struct SRow {
        int32_t distance, chase, speed, target, frames, expected;
    };
    const SRow rows[] = {
        {2000, 1024, 0x10000, 0x10000, 1, 0x10100},  // far: speeds up
        {2000, 1024, 0x10000, 0x10000, 3, 0x10300},
        {1025, 1024, 0x10000, 0x10000, 1, 0x10100},
        {1024, 1024, 0x10000, 0x14000, 1, 0x11000},  // at the distance: not beyond it
        {2000, 1024, 0x22FFF, 0x10000, 1, 0x230FF},  // 34 whole units: still speeds up
        {2000, 1024, 0x23000, 0x10000, 1, 0x22000},  // 35: no more, back toward the target
        {2000, 3000, 0x10000, 0x14000, 2, 0x12000},  // near enough: toward the target
        {500, 1024, 0x14000, 0x10000, 1, 0x13000},
        {500, 1024, 0x10000, 0x10000, 1, 0x10000},
        {500, 1024, 0x13800, 0x14000, 1, 0x14000},  // stops at the target
        {500, 1024, 0x14800, 0x14000, 1, 0x14000},
        {500, 1024, 0x14800, 0x14000, 4, 0x14000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.distance << " " << std::hex << row.speed << " " << row.target);
        p->mPos = CVector(0, -500 * U, 0);
        mpHero->mPos = CVector(0, 0, row.distance * U);
        p->mChaseDistance = row.chase;
        p->mSpeed = row.speed;
        p->mTargetSpeed = row.target;
        p->mFrames = row.frames;
        p->UpdateSpeed();
        EXPECT_EQ(p->mSpeed, row.expected);
    }
}

// Flying toward a target off to his side, a boss turning at a yaw speed of 64 or more does not advance;
// below it, his step shrinks with the yaw speed.
TEST_F(SuperKruClassTest, WhileHeTurnsFastHeDoesNotAdvance) {
    Load({}, {});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    struct SRow {
        int16_t spin;
        int32_t step;  // whole units a frame
    };
    const SRow rows[] = {{0, 16}, {32, 8}, {-32, 8}, {48, 4}, {63, 0}, {64, 0}, {-64, 0}, {200, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.spin);
        p->mPos = CVector();
        p->mAngles = CSVector();
        p->mSpeed = 0x10000;
        p->mCommandsPending = 0;
        p->mAiFlags = SUPERKRU_FLY;
        p->mPathTarget = CVector(5000 * U, 0, 0);  // a quarter turn away
        p->mSpin = CSVector(0, row.spin, 0);
        p->mSpinAccel = CSVector();
        p->mFrames = 1;
        p->Move();
        EXPECT_NEAR(Vec_Distance(p->mPos, CVector()), row.step, 1);
        EXPECT_NE(p->mSpinAccel.y, 0) << "he turns toward it";
    }
    // Without the flag he neither turns nor moves of himself.
    p->mAiFlags = 0;
    p->mVel = CVector();
    p->mPos = CVector();
    p->mSpin = CSVector(0, 40, 0);
    p->Move();
    EXPECT_EQ(p->mSpin, CSVector());
    EXPECT_EQ(p->mPos, CVector());
}

// The hero more than 120 degrees behind him; the punish node's links are pulsed once the frames behind
// exceed the difficulty's limit, and every frame after while he stays behind.
TEST_F(SuperKruClassTest, AHeroBehindIsPunishedAfterTheDifficultysLimit) {
    Load({}, {Trg_IdScriptPoint(0x100, {2}, {0, 0, 0}), Trg_Point({}, {5, 5, 5})});
    struct SRow {
        int32_t difficulty, firstPulse;
    };
    const SRow rows[] = {{0, 181}, {1, 181}, {2, 61}, {3, 1}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.difficulty);
        Difficulty = row.difficulty;
        CSuperKru* p = Make();
        ASSERT_NE(p, nullptr);
        p->mPunishNode = 1;
        p->mPos = CVector();
        p->mAngles = CSVector(0, 0, 0);
        CSVector toward;
        Math_AnglesToPoint(toward, p->mPos, CVector(0, 0, 1000 * U));
        p->mAngles.y = int16_t((toward.y + 2048) & 0xFFF);  // facing away from +z
        mpHero->mPos = CVector(300 * U, 0, 1000 * U);       // about 163 degrees behind
        mCapture->Clear();
        int32_t first = 0;
        for (int32_t frame = 1; frame <= 200 && !first; ++frame) {
            p->mFrames = 1;
            p->UpdateBehind();
            if (Pulses(2)) first = frame;
        }
        EXPECT_EQ(first, row.firstPulse);
        p->UpdateBehind();
        p->UpdateBehind();
        EXPECT_EQ(Pulses(2), 3u) << "again every frame";
        // In front of him the count starts again.
        mpHero->mPos = CVector(0, 0, -1000 * U);
        p->UpdateBehind();
        EXPECT_EQ(p->mBehindTimer, 0);
        // At 110 degrees he is not behind enough.
        mpHero->mPos = CVector(940 * U, 0, 342 * U);
        p->UpdateBehind();
        EXPECT_EQ(p->mBehindTimer, 0);
        // Without a punish node nothing is pulsed.
        mpHero->mPos = CVector(300 * U, 0, 1000 * U);
        p->mPunishNode = 0;
        mCapture->Clear();
        for (int32_t frame = 0; frame < 200; ++frame)
            p->UpdateBehind();
        EXPECT_EQ(Pulses(2), 0u);
        EXPECT_GT(p->mBehindTimer, 180);
        delete p;
    }
}

// Only the chase watches the hero behind him.
TEST_F(SuperKruClassTest, OnlyTheChaseCountsTheFramesBehind) {
    Load({}, {});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    p->mAngles.y = 0;
    CSVector toward;
    Math_AnglesToPoint(toward, CVector(), CVector(0, 0, 1000 * U));
    p->mAngles.y = int16_t((toward.y + 2048) & 0xFFF);
    p->mPos = CVector();
    mpHero->mPos = CVector(0, 0, 1000 * U);
    p->SetState(SUPERKRU_FLINCH, 1);
    p->mAnimDone = 0;
    Step(p);
    EXPECT_EQ(p->mBehindTimer, 0);
    p->SetState(SUPERKRU_CHASE, 1);
    p->mCurrentNode = -1;
    Step(p);
    EXPECT_EQ(p->mBehindTimer, 1);
}

// The shadow spans the box of hook parts 3, 6, 16 and 13, at least 128 units each way, on the floor
// below him; with no floor within reach there is none rather than one laid at the wrong height.
TEST_F(SuperKruClassTest, HisShadowLiesOnTheFloorAndGoesWhereThereIsNone) {
    Load({}, {}, {1000, -300, 2000});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    mWorld.mFloorY = -20 * U;
    Hooks[3] = CVector(100, 0, 10);
    Hooks[6] = CVector(-30, 0, 150);
    Hooks[16] = CVector(10, 0, -20);
    Hooks[13] = CVector(0, 40, 0);
    Step(p);
    ASSERT_NE(p->mpShadow, nullptr);
    EXPECT_EQ(p->mGroundY, -20 * U);
    const CVector at(1000 * U, 0, 2000 * U);
    const CVector expected[4] = {CVector(-64, 0, 150), CVector(-64, 0, -64), CVector(100, 0, 150),
                                 CVector(100, 0, -64)};
    const CVector corners[4] = {p->mpShadow->mPos, p->mpShadow->mCorner[0], p->mpShadow->mCorner[1],
                                p->mpShadow->mCorner[2]};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(corners[i].x, at.x + expected[i].x * U);
        EXPECT_EQ(corners[i].y, -20 * U);
        EXPECT_EQ(corners[i].z, at.z + expected[i].z * U);
    }
    EXPECT_EQ(p->mpShadow->mQuadFlags & CQuadBit::QUAD_ADDITIVE, 0u) << "semi-transparent";
    EXPECT_NE(p->mpShadow->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT, 0u);

    mWorld.mFloor = false;
    Step(p);
    EXPECT_EQ(p->mpShadow, nullptr);
    mWorld.mFloor = true;
    mWorld.mFloorY = 2047 * U - 300 * U;  // 2047 units below him
    Step(p);
    EXPECT_NE(p->mpShadow, nullptr);
    mWorld.mFloorY = 2049 * U - 300 * U;
    Step(p);
    EXPECT_EQ(p->mpShadow, nullptr) << "beyond 2048 units below";
}

// The emitter is made on his first update and hangs one strand a frame on him; it reports a boss that is
// none or not his kind, and dies with nothing to hang from.
TEST_F(SuperKruClassTest, TheGooEmitterHangsAStrandAFrameFromHim) {
    Load({}, {});
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    Step(p);
    ASSERT_NE(p->mpGooEmitter, nullptr);
    EXPECT_EQ(p->mpGooEmitter->mProtected, 1);
    const std::array<SGooSource, SUPERKRU_GOO_SOURCES>& s = p->mpGooEmitter->mSources;
    const SGooSource rows[] = {{9, 14, 15, 0, 0, 0}, {13, 9, 5, 0, 0, 0}, {12, 25, 22, 0, 0, 0},
                               {16, 19, 15, 0, 0, 0}, {1, 7, 4, 0, 0, 0}};
    const int32_t at[] = {0, 2, 6, 12, 18};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(at[i]);
        EXPECT_EQ(s[size_t(at[i])].mModel, rows[i].mModel);
        EXPECT_EQ(s[size_t(at[i])].mVertA, rows[i].mVertA);
        EXPECT_EQ(s[size_t(at[i])].mVertB, rows[i].mVertB);
        EXPECT_EQ(s[size_t(at[i])].mSwap, 0);
    }
    EXPECT_EQ(s[0].mTexture1, Spool_GetTextureChecksum("thrakul_bit04_32"));
    EXPECT_EQ(s[0].mTexture2, Spool_GetTextureChecksum("thrakul_bit04_32"));
    EXPECT_EQ(s[2].mTexture1, Spool_GetTextureChecksum("thrakul_bit01_32"));
    EXPECT_EQ(s[2].mTexture2, Spool_GetTextureChecksum("thrakul_bit03_32"));
    EXPECT_EQ(SuperKruGooParams.mSpeedBase, 60);
    EXPECT_EQ(SuperKruGooParams.mOffsetRange, 70);

    mCapture->Clear();
    p->mpGooEmitter->Update();
    p->mpGooEmitter->Update();
    EXPECT_EQ(p->mpGooEmitter->mCounter, 0) << "one strand each update";
    EXPECT_TRUE(mCapture->Saw("Bad Model")) << "each strand was asked for: this model has no parts";

    CKruGooEmitter none(nullptr);
    EXPECT_TRUE(mCapture->Saw("NULL pointer"));
    p->mType = DOCKRU;
    CKruGooEmitter other(p);
    EXPECT_TRUE(mCapture->Saw("Non SuperDocKru"));
    p->mType = SUPERDOCKRU;

    CKruGooEmitter* pLoose = new CKruGooEmitter(p);
    ASSERT_NE(pLoose, nullptr);
    pLoose->mProtected = 1;
    delete p;
    pLoose->Update();
    EXPECT_EQ(pLoose->mDead, 1) << "its boss has gone";
}

// Everything he made goes with him: arms, claws, emitter, shadow and actions, and no block twice.
TEST_F(SuperKruClassTest, HisDestructorFreesWhatHeMadeAndNothingElse) {
    Load({}, {}, {0, -500, 0}, {-1, 6, 5, 100, -1, 255});
    const uint32_t before = MemHeap[1].mUsed;
    CSuperKru* p = Make();
    ASSERT_NE(p, nullptr);
    p->mState = SUPERKRU_INTRO;
    Step(p, 3);
    ASSERT_NE(p->mpGooEmitter, nullptr);
    ASSERT_NE(p->mpShadow, nullptr);
    ASSERT_NE(p->mpArms[0], nullptr);
    ASSERT_NE(p->CBossCommands::mpActions, nullptr) << "the loop is still queued";
    delete p;
    Bit_DeleteAll();
    EXPECT_EQ(MemHeap[1].mUsed, before);
    EXPECT_FALSE(mCapture->Saw("Invalid pointer"));
}
}  // namespace

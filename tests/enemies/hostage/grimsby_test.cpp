// The escorted civilian: his creation and the boss bar, the bare one for display, the boss's two calls,
// the push away from the boss and back, his hits, the death camera and the lost level, his speech and
// the shadow fitted to his pose.
#include "tests/enemies/hostage/hostage_fixture.h"

#include "world/camera.h"

namespace {
// Saves the camera's six follow parameters around each test. They are globals that the civilian's
// death changes; without the restore a later test would start from a camera still set for his
// death.
class GrimsbyTest : public HostageWorldTest {
protected:
    void SetUp() override {
        HostageWorldTest::SetUp();
        // The order here must match the indices in TearDown, which puts the values back by
        // position.
        const SCamParam now[6] = {FollowDistXZ, FollowDistY, FollowOffsetX, FollowOffsetY, FollowOffsetZ, FollowYaw};
        for (int32_t i = 0; i < 6; ++i)
            mSavedCamera[i] = now[i];
    }
    void TearDown() override {
        HostageWorldTest::TearDown();
        FollowDistXZ = mSavedCamera[0];
        FollowDistY = mSavedCamera[1];
        FollowOffsetX = mSavedCamera[2];
        FollowOffsetY = mSavedCamera[3];
        FollowOffsetZ = mSavedCamera[4];
        FollowYaw = mSavedCamera[5];
    }
    // A civilian standing still (the stopped state), his own position at the origin's height.
    CGrimsby* Still() {
        CGrimsby* p = MakeGrimsby();
        if (!p) return nullptr;
        // In state 2 he does not walk, so a change of position in a test comes from the push
        // alone.
        p->mState = 2;
        p->mSubState = 1;
        return p;
    }
    // Flag 0x04 makes the damage count and 0x02 makes the kind be remembered, as the rows of the
    // Hits test show.
    static int32_t Hit(CGrimsby* p, uint8_t flags, int32_t kind, int16_t damage) {
        HITINFO hit;
        hit.mFlags = flags;
        hit.mKind = kind;
        hit.mDamage = damage;
        return p->Hit(&hit);
    }
    static int32_t Status(CGrimsby* p) {
        int32_t status = -1;
        CGrimsby* record[1] = {p};
        Grimsby_GetStatus(reinterpret_cast<intptr_t>(record), reinterpret_cast<intptr_t>(&status));
        return status;
    }
    SCamParam mSavedCamera[6] = {{0}, {0}, {0}, {0}, {0}, {0}};
};
}  // namespace

TEST_F(GrimsbyTest, HeIsBuiltAndShownOnTheEscortBar) {
    CGrimsby* p = MakeGrimsby();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, ORVIL);
    EXPECT_EQ(p->mRegion, GRIMSBY_REGION);
    EXPECT_EQ(p->mHealth, 120);
    EXPECT_EQ(p->mRadius, 100);
    EXPECT_EQ(p->mFootOffset, 100);
    EXPECT_EQ(p->mBaddyFlags & 0x2002001u, 0x2002001u);
    EXPECT_EQ(p->mFlags & 0x0480, 0x0480);
    EXPECT_NE(p->mpLighting, CBody::BodyDefaultLighting);
    EXPECT_FALSE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE);
    EXPECT_EQ(BaddyList, p);
    EXPECT_TRUE(p->Standing());
    EXPECT_EQ(p->mMotionAnims[1], 2);
    ASSERT_EQ(Bars.size(), 1u);
    EXPECT_EQ(Bars[0].mpItem, p);
    EXPECT_EQ(Bars[0].mType, ORVIL);
    delete p;
    EXPECT_EQ(Clears, 1);
    EXPECT_EQ(BaddyList, nullptr);
}

TEST_F(GrimsbyTest, TheBareOneForDisplayLeavesTheBossBarsAlone) {
    STrigCreateRecord record{nullptr, 0, int16_t(ORVIL)};
    CItem* pOut = nullptr;
    Grimsby_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
    auto* p = static_cast<CGrimsby*>(pOut);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, ORVIL);
    EXPECT_EQ(p->mRegion, GRIMSBY_REGION);
    EXPECT_EQ(p->mFlags & 0x0480, 0x0480);
    EXPECT_EQ(BaddyList, nullptr) << "in no list";
    EXPECT_TRUE(Bars.empty());
    delete p;
    EXPECT_EQ(Clears, 0) << "it never showed a bar, so it clears none";
}

TEST_F(GrimsbyTest, TheBossReadsHisStatusAndSetsHisFoundFlags) {
    CGrimsby* p = MakeGrimsby();
    ASSERT_NE(p, nullptr);
    struct SRow {
        int32_t state;
        int32_t status;
    };
    // State 5, hiding, reads as 2 and state 8, dying, as 0; the other states tried read as 1.
    for (const SRow& row : {SRow{5, 2}, SRow{8, 0}, SRow{1, 1}, SRow{3, 1}, SRow{7, 1}}) {
        p->mState = row.state;
        EXPECT_EQ(Status(p), row.status) << row.state;
    }
    CGrimsby* record[1] = {p};
    Grimsby_SetFlags(reinterpret_cast<intptr_t>(record), 0);
    EXPECT_EQ(p->mNodeFlags & 0x0c, 0x0cu);
    SCodeModule module{};
    Grimsby_Register(&module);
    EXPECT_EQ(module.mpUnload, &Grimsby_DeleteAll);
    EXPECT_EQ(module.mpUser[0], &Grimsby_Create);
    EXPECT_EQ(module.mpUser[1], &Grimsby_GetStatus);
    EXPECT_EQ(module.mpUser[2], &Grimsby_SetFlags);
}

TEST_F(GrimsbyTest, HeDriftsOutOfTheBossWayAndBack) {
    CGrimsby* p = Still();
    ASSERT_NE(p, nullptr);
    const CVector own = p->mPos;
    CFakeVespator* pBoss = MakeBoss(own - CVector(0, 0, 50 * U));
    Step(p);
    // Toward 100 units away: ((((target - current) >> 6) x 800) >> 6) with its low 6 bits cleared.
    EXPECT_EQ(p->mPushOffset[0], 0);
    // The target is 100 x 4096 = 409600: >> 6 gives 6400, x 800 gives 5120000, >> 6 gives 80000,
    // already a multiple of 64.
    EXPECT_EQ(p->mPushOffset[1], 80000);
    EXPECT_EQ(p->mPos.z, own.z + 80000);
    Step(p);
    // 329600 remain: 5150 x 800 >> 6 = 64375, which becomes 64320 once its low bits are cleared.
    EXPECT_EQ(p->mPushOffset[1], 80000 + 64320);
    Step(p, 60);
    // A range, because he stops a little short: with fewer than 384 left the step is at most 5 x
    // 800 >> 6 = 62, and clearing the low bits makes it 0.
    EXPECT_GT(p->mPushOffset[1], 400000);
    EXPECT_LE(p->mPushOffset[1], 100 * U);
    EXPECT_EQ(p->mPos.z, own.z + p->mPushOffset[1]);
    EXPECT_EQ(p->mPos.x, own.x);
    // The boss goes: he drifts back and stands where he stood.
    pBoss->mPos = own - CVector(0, 0, 500 * U);
    Step(p);
    EXPECT_LT(p->mPushOffset[1], 400000);
    Step(p, 60);
    // The way back reaches exactly 0, because shifting a negative number rounds down: with 64
    // left, -1 x 800 >> 6 = -13, which clears to -64.
    EXPECT_EQ(p->mPushOffset[1], 0);
    EXPECT_EQ(p->mPos.z, own.z);
}

TEST_F(GrimsbyTest, WithoutABossThereIsNoPush) {
    CGrimsby* p = Still();
    ASSERT_NE(p, nullptr);
    const CVector own = p->mPos;
    Step(p, 3);
    EXPECT_EQ(p->mPos, own);
    EXPECT_EQ(p->mPushOffset[1], 0);
}

// Each row gives a new civilian one blow in a chosen state and compares what the blow may touch.
// Animation 1 and last kind 7, set beforehand, are in no result of an accepted blow, so they show
// when a blow was ignored.
TEST_F(GrimsbyTest, Hits) {
    struct SRow {
        const char* pWhat;
        uint8_t flags;
        int32_t kind;
        int16_t damage;
        int16_t health;
        int32_t state;
        bool standing;
        uint32_t nodeFlags;
        int32_t wantState;
        int32_t wantAnim;  // -1: no anim started
        int16_t wantHealth;
        // The damage counted toward his flight; it stays 0 for a fatal blow and after the wall
        // break.
        int32_t wantTaken;
        int32_t wantLastKind;
    };
    // Standing, held and running give animations 16, 17 and 18, or 12, 13 and 14 when fatal; state
    // 3 decides over the standing set. Damage equal to his health is fatal: 120 - 120 = 0. In the
    // last row 120 + 32768 = 32888 does not fit 16 bits, so health stops at 32767 and the tally
    // takes the real change, 120 - 32767 = -32647.
    const SRow rows[] = {
        {"kind 6 changes nothing", 0x06, 6, 50, 120, 2, true, 0x80, 2, -1, 120, 0, 7},
        {"a blow standing", 0x04, 3, 30, 120, 2, true, 0x80, 6, 16, 90, 30, 0},
        {"a blow while held", 0x06, 3, 30, 120, 3, true, 0, 6, 17, 90, 30, 3},
        {"a blow running", 0x04, 3, 30, 120, 1, false, 0, 6, 18, 90, 30, 0},
        {"no damage", 0x00, 3, 30, 120, 1, true, 0, 6, 16, 120, 0, 0},
        {"after the wall break", 0x04, 3, 30, 120, 1, true, 0x400, 6, 16, 90, 0, 0},
        {"a fatal blow standing", 0x04, 3, 200, 120, 1, true, 0, 8, 12, -80, 0, 0},
        {"a fatal blow held", 0x04, 3, 120, 120, 3, true, 0, 8, 13, 0, 0, 0},
        {"a fatal blow running", 0x04, 3, 121, 120, 1, false, 0, 8, 14, -1, 0, 0},
        {"at 0 health his death has begun", 0x04, 3, 30, 0, 8, true, 0, 8, -1, 0, 0, 7},
        {"a negative damage does not wrap", 0x04, 3, -32768, 120, 1, true, 0, 6, 16, 32767, -32647, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        CGrimsby* p = MakeGrimsby();
        ASSERT_NE(p, nullptr);
        p->mHealth = row.health;
        p->mState = row.state;
        p->mSubState = 4;
        p->UseAnimSet(row.standing);
        p->mNodeFlags = row.nodeFlags;
        p->mLastHitKind = 7;
        p->RunAnim(1, 0, -1);
        mWorld.mPositional.clear();
        EXPECT_EQ(Hit(p, row.flags, row.kind, row.damage), 0);
        EXPECT_EQ(p->mState, row.wantState);
        EXPECT_EQ(p->mAnim, row.wantAnim < 0 ? 1 : row.wantAnim);
        EXPECT_EQ(p->mHealth, row.wantHealth);
        EXPECT_EQ(p->mDamageTaken, row.wantTaken);
        EXPECT_EQ(p->mLastHitKind, row.wantLastKind);
        const std::vector<uint16_t> sounds = Sounds();
        if (row.wantAnim < 0) {
            EXPECT_TRUE(sounds.empty());
            EXPECT_EQ(p->mNodeFlags, row.nodeFlags) << "the ducked flag stays";
        } else if (row.wantState == 8) {
            EXPECT_EQ(sounds, std::vector<uint16_t>{178});
        } else {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_TRUE(sounds[0] == 179 || sounds[0] == 180) << sounds[0];
            EXPECT_FALSE(p->mNodeFlags & GRIMSBY_DUCKED);
        }
        delete p;
    }
}

TEST_F(GrimsbyTest, HisDeathTurnsTheCameraAndLosesTheLevelAfter180Frames) {
    auto* pCam = new CCamera(mpHero);
    pCam->AddToList(&CameraList);
    CGrimsby* p = Still();
    ASSERT_NE(p, nullptr);
    Hit(p, 0x04, 3, 500);
    ASSERT_EQ(p->mState, 8);
    Step(p);
    EXPECT_EQ(p->mRadius, 0);
    // The update that sees his fall end turns the camera.
    for (int32_t i = 0; i < 40 && p->mSubState == 1; ++i)
        Step(p);
    EXPECT_EQ(p->mSubState, 2);
    EXPECT_EQ(p->mAnim, 15);
    // 0x8000 frames far outlast the 180 that are left, so the hero stays without control until the
    // level ends.
    EXPECT_EQ(mpHero->mIgnoreInputFrames, 0x8000);
    EXPECT_EQ(pCam->mMode, CAMMODE_FOLLOW);
    EXPECT_EQ(pCam->GetTripodItem(), p);
    EXPECT_EQ(pCam->GetFocusItem(), p);
    EXPECT_EQ(pCam->GetDistXZ(), 75);
    EXPECT_EQ(pCam->GetDistY(), -300);
    EXPECT_EQ(pCam->GetOffsetX(), 0);
    // Whatever hits him now, the level ends.
    Hit(p, 0x04, 3, -500);
    EXPECT_EQ(p->mState, 8);
    // The count starts at the turn of the camera: 179 updates leave the end code at 0 and the next
    // one sets it to 2.
    Step(p, 179);
    EXPECT_EQ(mEndCode, 0);
    EXPECT_NE(FollowYaw.mTarget, 0) << "the camera circles him";
    Step(p);
    EXPECT_EQ(mEndCode, 2);
}

TEST_F(GrimsbyTest, HeSpeaksOncePer300TicksAndNeverWhileMuted) {
    CGrimsby* p = Still();
    ASSERT_NE(p, nullptr);
    p->Speak();
    TickCount = TickCount.load() + 299;
    // 299 ticks are one too few; the single tick added next makes 300, and he speaks again.
    p->Speak();
    ASSERT_EQ(mWorld.mSpeech.size(), 1u);
    EXPECT_EQ(mWorld.mSpeech[0].first, 14);
    TickCount = TickCount.load() + 1;
    p->Speak();
    ASSERT_EQ(mWorld.mSpeech.size(), 2u);
    // Nothing steps him here, so the timer keeps its 5 and even 1000 more ticks do not let him
    // speak.
    p->mMuteTimer = 5;
    TickCount = TickCount.load() + 1000;
    p->Speak();
    EXPECT_EQ(mWorld.mSpeech.size(), 2u);
    // The calm set never repeats the last clip; the panicked one draws from 7 to 10.
    p->mMuteTimer = 0;
    for (int32_t i = 0; i < 40; ++i) {
        // The shortest gap that lets him speak, so each of the 40 calls adds a clip to compare.
        TickCount = TickCount.load() + 300;
        p->Speak();
    }
    for (size_t i = 1; i < mWorld.mSpeech.size(); ++i) {
        EXPECT_GE(mWorld.mSpeech[i].second, 4);
        EXPECT_LE(mWorld.mSpeech[i].second, 6);
        EXPECT_NE(mWorld.mSpeech[i].second, mWorld.mSpeech[i - 1].second);
    }
    mWorld.mSpeech.clear();
    // Fleeing selects the panicked set. Repeats are not checked for it, just the range, and the
    // count of 40 shows that no call was silent.
    p->mNodeFlags |= GRIMSBY_FLEEING;
    for (int32_t i = 0; i < 40; ++i) {
        TickCount = TickCount.load() + 300;
        p->Speak();
    }
    ASSERT_EQ(mWorld.mSpeech.size(), 40u);
    for (const auto& s : mWorld.mSpeech) {
        EXPECT_GE(s.second, 7);
        EXPECT_LE(s.second, 10);
    }
}

TEST_F(GrimsbyTest, HisShadowIsFittedToHisPose) {
    struct SRow {
        int32_t parts;
        int32_t minX, maxX, minZ, maxZ;
    };
    // Part 3 reaches 100 units to his side, part 15 150 units behind him; a model without those parts
    // keeps the plain box.
    for (const SRow& row : {SRow{16, -32, 100, -150, 64}, SRow{12, -32, 32, -64, 64}}) {
        SCOPED_TRACE(row.parts);
        PSXRegions[GRIMSBY_REGION].mPartCount = uint16_t(row.parts);
        CGrimsby* p = Still();
        ASSERT_NE(p, nullptr);
        const CVector at = p->mPos;
        // All parts start at his own position, so that just the two moved below can widen the box.
        for (CVector& v : mWorld.mPartPos)
            v = at;
        mWorld.mPartPos[3] = at + CVector(100 * U, 0, 0);
        mWorld.mPartPos[15] = at + CVector(0, 0, -150 * U);
        const int32_t bits = NumBits;
        Step(p);
        CQuadBit* q = p->mpShadowQuad;
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(NumBits, bits + 1);
        EXPECT_EQ(q->mDepthBias, 32);
        EXPECT_EQ(q->mColour, 0x404040u);
        EXPECT_TRUE(q->mQuadFlags & CQuadBit::QUAD_TRANSLUCENT);
        // The corners run from mPos at min x, max z through min x, min z and max x, max z to max
        // x, min z, at the height of the ground and not of his position.
        EXPECT_EQ(q->mPos, CVector(at.x + row.minX * U, p->mGroundY, at.z + row.maxZ * U));
        EXPECT_EQ(q->mCorner[0], CVector(at.x + row.minX * U, p->mGroundY, at.z + row.minZ * U));
        EXPECT_EQ(q->mCorner[1], CVector(at.x + row.maxX * U, p->mGroundY, at.z + row.maxZ * U));
        EXPECT_EQ(q->mCorner[2], CVector(at.x + row.maxX * U, p->mGroundY, at.z + row.minZ * U));
        // The level's clean-up leaves it to him; he deletes it.
        Bit_DeleteAll();
        EXPECT_EQ(NumBits, bits + 1);
        delete p;
        EXPECT_EQ(NumBits, bits);
    }
}

// Pickups: difficulty, life and blinking, falling and resting, what each type gives, refusals and
// remarks, trigger pickups, comics already collected, and a pickup from a POWERUP node.
#include <gtest/gtest.h>

#include "effects/fx.h"
#include "tests/world/props_fixture.h"

namespace {
class PickupTest : public CPropsTest {
protected:
    CPickup* Make(int16_t type, int32_t flags = 0, int32_t value = -1, int32_t signal = -1) {
        return static_cast<CPickup*>(Pickup_Create(type, CVector(0, -500 * UNIT, 0), flags, value, signal));
    }
    // Flashes of this centre colour and ring points made so far.
    static int32_t Flashes(uint32_t rgb, int32_t points) {
        int32_t n = 0;
        for (CBit* p = GlowList; p; p = p->mpNext) {
            const auto* g = static_cast<const CGlow*>(p);
            n += (g->mCentreColour & 0xFFFFFF) == rgb && g->mNumGlowPoints == points;
        }
        return n;
    }
};
}  // namespace

TEST_F(PickupTest, TheDifficultyRemovesOrSwapsTheHealthPickups) {
    const struct {
        int32_t difficulty;
        int16_t type;
        int32_t made;  // 0: nothing
    } rows[] = {{3, 14, 0}, {3, 15, 14}, {3, 16, 15}, {0, 14, 15}, {1, 14, 15}, {2, 14, 14}, {2, 16, 16}};
    for (const auto& row : rows) {
        Difficulty = row.difficulty;
        CPickup* p = Make(row.type);
        EXPECT_EQ(p ? int32_t(p->mType) : 0, row.made) << row.difficulty << " " << row.type;
        delete p;
    }
}

TEST_F(PickupTest, ALimitedLifeBlinksSlowlyThenQuicklyThenFlashesOut) {
    CPickup* p = Make(PICKUP_WEBFLUID, 0, 100);
    int32_t shown = 0, slow = 0, fast = 0, updates = 0;
    while (!p->IsDead() && updates < 200) {
        Frame(&PowerUpList);
        ++updates;
        if (p->IsDead()) break;
        if (p->mLife >= 60) {
            shown += !(p->mFlags & CBody::BODYFLAG_HIDDEN);
        } else if (p->mLife > 30) {
            ++slow;
            EXPECT_EQ(p->mBlinkOn, (mFakes.mLevelFrameCount >> 1) & 1);
        } else {
            ++fast;
            EXPECT_EQ(p->mBlinkOn, mFakes.mLevelFrameCount & 1);
        }
    }
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(slow, 29);
    EXPECT_EQ(fast, 30);
    EXPECT_EQ(updates, 100);
    EXPECT_EQ(Flashes(0xFFFFFF, 8), 1);
}

TEST_F(PickupTest, PlacedPickupsSitAboveTheFloorAndFallingOnesRestHigher) {
    mFakes.mFloor = true;
    mFakes.mFloorY = 0;
    CPickup* placed = Make(PICKUP_ARMOUR);
    EXPECT_EQ(placed->mPos.y, -64 * UNIT);
    EXPECT_EQ(placed->mShadowPos, CVector(0, 0, 0));
    CPickup* falling = Make(PICKUP_ARMOUR, PICKUPFLAG_FALL | PICKUPFLAG_POP_UP);
    EXPECT_EQ(falling->mVel.y, -60 * UNIT);
    for (int i = 0; i < 200 && falling->mFalling; ++i)
        Frame(&PowerUpList);
    EXPECT_FALSE(falling->mFalling);
    EXPECT_EQ(falling->mPos.y, -128 * UNIT);
    // Over a gap: four more probes on odd frames, then it falls for good.
    mFakes.mFloor = false;
    CPickup* gap = Make(PICKUP_ARMOUR, PICKUPFLAG_FALL);
    EXPECT_EQ(gap->mFloorY, -1);
    mFakes.mFloorProbes = 0;
    for (int i = 0; i < 12; ++i)
        Frame(&PowerUpList);
    EXPECT_EQ(mFakes.mFloorProbes, 4);
    EXPECT_EQ(gap->mNoFloor, 1);
    EXPECT_GT(gap->mPos.y, -500 * UNIT);
}

TEST_F(PickupTest, ARefusedPickupStaysFlashesAndRemarksAtMostEvery300Ticks) {
    mFakes.mSupplyTaken = false;
    CPickup* p = Make(PICKUP_WEBFLUID, 0, -1);
    EXPECT_EQ(p->Collect(mpHero), 0);
    EXPECT_EQ(p->Collect(mpHero), 0);
    EXPECT_EQ(mFakes.mSpeech.size(), 1u);
    EXPECT_EQ(mFakes.mSpeech[0].first, 32);
    GameTicks += 301;
    p->Collect(mpHero);
    EXPECT_EQ(mFakes.mSpeech.size(), 2u);
    EXPECT_FALSE(p->IsDead());
    p->mFlash = 1;  // the hero's touch
    Frame(&PowerUpList);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_TINTED);
    EXPECT_EQ(p->mColour, 0x101010u);
    Frame(&PowerUpList);
    EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_TINTED);
    // Taken: the sound and the kill.
    mFakes.mSupplyTaken = true;
    EXPECT_EQ(p->Collect(mpHero), 1);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(mFakes.mPlayed, std::vector<uint16_t>{30});
    EXPECT_EQ(mFakes.mSupplied.back(), 4096);
}

TEST_F(PickupTest, APickupThatMakesNoRemarkDrawsNoRandomNumber) {
    const auto same = [](const SRandState& a, const SRandState& b) { return a.A == b.A && a.B == b.B && a.C == b.C; };
    struct SRow {
        int16_t mType;
        bool mTaken;
        uint8_t mSpeechPlaying;
        uint32_t mSinceRemark;  // ticks since the pickup's last remark
        bool mRemarks;
    } rows[] = {
        {PICKUP_WEBFLUID, false, 1, 1000, false},  // refused while a line plays
        {PICKUP_WEBFLUID, false, 0, 300, false},   // refused within 300 ticks of the last remark
        {PICKUP_WEBFLUID, false, 0, 301, true},   {PICKUP_ARMOUR, true, 1, 1000, false},
        {PICKUP_ARMOUR, true, 0, 301, true},
    };
    GameTicks = 5000;
    for (const SRow& row : rows) {
        mFakes.mSupplyTaken = row.mTaken;
        mFakes.mSpeech.clear();
        SpeechPlaying = row.mSpeechPlaying;
        CPickup* p = Make(row.mType, 0, -1);
        p->mLastSpeech = GameTicks - row.mSinceRemark;
        const SRandState before = RandState;
        p->Collect(mpHero);
        EXPECT_EQ(mFakes.mSpeech.size(), row.mRemarks ? 1u : 0u) << row.mType << " " << row.mSinceRemark;
        EXPECT_EQ(same(before, RandState), !row.mRemarks) << row.mType << " " << row.mSinceRemark;
        if (row.mRemarks) {
            const int32_t first = row.mType == PICKUP_WEBFLUID ? 12 : 0, choices = row.mType == PICKUP_WEBFLUID ? 3 : 2;
            EXPECT_GE(mFakes.mSpeech[0].second, first);
            EXPECT_LT(mFakes.mSpeech[0].second, first + choices);
        }
    }
    SpeechPlaying = 0;
}

TEST_F(PickupTest, EachTypeGivesWhatItHolds) {
    mpHero->mMaxHealth = 150;
    CPickup* health = Make(PICKUP_MEDIUMHEALTH);
    EXPECT_EQ(health->Collect(mpHero), 1);
    EXPECT_EQ(mFakes.mSupplied.back(), 75);
    EXPECT_EQ(mFakes.mPlayed.back(), 29);
    CPickup* training = Make(PICKUP_TRAINING, 0, 40);
    EXPECT_TRUE(training->mFlags & CBody::BODYFLAG_HIDDEN);
    Frame(&PowerUpList);
    ASSERT_NE(training->mpSprite, nullptr);
    EXPECT_EQ(training->mpSprite->mColour & 0xFFFFFFu, 0x4D4DFFu);
    EXPECT_EQ(training->Collect(mpHero), 1);
    EXPECT_EQ(mpHero->mPickupScore, 40);
    // Armour on level 0x1601 only sets the costume bit.
    std::strcpy(GameState.LevelName, "lga1_t");
    GameState.Costumes = 0;
    const size_t supplies = mFakes.mSupplied.size();
    EXPECT_EQ(Make(PICKUP_ARMOUR)->Collect(mpHero), 1);
    EXPECT_EQ(GameState.Costumes, 0x200u);
    EXPECT_EQ(mFakes.mSupplied.size(), supplies);
    CPickup* bad = Make(77);
    EXPECT_TRUE(mCapture->Saw("Bad powerup type"));
    EXPECT_EQ(bad->Collect(mpHero), 0);
}

TEST_F(PickupTest, TriggerPickupsAndComicsReportThroughTheirNodes) {
    STrgFile f;
    f.mNodes.push_back(Trg_Powerup(PICKUP_TRIGGER, {1}, {0, 0, 0}, 1, 0xFFFF));  // 0, on the ground
    f.mNodes.push_back(Trg_CommandPoint({}, 0x77, STrgList()));                  // 1
    f.mNodes.push_back(Trg_Object(999, {}, {OBJFLAG_ACTIVE}, {0, 0, 0}));        // 2: signalled
    ASSERT_TRUE(Load(f));
    auto* p = static_cast<CPickup*>(Trig_CreateObject(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mHasNode, 1);
    EXPECT_EQ(p->Collect(mpHero), 0);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(PulsesOf(1), 1);
    EXPECT_EQ(mFakes.mPlayed, std::vector<uint16_t>{31});
    // Without a node it stays and glows at every touch.
    CPickup* q = Make(PICKUP_TRIGGER);
    q->Collect(mpHero);
    q->Collect(mpHero);
    EXPECT_FALSE(q->IsDead());
    EXPECT_EQ(Flashes(0xA04040, 8), 3);
    // A comic already collected is gone at once and signals its node.
    struct CWatcher : CItem {};
    auto* pWatcher = new CWatcher;
    pWatcher->mNode = 2;
    pWatcher->AddToList(&ControlBaddyList);
    GameState.Comics = 1u << 5;
    CPickup* comic = Make(PICKUP_COMIC, 0, 5, 2);
    EXPECT_TRUE(comic->IsDead());
    EXPECT_TRUE(pWatcher->mSignals & 1);
    CPickup* fresh = Make(PICKUP_COMIC, 0, 6);
    EXPECT_EQ(fresh->Collect(mpHero), 1);
    EXPECT_EQ(GameState.Comics, (1u << 5) | (1u << 6));
    Make(PICKUP_COMIC, 0, 32);
    EXPECT_TRUE(mCapture->Saw("Comic cover out of range"));
}

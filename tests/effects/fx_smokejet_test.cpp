// The smoke jet over scripted frames: its colours and widths, frozen and hidden far from the hero, and its
// hits on a stand-in hero and baddy with their cooldown.
#include <cstring>

#include "core/util/rand.h"
#include "render/spool.h"
#include "tests/effects/fx_fixture.h"
#include "world/base/item.h"

namespace {
constexpr int32_t JET_ENTRY = MAXTEXTUREENTRIES - 1;

class FxSmokeJetTest : public CFxTest {
protected:
    void SetUp() override {
        CFxTest::SetUp();
        mOldMech = MechList;
        mOldBaddies = BaddyList;
        MechList = BaddyList = nullptr;
        mOldLevelFrames = FxLevelFrameCount;
        FxLevelFrameCount = &mFrame;
        mOldEntry = TextureEntries[JET_ENTRY];
        TextureEntries[JET_ENTRY] = STextureEntry{};
        TextureEntries[JET_ENTRY].mHandle = 21;
        // "Misc": five frames, the fifth the jet's texture.
        mMisc.assign(4 + 5 * 8, 0);
        mMisc[0] = 5;
        for (int32_t f = 0; f < 5; ++f) {
            const uint32_t word = f == 4 ? JET_ENTRY : JET_ENTRY - 1;
            std::memcpy(&mMisc[size_t(4 + 8 * f + 4)], &word, 4);
        }
        BitTextureGroups[14] = mMisc.data() + 4;
        mHero = new CHitSpy;
        mHero->mRadius = 100;
        mHero->AddToList(&MechList);
        mBaddy = new CHitSpy;
        mBaddy->mRadius = 100;
        mBaddy->AddToList(&BaddyList);
        Rand_Seed(5);
    }
    void TearDown() override {
        delete mHero;
        delete mBaddy;
        MechList = mOldMech;
        BaddyList = mOldBaddies;
        FxLevelFrameCount = mOldLevelFrames;
        TextureEntries[JET_ENTRY] = mOldEntry;
        CFxTest::TearDown();
    }
    // A jet from the origin straight along -z (yaw 0), 900 units long.
    static CSmokeJet* Jet(uint16_t damage, uint16_t lifetime = 0xFFFF) {
        return new CSmokeJet(CVector(), CSVector(), 900, lifetime, damage, 90, 180, 45, 3);
    }
    void Frame() {
        ++mFrame;
        CFxTest::Frame();
    }
    uint32_t mFrame = 0;
    const uint32_t* mOldLevelFrames = nullptr;
    CItem *mOldMech = nullptr, *mOldBaddies = nullptr;
    STextureEntry mOldEntry{};
    std::vector<uint8_t> mMisc;
    CHitSpy* mHero = nullptr;
    CHitSpy* mBaddy = nullptr;
};

TEST_F(FxSmokeJetTest, TheJetFadesFromItsColourToBlackAndWidensToItsTip) {
    mHero->mPos = CVector(5000 * U, 0, 0);
    CSmokeJet* p = Jet(0);
    EXPECT_EQ(p->mTexture, &TextureEntries[JET_ENTRY]);
    ASSERT_EQ(p->mNumPoints, 10);
    EXPECT_EQ(p->mPoints[9].mPos, CVector(0, 0, -900 * U));
    EXPECT_EQ(p->mPoints[1].mPos, CVector(0, 0, -100 * U));
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const uint32_t bright = p->mColours[11 + i], dim = p->mColours[1 + i];
        const int32_t r = (9 - i) * 90 / 9, g = (9 - i) * 180 / 9, b = (9 - i) * 45 / 9;
        EXPECT_EQ(bright, uint32_t(r | g << 8 | b << 16));
        EXPECT_EQ(dim, uint32_t(r * 48 / 256 | (g * 48 / 256) << 8 | (b * 48 / 256) << 16));
        EXPECT_EQ(p->mPoints[i].mOuterWidth, p->mPoints[i].mWidth + 40);
        if (i > 0) {
            EXPECT_EQ(p->mTargetWidth[i], p->mTargetWidth[i - 1] * 148 / 128);
        }
    }
    EXPECT_EQ(p->mColours[10], 0u);
    EXPECT_EQ(p->mColours[20], 0u);
    EXPECT_EQ(p->mAmplitude[0], 0);
    EXPECT_EQ(p->mAmplitude[1], 900 / 80);
}

TEST_F(FxSmokeJetTest, FarFromTheHeroTheJetIsHiddenAndFrozen) {
    CSmokeJet* p = Jet(50);
    struct SRow {
        CVector hero;
        bool hidden;
    };
    // max(|dx|, |dz|) + min / 2: 10000 and (8000, 4001) are near enough, 10001 and (8000, 4004) are not.
    const SRow rows[] = {{CVector(10000 * U, 0, 0), false},
                         {CVector(10001 * U, 0, 0), true},
                         {CVector(8000 * U, 0, 4001 * U), false},
                         {CVector(8000 * U, 0, 4004 * U), true},
                         {CVector(0, 90000 * U, 0), false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.hero.x);
        mHero->mPos = row.hero;
        const int32_t vOffset = p->mVOffset;
        Frame();
        EXPECT_EQ(p->mHidden, row.hidden ? 1 : 0);
        EXPECT_EQ(p->mVOffset, row.hidden ? vOffset : vOffset + 3);
    }
    EXPECT_TRUE(mHero->mHits.empty());
    mHero->mPos = CVector(20000 * U, 0, 0);
    Frame();
    Quads().clear();
    Bit_Display();
    EXPECT_TRUE(Quads().empty());
}

TEST_F(FxSmokeJetTest, TheJetHitsWhatStandsAlongItWithAFifteenFrameCooldown) {
    struct SRow {
        uint16_t damage;
        size_t heroHits, baddyHits;
        int16_t heroDamage;
    };
    const SRow rows[] = {{0, 0, 0, 0}, {25, 2, 0, 25}, {1000, 2, 2, 0}, {1040, 2, 2, 40}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.damage);
        mHero->mHits.clear();
        mBaddy->mHits.clear();
        mHero->mPos = CVector(0, 0, -450 * U);
        mBaddy->mPos = CVector(0, 0, -300 * U);
        CSmokeJet* p = Jet(row.damage);
        std::vector<int16_t> cooldown;
        for (int32_t f = 0; f < 17; ++f) {
            Frame();
            cooldown.push_back(p->mHitCooldown);
        }
        EXPECT_EQ(mHero->mHits.size(), row.heroHits);
        EXPECT_EQ(mBaddy->mHits.size(), row.baddyHits);
        if (row.heroHits) {
            EXPECT_EQ(cooldown.front(), 15);
            EXPECT_EQ(cooldown[15], 15);  // hit again on the sixteenth frame
            const HITINFO& hit = mHero->mHits[0];
            EXPECT_EQ(hit.mFlags, 14);
            EXPECT_EQ(hit.mKind, 30);
            EXPECT_EQ(hit.mDamage, row.heroDamage);
            EXPECT_LT(hit.mDirection.z, -4090);  // along the jet, which sways a little
        } else {
            EXPECT_EQ(cooldown.back(), 0);
        }
        delete p;
    }
}

TEST_F(FxSmokeJetTest, AJetOfLimitedLifeDiesWhenItRunsOut) {
    mHero->mPos = CVector(5000 * U, 0, 0);
    Jet(0, 3);
    Frame();
    Frame();
    EXPECT_NE(SpecialDisplayList, nullptr);
    Frame();
    EXPECT_EQ(SpecialDisplayList, nullptr);
}
}  // namespace

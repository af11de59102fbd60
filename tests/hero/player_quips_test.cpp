// The hero's fight quips: when a fight gives one, which lines each foe brings, the five last general
// quips kept back, a talking enemy's silence, and the level's count of quips asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/sound/speech.h"
#include "core/util/rand.h"
#include "hero/player.h"
#include "tests/hero/hero_fixture.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

namespace {
class CQuipTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedCount = DefeatCount;
        Speech_ResetState();
        Rand_Seed(1234);
        mpPlayer = MakeHero(CVector());
        mpPlayer->mHealth = 100;
    }
    void TearDown() override {
        Speech_ResetState();
        DefeatCount = mSavedCount;
        CHeroTest::TearDown();
    }

    // A fight noted `ticks` ago at 100 health, the hero now at `health`.
    void Fight(int32_t ticks, int32_t health) {
        mpPlayer->mFightStarted = 1;
        mpPlayer->mFightStartHealth = 100;
        mpPlayer->mFightStartTick = GameTicks.load() - uint32_t(ticks);
        mpPlayer->mHealth = int16_t(health);
    }
    // The quip the call played as a key line x 16 + variant, or -1 for none.
    int32_t Quip(uint16_t type) {
        Speech_ResetState();
        mpPlayer->PlayFightQuip(type);
        if (!SpeechPlaying.load()) return -1;
        EXPECT_EQ(SpeechPriority.load(), 20);
        return SpeechLine.load() * 16 + SpeechVariant.load();
    }
    // The keys of the quips that `calls` calls played (about half of them play).
    std::vector<int32_t> Quips(uint16_t type, int32_t calls) {
        std::vector<int32_t> keys;
        for (int32_t i = 0; i < calls; ++i)
            if (const int32_t k = Quip(type); k >= 0) keys.push_back(k);
        return keys;
    }
    static std::set<int32_t> Keys(int32_t line, std::initializer_list<int32_t> variants) {
        std::set<int32_t> s;
        for (int32_t v : variants)
            s.insert(line * 16 + v);
        return s;
    }

    CPlayer* mpPlayer = nullptr;
    int32_t mSavedCount = 0;
};
}  // namespace

TEST_F(CQuipTest, EachFoeAndMomentHasItsLines) {
    const std::set<int32_t> early = Keys(60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::set<int32_t> late = Keys(62, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct SRow {
        const char* what;
        uint16_t type;
        int32_t ticks, health;
        std::set<int32_t> lines;  // empty: no quip
    } rows[] = {
        {"a thug early", THUG, 100, 95, early},
        {"a thug late", THUG, 1300, 40, late},
        {"early needs under 240 ticks", THUG, 240, 95, {}},
        {"early needs under 10 lost", THUG, 100, 90, {}},
        {"late needs over 1200 ticks", THUG, 1200, 40, {}},
        {"late needs over 50 lost", THUG, 1300, 50, {}},
        {"police early", POLICE, 100, 95, Keys(20, {11, 12})},
        {"SWAT late", SWAT, 1300, 40, Keys(20, {11, 12})},
        {"a Xenoform early", XENOFORM, 100, 95, Keys(46, {8, 9, 10, 11})},
        {"a Xenoform late", XENOFORM, 1300, 40, Keys(46, {13, 14})},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Fight(row.ticks, row.health);
        const std::vector<int32_t> keys = Quips(row.type, 200);
        if (row.lines.empty()) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        // A 1-in-2 draw: about half the calls speak.
        EXPECT_GT(keys.size(), 60u);
        EXPECT_LT(keys.size(), 140u);
        const std::set<int32_t> heard(keys.begin(), keys.end());
        EXPECT_EQ(heard, row.lines);
    }
}

TEST_F(CQuipTest, NoGeneralQuipComesBackWithinFive) {
    for (int32_t health : {95, 40}) {
        SCOPED_TRACE(health);
        Fight(health == 95 ? 100 : 1300, health);
        const std::vector<int32_t> keys = Quips(THUG, 300);
        ASSERT_GT(keys.size(), 100u);
        for (size_t i = 1; i < keys.size(); ++i)
            for (size_t back = 1; back <= 5 && back <= i; ++back)
                EXPECT_NE(keys[i], keys[i - back]) << "quip " << i;
    }
    // The police's two lines are not held back: the same one comes twice running.
    Fight(100, 95);
    const std::vector<int32_t> keys = Quips(POLICE, 200);
    bool repeated = false;
    for (size_t i = 1; i < keys.size(); ++i)
        repeated = repeated || keys[i] == keys[i - 1];
    EXPECT_TRUE(repeated);
}

TEST_F(CQuipTest, NothingBeforeAFightNorWhileAnEnemyTalks) {
    EXPECT_TRUE(Quips(THUG, 50).empty());  // no fight noted yet
    Fight(100, 95);
    auto* pTalker = new CBaddy;
    pTalker->mBaddyFlags |= 0x20;
    pTalker->AddToList(&BaddyList);
    EXPECT_TRUE(Quips(THUG, 50).empty());
    pTalker->Kill();  // a dead one says nothing
    EXPECT_FALSE(Quips(THUG, 50).empty());
}

TEST_F(CQuipTest, EveryRequestCountsAndATriggerFileStartsTheCountAgain) {
    Player_ResetDefeatCount();
    EXPECT_EQ(DefeatCount, 0);
    Quips(THUG, 7);  // no fight: nothing said, all counted
    Fight(600, 95);  // neither early nor late
    Quips(THUG, 5);
    EXPECT_EQ(DefeatCount, 12);
    Player_ResetDefeatCount();
    EXPECT_EQ(DefeatCount, 0);
}

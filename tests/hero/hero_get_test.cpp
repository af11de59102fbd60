// The one way to the hero from outside his folder: the head of MechList, when it is the player.
#include <gtest/gtest.h>

#include "core/math/matrix.h"
#include "hero/hero.h"
#include "tests/fixtures/game_heap.h"
#include "world/base/object_types.h"

TEST(HeroGetTest, OnlyAPlayerAtTheHeadOfMechListIsTheHero) {
    CFixHeap heap(4 << 20);
    Math_BuildSinCosTable();
    EXPECT_EQ(Hero_Get(), nullptr);  // no level running

    CItem* pOther = new CItem;
    ASSERT_NE(pOther, nullptr);
    pOther->mType = THUG;
    pOther->AddToList(&MechList);
    EXPECT_EQ(Hero_Get(), nullptr);

    CPlayer* pHero = new CPlayer;
    ASSERT_NE(pHero, nullptr);
    ASSERT_EQ(MechList, pHero);
    EXPECT_EQ(Hero_Get(), pHero);
    Fix_DeleteAllItems();
    EXPECT_EQ(Hero_Get(), nullptr);
}

// The calls the install gives the engine reach the hero at the head of MechList, and nobody without him.
TEST(HeroGetTest, TheInstalledCallsReachOnlyTheHero) {
    struct SKeep {
        SHeroCalls mCalls = HeroCalls;
        ~SKeep() { HeroCalls = mCalls; }
    } keep;
    HeroCalls = {};
    Hero_Install();
    CFixHeap heap(4 << 20);
    Math_BuildSinCosTable();
    ASSERT_NE(HeroCalls.mpFightMusic, nullptr);
    ASSERT_NE(HeroCalls.mpStopLoopSound, nullptr);
    EXPECT_EQ(HeroCalls.mpFightMusic(), nullptr);
    HeroCalls.mpStopLoopSound();  // no hero: nothing happens

    CPlayer* pHero = new CPlayer;
    ASSERT_NE(pHero, nullptr);
    EXPECT_EQ(HeroCalls.mpFightMusic(), static_cast<SHeroFightMusic*>(pHero));
    pHero->mFightersEngaged = 2;
    pHero->mFightMusicLevel = 0x3400;
    HeroCalls.mpStopLoopSound();
    EXPECT_EQ(pHero->mFightersEngaged, 0);
    EXPECT_EQ(pHero->mFightMusicLevel, 0);
    Fix_DeleteAllItems();
    EXPECT_EQ(HeroCalls.mpFightMusic(), nullptr);
}

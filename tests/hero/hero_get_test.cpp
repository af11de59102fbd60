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

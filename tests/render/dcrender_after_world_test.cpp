// The draws after the world: hooks by object type, run in the order added, each pair kept once, a full
// list refusing more, and an object with no hook of its type left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/dcrender.h"
#include "world/base/item.h"

namespace {
std::vector<std::string> Calls;
void DrawA(CItem* pItem) { Calls.push_back("A" + std::to_string(pItem->mType)); }
void DrawB(CItem* pItem) { Calls.push_back("B" + std::to_string(pItem->mType)); }

class CAfterWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = AfterWorldDraws;
        AfterWorldDraws = {};
        Calls.clear();
    }
    void TearDown() override { AfterWorldDraws = mSaved; }

    SAfterWorldDraws mSaved{};
};
}  // namespace

TEST_F(CAfterWorldTest, NoHookOfTheTypeDrawsNothing) {
    CItem item;
    item.mType = 308;
    EXPECT_FALSE(DCRender_DrawAfterWorld(&item));
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(310, DrawA));
    EXPECT_FALSE(DCRender_DrawAfterWorld(&item));
    EXPECT_TRUE(Calls.empty());
}

TEST_F(CAfterWorldTest, TheTypesHooksRunInTheOrderAdded) {
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(308, DrawB));
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(309, DrawA));
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(308, DrawA));
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(308, DrawB));  // the same pair again: kept once, where it was
    EXPECT_EQ(AfterWorldDraws.mCount, 3);
    CItem item;
    item.mType = 308;
    EXPECT_TRUE(DCRender_DrawAfterWorld(&item));
    EXPECT_EQ(Calls, (std::vector<std::string>{"B308", "A308"}));
}

TEST_F(CAfterWorldTest, AFullListAndAnEmptyHookAreRefused) {
    EXPECT_FALSE(DCRender_AddAfterWorldDraw(1, nullptr));
    for (int32_t i = 0; i < MAX_AFTER_WORLD_DRAWS; ++i)
        ASSERT_TRUE(DCRender_AddAfterWorldDraw(uint16_t(100 + i), DrawA));
    EXPECT_FALSE(DCRender_AddAfterWorldDraw(200, DrawA));
    EXPECT_TRUE(DCRender_AddAfterWorldDraw(100, DrawA));  // already there
    EXPECT_EQ(AfterWorldDraws.mCount, MAX_AFTER_WORLD_DRAWS);
    CItem item;
    item.mType = 200;
    EXPECT_FALSE(DCRender_DrawAfterWorld(&item));
    item.mType = uint16_t(100 + MAX_AFTER_WORLD_DRAWS - 1);
    EXPECT_TRUE(DCRender_DrawAfterWorld(&item));
    EXPECT_EQ(Calls.size(), 1u);
}

// The test main installs the bosses as the start-up does: their arms and tail are on the list.
TEST(CAfterWorldInstall, TheBossesDrawsAreOnTheList) {
    std::vector<uint16_t> types;
    for (int32_t i = 0; i < AfterWorldDraws.mCount; ++i)
        types.push_back(AfterWorldDraws.mEntries[i].mType);
    EXPECT_EQ(types, (std::vector<uint16_t>{308, 309, 310}));
}

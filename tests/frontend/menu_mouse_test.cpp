// The mouse on a menu: the scroll bar's arrows, pages and thumb, and the selection under the pointer.
#include "tests/frontend/menu_fixture.h"

namespace {
// A menu of n lines with a nine-line window in an open kind-2 box with its scroll bar: the bar spans
// x 237..251, its up arrow y 25..35, the thumb from y 32 at the top.
CMenu* BarMenu(int32_t n, std::initializer_list<const char*> disabled = {}) {
    CMenu* pMenu = CMenuTest::MakeMenu(n);
    for (const char* p : disabled)
        pMenu->DisableEntry(p);
    pMenu->mNumVisible = 9;
    pMenu->CreateZoomBox(2);
    CZoomBox& box = *pMenu->mpZoomBox;
    box.mCurWidth = box.mTargetWidth;
    box.mCurHeight = box.mTargetHeight;
    box.mDone = 1;
    box.mScrollBar = 1;
    return pMenu;
}
}  // namespace

TEST_F(CMenuTest, ClickOnLineUpAtTheTopIsSwallowedAndOneBesideTheBarReachesTheScreen) {
    CMenu* pMenu = BarMenu(20);
    PointAt(244, 30);
    MouseButton(0, true);
    Poll();
    EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 0);
    EXPECT_EQ(pMenu->mFirstVisible, 0);
    EXPECT_FALSE(PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true)) << "the bar took the click";
    MouseButton(0, false);
    Poll();
    PointAt(300, 30);
    MouseButton(0, true);
    Poll();
    EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 0);
    EXPECT_TRUE(PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true)) << "the screen's own click test sees it";
    delete pMenu;
}

TEST_F(CMenuTest, LineAndPageStepsCountEnabledEntries) {
    CMenu* pMenu = BarMenu(20, {"e3", "e5"});
    struct SRow {
        int32_t mY;
        int32_t mResult, mFirst;
    };
    // Page down (below the thumb) by eight enabled lines, line down to the end (nine), line up, page down
    // to the end again, and a page down at the end, which does not hold the input.
    const SRow rows[] = {{100, 1, 10}, {170, 1, 11}, {30, 1, 10}, {100, 1, 11}, {100, 0, 11}};
    for (const SRow& row : rows) {
        PointAt(244, row.mY);
        MouseButton(0, true);
        Poll();
        EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), row.mResult) << row.mY;
        EXPECT_EQ(pMenu->mFirstVisible, row.mFirst) << row.mY;
        MouseButton(0, false);
        Poll();
    }
    EXPECT_EQ(pMenu->EnabledBetween(0, pMenu->mFirstVisible - 1), 18 - 9) << "the end is the enabled count less the window";
    delete pMenu;
}

TEST_F(CMenuTest, ThumbDragMovesOneLinePerStepInMenuUnitsAndStopsAtTheEnd) {
    CMenu* pMenu = BarMenu(20, {"e3", "e5"});
    PointAt(244, 45);
    MouseButton(0, true);
    Poll();
    EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 1);
    ASSERT_EQ(pMenu->mThumbDrag, 1);
    EXPECT_FLOAT_EQ(pMenu->mDragStep, float(145 - 28 - 21) / 9.0f);
    Poll();  // still held
    MenuMouseDY = 11;  // one step and a bit
    EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 1);
    EXPECT_EQ(pMenu->mFirstVisible, 1);
    Poll();
    MenuMouseDY = 1000;
    PcMenu_HandleScrollBar(*pMenu);
    EXPECT_EQ(pMenu->EnabledBetween(0, pMenu->mFirstVisible - 1), 9);
    Poll();
    MenuMouseDY = -1000;
    PcMenu_HandleScrollBar(*pMenu);
    EXPECT_EQ(pMenu->mFirstVisible, 0);
    MouseButton(0, false);
    Poll();
    EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 0);
    EXPECT_EQ(pMenu->mThumbDrag, 0);
    delete pMenu;
}

TEST_F(CMenuTest, ThumbOfAMenuWithNothingToScrollDoesNotDrag) {
    for (int32_t n : {5, 9}) {
        CMenu* pMenu = BarMenu(n);
        PointAt(244, 45);
        MouseButton(0, true);
        Poll();
        EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), 1) << n;
        EXPECT_EQ(pMenu->mThumbDrag, 0) << n;
        Poll();
        MenuMouseDY = 5;
        PcMenu_HandleScrollBar(*pMenu);
        EXPECT_EQ(pMenu->mFirstVisible, 0) << n;
        MouseButton(0, false);
        Poll();
        delete pMenu;
    }
}

TEST_F(CMenuTest, HoverSelectsTheLineUnderThePointerUnlessUnselectable) {
    CMenu* pMenu = MakeMenu(5);
    pMenu->mEntries[1].mUnselectable = 1;
    struct SRow {
        int32_t mY;  // lines' base lines at 40, 56, 72, ...; 8 x 10 text centred on 256
        int32_t mResult, mSelected;
    };
    const SRow rows[] = {{35, 0, 0}, {51, 0, 0}, {99, 2, 4}, {30, 0, 4}};
    for (const SRow& row : rows) {
        PointAt(256, row.mY);
        MouseMove(2, 0);
        Poll();
        ASSERT_TRUE(PcMenu_MouseMoved());
        EXPECT_EQ(PcMenu_HandleScrollBar(*pMenu), row.mResult) << row.mY;
        EXPECT_EQ(pMenu->mSelected, row.mSelected) << row.mY;
    }
    delete pMenu;
}

TEST_F(CMenuTest, HoverChangeHoldsBackTheKeysForThatFrame) {
    CMenu* pMenu = MakeMenu(5);
    PointAt(256, 99);
    MouseMove(2, 0);
    Key(208, true);
    Poll();
    pMenu->Update();
    EXPECT_EQ(pMenu->mSelected, 4) << "the pointer's choice, not one down";
    Key(208, false);
    delete pMenu;
}

TEST_F(CMenuTest, AClickAcceptsOnlyOverTheSelectedEntrysText) {
    CMenu* pMenu = MakeMenu(3);
    pMenu->SetSelected(1);
    // "e1" is 16 x 10 centred on x 256 above its base line at y 56; "e0" stands 16 higher.
    PointAt(256, 34);
    MouseButton(0, true);
    Poll();
    EXPECT_FALSE(PcMenu_ClickedSelected(*pMenu));
    EXPECT_TRUE(PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, false)) << "a miss leaves the click to the screen";
    PointAt(256, 50);
    EXPECT_TRUE(PcMenu_ClickedSelected(*pMenu));
    EXPECT_FALSE(PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true)) << "the hit took the click";
    delete pMenu;
}

// The menu widget on the null input devices: the selection under held keys, disabled and unselectable
// lines, the visible window, zoom boxes and their frames, and the limits a caller can pass.
#include "tests/frontend/menu_fixture.h"

#include <vector>

#include "tests/fixtures/hud_anims.h"

namespace {
constexpr uint8_t KEY_DOWN = 208, KEY_UP = 200;

// The selection after each of n frames with a key held.
std::vector<int32_t> HoldTape(CMenu& menu, uint8_t key, int32_t frames) {
    std::vector<int32_t> tape;
    CMenuTest::HoldKey(key, true);
    for (int32_t f = 0; f < frames; ++f) {
        Pad_Poll();
        menu.Update();
        tape.push_back(menu.mSelected);
    }
    CMenuTest::HoldKey(key, false);
    Pad_Poll();
    menu.Update();
    return tape;
}
}  // namespace

TEST_F(CMenuTest, HeldDownMovesAtOnceThenAfterTwentyFramesEverySecondFrame) {
    CMenu* pMenu = MakeMenu(20);
    const std::vector<int32_t> tape = HoldTape(*pMenu, KEY_DOWN, 28);
    std::vector<int32_t> expected(28, 1);
    for (int32_t f = 22; f < 28; ++f)
        expected[f] = 1 + (f - 20) / 2;
    EXPECT_EQ(tape, expected);
    EXPECT_EQ(MenuRepeatCount, 0) << "released, the shared counter restarts";
    delete pMenu;
}

TEST_F(CMenuTest, SelectionWrapsOnlyWithWrapAndSkipsDisabledAndUnselectableLines) {
    struct SRow {
        uint8_t mWrap;
        int32_t mStart;
        uint8_t mKey;
        int32_t mSelected;
    };
    const SRow rows[] = {
        {1, 0, KEY_UP, 4}, {0, 0, KEY_UP, 0}, {1, 4, KEY_DOWN, 0}, {0, 4, KEY_DOWN, 4}, {1, 0, KEY_DOWN, 3},
    };
    for (const SRow& row : rows) {
        CMenu* pMenu = MakeMenu(5);
        pMenu->mWrap = row.mWrap;
        pMenu->DisableEntry("e1");
        pMenu->mEntries[2].mUnselectable = 1;
        pMenu->SetSelected(row.mStart);
        EXPECT_EQ(HoldTape(*pMenu, row.mKey, 1).back(), row.mSelected) << int(row.mWrap) << " " << row.mStart;
        delete pMenu;
    }
}

TEST_F(CMenuTest, FirstUpdateSkipsLeadingDisabledLines) {
    CMenu* pMenu = MakeMenu(4);
    pMenu->DisableEntry("E0");  // any case
    pMenu->DisableEntry("e1");
    Poll();
    pMenu->Update();
    EXPECT_EQ(pMenu->mSelected, 2);
    EXPECT_EQ(pMenu->mNumEnabled, 2);
    EXPECT_TRUE(pMenu->IsSelected("E2"));
    delete pMenu;
}

TEST_F(CMenuTest, NineLineWindowOverTwentyEntriesFollowsTheSelection) {
    CMenu* pMenu = MakeMenu(20);
    pMenu->mNumVisible = 9;
    pMenu->CreateZoomBox(2);
    std::vector<int32_t> first, pos;
    Key(KEY_DOWN, true);
    for (int32_t f = 0; f < 12; ++f) {
        Poll();
        MenuRepeatCount = 0;  // a fresh press each frame
        pMenu->Update();
        first.push_back(pMenu->mFirstVisible);
        pos.push_back(pMenu->mpZoomBox->mScrollPos);
    }
    Key(KEY_DOWN, false);
    EXPECT_EQ(pMenu->mSelected, 12);
    EXPECT_EQ(first, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(pos.back(), 4 * 256 / 11);
    Key(KEY_UP, true);
    for (int32_t f = 0; f < 9; ++f) {
        Poll();
        MenuRepeatCount = 0;
        pMenu->Update();
    }
    EXPECT_EQ(pMenu->mSelected, 3);
    EXPECT_EQ(pMenu->mFirstVisible, 3) << "moving up past the window makes the selection its first line";
    delete pMenu;
}

TEST_F(CMenuTest, ScrollPositionCountsEnabledEntriesAndStaysWithinTheBar) {
    CMenu* pMenu = MakeMenu(20);
    pMenu->mNumVisible = 5;
    for (const char* p : {"e2", "e4", "e6", "e8", "e10", "e12"})
        pMenu->DisableEntry(p);
    pMenu->CreateZoomBox(1);
    pMenu->SetSelected(19);
    pMenu->mFirstVisible = 15;  // e15..e19: the last five enabled lines
    Poll();
    pMenu->Update();
    EXPECT_EQ(pMenu->mpZoomBox->mScrollPos, 256);
    pMenu->mFirstVisible = 7;  // four enabled entries pass before it: 0, 1, 3, 5
    pMenu->Update();
    EXPECT_EQ(pMenu->mpZoomBox->mScrollPos, 4 * 256 / 9);
    delete pMenu;
}

TEST_F(CMenuTest, DisablingTwiceCountsTheLineOutOnce) {
    CMenu* pMenu = MakeMenu(3);
    pMenu->DisableEntry("e1");
    pMenu->DisableEntry("e1");
    EXPECT_EQ(pMenu->mNumEnabled, 2);
    pMenu->DisableEntry("nothing");
    EXPECT_EQ(pMenu->mNumEnabled, 2);
    EXPECT_TRUE(mCapture.Saw("Entry not found"));
    delete pMenu;
}

TEST_F(CMenuTest, MenuWithNothingSelectableSettlesInOnePass) {
    CMenu* pMenu = MakeMenu(3);
    for (SMenuEntry& e : pMenu->mEntries)
        e.mUnselectable = 1;
    pMenu->SetSelected(1);
    Poll();
    pMenu->Update();
    EXPECT_EQ(pMenu->mSelected, 1);
    CMenu* pEmpty = MakeMenu(0);
    pEmpty->Update();
    EXPECT_EQ(pEmpty->mSelected, 0);
    delete pEmpty;
    delete pMenu;
}

TEST_F(CMenuTest, EntriesPastTheLimitAndBadRedLinesAreIgnored) {
    CMenu* pMenu = MakeMenu(41);
    EXPECT_EQ(pMenu->mNumEntries, MAXMENUENTRIES);
    EXPECT_EQ(pMenu->mNumEnabled, MAXMENUENTRIES);
    EXPECT_TRUE(mCapture.Saw("Too many entries added to menu"));
    const uint16_t before = pMenu->mNumEnabled;
    pMenu->SetRedText(40);
    pMenu->SetRedText(-1);
    pMenu->SetRedText(200);
    EXPECT_EQ(pMenu->mNumEnabled, before);
    EXPECT_TRUE(mCapture.Saw("Bad line sent to SetRedText"));
    pMenu->SetRedText(39);
    EXPECT_EQ(pMenu->mEntries[39].mNormColour[0], 96);
    pMenu->mSelected = 40;
    EXPECT_FALSE(pMenu->IsSelected("e0"));
    delete pMenu;
}

TEST_F(CMenuTest, WidthGrowsByTextWidthPlusMarginOnlyForWiderText) {
    CMenu* pMenu = MakeMenu(0);
    pMenu->SetMargin(10);
    pMenu->AddEntry("abcd");  // 32
    EXPECT_EQ(pMenu->mWidth, 42);
    pMenu->AddEntry("ab");
    EXPECT_EQ(pMenu->mWidth, 42);
    pMenu->AddEntry("abcdefgh");  // 64
    EXPECT_EQ(pMenu->mWidth, 74);
    delete pMenu;
}

TEST_F(CMenuTest, ZoomBoxKindsOpenFromTheirCentre) {
    struct SRow {
        int32_t mKind;
        int32_t mLeft, mTop, mWidth, mHeight, mStepW;
    };
    // Three lines 16 apart at (256, 40), 8 x 10 text: mWidth 16.
    const SRow rows[] = {{0, 0, 22, 512, 59, 1000}, {1, 251, 28, 28, 49, 30}, {2, 251, 28, 28, 49, 30}};
    for (const SRow& row : rows) {
        CMenu* pMenu = MakeMenu(3);
        pMenu->CreateZoomBox(row.mKind);
        ASSERT_NE(pMenu->mpZoomBox, nullptr);
        const CZoomBox& b = *pMenu->mpZoomBox;
        EXPECT_EQ(b.mLeft, row.mLeft) << row.mKind;
        EXPECT_EQ(b.mTop, row.mTop) << row.mKind;
        EXPECT_EQ(b.mTargetWidth, row.mWidth) << row.mKind;
        EXPECT_EQ(b.mTargetHeight, row.mHeight) << row.mKind;
        EXPECT_EQ(b.mStepWidth, row.mStepW) << row.mKind;
        EXPECT_EQ(b.mStepHeight, 15);
        EXPECT_FALSE(pMenu->IsReady());
        int32_t frames = 0;
        while (!pMenu->IsReady() && frames < 10) {
            pMenu->Draw();
            ++frames;
        }
        EXPECT_EQ(frames, (row.mHeight + 14) / 15) << row.mKind;
        delete pMenu;
    }
    CMenu* pMenu = MakeMenu(3);
    pMenu->CreateZoomBox(3);
    EXPECT_EQ(pMenu->mpZoomBox, nullptr);
    EXPECT_TRUE(mCapture.Saw("Bad zoombox type"));
    delete pMenu;
}

TEST_F(CMenuTest, KindTwoBoxShowsItsScrollBarFromTheSecondFrame) {
    CHudAnims anims(3, 9, {CHudAnims::Anim("menubox", 9, 0)});
    CMenu* pMenu = MakeMenu(2);
    pMenu->CreateZoomBox(2);
    pMenu->mpZoomBox->mCurWidth = pMenu->mpZoomBox->mTargetWidth;
    pMenu->mpZoomBox->mCurHeight = pMenu->mpZoomBox->mTargetHeight;
    // Frame handles by piece: the bar's pieces are frames 0, 1, 2 (handles 100..102), the plain left side 5, 7, 8.
    auto handles = [&] {
        std::vector<int32_t> out;
        for (const SHudDraw& d : mRecorder->Quads())
            out.push_back(d.mHandle);
        mRecorder->Clear();
        return out;
    };
    pMenu->Draw();
    EXPECT_EQ(handles(), (std::vector<int32_t>{107, 108, 105, 104, 103, 106, 103, 105, 1}));
    pMenu->Draw();
    EXPECT_EQ(handles(), (std::vector<int32_t>{1, 100, 101, 102, 104, 103, 106, 103, 105, 1}));
    delete pMenu;
}

TEST_F(CMenuTest, LinesPrintInTheWindowWithTheirColours) {
    CMenu* pMenu = MakeMenu(4, 1);
    pMenu->DisableEntry("e1");
    pMenu->mEntries[2].mGap = 5;
    pMenu->SetSelected(3);
    pMenu->Draw();
    std::vector<SHudDraw> prints;
    for (const SHudDraw& d : mRecorder->mDraws)
        if (d.mText) prints.push_back(d);
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[0].mString, "e0");
    EXPECT_EQ(prints[1].y, 40 + 16 + 5);
    EXPECT_EQ(prints[2].y, 40 + 32 + 5);
    EXPECT_EQ(prints[2].mColour, 0x808080u);
    EXPECT_EQ(prints[0].mColour, 0x453C6Bu);
    EXPECT_EQ(prints[0].mAlign, 1);
    int32_t x = 0, y = 0;
    pMenu->GetEntryPosition("e3", &x, &y);
    EXPECT_EQ(y, 40 + 32 + 5);
    delete pMenu;
}

TEST_F(CMenuTest, EaseToMovesAQuarterAndAtLeastOne) {
    struct SRow {
        int32_t mValue, mTarget, mNext;
    };
    const SRow rows[] = {{10, 9, 9}, {0, 2, 1}, {0, 100, 25}, {5, 5, 5}, {100, 0, 75}, {0, 3, 1}, {0, 4, 1}};
    for (const SRow& row : rows)
        EXPECT_EQ(Front_EaseTo(row.mValue, row.mTarget), row.mNext) << row.mValue << " " << row.mTarget;
}

TEST_F(CMenuTest, YesNoMenuIsNoThenYes) {
    Front_CreateYesNoMenu();
    ASSERT_NE(pYesNoMenu, nullptr);
    EXPECT_EQ(pYesNoMenu->mNumEntries, 2);
    EXPECT_TRUE(pYesNoMenu->IsSelected("no"));
    EXPECT_EQ(pYesNoMenu->mY, 116);
    EXPECT_EQ(pYesNoMenu->mPulse, 1);
    CMenu_Delete(pYesNoMenu);
    pYesNoMenu = nullptr;
}

TEST_F(CMenuTest, TitleBarShadesFromBlueToBlackAndMirrorsForANegativeWidth) {
    Front_DrawTitleBar(10, 20, 100, 12);
    EXPECT_TRUE(mRecorder->Quads().empty());
    EXPECT_TRUE(mCapture.Saw("Missing title bar texture"));
    CHudAnims anims(3, 1, {});
    anims.Name(0, TITLE_BAR_TEXTURE);
    struct SRow {
        int32_t mWidth;
        uint8_t mLevelRunning;
        float mLayer;
        float mSecondX;  // the x of the second corner handed on
    };
    const SRow rows[] = {{100, 0, -2.0f, 110}, {100, 1, 2.0f, 110}, {-100, 1, 2.0f, 10}};
    for (const SRow& row : rows) {
        mRecorder->Clear();
        LevelRunning = row.mLevelRunning;
        Front_DrawTitleBar(10, 20, row.mWidth, 12);
        const auto quads = mRecorder->Quads();
        ASSERT_EQ(quads.size(), 1u);
        const SHudDraw& q = quads[0];
        EXPECT_EQ(q.mHandle, 100);
        EXPECT_EQ(q.mLayer, row.mLayer);
        EXPECT_EQ(q.mV[0].y, 23.0f);
        EXPECT_EQ(q.mV[1].x, row.mSecondX) << row.mWidth;
        EXPECT_EQ(q.mV[0].mColour, 0xDF40407Bu) << "the left corners 64,64,123 at the top's alpha";
    }
    LevelRunning = 0;
}

TEST_F(CMenuTest, MenuKeysGiveAcceptOverBackAndPauseWithEscapeOnlyInALevel) {
    struct SRow {
        uint8_t mKey;
        uint8_t mLevelRunning;
        bool mAccept, mBack, mAny, mPause;
    };
    const SRow rows[] = {
        {28, 0, true, false, true, false},
        {1, 0, false, true, true, false},
        {1, 1, true, false, true, true},
    };
    for (const SRow& row : rows) {
        LevelRunning = row.mLevelRunning;
        Key(row.mKey, true);
        Poll();
        bool accept = false, back = false, any = false, pause = false;
        Front_ReadMenuKeys(&accept, &back, &any, &pause);
        EXPECT_EQ(accept, row.mAccept) << int(row.mKey) << " " << int(row.mLevelRunning);
        EXPECT_EQ(back, row.mBack) << int(row.mKey);
        EXPECT_EQ(any, row.mAny) << int(row.mKey);
        EXPECT_EQ(pause, row.mPause) << int(row.mKey);
        Key(row.mKey, false);
        Poll();
    }
    LevelRunning = 0;
}

TEST_F(CMenuTest, PulsingSelectionSwingsBetweenItsColoursAndBrightens) {
    CMenu* pMenu = MakeMenu(2);
    pMenu->mPulse = 1;
    struct SRow {
        uint16_t mPhase;
        uint32_t mColour;
    };
    // A quarter turn gives about the selected colour, three quarters about the normal one, each x 350 / 256.
    const SRow rows[] = {{1024, 0xADADADu}, {3072, 0x5C5290u}};
    for (const SRow& row : rows) {
        mRecorder->Clear();
        pMenu->mPulsePhase = row.mPhase;
        pMenu->Draw();
        EXPECT_EQ(mRecorder->mDraws.at(0).mColour, row.mColour) << row.mPhase;
        EXPECT_EQ(pMenu->mPulsePhase, row.mPhase + 200);
    }
    delete pMenu;
}

// The list-of-lines menu of every front-end screen, its zoom box (a frame that opens from its centre and
// may carry a scroll bar), the frame and title-bar drawing, the font presets and the shared menu keys.
// Positions are in the 512 x 240 space. Main thread only.
#pragma once

#include <cstdint>

#include "core/memory/class.h"

constexpr int32_t MAXMENUENTRIES = 40;
constexpr int32_t MENU_REPEAT_DELAY = 20;  // frames a held key waits before it repeats
constexpr uint32_t TITLE_BAR_TEXTURE = 0xE90B5F6E;

struct SMenuEntry {
    const char* mpText;  // not owned
    int16_t mCurScale, mTargetScale, mSelScale, mNormScale;
    uint8_t mGap;  // extra pixels above the line
    uint8_t mEnabled;
    uint8_t mSelColour[3], mNormColour[3], mSelShade[3], mNormShade[3];
    uint32_t mUnselectable;  // shown, but the selection skips it
};

class CZoomBox : public CClass {
public:
    CZoomBox(int32_t left, int32_t top, int32_t targetWidth, int32_t targetHeight, int32_t startWidth,
             int32_t startHeight, int32_t stepWidth, int32_t stepHeight, int32_t scrollBar);
    // Grows one step toward full size and draws.
    void Update();

    int32_t mCurWidth, mCurHeight;
    int32_t mTargetWidth, mTargetHeight;
    int32_t mStepWidth, mStepHeight;
    int32_t mLeft, mTop;  // top-left of the full-size box
    int32_t mScrollBar;
    int32_t mScrollPos;  // 0..256
    int32_t mThumbSize;
    int32_t mDone;
};

class CMenu : public CClass {
public:
    CMenu(int32_t x, int32_t y, int32_t justify, int32_t selScale, int32_t normScale, int32_t spacing);
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    void AddEntry(const char* pText);
    void DisableEntry(const char* pText);
    void SetRedText(int32_t index);
    void SetSelectedColour(int32_t index, int32_t r, int32_t g, int32_t b);
    void SetColour(int32_t index, int32_t r, int32_t g, int32_t b);
    void CopyColoursToShades();
    void SetMargin(int32_t margin) { mMargin = int16_t(margin); }
    void CentreVertically();
    void AlignHorizontally();
    void SetSelected(int32_t index);
    void SelectFirst() { SetSelected(0); }
    bool IsSelected(const char* pText) const;
    void GetEntryPosition(const char* pText, int32_t* pX, int32_t* pY) const;
    void CreateZoomBox(int32_t kind);
    void DeleteZoomBox();
    bool IsReady() const { return !mpZoomBox || mpZoomBox->mDone; }
    void Update();
    void Draw();

    // Enabled entries from mFirstVisible up to and including index (the window's measure).
    int32_t EnabledBetween(int32_t first, int32_t index) const;
    // The visible window's enabled entries and their summed gaps.
    void MeasureWindow(int32_t* pCount, int32_t* pGaps) const;

    CZoomBox* mpZoomBox = nullptr;
    uint16_t mWidth = 0;
    int16_t mMargin = 0;
    uint8_t mRepeatDivisor = 2;
    uint8_t mWrap = 1;
    uint8_t mJustify;
    uint8_t mSelected = 0;
    uint8_t mFirstVisible = 0;
    uint8_t mNumEntries = 0;
    uint8_t mNumVisible = 255;
    uint8_t mBoxType = 0;
    uint8_t mPulse = 0;
    uint16_t mPulsePhase = 0;
    int32_t mX, mY;
    int32_t mSpacing;
    uint16_t mThumbDrag = 0;
    uint16_t mNumEnabled = 0;
    float mDragStep = 0, mDragAccum = 0;
    SMenuEntry mEntries[MAXMENUENTRIES]{};

private:
    void ResetScales();
    bool Selectable(int32_t index) const;
    void Step(int32_t direction);
    int16_t mSelScale, mNormScale;
};

// Shared by all menus: frames an up or down key has been held.
extern int32_t MenuRepeatCount;

extern CMenu* pYesNoMenu;
void Front_CreateYesNoMenu();
void CMenu_DeleteZoomBox(CMenu* pMenu);
void CMenu_Delete(CMenu* pMenu);

void Front_DrawMenuBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t background, int32_t scrollBar,
                       int32_t position, int32_t thumb);
void Front_DrawTitleBar(int32_t x, int32_t y, int32_t w, int32_t h);
// 0 outside, 1 up arrow, 2 down arrow, 3 thumb, 4 above the thumb, 5 below it.
int32_t Front_HitTestScrollBar(const CZoomBox* pBox, int32_t x, int32_t y);
void Front_UseBigFont();
void Front_UseNormalFont();
void Front_UseMenuFont();
void Front_UseNormalFontColours();
void Front_UseMenuFontColours();
void Front_ReadMenuKeys(bool* pAccept, bool* pBack, bool* pAny, bool* pPause);
int32_t Front_EaseTo(int32_t value, int32_t target);

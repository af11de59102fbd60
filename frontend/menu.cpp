// The menu widget: its lines, their colours and scales, the selection with its key repeat, the visible
// window and the drawing of the lines.
#include "frontend/menu.h"

#include <strings.h>

#include <algorithm>

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "render/hud_draw.h"
#include "frontend/pcmenu.h"
#include "render/text.h"

// Keeps a fixed array of text lines and moves a selection through them with keys, a held key
// repeating by a count that all menus share. Update has to run once a frame: it leaves
// unselectable lines, reads the input, eases the scales and scrolls the window, and Draw then
// prints what the window holds. Disabled lines stay in the array, so indices do not shift, but
// they take no place in the window. Layout calls read the widths and counts gathered by AddEntry,
// so they belong after the lines are in.
int32_t MenuRepeatCount = 0;

namespace {
constexpr int32_t SCALE_STEP = 40;
constexpr int32_t PAD_BUTTON_UP = 10, PAD_BUTTON_DOWN = 11;
constexpr uint16_t SOUND_MOVE = 41;
constexpr int32_t SOUND_MOVE_VOLUME = 0x3FFF;
// A quarter turn is where the sine peaks, so a newly selected line begins at its brightest.
constexpr uint16_t PULSE_START = 1024, PULSE_STEP = 200;

void SetRgb(uint8_t* p, int32_t r, int32_t g, int32_t b) {
    p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
}
// Shades are 150 / 256 of the colour: 128 becomes 75.
void SetShade(uint8_t* p, int32_t r, int32_t g, int32_t b) { SetRgb(p, r * 150 / 256, g * 150 / 256, b * 150 / 256); }
// Swings between the two colours as s runs from -4096 to 4096, then brightens by 350 / 256 and
// caps at 255. For 128 and 69 it gives 173 at the top and 92 at the bottom.
int32_t Pulse(int32_t sel, int32_t norm, int32_t s) {
    const int32_t v = (((sel - norm) * s) >> 13) + ((sel + norm) >> 1);
    return std::min(v * 350 / 256, 255);
}
}  // namespace

// All slots get default colours and scales, not only those in use, because AddEntry sets neither.
// ResetScales comes last since it reads the scales stored here.
CMenu::CMenu(int32_t x, int32_t y, int32_t justify, int32_t selScale, int32_t normScale, int32_t spacing)
    : mJustify(uint8_t(justify)), mX(x), mY(y), mSpacing(spacing), mSelScale(int16_t(selScale)),
      mNormScale(int16_t(normScale)) {
    for (SMenuEntry& e : mEntries) {
        SetRgb(e.mSelColour, 128, 128, 128);
        SetRgb(e.mSelShade, 69, 60, 107);
        SetRgb(e.mNormColour, 69, 60, 107);
        SetRgb(e.mNormShade, 40, 35, 62);
        e.mSelScale = mSelScale;
        e.mNormScale = mNormScale;
    }
    ResetScales();
}

CMenu::~CMenu() { DeleteZoomBox(); }

// Sets current and target scale together, so lines jump to their size without easing.
void CMenu::ResetScales() {
    for (int32_t i = 0; i < MAXMENUENTRIES; ++i) {
        SMenuEntry& e = mEntries[i];
        e.mCurScale = e.mTargetScale = i == mSelected ? e.mSelScale : e.mNormScale;
    }
}

void CMenu::AddEntry(const char* pText) {
    if (mNumEntries >= MAXMENUENTRIES) {
        Sys_Assert("Too many entries added to menu");
        return;
    }
    SMenuEntry& e = mEntries[mNumEntries];
    // Only the pointer is kept, so the text has to outlive the menu.
    e.mpText = pText;
    e.mGap = 0;
    e.mEnabled = 1;
    e.mUnselectable = 0;
    e.mCurScale = e.mTargetScale = mNumEntries == mSelected ? e.mSelScale : e.mNormScale;
    const int32_t w = Text_GetWidth(pText);
    if (w > mWidth) mWidth = uint16_t(mMargin + w);
    ++mNumEntries;
    ++mNumEnabled;
}

// Matches without regard to case and stops at the first hit, so of two lines with the same text
// only the first is disabled.
void CMenu::DisableEntry(const char* pText) {
    for (int32_t i = 0; i < mNumEntries; ++i) {
        SMenuEntry& e = mEntries[i];
        if (!e.mpText || strcasecmp(e.mpText, pText) != 0) continue;
        // A line disabled twice is counted out once.
        if (e.mEnabled) --mNumEnabled;
        e.mEnabled = 0;
        return;
    }
    Sys_Assert("Entry not found");
}

// Works only on lines already added, unlike the two colour setters below, which accept unused
// slots as well.
void CMenu::SetRedText(int32_t index) {
    if (index < 0 || index >= mNumEntries) {
        Sys_Assert("Bad line sent to SetRedText");
        return;
    }
    SMenuEntry& e = mEntries[index];
    SetRgb(e.mSelColour, 255, 0, 0);
    SetRgb(e.mSelShade, 255, 0, 0);
    SetRgb(e.mNormColour, 96, 0, 0);
    SetRgb(e.mNormShade, 96, 0, 0);
}

void CMenu::SetSelectedColour(int32_t index, int32_t r, int32_t g, int32_t b) {
    if (index < 0 || index >= MAXMENUENTRIES) return;
    SetRgb(mEntries[index].mSelColour, r, g, b);
    SetShade(mEntries[index].mSelShade, r, g, b);
}

void CMenu::SetColour(int32_t index, int32_t r, int32_t g, int32_t b) {
    if (index < 0 || index >= MAXMENUENTRIES) return;
    SetRgb(mEntries[index].mNormColour, r, g, b);
    SetShade(mEntries[index].mNormShade, r, g, b);
}

// Overwrites the darker shades, so call it after the colour setters; a later SetColour or
// SetSelectedColour darkens that line's shade again.
void CMenu::CopyColoursToShades() {
    for (SMenuEntry& e : mEntries) {
        std::copy(e.mSelColour, e.mSelColour + 3, e.mSelShade);
        std::copy(e.mNormColour, e.mNormColour + 3, e.mNormShade);
    }
}

int32_t CMenu::EnabledBetween(int32_t first, int32_t index) const {
    int32_t n = 0;
    for (int32_t i = std::max(first, 0); i <= index && i < mNumEntries; ++i)
        n += mEntries[i].mEnabled;
    return n;
}

void CMenu::MeasureWindow(int32_t* pCount, int32_t* pGaps) const {
    int32_t n = 0, gaps = 0;
    // Ends after mNumVisible enabled lines, so disabled ones in between do not use up the window.
    for (int32_t i = mFirstVisible; i < mNumEntries && n < mNumVisible; ++i) {
        if (!mEntries[i].mEnabled) continue;
        ++n;
        gaps += mEntries[i].mGap;
    }
    *pCount = n;
    *pGaps = gaps;
}

void CMenu::CentreVertically() {
    int32_t n = 0, gaps = 0;
    MeasureWindow(&n, &gaps);
    mY = (240 - (n - 1) * mSpacing - gaps) / 2;
}

// On a screen 512 wide, a menu 200 wide gets x = 156 for its left edge, 356 for its right edge, or
// 256 for its centre.
void CMenu::AlignHorizontally() {
    if (mJustify == 0) mX = 256;
    if (mJustify == 1) mX = (512 - mWidth) / 2;
    if (mJustify == 2) mX = mWidth + (512 - mWidth) / 2;
}

void CMenu::SetSelected(int32_t index) {
    mSelected = uint8_t(index);
    ResetScales();
}

bool CMenu::IsSelected(const char* pText) const {
    // SetSelected stores an index unchecked, so the range is tested before the array is read.
    if (mSelected >= MAXMENUENTRIES || !mEntries[mSelected].mpText) return false;
    return strcasecmp(mEntries[mSelected].mpText, pText) == 0;
}

// Walks the window in the same way as Draw, so the two have to change together. If the text is not
// in the window, the result is the place just after its last line.
void CMenu::GetEntryPosition(const char* pText, int32_t* pX, int32_t* pY) const {
    *pX = mX;
    int32_t y = mY, n = 0;
    for (int32_t i = mFirstVisible; i < mNumEntries && n < mNumVisible; ++i) {
        const SMenuEntry& e = mEntries[i];
        y += e.mGap;
        if (!e.mEnabled) continue;
        if (e.mpText && strcasecmp(e.mpText, pText) == 0) break;
        y += mSpacing;
        ++n;
    }
    *pY = y;
}

// The index is not checked, so callers have to keep it inside the array.
bool CMenu::Selectable(int32_t index) const { return mEntries[index].mEnabled && !mEntries[index].mUnselectable; }

void CMenu::Step(int32_t direction) {
    SMenuEntry& old = mEntries[mSelected];
    // Shrinks the old line before the search; if no other line can be selected, the last statement
    // sets the same line back to its selected size.
    old.mTargetScale = old.mNormScale;
    int32_t i = mSelected;
    for (int32_t tries = 1; tries < mNumEntries; ++tries) {
        i += direction;
        if (i < 0 || i >= mNumEntries) {
            if (!mWrap) break;
            i = i < 0 ? mNumEntries - 1 : 0;
        }
        if (Selectable(i)) {
            mSelected = uint8_t(i);
            mPulsePhase = PULSE_START;
            break;
        }
    }
    mEntries[mSelected].mTargetScale = mEntries[mSelected].mSelScale;
}

void CMenu::Update() {
    if (mSelected >= MAXMENUENTRIES) return;
    // One pass at most: a menu with nothing selectable keeps its selection.
    for (int32_t n = 0; n < mNumEntries && !Selectable(mSelected); ++n) {
        SMenuEntry& e = mEntries[mSelected];
        e.mCurScale = e.mTargetScale = e.mNormScale;
        mSelected = uint8_t(mSelected + 1 >= mNumEntries ? 0 : mSelected + 1);
        mEntries[mSelected].mTargetScale = mEntries[mSelected].mSelScale;
    }
    // Taken after unselectable lines have been left, so that move makes no sound and does not
    // scroll the window.
    const int32_t before = mSelected;
    const int32_t mouse = PcMenu_HandleScrollBar(*this);
    const bool up = PcMenu_KeyPressed(MENUKEY_UP | MENUKEY_JOY_UP, false, false);
    const bool down = !up && PcMenu_KeyPressed(MENUKEY_DOWN | MENUKEY_JOY_DOWN, false, false);
    if (mouse != 2 && (up || down) && mNumEntries > 0) {
        // The first frame of a press acts at once. After the delay a held key acts whenever the
        // count is a multiple of the divisor, so 5 means every fifth frame; a divisor of 0 turns
        // repeating off.
        const bool due = MenuRepeatCount == 0 || (MenuRepeatCount > MENU_REPEAT_DELAY && mRepeatDivisor != 0 &&
                                                  MenuRepeatCount % mRepeatDivisor == 0);
        if (due) {
            // Clears the press that has just been used, so code reading this pad button later in
            // the frame does not act on it again.
            Pads[0].mButtons[up ? PAD_BUTTON_UP : PAD_BUTTON_DOWN].mPressed = 0;
            Step(up ? -1 : 1);
        }
        ++MenuRepeatCount;
    } else {
        // Releasing the key resets the count, which lets the next press act without delay.
        MenuRepeatCount = 0;
    }
    const bool changed = mSelected != before;
    if (changed) DCSFX_Play(SOUND_MOVE, SOUND_MOVE_VOLUME, 0);
    for (SMenuEntry& e : mEntries) {
        // Moves 40 per frame and stops exactly on the target: from 256 to 300 it goes through 296.
        if (e.mCurScale < e.mTargetScale) e.mCurScale = int16_t(std::min<int32_t>(e.mCurScale + SCALE_STEP, e.mTargetScale));
        if (e.mCurScale > e.mTargetScale) e.mCurScale = int16_t(std::max<int32_t>(e.mCurScale - SCALE_STEP, e.mTargetScale));
    }
    if (mouse == 0 && changed) {
        if (mSelected < mFirstVisible) mFirstVisible = mSelected;
        if (EnabledBetween(mFirstVisible, mSelected) > mNumVisible) {
            int32_t first = mSelected;
            while (first > 0 && EnabledBetween(first, mSelected) < mNumVisible)
                --first;
            mFirstVisible = uint8_t(first);
        }
    }
    if (mpZoomBox) {
        // The position counts enabled entries, as the window does.
        const int32_t range = int32_t(mNumEnabled) - mNumVisible;
        const int32_t passed = EnabledBetween(0, mFirstVisible - 1);
        // 256 means the end of the list. With ten enabled, five visible and two passed it is 102.
        // A list that fits leaves range at 0 or below, where dividing is avoided.
        mpZoomBox->mScrollPos = range > 0 ? std::min(passed * 256 / range, 256) : 0;
    }
}

void CMenu::Draw() {
    // With a zoom box the lines wait until the box reports it is done; without one they show at
    // once.
    if (!mpZoomBox || mpZoomBox->mDone) {
        Text_SetAlign(mJustify);
        int32_t y = mY, n = 0;
        for (int32_t i = mFirstVisible; i < mNumEntries && n < mNumVisible; ++i) {
            const SMenuEntry& e = mEntries[i];
            y += e.mGap;
            if (!e.mEnabled) continue;
            ++n;
            // A line at scale 0 is not printed but still takes up its spacing.
            if (e.mCurScale > 0) {
                if (i != mSelected) {
                    Text_SetColour(e.mNormColour[0], e.mNormColour[1], e.mNormColour[2]);
                    Text_SetShadowColour(e.mNormShade[0], e.mNormShade[1], e.mNormShade[2]);
                } else if (!mPulse) {
                    Text_SetColour(e.mSelColour[0], e.mSelColour[1], e.mSelColour[2]);
                    Text_SetShadowColour(e.mSelShade[0], e.mSelShade[1], e.mSelShade[2]);
                } else {
                    const int32_t s = Math_Sin(mPulsePhase);
                    // Advances only when the pulsing line is drawn, so the pulse follows the
                    // number of drawings, not the ticks.
                    mPulsePhase = uint16_t(mPulsePhase + PULSE_STEP);
                    int32_t c[3], sh[3];
                    for (int k = 0; k < 3; ++k) {
                        c[k] = Pulse(e.mSelColour[k], e.mNormColour[k], s);
                        sh[k] = Pulse(e.mSelShade[k], e.mNormShade[k], s);
                    }
                    Text_SetColour(c[0], c[1], c[2]);
                    Text_SetShadowColour(sh[0], sh[1], sh[2]);
                }
                HudBackEnd.mpPrint(mX, y, e.mpText);
            }
            y += mSpacing;
        }
    }
    if (mpZoomBox) {
        mpZoomBox->Update();
        if (mBoxType == 2) mpZoomBox->mScrollBar = 1;
    }
}

void CMenu::CreateZoomBox(int32_t kind) {
    // The old box goes first, so a bad kind leaves the menu with no box at all.
    DeleteZoomBox();
    if (kind < 0 || kind > 2) {
        Sys_Assert("Bad zoombox type");
        return;
    }
    int32_t n = 0, gaps = 0;
    MeasureWindow(&n, &gaps);
    const int32_t lines = (n - 1) * mSpacing + gaps;
    mBoxType = uint8_t(kind);
    if (kind == 0) {
        mpZoomBox = new CZoomBox(0, mY - 18, 512, lines + 27, 0, 0, 1000, 15, 0);
        return;
    }
    const char* pFont = Text_GetFontName();
    // The other kinds take their margins from the font current at this moment: 80 becomes 94 with
    // the small font and 97 otherwise.
    const bool small = pFont && strcasecmp(pFont, "vt_fnt03.fnt") == 0;
    const int32_t a = small ? 10 : 12, b = small ? 14 : 17;
    mpZoomBox = new CZoomBox(mX - 5, mY - a, mWidth + 12, lines + b, 0, 0, 30, 15, 0);
}

void CMenu::DeleteZoomBox() {
    delete mpZoomBox;
    // Clearing the pointer allows repeated calls, such as the destructor's after an explicit
    // delete.
    mpZoomBox = nullptr;
}

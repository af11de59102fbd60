// The mouse on a menu: the scroll bar's arrows, pages and thumb, and the selection of the line under the
// pointer. The scroll position counts enabled entries, as the menu's window does.
#include <algorithm>

#include "core/input/pcinput.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "render/text.h"

namespace {
int32_t ScrollPos(const CMenu& menu) { return menu.EnabledBetween(0, menu.mFirstVisible - 1); }
int32_t ScrollLimit(const CMenu& menu) { return int32_t(menu.mNumEnabled) - menu.mNumVisible; }

// The window's first entry for a position: the entry after p enabled ones (0 for p = 0).
void SetScrollPos(CMenu& menu, int32_t p) {
    p = std::max(0, std::min(p, ScrollLimit(menu)));
    int32_t first = 0;
    for (int32_t seen = 0; first < menu.mNumEntries && p > 0; ++first) {
        if (!menu.mEntries[first].mEnabled) continue;
        if (seen++ == p) break;
    }
    menu.mFirstVisible = uint8_t(std::min(first, int32_t(menu.mNumEntries)));
}

// A move of the window by d enabled entries; false when it is already at that end.
bool Scroll(CMenu& menu, int32_t d) {
    const int32_t p = ScrollPos(menu), limit = ScrollLimit(menu);
    const int32_t to = std::max(0, std::min(p + d, limit));
    if (to == p || (d > 0 && p >= limit)) return false;
    SetScrollPos(menu, to);
    return true;
}

void Hover(CMenu& menu) {
    int32_t y = menu.mY, n = 0;
    for (int32_t i = menu.mFirstVisible; i < menu.mNumEntries && n < menu.mNumVisible; ++i) {
        const SMenuEntry& e = menu.mEntries[i];
        y += e.mGap;
        if (!e.mEnabled) continue;
        ++n;
        const int32_t w = Text_GetWidth(e.mpText), h = Text_GetHeight(e.mpText);
        int32_t left = menu.mX;
        if (menu.mJustify == 0) left = menu.mX - w / 2;
        if (menu.mJustify == 2) left = menu.mX - w;
        if (!e.mUnselectable && PcMenu_MouseInRect(left, y - h, left + w, y)) menu.SetSelected(i);
        y += menu.mSpacing;
    }
}
}  // namespace

int32_t PcMenu_HandleScrollBar(CMenu& menu) {
    const int32_t before = menu.mSelected;
    if (menu.mThumbDrag && menu.mDragStep > 0 && PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, false, true)) {
        menu.mDragAccum += float(MenuMouseDY);
        while (menu.mDragAccum > menu.mDragStep) {
            Scroll(menu, 1);
            menu.mDragAccum -= menu.mDragStep;
        }
        const int32_t t = int32_t(-menu.mDragStep);
        while (menu.mDragAccum < float(t)) {
            Scroll(menu, -1);
            menu.mDragAccum += menu.mDragStep;
        }
        return 1;
    }
    menu.mThumbDrag = 0;
    if (menu.mpZoomBox && PcMenu_KeyPressed(MENUKEY_MOUSE_LEFT, true, true)) {
        int32_t x = 0, y = 0;
        PCINPUT_GetMouseHotSpot(&x, &y);
        PcMenu_ToMenuSpace(x, y);
        const int32_t page = std::max(int32_t(menu.mNumVisible) - 1, 0);
        switch (Front_HitTestScrollBar(menu.mpZoomBox, x, y)) {
        case 1:
            if (Scroll(menu, -1)) return 1;
            break;
        case 2:
            if (Scroll(menu, 1)) return 1;
            break;
        case 3: {
            // The step is in menu units, as the pointer's movement is; nothing to drag without a range.
            const int32_t range = ScrollLimit(menu);
            const float step = range > 0 ? float(menu.mpZoomBox->mCurHeight - menu.mpZoomBox->mThumbSize - 21) /
                                               float(range)
                                         : 0.0f;
            if (step > 0) {
                menu.mThumbDrag = 1;
                menu.mDragAccum = 0;
                menu.mDragStep = step;
            }
            return 1;
        }
        case 4:
            if (page == 0 || Scroll(menu, -page)) return 1;
            break;
        case 5:
            if (page == 0 || Scroll(menu, page)) return 1;
            break;
        default:
            MenuKeyLatch[MENUKEY_LATCH_MOUSE_LEFT] = 0;  // the screen's own click test still sees it
            break;
        }
    }
    if (PcMenu_MouseMoved()) Hover(menu);
    return menu.mSelected != before ? 2 : 0;
}

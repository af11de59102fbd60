// The front end's shared menu helpers: the font presets, the menu keys, the easing step and the
// resident yes/no menu.
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "render/text.h"

CMenu* pYesNoMenu = nullptr;

void Front_CreateYesNoMenu() {
    if (FrontCallObserver) FrontCallObserver("Front_CreateYesNoMenu");
    delete pYesNoMenu;
    pYesNoMenu = new CMenu(256, 0, 0, 256, 256, 16);
    if (!pYesNoMenu) return;
    pYesNoMenu->mWrap = 1;
    pYesNoMenu->mPulse = 1;
    pYesNoMenu->AddEntry("no");
    pYesNoMenu->AddEntry("yes");
    pYesNoMenu->mY = 116;
}

void CMenu_DeleteZoomBox(CMenu* pMenu) {
    if (pMenu) pMenu->DeleteZoomBox();
}
void CMenu_Delete(CMenu* pMenu) { delete pMenu; }

void Front_UseBigFont() { Text_SetFont("font_big.fnt"); }
void Front_UseNormalFont() {
    Text_SetScale(256);
    Text_SetFont("vt_fnt00.fnt");
}
void Front_UseMenuFont() {
    Text_SetScale(256);
    Text_SetFont("vt_fnt02.fnt");
}
void Front_UseNormalFontColours() {
    Front_UseNormalFont();
    Text_SetAlign(0);
    Text_SetColour(128, 128, 128);
    Text_SetShadowColour(69, 60, 107);
}
void Front_UseMenuFontColours() {
    Front_UseMenuFont();
    Text_SetAlign(0);
    Text_SetColour(69, 60, 107);
    Text_SetShadowColour(40, 35, 62);
}

void Front_ReadMenuKeys(bool* pAccept, bool* pBack, bool* pAny, bool* pPause) {
    const uint32_t start = MENUKEY_JOY_START | (LevelRunning ? MENUKEY_ESCAPE : 0u);
    const bool pause = PcMenu_KeyPressed(start, true, true);
    const bool accept = PcMenu_KeyPressed(MENUKEYS_ACCEPT, true, true) || pause;
    bool back = PcMenu_KeyPressed(MENUKEYS_BACK, true, true);
    const bool any = accept || back;
    if (accept) back = false;
    *pAccept = accept;
    *pBack = back;
    *pAny = any;
    *pPause = pause;
}

int32_t Front_EaseTo(int32_t value, int32_t target) {
    const int32_t d = target - value;
    if (d == 0) return value;
    if (d >= 1 && d <= 3) return value + 1;
    return value + (d >> 2);
}

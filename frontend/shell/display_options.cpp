// The display options screen: the mode the levels run in (size and colour depth), which is only recorded
// here and applied by the game main at the next level, and the brightness, applied at once.
#include <cstdio>

#include "D3d/dxinit.h"
#include "core/config/cfg.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "render/hud_draw.h"
#include "render/text.h"

namespace {
enum EDisplayEntry : int32_t { DISPLAY_SIZE, DISPLAY_DEPTH, DISPLAY_BRIGHTNESS };
constexpr int32_t BRIGHTNESS_MAX = 9;
// The first mask is the other two together: 0x4004 | 0x8008 = 0xc00c.
constexpr uint32_t KEYS_LEFT_RIGHT = 0xc00c, KEYS_LEFT = 0x4004, KEYS_RIGHT = 0x8008;
// The dim colour of a depth entry that cannot be changed, used for both its name and its value.
constexpr uint8_t FIXED[3] = {26, 23, 41};

// The configured depth when some listed mode has it, else the smallest listed depth.
void UseListedDepth() {
    // Asking for the depth after 0 gives the starting point of the walk below.
    const uint32_t first = DXINIT_NextDepth(0);
    if (first == 0) return;  // no modes listed: nothing to choose from
    uint32_t d = first;
    while (d != ConfigDepth) {
        d = DXINIT_NextDepth(d);
        // The walk relies on DXINIT_NextDepth wrapping round, and coming back to the start means
        // the configured depth is not listed. With 16 and 32 listed and 24 configured, d goes 16,
        // 32, 16 and the result is 16.
        if (d == first) break;
    }
    ConfigDepth = d;
}

// The configured size at the configured depth: kept when listed there, else the next larger, else the next
// smaller.
void FitSizeToDepth() {
    // Both calls write the size they find straight into ConfigWidth and ConfigHeight. The last
    // argument, true, lets the present size itself count as a match, where the left and right keys
    // pass false to move off it.
    if (!DXINIT_NextLargerMode(&ConfigWidth, &ConfigHeight, ConfigDepth, 0, true))
        DXINIT_NextSmallerMode(&ConfigWidth, &ConfigHeight, ConfigDepth, 0, true);
}

void PrintNumber(int32_t x, int32_t y, int32_t value) {
    // Sixteen bytes hold any 32-bit value, which takes at most 11 characters with its sign, plus
    // the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", int(value));
    HudBackEnd.mpPrint(x, y, text);
}
}  // namespace

// Size and depth are changed directly in the Config variables, so there is no way to cancel them:
// going back and quitting both end in Cfg_Write. The mode in use is never altered here, as each
// DXINIT_ChangeMode call passes the present Display size and depth and only the brightness can
// differ.
void PcMenu_DisplayOptions() {
    Shell_Assert("PcMenu_DisplayOptions");
    Shell_NoteScreen("PcMenu_DisplayOptions");
    CMenu* pMenu = new CMenu(270, 110, 2, 256, 256, 20);
    pMenu->AddEntry("screen size");
    pMenu->AddEntry("color depth");
    pMenu->AddEntry("brightness");
    pMenu->mWrap = 1;
    pMenu->CreateZoomBox(0);
    pMenu->SetSelected(DISPLAY_SIZE);
    // A working copy. The keys change only b, which reaches DXINIT_ChangeMode on accept and again
    // on leaving.
    int32_t b = BrightnessLevel;
    UseListedDepth();
    // A size the configuration names but the depth lacks would be shown and saved as if it could be used.
    FitSizeToDepth();
    // Without 3D hardware or MMX the depth cannot be chosen. Its entry is made unselectable and
    // looks the same whether selected or not.
    const bool depthFixed = !HasHardware3D || !CpuHasMMX;
    if (depthFixed) {
        pMenu->mEntries[DISPLAY_DEPTH].mUnselectable = 1;
        pMenu->SetColour(DISPLAY_DEPTH, FIXED[0], FIXED[1], FIXED[2]);
        pMenu->SetSelectedColour(DISPLAY_DEPTH, FIXED[0], FIXED[1], FIXED[2]);
    }
    int32_t titleX = 0;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "display options");
        // The values wait until the menu is ready. They stand at heights 109, 129 and 149, in the
        // order of the entries, so a new entry needs its value 20 further down.
        if (pMenu->IsReady()) {
            Front_UseMenuFont();
            Text_SetAlign(0);
            Text_SetColour(128, 128, 128);
            char size[32];
            std::snprintf(size, sizeof size, "%ix%i", int(ConfigWidth), int(ConfigHeight));
            HudBackEnd.mpPrint(350, 109, size);
            // The dim colour must be undone after the depth, or the brightness would be drawn dim
            // too.
            if (depthFixed) Text_SetColour(FIXED[0], FIXED[1], FIXED[2]);
            PrintNumber(350, 129, int32_t(ConfigDepth));
            Text_SetColour(128, 128, 128);
            PrintNumber(350, 149, b);
            Front_UseNormalFont();
        }
        pMenu->Draw();
        PcMenu_DrawCursor();
        Shell_EndFrame();

        Pad_Poll();
        titleX = Front_EaseTo(titleX, 164);
        pMenu->Update();
        bool leave = false;
        if (pMenu->IsReady()) {
            const int32_t entry = pMenu->mSelected;
            // Accept is tested before back and does not leave the screen. It applies the
            // brightness with the mode unchanged.
            if (PcMenu_KeyPressed(MENUKEYS_ACCEPT_CLICK, true, true)) {
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                Shell_PlaySound(SHELL_SOUND_BACK);
                DXINIT_ChangeMode(int32_t(DisplayWidth), int32_t(DisplayHeight), int32_t(DisplayDepth), 0, b);
            } else if (PcMenu_KeyPressed(MENUKEYS_BACK, true, true)) {
                leave = true;
            } else if (entry == DISPLAY_SIZE && PcMenu_KeyPressed(KEYS_LEFT_RIGHT, true, false)) {
                Shell_ClearPress(SHELL_PAD_LEFT);
                Shell_ClearPress(SHELL_PAD_RIGHT);
                const bool changed = PcMenu_KeyPressed(KEYS_LEFT, true, true)
                                         ? DXINIT_NextSmallerMode(&ConfigWidth, &ConfigHeight, ConfigDepth, 0, false)
                                         : DXINIT_NextLargerMode(&ConfigWidth, &ConfigHeight, ConfigDepth, 0, false);
                // With no further size in that direction the size stays as it was and no sound is
                // played.
                if (changed) Shell_PlaySound(SHELL_SOUND_ACCEPT);
            } else if (entry == DISPLAY_DEPTH && !depthFixed && PcMenu_KeyPressed(KEYS_LEFT_RIGHT, true, false)) {
                Shell_ClearPress(SHELL_PAD_LEFT);
                Shell_ClearPress(SHELL_PAD_RIGHT);
                if (PcMenu_KeyPressed(KEYS_LEFT, true, true))
                    ConfigDepth = DXINIT_PrevDepth(ConfigDepth);
                else if (PcMenu_KeyPressed(KEYS_RIGHT, true, true))
                    ConfigDepth = DXINIT_NextDepth(ConfigDepth);
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                // The size chosen so far may not exist at the new depth, so it is fitted again
                // before the next frame shows it.
                FitSizeToDepth();
            } else if (entry == DISPLAY_BRIGHTNESS) {
                // The limits keep b within 0 to 9, and a press at either end is silent.
                if (PcMenu_KeyPressed(KEYS_LEFT, true, true) && b > 0) {
                    --b;
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                } else if (PcMenu_KeyPressed(KEYS_RIGHT, true, true) && b < BRIGHTNESS_MAX) {
                    ++b;
                    Shell_PlaySound(SHELL_SOUND_ACCEPT);
                }
            }
        }
        Shell_FrameTail(start);
        if (leave || Shell_QuitSeen()) break;
    }
    Shell_ClearPress(SHELL_PAD_START);
    Shell_ClearPress(SHELL_PAD_KICK);
    Shell_PlaySound(SHELL_SOUND_BACK);
    // Done on every way out, so a brightness that was changed but never accepted takes effect
    // here.
    DXINIT_ChangeMode(int32_t(DisplayWidth), int32_t(DisplayHeight), int32_t(DisplayDepth), 0, b);
    // The display size is read after the mode call. The margin comes off the right and bottom
    // edges, and the pointer is put in the middle of what remains.
    const int32_t w = int32_t(DisplayWidth) - MENU_CURSOR_MARGIN, h = int32_t(DisplayHeight) - MENU_CURSOR_MARGIN;
    PCINPUT_SetMouseBounds(0, 0, w, h);
    PCINPUT_SetMousePos(w / 2, h / 2);
    Shell_LeaveScreen();
    CMenu_Delete(pMenu);
    // Comes last so that it saves the size and depth as they were left.
    Cfg_Write();
}

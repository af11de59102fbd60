// The keyboard and joystick binding screens: the hero's eleven actions beside their keys or buttons;
// choosing one waits for the next key or button, binds it and unbinds any other action that had it.
#include <cstdio>
#include <cstring>

#include "D3d/dxinput.h"
#include "core/config/cfg.h"
#include "core/config/pcinput_bindings.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"

SActionBinding ActionTable[BINDING_ACTIONS] = {
    {ACTION_UP, "up", BINDING_NONE, BINDING_NONE},           {ACTION_DOWN, "down", BINDING_NONE, BINDING_NONE},
    {ACTION_LEFT, "left", BINDING_NONE, BINDING_NONE},       {ACTION_RIGHT, "right", BINDING_NONE, BINDING_NONE},
    {ACTION_JUMP, "jump", BINDING_NONE, BINDING_NONE},       {ACTION_KICK, "kick", BINDING_NONE, BINDING_NONE},
    {ACTION_PUNCH, "punch", BINDING_NONE, BINDING_NONE},     {ACTION_WEB, "web", BINDING_NONE, BINDING_NONE},
    {ACTION_AIM, "aim", BINDING_NONE, BINDING_NONE},         {ACTION_ZIPLINE, "zipline", BINDING_NONE, BINDING_NONE},
    {ACTION_SWING, "swing", BINDING_NONE, BINDING_NONE},
};
CMenu* BindingActionMenu = nullptr;
CMenu* BindingValueMenu = nullptr;
char BindingText[BINDING_ACTIONS][BINDING_TEXT_SIZE] = {};
uint8_t BindingJoystickMode = 0, BindingCapture = 0;
int32_t CapturedKey = -1, CapturedButton = -1;
int32_t BindingTitleX = 0;

namespace {
constexpr int32_t JOY_DIRECTIONS = 4;  // up, down, left and right: the stick gives them
constexpr int32_t DEFAULTS_ENTRY = BINDING_ACTIONS;
constexpr uint8_t KEY_ESCAPE = 1, KEY_RETURN = 28, KEY_PAD_ENTER = 156;
constexpr uint32_t KEYS_CANCEL = MENUKEY_ESCAPE | MENUKEY_MOUSE_RIGHT;
constexpr uint8_t UNBOUND[3] = {90, 20, 6};
constexpr uint8_t FIXED[3] = {26, 23, 41};
constexpr uint8_t EDITING[3] = {69, 60, 107};  // the menus' default normal colour

void SetText(int32_t row, const char* pText) { std::snprintf(BindingText[row], BINDING_TEXT_SIZE, "%s", pText); }

// The row's binding as the right menu shows it; the colour is the caller's.
void ShowBinding(int32_t row, uint32_t code) {
    if (code == BINDING_NONE) {
        SetText(row, "none");
    } else if (BindingJoystickMode) {
        std::snprintf(BindingText[row], BINDING_TEXT_SIZE, "button %i", int(code));
    } else {
        char name[DXINPUT_NAME_SIZE] = {};
        DXINPUT_GetKeyName(code, name);
        SetText(row, name);
    }
}

void Colour(CMenu* pMenu, int32_t index, const uint8_t (&rgb)[3]) { pMenu->SetColour(index, rgb[0], rgb[1], rgb[2]); }

bool InActionTable(uint32_t mask) {
    for (const SActionBinding& a : ActionTable)
        if (a.Mask == mask) return true;
    return false;
}

// A code the input layer gives an action the screens do not list (the start action and the like): taking
// it would leave two actions on one key, and this screen could never show or undo that.
bool HeldOutsideTable(uint32_t code) {
    const SBindingTable& table = BindingJoystickMode ? JoyBindings : KeyBindings;
    for (const SKeyBinding& b : table) {
        if (b.mMask == BINDING_END) break;
        if (b.mCode == code && !InActionTable(b.mMask)) return true;
    }
    return false;
}

void CreateMenus() {
    BindingActionMenu = new CMenu(30, 60, 1, 256, 256, 15);
    BindingValueMenu = new CMenu(332, 60, 1, 256, 256, 15);
}

void DeleteMenus() {
    CMenu_Delete(BindingActionMenu);
    CMenu_Delete(BindingValueMenu);
    BindingActionMenu = BindingValueMenu = nullptr;
}

// Both menus start on jump on the joystick screen, whose first four rows are fixed.
void SelectFirst() {
    const int32_t first = BindingJoystickMode ? JOY_DIRECTIONS : 0;
    BindingActionMenu->SetSelected(first);
    BindingValueMenu->SetSelected(first);
}

void SelectBoth(int32_t index) {
    if (BindingActionMenu->mSelected != index) BindingActionMenu->SetSelected(index);
    if (BindingValueMenu->mSelected != index) BindingValueMenu->SetSelected(index);
}

void Pulse(uint8_t on) {
    BindingActionMenu->mPulse = on;
    BindingValueMenu->mPulse = on;
}

// Waits for a key or a button; true when the capture ended this frame.
bool Capture(int32_t row) {
    int32_t taken = -1;
    if (!BindingJoystickMode) {
        for (uint32_t code = 0; code < 256 && taken < 0; ++code) {
            if (code == KEY_ESCAPE || code == KEY_RETURN || code == KEY_PAD_ENTER) continue;
            if (PCINPUT_GetKey(code, true) && !HeldOutsideTable(code)) taken = int32_t(code);
        }
        if (taken >= 0) CapturedKey = taken;
    } else {
        const int32_t buttons = PCINPUT_GetJoyButtonCount();
        for (int32_t button = 0; button < buttons && taken < 0; ++button)
            if (PCINPUT_GetJoyButton(uint32_t(button), true) && !HeldOutsideTable(uint32_t(button))) taken = button;
        if (taken >= 0) CapturedButton = taken;
    }
    SActionBinding& action = ActionTable[row];
    if (taken < 0) {
        if (!PcMenu_KeyPressed(KEYS_CANCEL, true, true)) return false;
        Shell_PlaySound(SHELL_SOUND_BACK);
        BindingCapture = 0;
        ShowBinding(row, BindingJoystickMode ? action.Button : action.Key);
        return true;
    }
    BindingCapture = 0;
    const uint32_t code = uint32_t(taken);
    ShowBinding(row, code);
    if (BindingJoystickMode) {
        PCINPUT_SetJoyBinding(action.Mask, code);
        action.Button = code;
    } else {
        PCINPUT_SetKeyBinding(action.Mask, code);
        action.Key = code;
    }
    for (int32_t j = 0; j < BINDING_ACTIONS; ++j) {
        SActionBinding& other = ActionTable[j];
        if (j == row) continue;
        uint32_t& held = BindingJoystickMode ? other.Button : other.Key;
        if (held != code) continue;
        held = BINDING_NONE;
        if (BindingJoystickMode)
            PCINPUT_SetJoyBinding(other.Mask, BINDING_NONE);
        else
            PCINPUT_SetKeyBinding(other.Mask, BINDING_NONE);
        Colour(BindingValueMenu, j, UNBOUND);
        SetText(j, "none");
    }
    return true;
}
}  // namespace

void PcMenu_FillBindingMenu() {
    for (int32_t i = 0; i < BINDING_ACTIONS; ++i) {
        SActionBinding& action = ActionTable[i];
        PCINPUT_GetKeyBinding(action.Mask, &action.Key);
        PCINPUT_GetJoyBinding(action.Mask, &action.Button);
        BindingActionMenu->AddEntry(action.Name);
        const bool fixed = BindingJoystickMode && i < JOY_DIRECTIONS;
        if (fixed)
            SetText(i, action.Name);
        else
            ShowBinding(i, BindingJoystickMode ? action.Button : action.Key);
        BindingValueMenu->AddEntry(BindingText[i]);
        if (fixed) {
            for (CMenu* pMenu : {BindingActionMenu, BindingValueMenu}) {
                pMenu->mEntries[i].mUnselectable = 1;
                Colour(pMenu, i, FIXED);
                pMenu->SetSelectedColour(i, FIXED[0], FIXED[1], FIXED[2]);
            }
        } else if ((BindingJoystickMode ? action.Button : action.Key) == BINDING_NONE) {
            Colour(BindingValueMenu, i, UNBOUND);
        }
    }
    BindingActionMenu->AddEntry("restore default settings");
    BindingValueMenu->AddEntry("");
}

bool PcMenu_EditBindings() {
    BindingTitleX = Front_EaseTo(BindingTitleX, 200);
    Pad_Poll();
    const int32_t s = BindingActionMenu->mSelected;
    if (BindingCapture) {
        if (Capture(s)) {
            Pulse(0);
            CapturedKey = CapturedButton = -1;
        }
        return false;
    }
    BindingActionMenu->Update();
    SelectBoth(BindingActionMenu->mSelected);
    if (!BindingActionMenu->IsReady()) return false;
    if (BindingJoystickMode && BindingActionMenu->mSelected < JOY_DIRECTIONS) SelectBoth(JOY_DIRECTIONS);
    if (PcMenu_KeyPressed(MENUKEYS_BACK, true, true)) {
        Shell_ClearPress(SHELL_PAD_KICK);
        Shell_PlaySound(SHELL_SOUND_BACK);
        return true;
    }
    if (PcMenu_KeyPressed(MENUKEYS_ACCEPT_CLICK, true, true)) {
        const int32_t selected = BindingActionMenu->mSelected;
        if (selected < BINDING_ACTIONS) {
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            BindingCapture = 1;
            CapturedKey = CapturedButton = int32_t(BINDING_NONE);
            Colour(BindingValueMenu, selected, EDITING);
            SetText(selected, "???");
            Pulse(1);
        } else if (selected == DEFAULTS_ENTRY) {
            if (BindingJoystickMode)
                PCINPUT_DefaultJoyBindings();
            else
                PCINPUT_DefaultKeyBindings();
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            PcMenu_RebuildBindingMenu(!BindingJoystickMode);
        }
    }
    return false;
}

void PcMenu_RebuildBindingMenu(bool) {
    DeleteMenus();
    CreateMenus();
    PcMenu_FillBindingMenu();
    BindingActionMenu->mWrap = 0;
    BindingValueMenu->mWrap = 0;
    BindingActionMenu->CreateZoomBox(0);
    BindingValueMenu->CreateZoomBox(0);
    SelectFirst();
}

void PcMenu_ControllerConfig(int32_t keyboard) {
    Shell_Assert("PcMenu_ControllerConfig");
    Shell_NoteScreen("PcMenu_ControllerConfig");
    CreateMenus();
    BindingJoystickMode = keyboard ? 0 : 1;
    BindingCapture = 0;
    CapturedKey = CapturedButton = -1;
    BindingTitleX = 0;
    PcMenu_FillBindingMenu();
    BindingActionMenu->mWrap = 1;
    BindingValueMenu->mWrap = 1;
    BindingActionMenu->CreateZoomBox(0);
    BindingValueMenu->CreateZoomBox(0);
    SelectFirst();
    const char* pTitle = keyboard ? "keyboard configuration" : "joystick configuration";
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Front_UseNormalFont();
        BindingActionMenu->Draw();
        BindingValueMenu->Draw();
        Shell_DrawTitle(BindingTitleX, 25, pTitle, 1, 0, 150, -21, 29);
        Shell_DrawBackground();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        const bool back = PcMenu_EditBindings();
        Shell_FrameTail(start);
        if (back || Shell_QuitSeen()) break;
    }
    Shell_LeaveScreen();
    DeleteMenus();
    BindingCapture = 0;
    Cfg_Write();
}

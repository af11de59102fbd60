// The pause menu inside a level: "Continue", "Restart level" and "Quit" with its yes/no question, the
// texts for a missing controller, and the sound and speech pause around it. Reports through the end code.
#include "core/input/pad.h"
#include "core/save/backup.h"
#include "core/save/card.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/front_internal.h"
#include "render/hud_draw.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "render/text.h"

SFrontFlow FrontFlow = {nullptr, nullptr};
int32_t PauseState = PAUSE_RUNNING;
CMenu* pPauseMenu = nullptr;
int32_t PadMissingFrames = 0;
int32_t PauseStatus = 0x41;

namespace {
constexpr int32_t PAD_MISSING_HOLD = 40;  // frames a backup device pulled out counts as a missing pad
constexpr int32_t CARD_LOOK_FRAMES = 10;
constexpr int32_t ENDCODE_QUIT_TO_MENU = 7, ENDCODE_RESTART_LEVEL = 8, ENDCODE_LEVEL_DONE = 3;

int32_t GetEndCode() { return FrontFlow.mpEndCode ? *FrontFlow.mpEndCode : 0; }
void SetEndCode(int32_t code) {
    if (FrontFlow.mpEndCode) *FrontFlow.mpEndCode = code;
}
uint32_t LevelFrame() { return FrontFlow.mpLevelFrameCount ? *FrontFlow.mpLevelFrameCount : 0; }
bool Usable(int32_t status) { return status != 0 && status != -1; }
void Play(uint16_t sound) { Front_PlaySound(sound); }

// Pad 0's status as the pause sees it: a backup device just pulled out counts as a missing pad for a while.
int32_t PadStatus() {
    const bool ready = Backup_WaitReady();
    int32_t status;
    if (BackupReadyPrev && !ready) {
        PadMissingFrames = PAD_MISSING_HOLD;
        status = 0;
    } else if (PadMissingFrames > 0) {
        --PadMissingFrames;
        status = 0;
    } else {
        status = Pads[0].mPadType;
    }
    BackupReadyPrev = ready ? 1 : 0;
    return status;
}

void Open(int32_t status) {
    Pad_Flush(nullptr);
    DCSFX_PauseAll();
    Play(SND_PAUSE);
    Speech_Pause(1);
    Pad_StopRumble(0, 0);
    Pad_StopRumble(0, 1);
    GamePaused = 1;
    Pause_StartEmblem();
    if (pPauseMenu) {
        Sys_Assert("Already got a paused menu?");
    } else if ((pPauseMenu = new CMenu(256, 0, 0, 256, 256, 16)) != nullptr) {
        pPauseMenu->AddEntry("Continue");
        pPauseMenu->AddEntry("Restart level");
        pPauseMenu->AddEntry("Quit");
        pPauseMenu->CentreVertically();
        pPauseMenu->mY += 5;
        pPauseMenu->CreateZoomBox(0);
    }
    PauseState = Usable(status) ? PAUSE_MENU : PAUSE_NO_PAD;
}

void Close() {
    GamePaused = 0;
    Pause_StopEmblem();
    PauseState = PAUSE_RUNNING;
    CMenu_Delete(pPauseMenu);
    pPauseMenu = nullptr;
    CMenu_DeleteZoomBox(pYesNoMenu);
    // A quit or a finished level leaves the voices paused for the level's end to stop.
    const int32_t code = GetEndCode();
    if (code != ENDCODE_QUIT_TO_MENU && code != ENDCODE_LEVEL_DONE) {
        DCSFX_ResumeAll();
        Speech_Pause(0);
    }
}

// Accept: Return, jump or pause, or a left click on the selected line.
bool ReadAccept(CMenu* pMenu, bool* pPause, bool* pBack) {
    bool accept, back, any, pause;
    Front_ReadMenuKeys(&accept, &back, &any, &pause);
    if (!accept && pMenu && PcMenu_ClickedSelected(*pMenu)) {
        accept = true;
        back = false;
    }
    *pPause = pause;
    *pBack = back;
    return accept;
}

// The missing-controller lines; the wrong kind of controller in the current colour unless allRed.
void DrawMissingPad(int32_t status, bool allRed) {
    if (status == 0) {
        Text_SetColour(255, 0, 0);
        HudBackEnd.mpPrint(256, 176, "A controller has been removed");
        HudBackEnd.mpPrint(256, 192, "or a VMU is being detected.");
    } else if (status == -1) {
        if (allRed) Text_SetColour(255, 0, 0);
        HudBackEnd.mpPrint(256, 184, "please insert a normal controller");
    }
}

void DrawPaused() {
    Text_SetColour(127, 25, 33);
    HudBackEnd.mpPrint(256, 50, "Paused");
}
}  // namespace

void Pause_Update() {
    if (FrontCallObserver) FrontCallObserver("Pause_Update");
    if (TrainingEndActive.load()) return;
    const int32_t status = PauseStatus = PadStatus();
    if (GamePaused.load() && LevelFrame() % CARD_LOOK_FRAMES == 0) Card_SelectPort();
    bool pause = false, back = false;
    switch (PauseState) {
        case PAUSE_RUNNING: {
            bool key = PcMenu_KeyPressed(MENUKEY_ESCAPE | MENUKEY_JOY_START, true, true);
            if (key) {
                Front_ConsumePress(PADBTN_START);
                Pad_Poll();
            }
            if ((key && GetEndCode() == 0) || !Usable(status)) Open(status);
            return;
        }
        case PAUSE_MENU: {
            if (!Usable(status)) {
                PauseState = PAUSE_NO_PAD;
                return;
            }
            if (pPauseMenu) pPauseMenu->Update();
            if (!ReadAccept(pPauseMenu, &pause, &back)) return;
            if (pause || !pPauseMenu || pPauseMenu->IsSelected("Continue")) {
                Pad_Flush(nullptr);
                Play(SND_PAUSE);
                Close();
            } else if (pPauseMenu->IsSelected("Restart level")) {
                Close();
                SetEndCode(ENDCODE_RESTART_LEVEL);
            } else if (pPauseMenu->IsSelected("Quit")) {
                Play(SND_ACCEPT);
                if (pYesNoMenu) {
                    pYesNoMenu->SetSelected(0);
                    pYesNoMenu->CreateZoomBox(0);
                }
                PauseState = PAUSE_QUIT_QUESTION;
            }
            return;
        }
        case PAUSE_QUIT_QUESTION: {
            if (!Usable(status)) {
                PauseState = PAUSE_NO_PAD;
                return;
            }
            if (pYesNoMenu) pYesNoMenu->Update();
            const bool accept = ReadAccept(pYesNoMenu, &pause, &back);
            if (accept && pause) {
                Play(SND_PAUSE);
                Close();
            } else if (accept && pYesNoMenu && pYesNoMenu->IsSelected("yes")) {
                // The end code first, so that the close leaves the voices paused.
                SetEndCode(ENDCODE_QUIT_TO_MENU);
                Close();
                Play(SND_ACCEPT);
            } else if (accept || back) {
                Play(SND_BACK);
                if (pPauseMenu) pPauseMenu->CreateZoomBox(0);
                PauseState = PAUSE_MENU;
            }
            return;
        }
        case PAUSE_NO_PAD:
            if (Usable(status)) PauseState = PAUSE_MENU;
            return;
        default: Sys_Assert("Bad PauseState"); return;
    }
}

void Front_DrawControllerRemoved() { DrawMissingPad(Pads[0].mPadType, false); }

void Pause_DrawMenus() {
    if (FrontCallObserver) FrontCallObserver("Pause_DrawMenus");
    if (PauseState == PAUSE_RUNNING) return;
    Text_SetAlign(0);
    Text_SetScale(256);
    switch (PauseState) {
        case PAUSE_MENU:
            DrawPaused();
            if (pPauseMenu) pPauseMenu->Draw();
            PcMenu_DrawCursor();
            break;
        case PAUSE_QUIT_QUESTION:
            DrawPaused();
            Text_SetColour(77, 83, 105);
            HudBackEnd.mpPrint(256, 75, "really quit ?");
            if (pYesNoMenu) pYesNoMenu->Draw();
            PcMenu_DrawCursor();
            break;
        case PAUSE_NO_PAD:
            DrawPaused();
            if ((LevelFrame() / 10) & 1) DrawMissingPad(PauseStatus, true);
            break;
        default: break;
    }
}

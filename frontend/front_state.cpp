// The option sync, the front end's start-up and the hooks it installs below.
#include <cstring>

#include "core/config/cfg.h"
#include "core/input/pad.h"
#include "core/save/backup.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "world/front_calls.h"

uint8_t BackupReadyPrev = 0;
uint8_t LevelRunning = 0;
uint8_t QuitRequested = 0;
int32_t ReturnToTitle = 1;
void (*FrontCallObserver)(const char* pName) = nullptr;

void Front_SyncOptions() {
    Difficulty = GameState.Difficulty;
    KidModeControls = Difficulty == 0 ? 1 : 0;
    GameState.MusicSfxLevel = SfxLevel;
    GameState.MovieLevel = MovieLevel;
    GameState.VoiceLevel = VoiceLevel;
    GameState.Mono = MonoSound;
    const uint16_t* b = GameState.PadButtons;
    Pad_SetButtonConfig(&Pads[0], b[0], b[1], b[2], b[3]);
    Pad_SetButtonOrder(&Pads[0], 3, 2, 1, 0, b[4], b[5], b[6], b[7]);
    for (SDrawBuffer& buffer : DrawBuffer) {
        buffer.mOffsetX = int16_t(GameState.ScreenOffsetX);
        buffer.mOffsetY = int16_t(GameState.ScreenOffsetY);
    }
}

void Front_Init() {
    BackupReadyPrev = Backup_WaitReady() ? 1 : 0;
    GameState = DefaultGameState;
    Front_SyncOptions();
    Front_CreateYesNoMenu();
}

void Front_Install() {
    PadMenuHooks = {PcMenu_ReadMouse, PcMenu_KeyPressed};
    FrontCalls = {Front_StoreRestartName, Front_PlaySceneMovie, Training_SetTimeAttackComplete, Panel_SetBoss,
                  Panel_ClearBoss};
}

int32_t Front_GetNumCostumes() { return NUMCOSTUMES; }

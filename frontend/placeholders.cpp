// Placeholders for the front end and HUD, not built yet. The "shell" module here only picks the first
// level and, once a level has run, asks to quit. Deleted by the work that builds the front end.
#include <cstring>

#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/system/winshell.h"
#include "core/util/stublog.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/trig.h"

uint8_t QuitRequested = 0;
int32_t ReturnToTitle = 0;
int32_t DemoPlay = 0;
int32_t TrainingResultShown = 0;
uint8_t CheatAlternativeStart = 0;

int32_t Shell_SaveGame(int32_t fromGame) {
    Stub_RecordCall("Shell_SaveGame", {fromGame});
    return 1;
}
void Training_SetTimeAttackComplete() { Stub_Record("Training_SetTimeAttackComplete"); }

void Score_UpdateTrainingEnd() { Stub_Record("Score_UpdateTrainingEnd"); }
void Score_DrawTrainingResult() { Stub_Record("Score_DrawTrainingResult"); }

// The placeholder shell: entry 0 writes the first level's name and, after one level has run (or once
// the window is closed), sets QuitRequested.
static int32_t ShellVisits = 0;
static intptr_t Shell_Main(intptr_t, intptr_t) {
    Stub_Record("Shell_Main");
    if (ShellVisits++ > 0 || WinQuitSeen) {
        QuitRequested = 1;
        return 0;
    }
    std::strncpy(GameState.LevelName, LevelTable[0].Name, sizeof GameState.LevelName - 1);
    GameState.LevelName[sizeof GameState.LevelName - 1] = 0;
    return 0;
}
static void Shell_Unload() {}

void Shell_Register(SCodeModule* pModule) {
    pModule->mpUnload = Shell_Unload;
    pModule->mpUser[0] = Shell_Main;
}
void Shell_ResetPlaceholder() {
    ShellVisits = 0;
}

void Training_Register(SCodeModule*) { Stub_Record("Training_Register"); }

// Read by the pads.
int16_t ButtonOptions[8] = {};

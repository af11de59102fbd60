// Placeholders for the front end and HUD, not built yet.
#include <cstring>

#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/system/winshell.h"
#include "core/util/stublog.h"
#include "frontend/cheat.h"
#include "frontend/front.h"
#include "frontend/shell/shell.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/trig.h"

uint8_t QuitRequested = 0;
int32_t ReturnToTitle = 1;
int32_t DemoPlay = 0;
uint8_t ElsewhenContest = 0;
int32_t TrainingResultShown = 0;
uint8_t CheatAlternativeStart = 0;

// What the placeholder screens answer and were asked, for the tests of the game main.
int32_t FrontStub_GameOverResult = 0;
int32_t FrontStub_LastRetry = -1, FrontStub_LastContinuing = -1;

// The least of a level start: the level's trigger file (its start-up lists and objects), a hero and a
// camera, then the restart point.
void Front_StartLevel(SSaveGame* pState, int32_t retry, int32_t continuing) {
    Stub_Record("Front_StartLevel");
    FrontStub_LastRetry = retry;
    FrontStub_LastContinuing = continuing;
    Trig_LoadTriggerFile(pState->LevelName);
    CPlayer* pHero = new CPlayer;
    if (pHero) new CCamera(pHero);
    if (pState->RestartName[0]) Trig_SetRestart(pState->RestartName);
    Trig_ExecuteRestart();
}
int32_t Front_GameOver() {
    Stub_Record("Front_GameOver");
    return FrontStub_GameOverResult;
}
void Front_UpdateUnlocks() { Stub_Record("Front_UpdateUnlocks"); }
void Front_AskSaveProgress() { Stub_Record("Front_AskSaveProgress"); }
void Front_StoreRestartName() { Stub_Record("Front_StoreRestartName"); }
void Front_PlaySceneMovie(int32_t scene) { Stub_RecordCall("Front_PlaySceneMovie", {scene}); }
void Training_SetTimeAttackComplete() { Stub_Record("Training_SetTimeAttackComplete"); }

void Pause_Update() { Stub_Record("Pause_Update"); }
void Pause_DrawMenus() { Stub_Record("Pause_DrawMenus"); }
void Pause_DrawEmblem() { Stub_Record("Pause_DrawEmblem"); }
void Score_UpdateTrainingEnd() { Stub_Record("Score_UpdateTrainingEnd"); }
void Score_DrawTrainingResult() { Stub_Record("Score_DrawTrainingResult"); }

// Screens of the shell that later work builds, and what it calls of the level start and the cheats.
int32_t Shell_Config(int32_t code) {
    Stub_RecordCall("Shell_Config", {code});
    return 0;
}
void PcMenu_ControllerConfig(int32_t keyboard) { Stub_RecordCall("PcMenu_ControllerConfig", {keyboard}); }
void Shell_AudioOptions() { Stub_Record("Shell_AudioOptions"); }
void PcMenu_DisplayOptions() { Stub_Record("PcMenu_DisplayOptions"); }
int32_t Shell_MemoryCard(int32_t code) {
    Stub_RecordCall("Shell_MemoryCard", {code});
    return 0;
}
int32_t Shell_LoadGame() {
    Stub_Record("Shell_LoadGame");
    return 0;
}
void Shell_SaveGame(int32_t*, int32_t* pSaved) {
    Stub_Record("Shell_SaveGame");
    if (pSaved) *pSaved = 0;
}
int32_t Shell_ChooseTrainingControlType() {
    Stub_Record("Shell_ChooseTrainingControlType");
    return 0;
}
int32_t Shell_Training(int32_t highScores) {
    Stub_RecordCall("Shell_Training", {highScores});
    return 0;
}
int32_t Shell_Gallery(int32_t code) {
    Stub_RecordCall("Shell_Gallery", {code});
    return 0;
}
void Shell_CharacterViewer() { Stub_Record("Shell_CharacterViewer"); }
void Shell_MovieViewer() { Stub_Record("Shell_MovieViewer"); }
void Shell_ComicCollection() { Stub_Record("Shell_ComicCollection"); }
void Shell_GameCovers() { Stub_Record("Shell_GameCovers"); }
void Shell_Storyboards() { Stub_Record("Shell_Storyboards"); }
void Shell_CostumeViewer() { Stub_Record("Shell_CostumeViewer"); }
void Shell_DrawKidIcon(const uint8_t*, int32_t x, int32_t y, int32_t arms, int32_t squash) {
    Stub_RecordCall("Shell_DrawKidIcon", {x, y, arms, squash});
}
void Front_DrawControllerRemoved() { Stub_Record("Front_DrawControllerRemoved"); }
int32_t TargetPracticeOrder[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
SCheat CheatTable[NUMCHEATS] = {};
uint8_t LevelSelectUnlocked = 0;
int32_t FrontStub_CheatResult = -1;
int32_t Cheat_Lookup(const char*) {
    Stub_Record("Cheat_Lookup");
    return FrontStub_CheatResult;
}
int32_t Cheat_Apply(int32_t index) {
    Stub_RecordCall("Cheat_Apply", {index});
    return 0;
}

void Training_Register(SCodeModule*) { Stub_Record("Training_Register"); }

// What the images and the text layer call.
void ClearImage() { Stub_Record("ClearImage"); }
// Read by the pads.
int16_t ButtonOptions[8] = {};

// ---- What the baddy scripts use of the HUD and the cheats. ----
uint8_t CheatInvulnerable = 0;
uint8_t StickVantorMode = 0, ToonVantorMode = 0, PulsatingHeadMode = 0;

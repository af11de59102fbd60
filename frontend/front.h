// The front end's services used by the game main: the level start and end, the pause and game-over
// screens, and the flags that hand control between the front end and the levels. The game-state record
// and the level table it works on are the save layer's (core/save).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/save/levels.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"  // GamePaused, TrainingEndActive
#include "core/system/play_flags.h"  // DemoPlay, KidModeControls, the cheats' flags
#include "core/util/utils.h"      // Difficulty

class CMenu;

constexpr int32_t NUMCOSTUMES = 10;

// The backup device's readiness at the previous look, which the pause logic compares against.
extern uint8_t BackupReadyPrev;
// Copies the difficulty, pad buttons and picture offset from GameState, and the live audio levels into it.
void Front_SyncOptions();
int32_t Front_GetNumCostumes();

extern uint8_t QuitRequested;
extern int32_t ReturnToTitle;
extern int32_t TrainingResultShown;

// Set by the level loop while a level runs; the menus read it for their keys and depth.
extern uint8_t LevelRunning;
// Called with its name by each of the front end's calls that the game main's tests watch.
extern void (*FrontCallObserver)(const char* pName);

void Front_Init();
// Hands the layers below the front end's hooks: the menus' mouse and keys to the pad layer, and its calls
// to the trigger commands. Run once by the start-up, before anything polls the pads.
void Front_Install();
// keepRestart: after a game-over retry the hero starts at the restart point reached before.
void Front_StartLevel(SSaveGame* pState, int32_t keepRestart);
int32_t Front_GameOver();
void Front_UpdateUnlocks();
void Front_AskSaveProgress();
void Front_StoreRestartName();
// The save screen run from the game between levels: 0 when nothing was saved.
void Shell_SaveGame(int32_t* pFromGame, int32_t* pSaved);
// The save screen the question between levels runs: Shell_SaveGame (the question's tests put in another).
extern void (*FrontSaveScreen)(int32_t* pFromGame, int32_t* pSaved);

// The target-practice mission's nine sub-levels "lfa10_t".."lfa18_t", visited in a shuffled order.
constexpr int32_t TARGET_PRACTICE_LEVELS = 9;
extern int32_t TargetPracticeOrder[TARGET_PRACTICE_LEVELS];
extern int32_t TargetPracticeIndex;  // the next position, 0..8
void Front_PlaySceneMovie(int32_t scene);
// Shows the picture full screen until 300 ticks pass or a key ends it: 1 for the back or start keys.
int32_t Front_ShowCover(const char* pFileName);
void Training_SetTimeAttackComplete();

// What the pause reaches of the level loop, handed in by the game's start-up: the end code it sets and
// the level's frame counter it blinks and polls by. Empty entries read as 0 and ignore writes.
struct SFrontFlow {
    int32_t* mpEndCode;
    const uint32_t* mpLevelFrameCount;
};
extern SFrontFlow FrontFlow;

enum EPauseState : int32_t { PAUSE_RUNNING = 0, PAUSE_MENU = 1, PAUSE_QUIT_QUESTION = 3, PAUSE_NO_PAD = 4 };
extern int32_t PauseState;
extern CMenu* pPauseMenu;       // null while running
extern int32_t PadMissingFrames;  // frames for which pad 0 still counts as missing
extern int32_t PauseStatus;       // pad 0's status as the last update saw it: 0 none, -1 wrong kind
extern uint8_t EmblemOn;
extern int32_t EmblemFade;  // 0..768

void Pause_Update();
void Pause_DrawMenus();
void Pause_DrawEmblem();
void Pause_StartEmblem();
void Pause_StopEmblem();
void Pause_RenderEmblem();
// The missing-controller lines for pad 0's status; nothing while the pad is usable.
void Front_DrawControllerRemoved();
void Score_UpdateTrainingEnd();
void Score_DrawTrainingResult();

// Module inits of the front end's code modules.
struct SCodeModule;
void Shell_Register(SCodeModule* pModule);
void Training_Register(SCodeModule* pModule);

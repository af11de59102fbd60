// The front end's services used by the game main: the game-state record and level table, and the
// flags that hand control between the front end and the levels.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>

// The 188-byte game-progress record; GameState is the running game's copy and the only record passed
// between the front end and the game. Stored in the save file, so its layout is fixed.
struct SSaveGame {
    uint32_t Check;          // 0 marks an empty save slot
    char LevelName[9];       // NUL-terminated level code ("l1a1_t")
    char RestartName[50];    // restart point to start at; empty = the level's default
    char PlayerName[9];
    int32_t WebFluid;        // +72
    int32_t WebCartridges;
    int32_t ArmourPoints;
    int8_t Difficulty;       // +84
    uint8_t GameCompleted;
    uint8_t LevelCounts[34];  // +86, completion counts in level-table order, saturating at 255
    uint8_t Started;          // +120
    uint8_t ArmourOn;
    uint8_t HeroToggle;
    uint8_t Vibration;
    uint8_t CurrentCostume;
    uint8_t Pad125[3];
    uint32_t Costumes;  // +128
    uint32_t Characters;
    uint32_t Movies;
    uint32_t Comics;
    uint32_t Covers;
    int32_t MusicSfxLevel;  // +148
    int32_t MovieLevel;
    int32_t VoiceLevel;
    uint8_t Mono;  // +160
    uint8_t Pad161[3];
    int32_t ScreenOffsetX;  // +164
    int32_t ScreenOffsetY;
    uint16_t PadButtons[8];  // +172
};
static_assert(sizeof(SSaveGame) == 188);
static_assert(offsetof(SSaveGame, RestartName) == 13 && offsetof(SSaveGame, WebFluid) == 72);
static_assert(offsetof(SSaveGame, LevelCounts) == 86 && offsetof(SSaveGame, Costumes) == 128);
static_assert(offsetof(SSaveGame, MusicSfxLevel) == 148 && offsetof(SSaveGame, Mono) == 160);
static_assert(offsetof(SSaveGame, PadButtons) == 172);

struct SLevelInfo {
    const char* Title;
    const char* Name;
    uint32_t Kind;
    uint32_t CoverBit;
    uint32_t CharacterMask;
};

constexpr int NUMLEVELS = 34;
extern const SLevelInfo LevelTable[NUMLEVELS + 1];  // ends with an empty row
extern const SSaveGame DefaultGameState;

extern SSaveGame GameState;
extern uint8_t QuitRequested;
extern int32_t ReturnToTitle;
extern int32_t DemoPlay;
extern uint8_t ElsewhenContest;
extern std::atomic<int32_t> GamePaused;
extern std::atomic<int32_t> TrainingEndActive;
extern int32_t TrainingResultShown;
extern int32_t WaterEffect;
extern int32_t Difficulty;

class CMenu;
extern CMenu* pYesNoMenu;
void CMenu_DeleteZoomBox(CMenu* pMenu);
void CMenu_Delete(CMenu* pMenu);

void Front_Init();
void Front_StartLevel(SSaveGame* pState, int32_t retry, int32_t continuing);
int32_t Front_GameOver();
int32_t Front_GetLevelIndex(const char* pLevelName);
const SLevelInfo* Front_GetLevel(const char* pLevelName);
void Front_UpdateUnlocks();
void Front_AskSaveProgress();
void Front_StoreRestartName();
void Front_UseNormalFont();

void Pause_Update();
void Pause_DrawMenus();
void Pause_DrawEmblem();
void Score_UpdateTrainingEnd();
void Score_DrawTrainingResult();
void Panel_Init();
void Panel_Display();
void Hud_DrawWaterTint();
void PcMenu_FreeCursor();

// Module inits of the front end's code modules.
struct SCodeModule;
void Shell_Register(SCodeModule* pModule);
void Training_Register(SCodeModule* pModule);

// The front end's code module "shell": its registration and what the game main and the hero read of it.
#pragma once

#include <cstdint>

struct SCodeModule;

// The codes that the shell's screens return and Shell_Main dispatches.
enum EShellCode : int32_t {
    SHELL_BACK = 0,
    SHELL_NEWGAME = 1,
    SHELL_CONTINUE = 2,
    SHELL_MEMORYCARD = 3,
    SHELL_OPTIONS = 4,
    SHELL_TRAINING = 5,
    SHELL_HIGHSCORES = 6,
    SHELL_GALLERY = 7,
    SHELL_CHARACTERVIEWER = 8,
    SHELL_MOVIEVIEWER = 9,
    SHELL_COMICS = 10,
    SHELL_COVERS = 11,
    SHELL_STORYBOARDS = 12,
    SHELL_SPECIAL = 13,
    SHELL_KEYBOARD = 14,
    SHELL_JOYSTICK = 15,
    SHELL_AUDIO = 16,
    SHELL_DISPLAY = 17,
    SHELL_QUIT = 18,
    SHELL_LOAD = 20,
    SHELL_SAVE = 21,
    SHELL_COSTUMES = 22,
    SHELL_CHEATS = 23,
    SHELL_CREDITS = 24,
    SHELL_LEVELSELECT = 25,
};

// The argument of entry 0, laid out as the game main's record.
struct SShellRequest {
    int32_t mToTraining;    // 1: open the training menu first
    int32_t mCreditsFirst;  // 1: show the credits first
};

void Shell_Register(SCodeModule* pModule);

// Main thread only.
extern uint8_t ShellInitialised;
extern uint8_t LegalShown;       // for the rest of the run once the legal notice has shown
extern int32_t TrainingMode;     // read by the hero when a level starts
extern uint8_t* pBios;           // charbio.dat while the front end is up
extern uint32_t BiosSize;
// Called with the screen's name as each screen starts (tests watch the flow with it).
extern void (*ShellScreenObserver)(const char* pName);
// Called with every sound the shell starts.
extern void (*ShellSoundObserver)(uint16_t id, int32_t volume);
// Called with every speech line the options screens ask for, and with (-1, -1) when they stop the line.
extern void (*ShellSpeechObserver)(int32_t line, int32_t variant);

// Screens and services of the front end that the shell calls and other work builds.
int32_t Shell_Config(int32_t defaultCode);
void PcMenu_ControllerConfig(int32_t keyboard);
void Shell_AudioOptions();
void PcMenu_DisplayOptions();
int32_t Shell_MemoryCard(int32_t defaultCode);
int32_t Shell_LoadGame();
void Shell_SaveGame(int32_t* pFromGame, int32_t* pSaved);
int32_t Shell_ChooseTrainingControlType();
int32_t Shell_Training(int32_t highScores);
int32_t Shell_Gallery(int32_t defaultCode);
void Shell_CharacterViewer();
void Shell_MovieViewer();
void Shell_ComicCollection();
void Shell_GameCovers();
void Shell_Storyboards();
void Shell_CostumeViewer();
void Shell_DrawKidIcon(const uint8_t* pAnim, int32_t x, int32_t y, int32_t arms, int32_t squash);

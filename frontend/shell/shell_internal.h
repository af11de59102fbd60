// The shell's own screens, their shared frame loop and the small models of its menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/input/pad.h"
#include "frontend/shell/shell.h"
#include "world/base/item.h"

struct STextureEntry;
struct SLightingRecord;
class CQuadBit;

// Front-end sounds (global bank numbers) and their volume.
constexpr uint16_t SHELL_SOUND_REFUSED = 27;
constexpr uint16_t SHELL_SOUND_CHEAT = 29;
constexpr uint16_t SHELL_SOUND_ACCEPT = 31;
constexpr uint16_t SHELL_SOUND_BACK = 35;
constexpr uint16_t SHELL_SOUND_MOVE = 41;
constexpr int32_t SHELL_VOLUME = 8192;
constexpr int32_t SHELL_MOVE_VOLUME = 16383;
void Shell_PlaySound(uint16_t id, int32_t volume = SHELL_VOLUME);
void Shell_PlaySpeech(int32_t line, int32_t variant);
void Shell_StopSpeech();

// Pad 0's buttons whose press records the screens clear after acting on a key.
constexpr int32_t SHELL_PAD_LEFT = 8, SHELL_PAD_RIGHT = 9, SHELL_PAD_START = 14, SHELL_PAD_JUMP = 16,
                  SHELL_PAD_WEB = 17, SHELL_PAD_PUNCH = 18, SHELL_PAD_KICK = 19;
void Shell_ClearPress(int32_t button);

extern const uint8_t* MenuBackground;

// ---- The frame loop every screen repeats. ----
// Opens the frame: the next draw buffer and its primitive limit, the tick noted, a draw frame opened.
uint32_t Shell_BeginFrame();
// Ends the draw frame (presenting it) when one is open.
void Shell_EndFrame();
// Paces to two ticks a frame, ends the draw buffer, runs the speech step and pumps the window.
void Shell_FrameTail(uint32_t startTick);
// What every screen does on leaving: one tick, the draw buffer ended, pad 0's presses emptied.
void Shell_LeaveScreen();
// True once the window has been closed: every screen then backs out and the shell quits.
bool Shell_QuitSeen();
void Shell_Assert(const char* pName);  // the "without shell initialised" report when the front end is down
void Shell_NoteScreen(const char* pName);

void Shell_DrawTitle(int32_t x, int32_t y, const char* pText, int32_t bigFont, int32_t barEdge, int32_t barExtra,
                     int32_t barY, int32_t barHeight);
void Shell_DrawBackground();
// The screen title as the screens place it: big font, the bar from the left edge.
inline void Shell_DrawScreenTitle(int32_t x, const char* pText) { Shell_DrawTitle(x, 38, pText, 1, 0, 150, -21, 29); }
// The front-end view: the camera at the origin, all angles 0.
void Shell_ResetView();
void Shell_DrawModel(CBody* pModel);
// The light of the shell's animated models: the main menu's icons and the controller-removed screen's pad.
extern const SLightingRecord ShellNeutralLighting;
void Shell_ClearItemLists();
void Shell_SeedRandom();  // seeded from TickCount, 10000 numbers drawn
class CMenu;
// The accept keys, or a left click on the selected entry's text, while the selection is below 40.
bool Shell_MenuAccepted(CMenu& menu);
bool Shell_MenuBack();  // the back keys

// ---- Screens. ----
int32_t Shell_Main(void* pRequest);
void Shell_Init();
int32_t Shell_Shutdown();
void Shell_LegalScreen();
void Shell_TitleScreen();
int32_t Shell_MainMenu(int32_t defaultCode);
int32_t Shell_NewGame(int32_t newGame);
int32_t Shell_LevelSelect();
int32_t Shell_Special(int32_t defaultCode);
void Shell_EnterCheat();
void Shell_Credits();
int32_t Shell_InputName(char* pBuffer, int32_t slideIn, int32_t cheatMode, const char* pMessage);
void CheckForPadUnplugged();

// ---- The main menu. ----
struct SMainMenuOption {
    int32_t X, Y;
    const char* Text;
    uint32_t Code;
    const char* IconRegion;
    int32_t IconIndex;
    int32_t IconPitch, IconRoll;
    int32_t IconY, IconZ;
};
constexpr int32_t MAINMENU_OPTIONS = 8;
extern const SMainMenuOption MainMenuOptions[MAINMENU_OPTIONS];
// The index in LevelTable of the first level with the smallest completion count; *pAllDone when every
// count is above 0.
int32_t Shell_FindNextLevel(bool* pAllDone);
// One step of the main menu's selection by the keys: dir 0 up, 1 down, 2 right, 3 left.
int32_t Shell_MainMenuStep(int32_t selected, int32_t dir, bool started);

class CShellIcon : public CSuper {
public:
    void Update() override;
    void OnSuspend() override {}
    void Setup(int32_t index);
    // The model of the file (animated when the file carries animations); false, hidden, when there is none.
    bool SetupModel(const char* pRegion, int32_t model);
};

#include "frontend/shell/showcase.h"  // the posed showcase character

// ---- Name entry. ----
constexpr int32_t NAME_CHARS = 8;
extern const char* const NameFilterWords[];
extern const int32_t NumNameFilterWords;
extern const char* const NameReplacementWords[30];
// The index of the first filter word found anywhere in the text (A-Z without regard to case), or -1.
int32_t Shell_FindFilterWord(const char* pText);

class CShellDropIn : public CSuper {
public:
    void Update() override;
    void OnSuspend() override {}
    int32_t mSoundPlayed = 0;
    int32_t mFrames = 0;
};

// ---- Credits. ----
struct SCreditLine {
    uint8_t r, g, b;
    char text[40];
};
static_assert(sizeof(SCreditLine) == 43);
constexpr int32_t CREDIT_LINES = 520;
// Parses credits.txt into at most CREDIT_LINES lines; returns the count.
int32_t Shell_ParseCredits(std::span<const uint8_t> text, SCreditLine* pLines);

// ---- Biographies. ----
// The item after the name of the first entry called pKey (A-Z folded), or null; never reads past the data.
const uint8_t* Shell_FindBio(std::span<const uint8_t> bios, const char* pKey);

// ---- The options: the options menu, the audio screen's sliders, the binding and display screens. ----
// Set while the mouse drags a slider knob. Main thread only.
extern uint8_t SliderDragging;
// A slider of the texture animation "slider" for a value 0..256 (255 draws as 256).
void Shell_DrawSlider(int32_t x, int32_t y, int32_t value, int32_t dimmed);
// The mouse's drag of the knob of the slider at (x, y) showing value: -1, 0 or +1.
int32_t Shell_DragSlider(int32_t x, int32_t y, int32_t value);

// One action the binding screens list, with copies of its key and joystick button (BINDING_NONE: none).
struct SActionBinding {
    uint32_t Mask;
    char Name[16];
    uint32_t Key;
    uint32_t Button;
};
constexpr int32_t BINDING_ACTIONS = 11;
extern SActionBinding ActionTable[BINDING_ACTIONS];
constexpr int32_t BINDING_TEXT_SIZE = 32;
extern CMenu* BindingActionMenu;
extern CMenu* BindingValueMenu;
extern char BindingText[BINDING_ACTIONS][BINDING_TEXT_SIZE];
extern uint8_t BindingJoystickMode, BindingCapture;
extern int32_t CapturedKey, CapturedButton;  // BINDING_NONE when cancelled, -1 when idle
extern int32_t BindingTitleX;
void PcMenu_FillBindingMenu();
bool PcMenu_EditBindings();  // one frame; true when the player backs out
void PcMenu_RebuildBindingMenu(bool keyboard);

// ---- The controller-removed screen's model. ----
class CWebLine;
class CShellPad : public CSuper {
public:
    CShellPad();
    ~CShellPad() override;
    void Update() override;
    void OnSuspend() override {}
    void DrawWebs();

    int32_t mState = 0;
    int32_t mBouncePhase = 0;
    int32_t mBounceAmplitude = 0;
    int32_t mSwayPhase = 0;
    CQuadBit* mWebQuadA = nullptr;
    CQuadBit* mWebQuadB = nullptr;
    CVector mHookPos;
    CWebLine* mWebLine = nullptr;  // the strand it hangs on; owned
};

// ---- Save slots. ----
struct STrainingRecord;
struct SSaveGame;
// Adds the eight slots of the save image to an empty menu: a valid slot's name, else "---- empty ----"
// or "read error".
void Shell_AddSaveSlots(CMenu* pMenu);
void Shell_DrawSaveSlotInfo(int32_t x, int32_t y, const SSaveGame& state);
// Merges the five source records of one mission into the five destination records.
void Shell_MergeRecords(STrainingRecord* pDestination, const STrainingRecord* pSource, int32_t higherIsBetter);
// Merges the running game's records into the image's and takes the result back, as every load and save
// does; a save stores the running game's last initials in the image.
void Shell_MergeImageRecords(bool saving);
// What the load and save screens share: the slot's record as it stands, a new slot menu, a left click.
SSaveGame Shell_SlotRecord(int32_t slot);
CMenu* Shell_NewSlotMenu();
bool Shell_LeftClick();

// ---- Training choices. ----
// The choice globals besides TrainingTimeLimit: -1 from the start of the training menu until chosen.
extern int32_t TrainingEnemy, TrainingCourse, TrainingArena, TrainingCollection;
bool Shell_ChooseTrainingTime(bool highScores, bool zipLine);
bool Shell_ChooseTrainingEnemy(bool highScores, uint8_t kind, uint8_t arena);
bool Shell_ChooseTrainingArena(bool highScores);
bool Shell_ChooseSpeedCourse(bool highScores);
bool Shell_ChooseCollectionMode(bool highScores);
void Shell_ShowRecord(int32_t mission);
// "l", the id's high byte as a digit or letter, "a", the low byte's digit, "_t".
void Shell_TrainingLevelName(uint16_t missionId, char (&out)[9]);

// ---- The movie viewer and the storyboards. ----
struct SViewerMovie {
    const char* Title;  // listed, and the key a chosen entry finds its row by
    const char* File;   // "l" level digit "m" movie digit
    int32_t MovieIndex;  // in the movie player's list; -1 until found
    uint32_t StoryboardPages;
};
constexpr int32_t VIEWER_MOVIES = 21;
extern SViewerMovie ViewerMovieTable[VIEWER_MOVIES];
// Each row's MovieIndex: the first movie whose file name holds its stem (A-Z folded), else -1.
void Shell_FindViewerMovies();
// "l*s*_*.bmp": the stem's level and movie digits and the page.
void Shell_StoryboardName(const SViewerMovie& row, int32_t page, char (&out)[16]);

// ---- The comic collection and the game covers. ----
// One thumbnail grown to z/256 about its centre; nothing while z < 0.
void Shell_DrawComicThumb(int32_t x, int32_t y, int32_t frame, int32_t z);
void Shell_DrawCoverThumb(int32_t x, int32_t y, int32_t frame, int32_t z);
void Shell_ComicName(int32_t n, char (&out)[16]);  // "cb00.bmp" .. "cb31.bmp"
void Shell_CoverName(int32_t n, char (&out)[16]);  // "l1cov.bmp", "l2cov.bmp", "l4cov.bmp" ...

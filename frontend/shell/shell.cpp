// The code module "shell": its registration, bringing the front end up and down, and the flow from the
// legal notice through the menus to the level that the game main then plays.
#include <cstring>

#include "D3d/dxinit.h"
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/memory/mem.h"
#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "frontend/cheat.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/shell/viewers_internal.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "world/trig.h"

// Shell_Main brings the front end up, then loops: a screen returns a code, the switch runs the
// matching submenu, and control comes back to the main menu until a level is chosen or the player
// quits. Both ways out go through Shell_Shutdown, which frees what Shell_Init and LoadBios
// acquired. The choices travel in globals such as GameState, TrainingMode and QuitRequested, not
// in the return value. Each submenu loop hands its last code back to its menu as the default
// selection and also ends once the window has been closed.
uint8_t ShellInitialised = 0;
int32_t TrainingMode = 0;
uint8_t* pBios = nullptr;
uint32_t BiosSize = 0;

namespace {
constexpr const char* SHELL_MODELS[] = {"shell", "icons", "vmu", "control"};

// Each font is made current before Text_UnloadFont, which takes no name. With TrainingMode set the
// big font is left loaded.
void UnloadFonts() {
    if (!TrainingMode) {
        Text_SetFont("font_big.fnt");
        Text_UnloadFont();
    }
    Text_SetFont("vt_fnt02.fnt");
    Text_UnloadFont();
    Text_SetScale(256);
    Text_SetFont("vt_fnt03.fnt");
    Text_UnloadFont();
    Front_UseNormalFont();
}

// Reads the whole file into one block that pBios owns until Shell_Shutdown. A size of 0 or a
// failed allocation leaves pBios null and BiosSize 0.
void LoadBios() {
    if (pBios) Sys_Assert("pBios not NULL?");
    const uint32_t size = File_Open("charbio.dat");
    if (size == 0) return;
    pBios = static_cast<uint8_t*>(Mem_NewAligned(size, 1, 1, 0, 1));
    if (!pBios) return;
    // File_Read gets no file name or size: it relies on the File_Open above, so no other file may
    // be opened between the two.
    File_Read(pBios);
    BiosSize = size;
    if (Front_GetNumCostumes() != NUMCOSTUMES) Sys_Assert("NUMCOSTUMES mismatch");
}

// Resets chosen fields one by one and not the whole of GameState, because CurrentCostume and other
// fields not listed here must keep their values.
void SetUpNewGame() {
    std::memcpy(GameState.LevelName, DefaultGameState.LevelName, sizeof GameState.LevelName);
    std::memcpy(GameState.RestartName, DefaultGameState.RestartName, sizeof GameState.RestartName);
    std::memcpy(GameState.PlayerName, DefaultGameState.PlayerName, sizeof GameState.PlayerName);
    GameState.WebFluid = DefaultGameState.WebFluid;
    GameState.WebCartridges = DefaultGameState.WebCartridges;
    GameState.ArmourPoints = DefaultGameState.ArmourPoints;
    GameState.HeroToggle = DefaultGameState.HeroToggle;
    GameState.ArmourOn = DefaultGameState.ArmourOn;
    std::memset(GameState.LevelCounts, 0, sizeof GameState.LevelCounts);
    GameState.Difficulty = uint8_t(Difficulty);
    // From now on the main menu of a later Shell_Main starts on "continue".
    GameState.Started = 1;
    // Costume_Select is given the costume counted from 1, while GameState counts from 0.
    Costume_Select(0, GameState.CurrentCostume + 1);
}

// The last step before a level. A training level leaves KidModeControls as it was; otherwise
// difficulty 0 turns it on and any other turns it off.
int32_t LeaveForLevel() {
    if (!TrainingMode) KidModeControls = Difficulty == 0 ? 1 : 0;
    Shell_SeedRandom();
    return Shell_Shutdown();
}

// Returns the same value as leaving for a level, so QuitRequested is what tells the two apart.
int32_t Quit() {
    QuitRequested = 1;
    return Shell_Shutdown();
}

// The options menu and the file-system menu below it; pDefault becomes 0 after a load.
void RunOptions(int32_t* pDefault) {
    int32_t sub = Shell_Config(SHELL_JOYSTICK);
    while (sub != 0 && !Shell_QuitSeen()) {
        switch (sub) {
            case SHELL_MEMORYCARD: {
                int32_t c = Shell_MemoryCard(SHELL_LOAD);
                while (c != 0 && !Shell_QuitSeen()) {
                    // A successful load leaves the file menu but not the options menu. The cleared
                    // default takes effect when the main menu next opens.
                    if (c == SHELL_LOAD && Shell_LoadGame()) {
                        *pDefault = 0;
                        break;
                    }
                    if (c == SHELL_SAVE) {
                        int32_t fromGame = 0, saved = 0;
                        Shell_SaveGame(&fromGame, &saved);
                        if (saved) break;
                    }
                    c = Shell_MemoryCard(c);
                }
                break;
            }
            case SHELL_KEYBOARD: PcMenu_ControllerConfig(1); break;
            case SHELL_JOYSTICK: PcMenu_ControllerConfig(0); break;
            case SHELL_AUDIO: Shell_AudioOptions(); break;
            case SHELL_DISPLAY: PcMenu_DisplayOptions(); break;
            default: break;
        }
        sub = Shell_Config(sub);
    }
}

// The special menu; true when a level was chosen from its level select.
bool RunSpecial() {
    int32_t s = Shell_Special(SHELL_COSTUMES);
    while (s != 0 && !Shell_QuitSeen()) {
        switch (s) {
            case SHELL_COSTUMES: Shell_CostumeViewer(); break;
            case SHELL_CHEATS: Shell_EnterCheat(); break;
            case SHELL_CREDITS: Shell_Credits(); break;
            case SHELL_LEVELSELECT:
                if (LevelSelectUnlocked) {
                    // With the level select unlocked, a chosen level still has to pass
                    // Shell_NewGame. Backing out of that returns to the level list, and backing
                    // out of the list returns to the special menu.
                    while (Shell_LevelSelect()) {
                        if (Shell_NewGame(0)) return true;
                    }
                } else if (Shell_LevelSelect()) {
                    return true;
                }
                break;
            default: break;
        }
        s = Shell_Special(s);
    }
    return false;
}

// The training route; true when a mission was chosen.
bool RunTraining(int32_t* pToTraining) {
    // A request to go straight to training skips the control choice the first time.
    if (!*pToTraining && !Shell_ChooseTrainingControlType()) return false;
    // Backing out of the training menu leads to the control choice, and backing out of that leaves
    // the route. The request flag is cleared then, or Shell_Main would open training again instead
    // of the main menu.
    while (!Shell_Training(0)) {
        if (Shell_QuitSeen() || !Shell_ChooseTrainingControlType()) {
            *pToTraining = 0;
            return false;
        }
    }
    // Training is played in costume 0. The change is made in GameState itself, so the earlier
    // choice is not restored here.
    if (GameState.CurrentCostume != 0) {
        GameState.CurrentCostume = 0;
        Costume_Select(0, 1);
    }
    // Must be set before LeaveForLevel, which reads it for KidModeControls and, through
    // Shell_Shutdown, for the fonts.
    TrainingMode = 1;
    *pToTraining = 0;
    return true;
}

intptr_t ShellEntry(intptr_t request, intptr_t) { return Shell_Main(reinterpret_cast<void*>(request)); }
void ShellUnload() {}
}  // namespace

// Fills the module's table: entry 0 runs the shell and entry 1 the save screen. Pointers travel
// through the entries as intptr_t and are cast back here.
void Shell_Register(SCodeModule* pModule) {
    pModule->mpUnload = ShellUnload;
    pModule->mpUser[0] = ShellEntry;
    pModule->mpUser[1] = [](intptr_t a, intptr_t b) -> intptr_t {
        Shell_SaveGame(reinterpret_cast<int32_t*>(a), reinterpret_cast<int32_t*>(b));
        return 0;
    };
}

void Shell_Init() {
    if (ShellInitialised) Sys_Assert("Shell initialised twice, not fromgame");
    for (const char* pName : SHELL_MODELS)
        Spool_PSX(pName, 0);
    Text_LoadFont("font_big.fnt", -1, -1, -1);
    Text_LoadFont("vt_fnt02.fnt", -1, -1, -1);
    Text_LoadFont("vt_fnt03.fnt", -1, -1, -1);
    DCSFX_LoadLevelBank("menu");
    Front_UseNormalFont();
    Spool_CreateAnimAccess("menubg", &MenuBackground);
    OTPushback = 1;
    OTPushback2 = -60;
    Front_UpdateUnlocks();
    PcMenu_InitCursor();
    // Set last, since Shell_Assert and Shell_Shutdown take it to mean that everything above is
    // loaded.
    ShellInitialised = 1;
}

// Returns 1 when it took the front end down and 0 when it was not up, so a second call does
// nothing.
int32_t Shell_Shutdown() {
    if (!ShellInitialised) return 0;
    UnloadFonts();
    for (const char* pName : {"control", "icons", "vmu", "shell"})
        Spool_UnloadPSX(pName);
    DCSFX_FreeLevelBank();
    if (pBios) Mem_Delete(pBios);
    pBios = nullptr;
    BiosSize = 0;
    // Shell_DrawBackground fetches the animation again when this is null.
    MenuBackground = nullptr;
    Pad_ResetAll();
    Shell_ClearItemLists();
    OTPushback = 1;
    OTPushback2 = 1;
    ShellInitialised = 0;
    return 1;
}

int32_t Shell_Main(void* pRequest) {
    SShellRequest request{0, 0};
    // Works on a copy, so clearing mToTraining later does not touch the caller's record. A null
    // request means both flags are 0.
    if (pRequest) std::memcpy(&request, pRequest, sizeof request);
    Shell_NoteScreen("Shell_Main");
    if (FrontCallObserver) FrontCallObserver("Shell_Main");
    DXINIT_ChangeMode(640, 480, 16, SoftRenderMode, BrightnessLevel);
    PCINPUT_SetMouseBounds(0, 0, 608, 448);
    PCINPUT_SetMousePos(304, 224);
    Shell_Init();
    Shell_FindViewerMovies();
    Costume_Select(0, GameState.CurrentCostume + 1);
    LoadBios();
    Shell_AttachBios();
    if (request.mCreditsFirst) Shell_Credits();
    int32_t defaultCode = GameState.Started ? SHELL_CONTINUE : SHELL_NEWGAME;
    // Clears what an earlier training level left, before any route out of the menus can read it.
    TrainingMode = 0;
    PadIdlePolls = 0;
    Shell_LegalScreen();
    for (;;) {
        if (Shell_QuitSeen()) return Quit();
        if (ReturnToTitle) {
            ReturnToTitle = 0;
            Shell_TitleScreen();
            if (Shell_QuitSeen()) return Quit();
        }
        // While the training request stands the main menu is skipped; RunTraining clears it on
        // every return that follows a standing request.
        const int32_t code = request.mToTraining ? SHELL_TRAINING : Shell_MainMenu(defaultCode);
        if (Shell_QuitSeen()) return Quit();
        // Stored before the dispatch so that RunOptions can still override it after a load.
        defaultCode = code;
        switch (code) {
            case SHELL_NEWGAME:
                if (Shell_NewGame(1)) {
                    SetUpNewGame();
                    return LeaveForLevel();
                }
                break;
            // GameState is used as it stands, without SetUpNewGame.
            case SHELL_CONTINUE: return LeaveForLevel();
            case SHELL_OPTIONS: RunOptions(&defaultCode); break;
            case SHELL_TRAINING:
                if (RunTraining(&request.mToTraining)) return LeaveForLevel();
                break;
            case SHELL_HIGHSCORES: Shell_Training(1); break;
            case SHELL_GALLERY: {
                int32_t g = Shell_Gallery(SHELL_CHARACTERVIEWER);
                while (g != 0 && !Shell_QuitSeen()) {
                    switch (g) {
                        case SHELL_CHARACTERVIEWER: Shell_CharacterViewer(); break;
                        case SHELL_MOVIEVIEWER: Shell_MovieViewer(); break;
                        case SHELL_COMICS: Shell_ComicCollection(); break;
                        case SHELL_COVERS: Shell_GameCovers(); break;
                        case SHELL_STORYBOARDS: Shell_Storyboards(); break;
                        default: break;
                    }
                    g = Shell_Gallery(g);
                }
                break;
            }
            case SHELL_SPECIAL:
                if (RunSpecial()) return LeaveForLevel();
                break;
            case SHELL_QUIT: return Quit();
            default: break;
        }
    }
}

// Walks entries of the form 0x01, name, NUL, body. For 01 'a' 'b' 00 02 r g b 'h' 'i' 00 01, the
// name ends at 3 and the body starts at 4; skipping goes to 8 past the colour and to 11 past the
// text, where the next entry begins. Any other byte there, such as 0xFF, ends the search.
const uint8_t* Shell_FindBio(std::span<const uint8_t> bios, const char* pKey) {
    size_t at = 0;
    const size_t n = bios.size();
    while (at < n && bios[at] == 0x01) {
        const size_t name = at + 1;
        size_t end = name;
        while (end < n && bios[end] != 0)
            ++end;
        if (end >= n) return nullptr;  // a name without its NUL ends the data
        // The NUL was found inside the data, so this compare cannot run past its end.
        if (Utils_StringEqualNoCase(reinterpret_cast<const char*>(&bios[name]), pKey))
            return end + 1 < n ? &bios[end + 1] : nullptr;
        // Skip the body: colour items are four bytes, text items end at their NUL.
        at = end + 1;
        while (at < n && bios[at] != 0x01 && bios[at] != 0xFF) {
            if (bios[at] == 0x02) {
                // May step beyond n when the data is cut short; the loop conditions test at < n
                // before the next read.
                at += 4;
                continue;
            }
            while (at < n && bios[at] != 0)
                ++at;
            ++at;
        }
    }
    return nullptr;
}

// The game main's cycle: front end, level start, level loop and the end-code dispatch.

#include <cstring>
#include <string>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/file/pkrfile.h"
#include "core/flow/init.h"
#include "core/flow/main.h"
#include "core/flow/winmain.h"
#include "core/input/pcinput.h"
#include "core/modules/module.h"
#include "core/movie/movie.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "hero/player.h"
#include "platform/startup.h"
#include "platform/window.h"
#include "render/pcrender.h"
#include "render/text.h"
#include "render/wibble.h"
#include "world/camera.h"
#include "world/trig.h"

int32_t EndCode = 0;
SShellArgs ShellArgs = {0, 0};

namespace {
constexpr uint8_t MAX_COMPLETIONS = 255;

void CountCompletion(int32_t index) {
    if (GameState.LevelCounts[index] < MAX_COMPLETIONS) ++GameState.LevelCounts[index];
}

void SetFrontEndFog() {
    FogColour = 0xFFFFFF;
    Wibble_SetFog(0, 6000, 2048);
}

EMainStep StartLevel(int32_t keepRestart) {
    Front_StartLevel(&GameState, keepRestart);
    return MAINSTEP_PLAY;
}

EMainStep CompleteLevel() {
    Init_LevelCleanup(CLEANUP_LEVEL);
    Screen_GreyOutFrame();
    // The level name is now the next level's, written by the trigger command that ended the level.
    if (Utils_StringEqualNoCase(GameState.LevelName, "l8a7_t")) {
        int32_t last = Front_GetLevelIndex("l8a6_t");
        if (last < 0)
            Sys_Assert("Could not find l8a6_t ???");
        else
            CountCompletion(last);
        Front_UpdateUnlocks();
        ShellArgs.mCreditsFirst = 1;
        return MAINSTEP_FRONTEND;
    }
    int32_t next = Front_GetLevelIndex(GameState.LevelName);
    if (next - 1 >= 0 && next - 1 < NUMLEVELS)
        CountCompletion(next - 1);
    else
        Sys_Assert("Bad LevelIndex");
    Front_UpdateUnlocks();
    Utils_WaitCountdown();
    const SLevelInfo* pNext = Front_GetLevel(GameState.LevelName);
    if (Difficulty == 0 || (pNext && (pNext->Kind & 2))) Front_AskSaveProgress();
    return StartLevel(0);
}

// The file layer's account of data.pkr as a sentence for the box.
const char* DataProblemText() {
    static std::string text;
    text = PkrFile_DataProblem();
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    if (text.empty() || text.back() != '.') text += '.';
    return text.c_str();
}
}  // namespace

EMainStep Main_FrontEnd() {
    SetFrontEndFog();
    Module_Load("shell", 1);
    Module_Call("shell", 0, reinterpret_cast<intptr_t>(&ShellArgs), 0);
    ShellArgs = {0, 0};
    Module_Unload("shell");
    if (ElsewhenContest && Utils_StringEqualNoCase(GameState.LevelName, "l1a2_t"))
        Utils_CopyString("l1a2a_t", GameState.LevelName, int32_t(sizeof GameState.LevelName));
    if (QuitRequested) {
        Init_LevelCleanup(CLEANUP_FINAL);
        return MAINSTEP_SHUTDOWN;
    }
    DXINIT_ChangeMode(int32_t(ConfigWidth), int32_t(ConfigHeight), int32_t(ConfigDepth), SoftRenderMode,
                      BrightnessLevel);
    int32_t w = int32_t(ConfigWidth), h = int32_t(ConfigHeight);
    PCINPUT_SetMouseBounds(0, 0, w - 32, h - 32);
    PCINPUT_SetMousePos((w - 32) / 2, (h - 32) / 2);
    return StartLevel(0);
}

EMainStep Main_DispatchEndCode() {
    switch (EndCode) {
        case ENDCODE_DIED:
        case ENDCODE_FAILED:
            Init_LevelCleanup(CLEANUP_LEVEL);
            Screen_GreyOutFrame();
            WaitCountdown = 10;
            Utils_WaitCountdown();
            if (Front_GameOver()) return StartLevel(1);
            return MAINSTEP_FRONTEND;
        case ENDCODE_COMPLETE: return CompleteLevel();
        case ENDCODE_RESTARTPOINT: {
            Init_LevelCleanup(CLEANUP_RESTART);  // the loaded data stays
            Trig_ParseTriggerFile();
            CPlayer* pHero = new CPlayer;
            // The camera first: the restart point's command list may steer it.
            if (pHero) new CCamera(pHero);
            Trig_ExecuteRestart();
            return MAINSTEP_PLAY;
        }
        case ENDCODE_QUIT:
            Init_LevelCleanup(CLEANUP_LEVEL);
            Screen_GreyOutFrame();
            return MAINSTEP_FRONTEND;
        case ENDCODE_RESTART:
            Init_LevelCleanup(CLEANUP_LEVEL);
            GameState.RestartName[0] = 0;
            return StartLevel(0);
        case ENDCODE_TRAINING:
            ShellArgs.mToTraining = 1;
            Init_LevelCleanup(CLEANUP_LEVEL);
            Screen_GreyOutFrame();
            return MAINSTEP_FRONTEND;
        case ENDCODE_LEAVE: Init_LevelCleanup(CLEANUP_LEVEL); return MAINSTEP_FRONTEND;
        default: Sys_Assert("Unknown EndCode"); return MAINSTEP_SHUTDOWN;
    }
}

EMainStep Main_EndLevel() {
    PCRender_EndFrame(1);
    // A game-over retry keeps the restart point that was reached.
    if (EndCode != ENDCODE_DIED && EndCode != ENDCODE_FAILED) RestartReached = 0;
    if (EndCode != ENDCODE_RUNNING) LevelRunning = 0;
    return Main_DispatchEndCode();
}

int32_t Main_Game() {
    const EInitResult started = Init_Startup();
    if (started != INIT_OK) {
        // A missing data.pkr has been told on standard error with its folder; the box tells a player too.
        Plat_Window().MessageBox(MainWindow, started == INIT_NO_MEMORY ? "Out of system memory." : DataProblemText(),
                                 "VantorPC Fatal Error");
        Sys_Shutdown();  // the archives were mounted before the work buffer was asked for
        return 1;
    }
    PCTEX_LoadIconTextures();
    // A damaged data.pkr found during the start-up ends the game before it shows anything.
    EMainStep step = MAINSTEP_FRONTEND;
    if (PkrFile_DataDamaged()) {
        Plat_Window().MessageBox(MainWindow, DataProblemText(), "VantorPC Fatal Error");
        step = MAINSTEP_SHUTDOWN;
    } else {
        Movie_Play(0, 1, 1, 2.5f);
        for (int32_t movie = 1; movie <= 3; ++movie)
            Movie_Play(movie, 1, 1, 1.0f);
        Init_LevelCleanup(CLEANUP_LEVEL);
        RestartReached = 0;
        Utils_WaitCountdown();
        Text_LoadFont("font_big.fnt", -1, -1, -1);
        Text_LoadFont("vt_fnt02.fnt", -1, -1, -1);
        Text_LoadFont("vt_fnt03.fnt", -1, -1, -1);
        Front_UseNormalFont();
    }

    while (step != MAINSTEP_SHUTDOWN) {
        if (step == MAINSTEP_FRONTEND) {
            step = Main_FrontEnd();
            continue;
        }
        Main_LevelLoop();
        step = Main_EndLevel();
    }

    while (WaitCountdown.load() != 0)
        Utils_WaitTicks(1);
    if (pYesNoMenu) {
        CMenu_Delete(pYesNoMenu);
        pYesNoMenu = nullptr;
    }
    if (BitDisplayTable) Bit_DeleteDisplayTable();
    Text_UnloadAllFonts();
    PcMenu_FreeCursor();
    PCTEX_ReleaseIconTextures();
    Sys_FreeDrawBuffers();
    const bool damaged = PkrFile_DataDamaged();  // the unmount of Init_AtEnd keeps it
    Init_AtEnd();
    return damaged ? 1 : 0;  // a game that could not read its data did not run as it should
}

// Starts a whole level from a fuzzed trigger file, as the front end starts one: the game is started once
// on the null platform and its software display (no game data but a room and a prop model file), then
// each input is the level's trigger file, served through the file API. The level start makes the hero
// and the camera, runs the restart point's list and sets the camera mode; the level loop then updates and
// draws a few frames, and the level cleanup must give back everything the level took from the game heap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/flow/init.h"
#include "core/flow/main.h"
#include "core/input/pad.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "frontend/front.h"
#include "platform/output.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "render/pcrender.h"
#include "render/softrend.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fuzz/fuzz_archive.h"
#include "world/trig.h"

namespace {
constexpr uint64_t FRAMES = 4;  // frames of each level
constexpr const char* LEVEL = "l1a1_t";
uint64_t LevelFramesLeft = 0;

// The model files a trigger file may ask for, and the level's trigger file.
bool Serve(const uint8_t* data, size_t size) {
    return Fuzz_ServeFiles({{"room.psx", Demo_RoomFile()},
                            {"prop.psx", Demo_PropFile(1)},
                            {std::string(LEVEL) + ".trg", ByteVec(data, data + size)}});
}

bool Start() {
    Plat_SetOutputSink([](EOutput, const char*) {});  // a level without its data reports a great deal
    Plat_SetFixedTick(true);                           // the tick steps with each wait: no timer thread
    if (!Plat_Startup(EPlatBackend::Null)) return false;
    Plat_SetTimer(std::make_unique<CManualTimer>());
    Plat_SetFrameLimit(0);
    if (!Serve(nullptr, 0)) return false;
    // As the program entry starts the game, without a configuration file.
    Init_ConnectServices();
    DXWindowWidth = DXRenderWidth = 640;
    DXWindowHeight = DXRenderHeight = 480;
    CpuHasMMX = SoftRend_HasMMX();
    IPlatWindow& win = Plat_Window();
    if (!win.RegisterClass("Vantor PC", Win_WndProc)) return false;
    MainWindow = win.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
    if (!MainWindow) return false;
    PCTimer_Init();
    DXINIT_Init(MainWindow, nullptr, 2);
    if (Init_Startup() != INIT_OK) return false;
    PCTEX_LoadIconTextures();
    Init_LevelCleanup(CLEANUP_LEVEL);
    // As the program entry ends: the devices go before the platform that made them.
    std::atexit([] {
        PCPAD_Shutdown();
        PCTimer_Kill();
        DXINIT_Shutdown();
        Plat_Shutdown();
    });
    // Each frame end counts down the level's frames; the last one leaves the level.
    Plat_SetFrameObserver([](uint64_t) {
        if (LevelFramesLeft && --LevelFramesLeft == 0 && EndCode == ENDCODE_RUNNING) EndCode = ENDCODE_LEAVE;
    });
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) std::abort();
    if (!Serve(data, size)) std::abort();
    const uint32_t heapUsed = MemHeap[1].mUsed;

    ReturnToTitle = 0;  // as the front end leaves it when it starts a level
    DemoPlay = 0;
    GameState = DefaultGameState;
    std::strcpy(GameState.LevelName, LEVEL);
    std::strcpy(GameState.RestartName, "start");
    Front_StartLevel(&GameState, 0);
    LevelFramesLeft = FRAMES;
    Main_LevelLoop();
    LevelFramesLeft = 0;
    if (PCRender_InFrame()) PCRender_EndFrame(1);
    LevelRunning = 0;
    Init_LevelCleanup(CLEANUP_LEVEL);
    // The record of a module name the game does not have outlives the cleanup, as it is meant to (a
    // later load of the name finds it); the next level starts without it.
    while (LoadedModules)
        Module_UnloadByHash(LoadedModules->mCrc);
    if (MemHeap[1].mUsed != heapUsed) {
        std::fprintf(stderr, "level_fuzz: the level kept %d bytes of the game heap\n",
                     int(MemHeap[1].mUsed) - int(heapUsed));
        std::abort();
    }
    return 0;
}

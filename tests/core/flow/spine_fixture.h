// A fixture for the game's spine: the null platform on a manual clock, a small game heap, recorded
// placeholder calls and traces, and the spine's globals reset to their start values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/flow/init.h"
#include "core/flow/main.h"
#include "core/flow/winmain.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "frontend/front.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/trace_capture.h"
#include "world/item.h"

// Knobs of the front end's placeholders.
void Shell_ResetPlaceholder();
extern int32_t FrontStub_GameOverResult;
extern int32_t FrontStub_LastRetry, FrontStub_LastContinuing;

class CSpineTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 1 << 20;

    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        auto timer = std::make_unique<CManualTimer>();
        mpClock = timer.get();
        Plat_SetTimer(std::move(timer));
        Plat_SetFrameLimit(0);
        PlatFaults = {};

        mHeap.reset(new uint8_t[HEAP_SIZE]);
        HeapTable[0] = {mHeap.get(), mHeap.get() + 64};
        HeapTable[1] = {mHeap.get() + 64, mHeap.get() + HEAP_SIZE};
        Mem_Init();
        Math_BuildSinCosTable();  // the camera's update reads it every frame

        EndCode = 0;
        ShellArgs = {0, 0};
        GameState = DefaultGameState;
        QuitRequested = 0;
        ReturnToTitle = 0;
        DemoPlay = 0;
        ElsewhenContest = 0;
        GamePaused = 0;
        TrainingEndActive = 0;
        TrainingResultShown = 0;
        Difficulty = 2;
        TickCount = 0;
        GameTicks = 0;
        WaitCountdown = 0;
        TickCallbackOn = 1;
        WinQuitSeen = false;
        MainWindow = 0;
        Init_ConnectServices();
        Shell_ResetPlaceholder();
        mpCapture = std::make_unique<CTraceCapture>();
        Stub_StartRecording();
    }

    void TearDown() override {
        Stub_StopRecording();
        mpCapture.reset();
        PCTimer_Kill();
        for (CItem** pp : {&MechList, &CameraList, &BaddyList, &ControlBaddyList})
            while (*pp)
                delete *pp;
        while (LoadedModules)
            Module_UnloadByHash(LoadedModules->mCrc);
        Plat_Shutdown();
    }

    static std::vector<std::string>& Traces() { return CTraceCapture::Log(); }
    static bool Traced(const std::string& text) {
        auto& t = Traces();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    static size_t Count(const std::string& name) {
        auto& log = Stub_Log();
        return size_t(std::count(log.begin(), log.end(), name));
    }
    // The recorded calls, keeping only those named in the filter, in order. A level cleanup shows as
    // one entry "Init_LevelCleanup(kind)", its kind told by what it called: the resident marks dropped
    // (3), the level's data freed (0), or neither (2).
    static std::vector<std::string> Calls(const std::vector<std::string>& filter) {
        std::vector<std::string> out;
        bool inCleanup = false, level = false, final = false;
        for (const std::string& c : Stub_Log()) {
            if (!inCleanup && c == "Speech_Close") {
                inCleanup = true;
                level = final = false;
                continue;
            }
            if (inCleanup) {
                level |= c == "Trig_FreeTriggerFile";
                final |= c == "Costume_FreeEnvColours";
                if (c != "Speech_Open") continue;
                inCleanup = false;
                std::string kind = final ? "3" : level ? "0" : "2";
                std::string entry = "Init_LevelCleanup(" + kind + ")";
                if (std::find(filter.begin(), filter.end(), entry) != filter.end()) out.push_back(entry);
                continue;
            }
            if (std::find(filter.begin(), filter.end(), c) != filter.end()) out.push_back(c);
        }
        return out;
    }

    std::unique_ptr<CTraceCapture> mpCapture;
    CManualTimer* mpClock = nullptr;
    std::unique_ptr<uint8_t[]> mHeap;
};

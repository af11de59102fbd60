// A fixture for the game's spine: the null platform on a manual clock, a small game heap, recorded
// placeholder calls and traces, and the spine's globals reset to their start values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "D3d/dxinput.h"
#include "core/config/pcinput_bindings.h"
#include "core/flow/init.h"
#include "core/flow/main.h"
#include "core/flow/winmain.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/stublog.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "frontend/shell/shell.h"
#include "render/spool.h"
#include "render/text.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/trace_capture.h"
#include "world/camera.h"
#include "world/base/item.h"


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
        Stub_SetHook(NoteCleanup);
        CleanupMarkArmed() = false;
        PSXRegions[MAXPSXS - 1].mName[0] = 0;
        // The pad polls are watched as the calls of the menu pointer's reader.
        PcMenuReadObserver = [] { Stub_Record("PcMenu_ReadMouse"); };
        // The panel's resets and frames and the yes/no menu's making are watched by their names.
        FrontCallObserver = [](const char* pName) { Stub_Record(pName); };

        mClearColour = ClearColour;
        mClearColourHandedOn = ClearColourHandedOn;
        mClearColourPickup = ClearColourPickup;
        mFollow.Save();
        mKeyBindings = KeyBindings;
        mJoyBindings = JoyBindings;
        mHeap.emplace(HEAP_SIZE);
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
        MessagesLastTick = 0;  // the messages' clock follows the game's ticks, which start again
        WaitCountdown = 0;
        TickCallbackOn = 1;
        WinQuitSeen = false;
        MainWindow = 0;
        Init_ConnectServices();
        ResetFrontEnd();
        mpCapture = std::make_unique<CTraceCapture>();
        Stub_StartRecording();
    }

    void TearDown() override {
        Plat_SetFrameObserver(nullptr);
        PressingReturn = false;
        PcMenuReadObserver = nullptr;
        FrontCallObserver = nullptr;
        pYesNoMenu = nullptr;  // it lived on the test's heap
        Stub_StopRecording();
        mpCapture.reset();
        PCTimer_Kill();
        Fix_DeleteAllItems();
        while (LoadedModules)
            Module_UnloadByHash(LoadedModules->mCrc);
        Plat_Shutdown();
        mHeap.reset();
        // The cleanup mark is the fixture's own: no later test finds a region it did not load.
        if (std::strcmp(PSXRegions[MAXPSXS - 1].mName, "cleanup") == 0) PSXRegions[MAXPSXS - 1] = {};
        CleanupMarkArmed() = false;
        // The frame's clear colour is read by the renderer's tests in the same process.
        ClearColour = mClearColour;
        ClearColourHandedOn = mClearColourHandedOn;
        ClearColourPickup = mClearColourPickup;
        // The follow camera's parameters live for the whole process, carried from level to level: a game
        // run here must not hand its last level's to the next test.
        mFollow.Restore();
        // A configuration read here binds the keys and buttons for the whole process.
        KeyBindings = mKeyBindings;
        JoyBindings = mJoyBindings;
    }

    struct SFollowCamera {
        SCamParam mDistXZ, mDistY, mOffsetX, mOffsetY, mOffsetZ, mYaw;
        int32_t mDistance = 0, mElevation = 0;
        void Save() {
            *this = {FollowDistXZ,  FollowDistY, FollowOffsetX,  FollowOffsetY,
                     FollowOffsetZ, FollowYaw,   FollowDistance, FollowElevation};
        }
        void Restore() const {
            FollowDistXZ = mDistXZ, FollowDistY = mDistY, FollowOffsetX = mOffsetX, FollowOffsetY = mOffsetY;
            FollowOffsetZ = mOffsetZ, FollowYaw = mYaw, FollowDistance = mDistance, FollowElevation = mElevation;
        }
    };
    SFollowCamera mFollow;
    SBindingTable mKeyBindings{}, mJoyBindings{};

    int32_t mClearColour = 0;
    int32_t mClearColourHandedOn = 0;
    uint8_t mClearColourPickup = 0;

    static std::vector<std::string>& Traces() { return CTraceCapture::Log(); }
    static bool Traced(const std::string& text) {
        auto& t = Traces();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    static size_t Count(const std::string& name) {
        auto& log = Stub_Log();
        return size_t(std::count(log.begin(), log.end(), name));
    }

    static bool& CleanupMarkArmed() {
        static bool armed = false;
        return armed;
    }

public:
    // How the game-over question is answered without input devices: Return held for "retry", or the
    // window closed, which leaves the question with "quit". EndAnswer takes both back.
    static void AnswerGameOver(bool retry) {
        if (retry)
            DXINPUT_SetKeyState(KEY_GAMEOVER_ACCEPT, DXINPUT_PRESSED);
        else
            WinQuitSeen = true;
    }
    static void EndAnswer() {
        DXINPUT_SetKeyState(KEY_GAMEOVER_ACCEPT, 0);
        WinQuitSeen = false;
    }
    static constexpr uint32_t KEY_GAMEOVER_ACCEPT = 28;
    // The front end as a run starts it: the legal notice not yet shown.
    static void ResetFrontEnd() {
        LegalShown = 0;
        TrainingMode = 0;
    }
    // Return pressed at every other frame end until the first level starts: the shell's screens go
    // through to the first level on "new game" and "normal".
    static inline bool PressingReturn = false;
    static void PressReturnUntilLevel() {
        PressingReturn = true;
        Plat_SetFrameObserver([](uint64_t frame) {
            if (!PressingReturn) return;
            Plat_QueueInput(EPlatInputDevice::Keyboard, {EPlatInputObject::Key, 28, frame % 2 ? 1 : 0});
        });
    }

    // A stub hook that marks each level cleanup in the log where it resets the panel (its last
    // watched call, seen through the front end's observer), as one entry "Init_LevelCleanup(kind)", its kind told by its effects so far: the
    // resident marks dropped (3, seen by a marked region of its own), the restart name cleared with the
    // level's data (0), or neither (2). The start-up's panel reset, after the front end's start, is no
    // cleanup. Tests with hooks of their own call it from theirs.
    static void NoteCleanup(const char* pName) {
        static bool inside = false;
        if (inside || std::strcmp(pName, "Panel_Init") != 0) return;
        auto& log = Stub_Log();
        bool final = false;
        for (auto it = log.rbegin() + 1;
             it < log.rend() && !it->starts_with("Init_LevelCleanup") && *it != "Panel_Init"; ++it) {
            if (*it == "Front_CreateYesNoMenu") return;
        }
        // A resident mark of our own that only the final cleanup drops (with its region); set again for the next.
        bool& armed = CleanupMarkArmed();
        SPSXRegion& mark = PSXRegions[MAXPSXS - 1];
        final = armed && !mark.mName[0];
        if (!mark.mName[0]) {
            std::strcpy(mark.mName, "cleanup");
            mark.mResident = 1;
            armed = true;
        }
        inside = true;
        Stub_Record(final                           ? "Init_LevelCleanup(3)"
                    : GameState.RestartName[0] == 0 ? "Init_LevelCleanup(0)"
                                                    : "Init_LevelCleanup(2)");
        inside = false;
    }

protected:
    // The recorded calls, keeping only those named in the filter, in order; a cleanup's panel and
    // gravity resets, just before its mark, are left out.
    static std::vector<std::string> Calls(const std::vector<std::string>& filter) {
        const std::vector<std::string>& log = Stub_Log();
        std::vector<bool> skipped(log.size(), false);
        for (size_t i = 0; i < log.size(); ++i) {
            if (!log[i].starts_with("Init_LevelCleanup")) continue;
            size_t j = i;
            for (const char* pName : {"Player_SetGravity", "Panel_Init"})
                if (j > 0 && log[j - 1] == pName) skipped[--j] = true;
        }
        std::vector<std::string> out;
        for (size_t i = 0; i < log.size(); ++i)
            if (!skipped[i] && std::find(filter.begin(), filter.end(), log[i]) != filter.end()) out.push_back(log[i]);
        return out;
    }

    std::unique_ptr<CTraceCapture> mpCapture;
    CManualTimer* mpClock = nullptr;
    std::optional<CFixHeap> mHeap;
};

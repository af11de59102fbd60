// A rig for the shell's screens: the menus' rig with the front end up, a script of key taps by screen
// and by the pad poll within it, and the screens and sounds the shell went through.
#pragma once

#include <string>
#include <vector>

#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "core/util/stublog.h"
#include "frontend/cheat.h"
#include "frontend/shell/shell_internal.h"
#include "tests/frontend/menu_fixture.h"

class CShellTest : public CMenuTest {
public:
    struct STap {
        std::string mScreen;
        int32_t mPoll;       // the poll of that screen's visit after which the key goes down
        uint8_t mKey;        // a keyboard scan code
        int32_t mVisit = 1;  // which visit of the screen, counting from 1
    };
    static inline std::vector<STap> Taps;
    static inline std::vector<std::string> Screens;
    static inline std::vector<int32_t> Sounds;
    static inline std::string Current;
    static inline int32_t Poll = 0, Visit = 0;

    static constexpr uint8_t KEY_RETURN = 28, KEY_ESCAPE = 1, KEY_BACK = 14, KEY_SPACE = 57, KEY_UP = 200,
                             KEY_DOWN = 208, KEY_LEFT = 203, KEY_RIGHT = 205;

    static void OnScreen(const char* pName) {
        Screens.push_back(pName);
        Current = pName;
        Poll = 0;
        Visit = int32_t(std::count(Screens.begin(), Screens.end(), Current));
    }
    // Each tap holds its key for one poll.
    static void OnPoll() {
        ++Poll;
        for (const STap& t : Taps) {
            if (t.mScreen != Current || t.mVisit != Visit) continue;
            if (t.mPoll == Poll) Key(t.mKey, true);
            if (t.mPoll + 1 == Poll) Key(t.mKey, false);
        }
    }
    // Taps on the name entry of the keys in order, one every other poll from the given one; returns the
    // poll after the last.
    static int32_t Type(const std::vector<uint8_t>& keys, int32_t from = 2) {
        int32_t poll = from;
        for (uint8_t key : keys) {
            Taps.push_back({"Shell_InputName", poll, key});
            poll += 2;
        }
        return poll;
    }
    // Every key the scripts tap up again, read once: nothing carries over from a screen left early.
    static void ReleaseKeys() {
        for (uint8_t key : {KEY_RETURN, KEY_ESCAPE, KEY_BACK, KEY_SPACE, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT})
            Key(key, false);
        Pad_Poll();
        Pad_Poll();
    }
    static int32_t CountSound(int32_t id) { return int32_t(std::count(Sounds.begin(), Sounds.end(), id)); }

protected:
    void SetUp() override {
        CMenuTest::SetUp();
        Taps.clear();
        Screens.clear();
        Sounds.clear();
        Current.clear();
        Poll = Visit = 0;
        ShellScreenObserver = OnScreen;
        ShellSoundObserver = [](uint16_t id, int32_t) { Sounds.push_back(id); };
        PcMenuReadObserver = OnPoll;
        mSavedState = GameState;
        mSavedClear = ClearColour;
        mSavedHandedOn = ClearColourHandedOn;
        mSavedPickup = ClearColourPickup;
        GameState = DefaultGameState;
        ShellInitialised = 1;
        LegalShown = 1;
        ReturnToTitle = 0;
        QuitRequested = 0;
        TrainingMode = 0;
        LevelSelectUnlocked = 0;
        Difficulty = 2;
        KidModeControls = 0;
        WinQuitSeen = false;
        PCTimer_Init();  // the manual clock's steps move TickCount
        Stub_StartRecording();
    }
    void TearDown() override {
        PCTimer_Kill();
        PcMenu_FreeCursor();  // the shell's start made it on this test's heap
        Stub_StopRecording();
        ShellScreenObserver = nullptr;
        ShellSoundObserver = nullptr;
        PcMenuReadObserver = nullptr;
        GameState = mSavedState;
        ClearColour = mSavedClear;  // the credits and the save screen set their own
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        ShellInitialised = 0;
        LegalShown = 0;
        ReturnToTitle = 1;
        QuitRequested = 0;
        TrainingMode = 0;
        LevelSelectUnlocked = 0;
        Difficulty = 2;
        KidModeControls = 0;
        WinQuitSeen = false;
        Taps.clear();
        CMenuTest::TearDown();
    }

    SSaveGame mSavedState{};
    int32_t mSavedClear = 0, mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
};

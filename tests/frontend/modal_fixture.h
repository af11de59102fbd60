// A rig for the front end's modal screens: the menu rig with the tick running on the manual clock, keys
// pressed at chosen pad polls, and the sounds the front end plays.
#pragma once

#include <map>
#include <vector>

#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "frontend/front_internal.h"
#include "tests/frontend/menu_fixture.h"

namespace modal {
constexpr uint8_t KEY_ESC = 1, KEY_RET = 28, KEY_UP = 200, KEY_DOWN = 208;

// Keys pressed at chosen pad polls (counted from 1) and let go at the next.
inline std::map<int32_t, uint8_t> Script;
inline int32_t Polls = 0;
inline uint8_t Held = 0;
inline std::vector<int32_t> Sounds;

inline void OnPoll() {
    ++Polls;
    if (Held) CMenuTest::HoldKey(Held, false);
    Held = 0;
    if (auto it = Script.find(Polls); it != Script.end()) {
        CMenuTest::HoldKey(it->second, true);  // seen by the next poll
        Held = it->second;
    }
}

class CModalTest : public CMenuTest {
protected:
    void SetUp() override {
        CMenuTest::SetUp();
        Script.clear();
        Polls = 0;
        Held = 0;
        Sounds.clear();
        PcMenuReadObserver = OnPoll;
        FrontSoundObserver = [](uint16_t id) { Sounds.push_back(id); };
        mSavedState = GameState;
        WaitCountdown = 0;
        PCTimer_Init();  // the waits count ticks of the manual clock
        mSavedService = TickService.load();
        TickService = Speech_TimerUpdate;  // which lowers the shared countdown
        TickCallbackOn = 1;
    }
    void TearDown() override {
        PCTimer_Kill();
        TickService = mSavedService;
        PcMenuReadObserver = nullptr;
        FrontSoundObserver = nullptr;
        GameState = mSavedState;
        WaitCountdown = 0;
        CMenuTest::TearDown();
    }
    SSaveGame mSavedState{};
    TickServiceFn mSavedService = nullptr;
};
}  // namespace modal
using namespace modal;

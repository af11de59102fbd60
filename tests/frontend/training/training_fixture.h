// A rig for training: the menus' rig with the record tables, the mission globals, the level's end code
// and the HUD's state put back after each test.
#pragma once

#include <cstring>
#include <vector>

#include "core/save/savegame.h"
#include "core/system/play_flags.h"
#include "frontend/hud/panel.h"
#include "frontend/shell/shell.h"
#include "frontend/training/training.h"
#include "frontend/training/training_internal.h"
#include "tests/frontend/menu_fixture.h"

// Gives each training test a known start and puts the old state back afterwards. SetUp copies
// GameState and TrainingRecords, empties the tables with "aaa" as the current initials, and leads
// the end code and the shell's sounds into statics that tests can read. TearDown frees the box and
// the end menu, resets the mission and HUD globals, and restores the copies before the base
// class's own teardown. A derived fixture that overrides either method must call the one here.
class CTrainingTest : public CMenuTest {
public:
    static inline std::vector<int32_t> Sounds;
    static inline int32_t EndCode = 0;

    static void Level(const char* pName) { std::strcpy(GameState.LevelName, pName); }
    // The mission's five places as "initials:score" ("---" for an empty place).
    static std::vector<std::string> Table(int32_t mission) {
        std::vector<std::string> out;
        for (const STrainingRecord& r : TrainingRecords.Records[mission])
            out.push_back(r.Initials[0] ? std::string(r.Initials, 3) + ":" + std::to_string(Record_GetScore(r))
                                        : std::string("---"));
        return out;
    }
    // Writes straight into the given place without sorting or moving others, so the caller keeps
    // the table in order, best first.
    static void Put(int32_t mission, int32_t place, const char* pInitials, int32_t score) {
        std::memcpy(TrainingRecords.Records[mission][place].Initials, pInitials, 3);
        Record_SetScore(&TrainingRecords.Records[mission][place], score);
    }

protected:
    void SetUp() override {
        CMenuTest::SetUp();
        mSavedState = GameState;
        mSavedRecords = TrainingRecords;
        TrainingRecords = STrainingRecords{{'a', 'a', 'a'}, {}};
        Sounds.clear();
        EndCode = 0;
        // The flow keeps a pointer to EndCode, so an end code chosen in the menu can be read
        // there; TearDown takes the pointer away again.
        FrontFlow = {&EndCode, nullptr};
        // The lambda needs no capture because Sounds is static.
        ShellSoundObserver = [](uint16_t id, int32_t) { Sounds.push_back(id); };
        TrainingTimeLimit = -1;
        TrainingScore = TRAINING_NO_SCORE;
        NewRecordBlink = 0;
        HudEnabled = 1;
    }
    void TearDown() override {
        // A test that stops early can leave the box behind; deleting a null pointer does nothing.
        delete pRecordBox;
        pRecordBox = nullptr;
        CMenu_Delete(pTrainingEndMenu);
        pTrainingEndMenu = nullptr;
        TrainingEndActive = 0;
        TrainingResultShown = 0;
        WorldFrozen = 0;
        HudEnabled = 1;
        HudOffsetY = 0;
        NewRecordBlink = 0;
        TrainingResultKind = 0;
        TrainingNewRow = -1;
        TrainingMissionIndex = -1;
        TrainingTimeLimit = -1;
        TrainingScore = TRAINING_NO_SCORE;
        TrainingKills = 0;
        SpeedCourseDone = 0;
        CountdownShown = CountdownRunning = 0;
        CountdownTicks = 0;
        FrontFlow = {nullptr, nullptr};
        ShellSoundObserver = nullptr;
        TrainingRecords = mSavedRecords;
        GameState = mSavedState;
        CMenuTest::TearDown();
    }
    SSaveGame mSavedState{};
    STrainingRecords mSavedRecords{};
};

// The trigger system under test: the Spool manager's rig (game heap, archive, textures), recorded
// placeholder calls, a fake end code and item-list clear, and everything the trigger system holds
// freed after each test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/modules/module.h"
#include "core/save/savegame.h"
#include "core/util/stublog.h"
#include "frontend/front.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/render/spool_fixture.h"
#include "world/base/item.h"
#include "world/trig.h"
#include "world/trig_internal.h"

class CTrigTest : public CSpoolTest {
protected:
    static inline int32_t FakeEndCode = 0;
    static inline int32_t ItemListClears = 0;
    static void FakeClear() { ++ItemListClears; }

    void SetUp() override {
        CSpoolTest::SetUp();
        FakeEndCode = 0;
        ItemListClears = 0;
        TrigFlow = {&FakeEndCode, FakeClear};
        GameState = DefaultGameState;
        RestartReached = 0;
        // The front end's calls that the commands make are noted with the placeholders' calls.
        FrontCallObserver = [](const char* pName) { Stub_Record(pName); };
        Stub_StartRecording();
    }
    void TearDown() override {
        Stub_StopRecording();
        FrontCallObserver = nullptr;
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        Trig_ClearRestartPoints();
        RestartNode = NO_TRIGNODE;
        TrigFlow = {nullptr, nullptr};
        Fix_DeleteAllItems();
        while (LoadedModules)
            Module_UnloadByHash(LoadedModules->mCrc);
        CSpoolTest::TearDown();
    }

    // Loads the file from bytes as the level start does after its read.
    bool Load(const STrgFile& f, std::vector<uint32_t>* pOffsets = nullptr) {
        return Trig_LoadTriggerImage("test.trg", Trg_WriteFile(f, pOffsets));
    }
    static size_t Count(const std::string& name) {
        const auto& log = Stub_Log();
        return size_t(std::count(log.begin(), log.end(), name));
    }
    static bool Recorded(const std::string& name) { return Count(name) > 0; }
    static size_t ListLength(CItem* p) {
        size_t n = 0;
        for (; p; p = p->Next())
            ++n;
        return n;
    }
};

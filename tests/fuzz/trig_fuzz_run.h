// One input of the trigger fuzz target, shared by the target and the tests that replay its finds: the
// loader, a pulse to every node, a touch of every command point, the pending lists and the restart,
// then a few frames of the objects made. Everything the input made is freed before it returns, so the
// heap holds the same blocks after every input.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/flow/init.h"
#include "core/flow/module_table.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "render/text.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "world/camera.h"
#include "world/base/item.h"
#include "world/trig.h"
#include "world/zone.h"

// The services the trigger system needs, over a game heap the caller made.
class CTrigFuzzWorld {
public:
    CTrigFuzzWorld() {
        Math_BuildSinCosTable();  // the camera and the objects' motion turn through it
        Pack_Init();
        Palette_Init();
        Spool_Init();
        Module_SetTable(ModuleTable);  // the trigger commands load modules by name
        ObjectType_SetTable(ObjectTypeTable);  // and build object nodes by their type's row
        Hero_Install();
        Front_Install();
        mSavedFlow = TrigFlow;
        TrigFlow = {&mEndCode, Init_ClearItemLists};  // LoadNewTrg and KillEverything delete every object
    }
    ~CTrigFuzzWorld() {
        TrigFlow = mSavedFlow;
        Module_SetTable({});  // as before any table was given
        ObjectType_SetTable({});
    }
    CTrigFuzzWorld(const CTrigFuzzWorld&) = delete;
    CTrigFuzzWorld& operator=(const CTrigFuzzWorld&) = delete;

    static constexpr int32_t FRAMES = 4;

    void Run(std::span<const uint8_t> input) {
        mEndCode = 0;
        if (Trig_LoadTriggerImage("fuzz.trg", input)) {
            for (uint16_t i = 0; i < NumTrigNodes && i < 64; ++i)
                Trig_SendPulseToNode(i);
            for (SCommandPoint* p = CommandPointList; p; p = p->mpNext)
                Trig_TriggerCommandPoint(p->mTriggerId);
            Trig_ExecutePendingLists();
            CPlayer* pHero = new CPlayer;
            if (pHero) new CCamera(pHero);
            for (int32_t i = 0; i < NumRestartPoints; ++i)
                Trig_SetRestart(RestartPoints[i]);
            Trig_ExecuteRestart();
            Trig_ExecutePendingLists();
            // A few frames of the objects made: their updates and scripts read the nodes' bytes again.
            for (int32_t frame = 0; frame < FRAMES; ++frame) {
                GameTicks += 2;
                for (CItem** pp : {&EnvironmentalObjectList, &BaddyList, &ControlBaddyList, &PowerUpList, &CameraList})
                    Item_UpdateList(pp);
                Trig_ExecutePendingLists();
                if (mOnFrame) mOnFrame(frame);
            }
        }
        Clear();
    }

    std::function<void(int32_t frame)> mOnFrame;  // after each frame's pending lists

private:
    // As a level's cleanup: the objects (protected ones too), the effects and texts they made, the trigger
    // file and its command points, the model files and code modules its lists loaded, the zones.
    static void Clear() {
        Fix_DeleteAllItems();
        while (WebList)
            delete WebList;
        Bit_DeleteAll();
        Text_ClearAll();
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        Trig_ClearRestartPoints();
        RestartNode = NO_TRIGNODE;
        while (LoadedModules)
            Module_UnloadByHash(LoadedModules->mCrc);
        Spool_ClearNonResidentRegions();
        Zone_ClearAll();
    }

    CPCTexRig mRig;
    int32_t mEndCode = 0;
    STrigFlow mSavedFlow{};
};

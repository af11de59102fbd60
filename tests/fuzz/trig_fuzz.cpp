// Feeds trigger files to the loader and the command interpreter: the header and node checks, the
// start-up lists and the parse, then a pulse to every node, a touch of every command point, the pending
// lists and the restart, then a few frames of the objects made. Whatever the loader accepts must run
// without reading outside the file.
#include <cstdint>

#include "core/flow/module_table.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "hero/player.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "world/camera.h"
#include "world/item.h"
#include "world/trig.h"

namespace {
constexpr size_t HEAP_SIZE = 16 << 20;
int32_t EndCode = 0;

bool Start() {
    static CFixHeap heap(HEAP_SIZE);
    Math_BuildSinCosTable();  // the camera and the objects' motion turn through it
    Pack_Init();
    Palette_Init();
    static CPCTexRig rig;
    Spool_Init();
    Module_SetTable(ModuleTable);  // the trigger commands load modules by name
    TrigFlow = {&EndCode, nullptr};
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    if (Trig_LoadTriggerImage("fuzz.trg", {data, size})) {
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
        for (int32_t frame = 0; frame < 4; ++frame) {
            GameTicks += 2;
            for (CItem** pp : {&EnvironmentalObjectList, &BaddyList, &ControlBaddyList, &PowerUpList, &CameraList})
                Item_UpdateList(pp);
            Trig_ExecutePendingLists();
        }
    }
    Fix_DeleteAllItems();
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();
    Trig_ClearRestartPoints();
    while (LoadedModules)
        Module_UnloadByHash(LoadedModules->mCrc);
    return 0;
}

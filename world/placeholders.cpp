// Placeholders for the world services, not built yet: the triggers, the level scripts and the baddy.
// Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/item.h"
#include "world/levelscript.h"
#include "world/trig.h"

uint8_t RestartReached = 0;
void Trig_ClearTouched() { Stub_Record("Trig_ClearTouched"); }
void Trig_RearmCommandPoints() { Stub_Record("Trig_RearmCommandPoints"); }
void Trig_ExecutePendingLists() { Stub_Record("Trig_ExecutePendingLists"); }
void Trig_ClearCommandPoints() { Stub_Record("Trig_ClearCommandPoints"); }
void Trig_FreeTriggerFile() { Stub_Record("Trig_FreeTriggerFile"); }
void Trig_ClearRestartPoints() { Stub_Record("Trig_ClearRestartPoints"); }
void Trig_ParseTriggerFile() { Stub_Record("Trig_ParseTriggerFile"); }
void Trig_ExecuteRestart() { Stub_Record("Trig_ExecuteRestart"); }

// Level-script modules and the turret: an init that registers nothing yet.
void Level_L2a1Init(SCodeModule*) { Stub_Record("Level_L2a1Init"); }
void Level_L5a5Init(SCodeModule*) { Stub_Record("Level_L5a5Init"); }
void Level_L5a6Init(SCodeModule*) { Stub_Record("Level_L5a6Init"); }
void Level_L5a7Init(SCodeModule*) { Stub_Record("Level_L5a7Init"); }
void Level_L6a1Init(SCodeModule*) { Stub_Record("Level_L6a1Init"); }
void Level_L6a2Init(SCodeModule*) { Stub_Record("Level_L6a2Init"); }
void Level_L6a3Init(SCodeModule*) { Stub_Record("Level_L6a3Init"); }
void Turret_Register(SCodeModule*) { Stub_Record("Turret_Register"); }

// ---- The baddy, as far as its message queue goes. ----
CBaddy::CBaddy() { Stub_Record("CBaddy::CBaddy"); }
CBaddy::~CBaddy() { DeleteMessages(true, 0); }

// ---- Trigger services the line checks and the camera call. ----
uint16_t NumTrigNodes = 0;
uint8_t** TrigNodes = nullptr;
CommandPoint* Trig_TriggerCommandPoint(uint32_t) {
    Stub_Record("Trig_TriggerCommandPoint");
    return nullptr;
}
void Trig_SetVisibilityInBox(const CVector&, const CVector&, int32_t, int32_t) {
    Stub_Record("Trig_SetVisibilityInBox");
}

// Placeholders for the enemy and ally code modules, not built yet: inits that register nothing.
// Deleted by the work that builds each module.
#include "core/util/stublog.h"
#include "enemies/enemies.h"

void Grimsby_Register(SCodeModule*) { Stub_Record("Grimsby_Register"); }
void Hostage_Register(SCodeModule*) { Stub_Record("Hostage_Register"); }

// ---- What the trigger system reaches. ----
void Hostage_SetType(CItem*, int32_t type) { Stub_RecordCall("SetType", {type}); }

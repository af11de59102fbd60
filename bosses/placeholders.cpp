// Placeholders for what the boss modules reach that is not built yet: the classes of the bosses whose
// fights are to come, their modules' own register and unload work and further user functions, their
// draws and commands. Deleted by the work that builds each boss.
#include "bosses/boss.h"
#include "bosses/boss_internal.h"
#include "bosses/bosses.h"
#include "core/util/stublog.h"

// ---- The class constructors of the bosses still to come: nothing is built. ----
CBaddy* SuperKru_New(std::span<const uint8_t>, uint16_t node) {
    Stub_RecordCall("CSuperKru::CSuperKru", {node});
    return nullptr;
}

// ---- The modules' own register and unload work, and their further user functions. ----
void SuperKru_ClearHudCache() { Stub_Record("SuperKru_ClearHudCache"); }
intptr_t SuperKru_DrawHud(intptr_t, intptr_t) {
    Stub_Record("SuperKru_DrawHud");
    return 0;
}

// ---- The bosses' draws after the world. ----
void CSuperKru::DrawArms() { Stub_Record("CSuperKru::DrawArms"); }

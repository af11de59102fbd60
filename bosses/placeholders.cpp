// Placeholders for what the boss modules reach that is not built yet: the classes of the bosses whose
// fights are to come, their modules' own register and unload work and further user functions, their
// draws and commands. Deleted by the work that builds each boss.
#include "bosses/boss.h"
#include "bosses/boss_internal.h"
#include "bosses/bosses.h"
#include "core/util/stublog.h"

// ---- The class constructors of the bosses still to come: nothing is built. ----
CBaddy* Vespator_New(std::span<const uint8_t>, uint16_t node) {
    Stub_RecordCall("CVespator::CVespator", {node});
    return nullptr;
}
CBaddy* Phantaze_New(std::span<const uint8_t>, uint16_t node) {
    Stub_RecordCall("CPhantaze::CPhantaze", {node});
    return nullptr;
}
CBaddy* Vespator_NewBare() {
    Stub_Record("CVespator::CVespator");
    return nullptr;
}
CBaddy* Phantaze_NewBare() {
    Stub_Record("CPhantaze::CPhantaze");
    return nullptr;
}

// ---- The modules' own register and unload work, and their further user functions. ----
intptr_t Vespator_GetHeldObject(intptr_t, intptr_t b) {
    Stub_Record("Vespator_GetHeldObject");
    if (b) *reinterpret_cast<CItem**>(b) = nullptr;
    return 0;
}
intptr_t Phantaze_FadePalettesUp(intptr_t, intptr_t) {
    Stub_Record("Phantaze_FadePalettesUp");
    return 0;
}
intptr_t Phantaze_FadePalettesDown(intptr_t, intptr_t) {
    Stub_Record("Phantaze_FadePalettesDown");
    return 0;
}

// ---- The bosses' draws after the world. ----
void CVespator::DrawTail() { Stub_Record("CVespator::DrawTail"); }

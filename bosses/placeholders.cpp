// Placeholders for the boss code modules, not built yet: inits that register nothing. Deleted by the
// work that builds each boss.
#include "bosses/bosses.h"
#include "core/util/stublog.h"

void Vespator_Register(SCodeModule*) { Stub_Record("Vespator_Register"); }
void Bront_Register(SCodeModule*) { Stub_Record("Bront_Register"); }
void Vrask_Register(SCodeModule*) { Stub_Record("Vrask_Register"); }
void Phantaze_Register(SCodeModule*) { Stub_Record("Phantaze_Register"); }
void Kru_Register(SCodeModule*) { Stub_Record("Kru_Register"); }
void Thrakul_Register(SCodeModule*) { Stub_Record("Thrakul_Register"); }
void SuperKru_Register(SCodeModule*) { Stub_Record("SuperKru_Register"); }

// ---- The bosses' draws after the world. ----
void CDocKru::DrawArms() { Stub_Record("CDocKru::DrawArms"); }
void CSuperKru::DrawArms() { Stub_Record("CSuperKru::DrawArms"); }
void CVespator::DrawTail() { Stub_Record("CVespator::DrawTail"); }
void CThrakul::SpawnTendril(const CVector&) { Stub_Record("CThrakul::SpawnTendril"); }

// ---- What the trigger system reaches. ----
void Vrask_EnterWaitState(CItem*) { Stub_Record("CVrask::EnterWaitState"); }
void Vrask_ExitWaitState(CItem*, int32_t mode, int32_t value) {
    Stub_RecordCall("CVrask::ExitWaitState", {mode, value});
}

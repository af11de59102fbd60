// Placeholders for the Xenoform's behaviour states, not built yet: each records
// its call and does nothing else.
#include "core/util/stublog.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"

// Each function hands its own qualified name, as a string, to Stub_Record and returns. No member
// is read or written here, so mState, mSubState, health and colour leave a call as they entered
// it, and a state ends only when other code changes mState. A renamed function needs its string
// changed by hand.
void CXenny::Emerge() { Stub_Record("CXenny::Emerge"); }
void CXenny::RunScript() { Stub_Record("CXenny::RunScript"); }
void CXenny::Wander() { Stub_Record("CXenny::Wander"); }
void CXenny::Walk() { Stub_Record("CXenny::Walk"); }
void CXenny::GetToTarget() { Stub_Record("CXenny::GetToTarget"); }
void CXenny::Flinch() { Stub_Record("CXenny::Flinch"); }
void CXenny::KnockBack() { Stub_Record("CXenny::KnockBack"); }
void CXenny::Trapped() { Stub_Record("CXenny::Trapped"); }
void CXenny::Wrestle() { Stub_Record("CXenny::Wrestle"); }
void CXenny::Attack() { Stub_Record("CXenny::Attack"); }
void CXenny::Spit() { Stub_Record("CXenny::Spit"); }
void CXenny::Approach() { Stub_Record("CXenny::Approach"); }
void CXenny::SplatDeath() { Stub_Record("CXenny::SplatDeath"); }
void CXenny::BurnToDeath() { Stub_Record("CXenny::BurnToDeath"); }
void CXenny::LookForPlayer() { Stub_Record("CXenny::LookForPlayer"); }

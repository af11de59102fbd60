// Placeholders for what the black xenoform reaches that is not built yet: its attacks and holds of the
// hero and its effect objects. Each records the call and does nothing else.
#include "bosses/vrask/vrask_internal.h"
#include "core/util/stublog.h"

void CVrask::Grab() { Stub_RecordCall("CVrask::Grab", {mSubState}); }
void CVrask::ArmLash() { Stub_RecordCall("CVrask::ArmLash", {mSubState}); }
void CVrask::WebPull() { Stub_RecordCall("CVrask::WebPull", {mSubState}); }
void CVrask::CreateSplat(const CVector&, int32_t arg) { Stub_RecordCall("CVrask::CreateSplat", {arg}); }
void CVrask::UpdateShadow() { Stub_Record("CVrask::UpdateShadow"); }
void CVrask::MakeElectrified() { Stub_Record("CVraskElectrified::CVraskElectrified"); }
void CVrask::DeleteElectrified() {
    if (mpElectrified) Stub_Record("CVraskElectrified::~CVraskElectrified");
}

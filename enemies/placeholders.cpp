// Placeholders for the enemy and ally code modules, not built yet: inits that register nothing.
// Deleted by the work that builds each module.
#include "core/util/stublog.h"
#include "enemies/enemies.h"

void Thug_Register(SCodeModule*) { Stub_Record("Thug_Register"); }
void Grimsby_Register(SCodeModule*) { Stub_Record("Grimsby_Register"); }
void Velvix_Register(SCodeModule*) { Stub_Record("Velvix_Register"); }
void Hostage_Register(SCodeModule*) { Stub_Record("Hostage_Register"); }
void Chopper_Register(SCodeModule*) { Stub_Record("Chopper_Register"); }
void Gekman_Register(SCodeModule*) { Stub_Record("Gekman_Register"); }
void ElsaMarn_Register(SCodeModule*) { Stub_Record("ElsaMarn_Register"); }
void Clone_Register(SCodeModule*) { Stub_Record("Clone_Register"); }
void Tidewend_Register(SCodeModule*) { Stub_Record("Tidewend_Register"); }
void Pyrel_Register(SCodeModule*) { Stub_Record("Pyrel_Register"); }
void Gekkar_Register(SCodeModule*) { Stub_Record("Gekkar_Register"); }

// ---- The drawn control objects. ----
void CSearchlight::Render() { Stub_Record("CSearchlight::Render"); }
void CSniperTarget::Render() { Stub_Record("CSniperTarget::Render"); }
void CChopperTarget::Render() { Stub_Record("CChopperTarget::Render"); }

// ---- What the trigger system reaches. ----
void Thug_SetType(CItem*, int32_t type) { Stub_RecordCall("SetType", {type}); }
void Hostage_SetType(CItem*, int32_t type) { Stub_RecordCall("SetType", {type}); }
void Chopper_SetHeading(CItem*, int32_t v) { Stub_RecordCall("CChopper::SetHeading", {v}); }
void Chopper_FollowWayPoints(CItem*, uint16_t node) { Stub_RecordCall("CChopper::FollowWayPoints", {node}); }
void Chopper_Continue(CItem*) { Stub_Record("CChopper::Continue"); }
void Chopper_SetVelocity(CItem*, int32_t v) { Stub_RecordCall("CChopper::SetVelocity", {v}); }
void Chopper_SetMinHeight(CItem*, int32_t y) { Stub_RecordCall("CChopper::SetMinHeight", {y}); }
void Chopper_SetFlag(CItem*, int32_t flag, int32_t value) { Stub_RecordCall("CChopper::SetFlag", {flag, value}); }
void Chopper_FireMissleAtWayPoint(CItem*, uint16_t node) { Stub_RecordCall("CChopper::FireMissleAtWayPoint", {node}); }
void Chopper_FireMachineGunAtWayPoint(CItem*, uint16_t node, int32_t value) {
    Stub_RecordCall("CChopper::FireMachineGunAtWayPoint", {node, value});
}

// Placeholders for the world services, not built yet: the triggers, the level scripts and the baddy.
// Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/item.h"
#include "world/pickup.h"
#include "world/trig.h"
#include "world/trig_services.h"

// ---- The camera, the water and the pickups as the baddy scripts reach them. ----
int32_t BossCamStationaryRadius = 0;
int32_t WaterLevel = 0;

// ---- What the trigger system reaches: the camera's follow parameters, the direct object classes,
// pickups and backgrounds. The object classes are stand-ins that only read their position and join
// their list. ----
namespace {
class CStandInObject : public CItem {};
CItem* StandIn(const char* pName, const uint8_t* pData, CItem** ppList) {
    Stub_Record(pName);
    CItem* p = new CStandInObject;
    if (!p) return nullptr;
    p->ReadPosition(pData);
    p->AddToList(ppList);
    return p;
}
}  // namespace
CItem* ScriptOnlyBaddy_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CScriptOnlyBaddy::CScriptOnlyBaddy", pData, &ControlBaddyList);
}
CItem* ManipOb_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CManipOb::CManipOb", pData, &EnvironmentalObjectList);
}
CItem* LaserFence_Create(const uint8_t* pData, uint16_t, bool fence) {
    return StandIn(fence ? "CLaserFence::CLaserFence(fence)" : "CLaserFence::CLaserFence(beam)", pData,
                   &EnvironmentalObjectList);
}
CItem* TripWire_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CTripWire::CTripWire", pData, &EnvironmentalObjectList);
}
CItem* Switch_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CSwitch::CSwitch", pData, &EnvironmentalObjectList);
}
CItem* L1a3Bomb_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CL1a3Bomb::CL1a3Bomb", pData, &EnvironmentalObjectList);
}
CItem* Pickup_Create(int32_t type, const CVector& p, int32_t flag, int32_t param, int32_t extra) {
    Stub_RecordCall("Pickup_Create", {type, p.x, p.y, p.z, flag, param, extra});
    return nullptr;
}
void Pickup_SetNode(CItem*, uint16_t node) { Stub_RecordCall("CPickup::SetNode", {node}); }
void Background_Create(uint32_t checksum, uint16_t a, uint16_t b, uint16_t c) {
    Stub_RecordCall("Background_Create", {checksum, a, b, c});
}
void Background_Show(uint16_t index, bool visible) { Stub_RecordCall("Background_Show", {index, visible}); }

// ---- The level countdown, owned by the bomb's file: defined here until that file exists. ----
uint8_t HudCountdownShown = 0;
uint8_t HudCountdownRunning = 0;
uint32_t HudCountdownFrames = 0;
uint32_t HudCountdownStart = 0;
uint32_t HudCountdownRate = 4096;

// ---- The pickups' home point, as the subway's level script moves it. ----
void Pickup_MoveHome(CItem*, const CVector& d) { Stub_RecordCall("Pickup_MoveHome", {d.x, d.y, d.z}); }

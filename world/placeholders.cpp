// Placeholders for the world services, not built yet: triggers, zones, the camera, the line checks and
// the baddy. Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/item.h"
#include "world/pickup.h"
#include "world/trig.h"
#include "world/trig_services.h"

void Zone_ClearAll() { Stub_Record("Zone_ClearAll"); }

// Until the camera follows anything it publishes one fixed view: from near one end of the demo room,
// above its floor, looking along -z and 20 degrees down (camera x is world -x, y and z turn with the pitch).
namespace {
constexpr int16_t CAM_COS = 3849, CAM_SIN = 1401;
void Cam_PublishFixedView() {
    CameraPosition = CVector(0, -700, 1800);
    CameraMatrix = SMatrix{{{-4096, 0, 0}, {0, CAM_COS, CAM_SIN}, {0, CAM_SIN, -CAM_COS}}, 0, CameraPosition};
}
}  // namespace

CCamera::CCamera(CItem* pTarget) : mpTarget(pTarget) {
    Stub_Record("CCamera::CCamera");
    AddToList(&CameraList);
    Cam_PublishFixedView();
}
CCamera::~CCamera() = default;
void CCamera::SetMode(int32_t mode) { mMode = mode; }
int32_t CCamera::GetZoom() const { return DCRENDER_DEFAULT_ZOOM; }
void CCamera::ReleaseHiddenItems() {}
void Cam_Init() { Stub_Record("Cam_Init"); }

// ---- Environment line checks: nothing is ever hit until the checks exist. ----
uint16_t CheckStamp = 0;
int32_t CollCheckingObjects = 0;
int32_t CollIncludeBit21Faces = 0;
int32_t CollCameraFacesOnly = 0;
int32_t CollBit17FacesOnly = 0;
int32_t CollIgnoreRadius = 0;

void Coll_InitLine(SLineCheck* pCheck) {
    Stub_Record("Coll_InitLine");
    pCheck->mBest = INT_MAX;
    pCheck->mSecondBest = INT_MAX;
    pCheck->mLength = 0;
    pCheck->mpHitItem = nullptr;
    pCheck->mpHitFace = nullptr;
    pCheck->mHitModel = -1;
    pCheck->mReportZones = 0;
    pCheck->mVerticalUp = 0;
}
int32_t Coll_CheckLine(SLineCheck*, int32_t) {
    Stub_Record("Coll_CheckLine");
    return 0;
}
void Coll_CheckItemList(CItem*, SLineCheck*) { Stub_Record("Coll_CheckItemList"); }
CItem* Coll_FindItemOnLine(const CVector&, const CVector&, CVector*, CItem*, const CItem*, int32_t) {
    Stub_Record("Coll_FindItemOnLine");
    return nullptr;
}
int32_t Coll_GetGroundHeight(const CVector& point) {
    Stub_Record("Coll_GetGroundHeight");
    return point.y + (5000 << 12);  // nothing below
}

// ---- The camera's published view: members of the renderer's view point. ----
CVector& CameraPosition = ViewPoint.mPosition;
SMatrix& CameraMatrix = ViewPoint.mOrientation;

// The zone grid of the environment file.
void Zone_Build(int32_t, std::span<uint8_t>) { Stub_Record("Zone_Build"); }
void Zone_Clear(int32_t) { Stub_Record("Zone_Clear"); }

// ---- The camera, the water and the pickups as the baddy scripts reach them. ----
int32_t BossCamStationaryRadius = 0;
void CCamera::Shake(const CVector&, int32_t) { Stub_Record("CCamera::Shake"); }
int32_t WaterLevel = 0;

// ---- What the trigger system reaches: the camera's follow parameters, the direct object classes,
// pickups and backgrounds. The object classes are stand-ins that only read their position and join
// their list. ----
void CCamera::SetAngle(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetAngle", {a, f}); }
void CCamera::SetDistXZ(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetDistXZ", {a, f}); }
void CCamera::SetDistY(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetDistY", {a, f}); }
void CCamera::SetOffsetX(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetOffsetX", {a, f}); }
void CCamera::SetOffsetY(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetOffsetY", {a, f}); }
void CCamera::SetOffsetZ(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetOffsetZ", {a, f}); }
void CCamera::SetZoom(int32_t a, int32_t f) { Stub_RecordCall("CCamera::SetZoom", {a, f}); }
void CCamera::SetColijSide(int32_t a) { Stub_RecordCall("CCamera::SetColijSide", {a}); }
void CCamera::SetColijBack(int32_t a) { Stub_RecordCall("CCamera::SetColijBack", {a}); }
void CCamera::SetColijAngleSide(int32_t a) { Stub_RecordCall("CCamera::SetColijAngleSide", {a}); }
void CCamera::SetColijAngleBack(int32_t a) { Stub_RecordCall("CCamera::SetColijAngleBack", {a}); }
void CCamera::SetFixedPos(const CVector& p, int32_t f) { Stub_RecordCall("CCamera::SetFixedPos", {p.x, p.y, p.z, f}); }
void CCamera::SetFixedPosAngles(const CVector& p, const int16_t* w, int32_t f) {
    Stub_RecordCall("CCamera::SetFixedPosAngles", {p.x, p.y, p.z, w[0], w[1], w[2], w[3], f});
}
void CCamera::SetFixedFocus(const CVector& p, int32_t v, int32_t f) {
    Stub_RecordCall("CCamera::SetFixedFocus", {p.x, p.y, p.z, v, f});
}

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

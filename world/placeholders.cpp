// Placeholders for the world services, not built yet: triggers, zones, the camera, the line checks and
// the baddy. Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/item.h"
#include "world/levelscript.h"
#include "world/trig.h"
#include "world/trig_services.h"

void Zone_ClearAll() { Stub_Record("Zone_ClearAll"); }

CCamera::CCamera(CItem* pTarget) : mpTarget(pTarget) {
    Stub_Record("CCamera::CCamera");
    AddToList(&CameraList);
}
CCamera::~CCamera() = default;
void CCamera::SetMode(int32_t mode) { mMode = mode; }
int32_t CCamera::GetZoom() const { return 0; }
void CCamera::ReleaseHiddenItems() {}
void Cam_Init() { Stub_Record("Cam_Init"); }

// Level-script modules and the turret: an init that registers nothing yet.
void Level_L2a1Init(SCodeModule*) { Stub_Record("Level_L2a1Init"); }
void Level_L5a5Init(SCodeModule*) { Stub_Record("Level_L5a5Init"); }
void Level_L5a6Init(SCodeModule*) { Stub_Record("Level_L5a6Init"); }
void Level_L5a7Init(SCodeModule*) { Stub_Record("Level_L5a7Init"); }
void Level_L6a1Init(SCodeModule*) { Stub_Record("Level_L6a1Init"); }
void Level_L6a2Init(SCodeModule*) { Stub_Record("Level_L6a2Init"); }
void Level_L6a3Init(SCodeModule*) { Stub_Record("Level_L6a3Init"); }
void Turret_Register(SCodeModule*) { Stub_Record("Turret_Register"); }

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

// ---- What the trigger system reaches: the camera's follow parameters and the direct object classes
// not built yet. The object classes are stand-ins that only read their position and join their list. ----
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
CItem* Platform_Create(const uint8_t* pData, uint16_t) {
    return StandIn("CPlatform::CPlatform", pData, &EnvironmentalObjectList);
}

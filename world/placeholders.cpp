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

uint8_t RestartReached = 0;
void Trig_ClearTouched() { Stub_Record("Trig_ClearTouched"); }
void Trig_RearmCommandPoints() { Stub_Record("Trig_RearmCommandPoints"); }
void Trig_ExecutePendingLists() { Stub_Record("Trig_ExecutePendingLists"); }
void Trig_ClearCommandPoints() { Stub_Record("Trig_ClearCommandPoints"); }
void Trig_FreeTriggerFile() { Stub_Record("Trig_FreeTriggerFile"); }
void Trig_ClearRestartPoints() { Stub_Record("Trig_ClearRestartPoints"); }
void Trig_ParseTriggerFile() { Stub_Record("Trig_ParseTriggerFile"); }
void Trig_ExecuteRestart() { Stub_Record("Trig_ExecuteRestart"); }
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

// ---- The baddy, as far as its message queue goes. ----
CBaddy::CBaddy() { Stub_Record("CBaddy::CBaddy"); }
CBaddy::~CBaddy() { DeleteMessages(true, 0); }

// ---- The camera's published view: members of the renderer's view point. ----
CVector& CameraPosition = ViewPoint.mPosition;
SMatrix& CameraMatrix = ViewPoint.mOrientation;

// The zone grid of the environment file.
void Zone_Build(int32_t, std::span<uint8_t>) { Stub_Record("Zone_Build"); }
void Zone_Clear(int32_t) { Stub_Record("Zone_Clear"); }

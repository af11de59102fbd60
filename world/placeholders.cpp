// Placeholders for the world services, not built yet: the triggers, the level scripts and the baddy.
// Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/item.h"
#include "world/levelscript.h"
#include "world/pickup.h"
#include "world/trig.h"
#include "world/trig_services.h"

// ---- The camera, the water and the pickups as the baddy scripts reach them. ----
int32_t BossCamStationaryRadius = 0;
int32_t WaterLevel = 0;

// ---- What the trigger system reaches of the direct object classes not built yet: stand-ins that
// only read their position and join their list. ----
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

// The world's services as the game runs them.
#include "world/world_services.h"

#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "hero/player.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
constexpr uint32_t NoFrames = 0;

void PartPosition(CVector* pOut, CSuper* pSuper, int32_t part) {
    const SHookRecord hook{CSVector(), uint16_t(part)};
    M3dUtils_GetDynamicHookPosition(pOut, pSuper, &hook);
}

bool AddWebFluid(CPlayer* p, int32_t amount) { return p->AddWebFluid(amount); }
bool AddHealth(CPlayer* p, int32_t amount) { return p->AddHealth(amount); }
bool GiveFireWebCartridge(CPlayer* p) { return p->GiveFireWebCartridge(); }
bool SetArmour(CPlayer* p, int32_t on) { return p->SetArmour(on); }
}  // namespace

SWorldServices WorldServices = {
    Utils_GetFloorHeight,
    Utils_LineOfSight,
    Coll_CheckLine,
    Coll_FindItemOnLine,
    Utils_LineCheckItems,
    Web_TestSegmentModel,
    PartPosition,
    M3dUtils_GetDynamicHookPosition,
    DCSFX_Play,
    DCSFX_PlayPositional,
    Speech_PlayItem,
    Trig_GetNodeData,
    &NoFrames,
    &NoFrames,
    AddWebFluid,
    AddHealth,
    GiveFireWebCartridge,
    SetArmour,
};

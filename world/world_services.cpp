// The world's services as the game runs them.
#include "world/world_services.h"

#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "render/m3dutils.h"
#include "world/coll.h"
#include "world/trig.h"

namespace {
constexpr uint32_t NoFrames = 0;

void PartPosition(CVector* pOut, CSuper* pSuper, int32_t part) {
    const SHookRecord hook{CSVector(), uint16_t(part)};
    M3dUtils_GetDynamicHookPosition(pOut, pSuper, &hook);
}

// Until the hero installs his own: a segment meets nothing and no supply is taken.
int32_t NoSegmentHit(CItem*, const CVector&, const CVector&, SSegmentHit*, int32_t) { return 0; }
bool NoSupply(CPlayer*, int32_t) { return false; }
bool NoCartridge(CPlayer*) { return false; }
}  // namespace

SWorldServices WorldServices = {
    Utils_GetFloorHeight,
    Utils_LineOfSight,
    Coll_CheckLine,
    Coll_FindItemOnLine,
    Utils_LineCheckItems,
    NoSegmentHit,
    PartPosition,
    M3dUtils_GetDynamicHookPosition,
    DCSFX_Play,
    DCSFX_PlayPositional,
    Speech_PlayItem,
    Trig_GetNodeData,
    &NoFrames,
    &NoFrames,
    NoSupply,
    NoSupply,
    NoCartridge,
    NoSupply,
};

// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }

// ---- The shadow quad's placing. ----
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight) {
    Stub_RecordCall("CQuadBit::SetFromAngles",
                    {centre.x, centre.y, centre.z, angles.x, angles.y, angles.z, halfWidth, halfHeight});
}

// ---- The splat of shots and webs: it stays as laid. ----
void CSplat::Update() { Stub_Record("CSplat::Update"); }

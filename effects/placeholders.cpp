// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }

// The draws of the bit lists not built yet.

// ---- The shadow quad's placing and the burst pieces of the items. ----
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight) {
    Stub_RecordCall("CQuadBit::SetFromAngles",
                    {centre.x, centre.y, centre.z, angles.x, angles.y, angles.z, halfWidth, halfHeight});
}

// ---- What the baddies and their scripts make. ----
void Effects_Debris(const CVector&, uint32_t) { Stub_Record("Effects_Debris"); }
// ---- What the trigger system reaches. ----

// ---- What the platforms and the turret make. The ribbon keeps its points, which its owner writes. ----
void Effects_DustCloud(const CVector&, const CVector& a, const CVector& b, int32_t radius, int32_t puffs) {
    Stub_RecordCall("Effects_DustCloud", {a.x, a.y, a.z, b.x, b.y, b.z, radius, puffs});
}

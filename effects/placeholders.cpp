// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

int32_t ExplosionTrackerCount = 0;

void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }

// The draws of the bit lists not built yet.

// ---- The shadow quad's placing and the burst pieces of the items. ----
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight) {
    Stub_RecordCall("CQuadBit::SetFromAngles",
                    {centre.x, centre.y, centre.z, angles.x, angles.y, angles.z, halfWidth, halfHeight});
}
CBurstPiece::CBurstPiece(const uint8_t*, const CVector*, const CVector&, int32_t) {
    Stub_Record("CBurstPiece::CBurstPiece");
}
CBurstPiece::~CBurstPiece() = default;

// ---- The splat of shots and webs: it stays as laid. ----
void CSplat::Update() { Stub_Record("CSplat::Update"); }

// ---- What the baddies and their scripts make. ----
CBitGroup::CBitGroup(const CVector&, int32_t, int32_t, int32_t) { Stub_Record("CBitGroup::CBitGroup"); }
CBigExplosionPart::CBigExplosionPart(const CVector&, const char*, const int32_t*) {
    Stub_Record("CBigExplosionPart::CBigExplosionPart");
}
void Effects_GlowBurst(const CVector&, const int32_t*) { Stub_Record("Effects_GlowBurst"); }
void Effects_RuinEnvItem(uint32_t) { Stub_Record("Effects_RuinEnvItem"); }
void Effects_Debris(const CVector&, uint32_t) { Stub_Record("Effects_Debris"); }
void Effects_Electrify(CItem*) { Stub_Record("Effects_Electrify"); }
void Effects_StopElectrify(CItem*) { Stub_Record("Effects_StopElectrify"); }
// ---- What the trigger system reaches. ----
void Effects_CreateElectroline(uint16_t node) { Stub_RecordCall("Effects_CreateElectroline", {node}); }
void Effects_KillElectrolines(uint16_t node) { Stub_RecordCall("Effects_KillElectrolines", {node}); }
void Effects_DestroyEnvItem(CBody*, int32_t a, int32_t b) { Stub_RecordCall("Effects_DestroyEnvItem", {a, b}); }

// ---- What the platforms and the turret make. The ribbon keeps its points, which its owner writes. ----
void Fx_ShatterItem(CItem*, int32_t mode, int32_t hide) { Stub_RecordCall("Fx_ShatterItem", {mode, hide}); }
void Effects_GlowFlash(const CVector&, int32_t radius, int32_t r, int32_t g, int32_t b, int32_t points, int32_t flicker,
                       int32_t life) {
    Stub_RecordCall("Effects_GlowFlash", {radius, r, g, b, points, flicker, life});
}
void Effects_DustCloud(const CVector&, const CVector& a, const CVector& b, int32_t radius, int32_t puffs) {
    Stub_RecordCall("Effects_DustCloud", {a.x, a.y, a.z, b.x, b.y, b.z, radius, puffs});
}
void Effects_BigExplosion(const CVector& p) { Stub_RecordCall("Effects_BigExplosion", {p.x, p.y, p.z}); }

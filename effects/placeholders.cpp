// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

int32_t ExplosionTrackerCount = 0;

void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }

// The draws of the bit lists not built yet.
void Bit_DrawFlatBits(CBit**) { Stub_Record("Bit_DrawFlatBits"); }
void Bit_DrawLinked2EndedBits(CBit**) { Stub_Record("Bit_DrawLinked2EndedBits"); }
void Bit_DrawPixels(CBit**) { Stub_Record("Bit_DrawPixels"); }
void Bit_DrawPolyLines(CBit**) { Stub_Record("Bit_DrawPolyLines"); }
void Bit_DrawGPolyLines(CBit**) { Stub_Record("Bit_DrawGPolyLines"); }
void Bit_DrawGLines(CBit**) { Stub_Record("Bit_DrawGLines"); }

// ---- The shadow quad's placing and the burst pieces of the items. ----
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector& angles, int32_t halfWidth, int32_t halfHeight) {
    Stub_RecordCall("CQuadBit::SetFromAngles",
                    {centre.x, centre.y, centre.z, angles.x, angles.y, angles.z, halfWidth, halfHeight});
}
CBurstPiece::CBurstPiece(const uint8_t*, const CVector*, const CVector&, int32_t) {
    Stub_Record("CBurstPiece::CBurstPiece");
}
CBurstPiece::~CBurstPiece() = default;

// ---- What the baddies and their scripts make. ----
void Bit_SetSparkAngles(const CSVector&) { Stub_Record("Bit_SetSparkAngles"); }
void Bit_SetSparkSpread(const CVector&) { Stub_Record("Bit_SetSparkSpread"); }
void Bit_SetSparkSize(int32_t) { Stub_Record("Bit_SetSparkSize"); }
void Bit_SetSparkRGB(int32_t, int32_t, int32_t) { Stub_Record("Bit_SetSparkRGB"); }
void Bit_SetSparkFade(int32_t, int32_t, int32_t) { Stub_Record("Bit_SetSparkFade"); }
CSpark::CSpark(const CVector&, int32_t, int32_t, int32_t) { Stub_Record("CSpark::CSpark"); }
CBitGroup::CBitGroup(const CVector&, int32_t, int32_t, int32_t) { Stub_Record("CBitGroup::CBitGroup"); }
CBigExplosionPart::CBigExplosionPart(const CVector&, const char*, const int32_t*) {
    Stub_Record("CBigExplosionPart::CBigExplosionPart");
}
void Bit_SpawnFlatBitRing(const CVector&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    Stub_Record("Bit_SpawnFlatBitRing");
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
CFlatBit::~CFlatBit() = default;
void CFlatBit::Update() {}
void CFlatBit::SetAnim(int32_t group) { Stub_RecordCall("CTexturedBit::SetAnim", {group}); }
void CFlatBit::StepAnim() {}
CSmokeEmitter::CSmokeEmitter(const CVector& p, int32_t duration, int32_t sprites, int32_t r, int32_t g, int32_t b,
                             int32_t, int32_t, int32_t, int32_t) {
    Stub_RecordCall("CSmokeEmitter::CSmokeEmitter", {p.x >> 12, p.y >> 12, p.z >> 12, duration, sprites, r, g, b});
}

// ---- What the world's props make. The ring keeps the geometry it is given, which its owner reads. ----
CPolyLine::CPolyLine(int32_t segments) {
    Stub_RecordCall("CPolyLine::CPolyLine", {segments});
    if (segments <= 0) return;
    mpSegments = static_cast<SPolyLineSegment*>(Mem_NewAligned(sizeof(SPolyLineSegment) * size_t(segments), 0, 1, 0, 1));
    if (mpSegments) {
        mSegmentCount = segments;
        for (int32_t i = 0; i < segments; ++i)
            mpSegments[i] = SPolyLineSegment{};
    }
}
CPolyLine::~CPolyLine() {
    if (mpSegments) Mem_Delete(mpSegments);
}
void CPolyLine::SetSemiTransparent() { Stub_Record("CPolyLine::SetSemiTransparent"); }
CFlatBit::CFlatBit() { Stub_Record("CFlatBit::CFlatBit"); }
void CFlatBit::SetTexture(STextureEntry*) { Stub_Record("CFlatBit::SetTexture"); }
void CFlatBit::SetSemiTransparent() { Stub_Record("CFlatBit::SetSemiTransparent"); }
void CFlatBit::SetRGB(int32_t r, int32_t g, int32_t b) { Stub_RecordCall("CFlatBit::SetRGB", {r, g, b}); }
void CFlatBit::SetPosition(const CVector& p) { Stub_RecordCall("CFlatBit::SetPosition", {p.x, p.y, p.z}); }
void Effects_GlowFlash(const CVector&, int32_t radius, int32_t r, int32_t g, int32_t b, int32_t points, int32_t flicker,
                       int32_t life) {
    Stub_RecordCall("Effects_GlowFlash", {radius, r, g, b, points, flicker, life});
}
void Effects_DustCloud(const CVector&, const CVector& a, const CVector& b, int32_t radius, int32_t puffs) {
    Stub_RecordCall("Effects_DustCloud", {a.x, a.y, a.z, b.x, b.y, b.z, radius, puffs});
}
void Effects_BigExplosion(const CVector& p) { Stub_RecordCall("Effects_BigExplosion", {p.x, p.y, p.z}); }

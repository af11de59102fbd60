// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

int32_t ExplosionTrackerCount = 0;
SDomeRingView* ActiveDomeRing = nullptr;
void* BitDisplayTable = nullptr;

void Bit_Init() { Stub_Record("Bit_Init"); }
void Bit_UpdateAll() { Stub_Record("Bit_UpdateAll"); }
void Bit_Reap() { Stub_Record("Bit_Reap"); }
void Bit_Display() { Stub_Record("Bit_Display"); }
void Bit_DeleteAll() { Stub_Record("Bit_DeleteAll"); }
void Bit_DeleteDisplayTable() { Stub_Record("Bit_DeleteDisplayTable"); }
void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }
void Screen_UpdateFade() { Stub_Record("Screen_UpdateFade"); }
void Screen_DrawFade() { Stub_Record("Screen_DrawFade"); }
void Screen_ResetFade() { Stub_Record("Screen_ResetFade"); }
void Screen_StartBoxWipe(int32_t, int32_t) { Stub_Record("Screen_StartBoxWipe"); }
void Screen_DrawBoxWipe() { Stub_Record("Screen_DrawBoxWipe"); }
void Screen_GreyOutFrame() { Stub_Record("Screen_GreyOutFrame"); }
void Screen_DrawTargetMarker() { Stub_Record("Screen_DrawTargetMarker"); }
void Screen_DrawWorldMarker() { Stub_Record("Screen_DrawWorldMarker"); }

// The texture groups the Spool manager reads and asks to rebind.
const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS] = {};
void Bit_LoadTextureGroups() { Stub_Record("Bit_LoadTextureGroups"); }

// ---- The shadow quad and the burst pieces of the items. ----
CQuadBit::CQuadBit() { Stub_Record("CQuadBit::CQuadBit"); }
CQuadBit::~CQuadBit() { Stub_Record("CQuadBit::~CQuadBit"); }
void* CQuadBit::operator new(size_t size) noexcept { return Mem_NewObject(size); }
void CQuadBit::operator delete(void* p) { Mem_DeleteObject(p); }
void CQuadBit::SetTexture(int32_t, int32_t) { Stub_Record("CQuadBit::SetTexture"); }
void CQuadBit::SetSemiTransparent() { Stub_Record("CQuadBit::SetSemiTransparent"); }
// Keeps what it was given, so that the shadow's placing can be checked before the quads are drawn.
void CQuadBit::SetFromAngles(const CVector& centre, const CSVector&, int32_t halfWidth, int32_t) {
    mCentre = centre;
    mHalfWidth = halfWidth;
}
void CQuadBit::SetGrey(int32_t level) { mGrey = level; }
CBurstPiece::CBurstPiece(const uint8_t*, const CVector*, const CVector&, int32_t) {
    Stub_Record("CBurstPiece::CBurstPiece");
}
CBurstPiece::~CBurstPiece() = default;

// The tailed boss's tail in the showcase: the boss's own tube (bosses/vespator), on the character's hidden
// tail parts when its model has them.
#include "bosses/vespator/vespator.h"
#include "frontend/shell/showcase.h"
#include "render/m3dutils.h"
#include "render/spool.h"

namespace {
constexpr int32_t TAIL_LAST_PART = 23;

CVector ShowcaseHook(CSuper& owner, int32_t part, const CSVector& offset) {
    const SHookRecord hook{offset, uint16_t(part)};
    CVector v;
    M3dUtils_GetDynamicHookPosition(&v, &owner, &hook);
    return v;
}
bool HasTailParts(const CSuper* pSuper) {
    return pSuper->mRegion < MAXPSXS && int32_t(PSXRegions[pSuper->mRegion].mPartCount) > TAIL_LAST_PART;
}
}  // namespace

SVespatorTailMesh CShellCharacter::TailMesh() {
    return {mTailBody, mpTailModel, mpTailColours, mTailModelCount, mTailControl, mTailPoints};
}

void CShellCharacter::BuildTailModel() { VespatorTail_Build(TailMesh(), mpLighting); }  // the type's own record

void CShellCharacter::ReleaseTail() { VespatorTail_Release(TailMesh()); }

void CShellCharacter::UpdateTailPoints() {
    if (HasTailParts(this)) VespatorTail_UpdatePoints(TailMesh(), *this, ShowcaseHook);
}

void CShellCharacter::DrawTail() {
    if (HasTailParts(this)) VespatorTail_Draw(TailMesh(), *this, ShowcaseHook);
}

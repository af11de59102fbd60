// The ease quad.
#include "effects/fx_easequad.h"

#include "core/util/rand.h"

namespace {
constexpr int32_t WEBSPLAT_GROUP = 6;
constexpr int32_t TARGET_BASE = 30, TARGET_SPREAD = 20;
}  // namespace

CXennyEaseQuad::CXennyEaseQuad(const CVector& point, const CSVector& normal) {
    mType = BIT_TYPE;
    SetTexture(WEBSPLAT_GROUP, 0);
    SetAdditive();
    SetRGB(59, 11, 55);
    Lay(point, normal);
    Update();
}

void CXennyEaseQuad::Lay(const CVector& centre, const CSVector& normal) {
    SetFromNormalAndRoll(centre, normal, 1, 1, Rand_Int(4096));
    mCentre = centre;
    // Corner 1 is centre + a - b and corner 2 centre - a + b, corner 0 centre - a - b.
    mHalfEdge[0] = (mCorner[0] - mPos) / 2;
    mHalfEdge[1] = (mCorner[1] - mPos) / 2;
}

void CXennyEaseQuad::Update() {
    if (mAge == 0) mTargetSize = TARGET_BASE + Rand_Int(TARGET_SPREAD);
    mSize += (mTargetSize - mSize) / 2;
    const CVector a = mHalfEdge[0] * mSize, b = mHalfEdge[1] * mSize;
    SetCorners(mCentre - a - b, mCentre + a - b, mCentre - a + b, mCentre + a + b);
    if (++mAge <= EASE_FRAMES) return;
    SetAdditive();
    Bit_FadeColour(mColour, FADE_STEP);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

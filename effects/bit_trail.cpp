// Two-ended sprites and the trails built of them: the ring of past positions, the protected segments, the
// fading trail and the draw of the list as joined strips.
#include <cmath>
#include <cstdint>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"

namespace {
constexpr size_t STRIP_PRIM_BYTES = 40;
constexpr uint32_t SEMI_TRANSPARENT = 0x02000000u;
constexpr int32_t GROUP_RIBBON = 2;
constexpr int32_t TRAIL_MAX_POINTS = 1 << 20;  // far beyond any trail; keeps the ring's size in range

struct SPoint2 {
    int64_t x = 0, y = 0;
};
struct SEdge {
    SPoint2 mPlus, mMinus;
};

// Half the strip's width on screen at a view depth, at least 2 pixels.
int64_t HalfWidth(int32_t size, uint8_t frameWidth, int32_t depth) {
    const uint32_t full = uint32_t(int32_t(size) * frameWidth) / uint32_t(depth);
    return full / 2 < 2 ? 2 : int64_t(full / 2);
}

SEdge EdgeAt(const SPoint2& at, int64_t dx, int64_t dy, int64_t halfWidth, int64_t length) {
    const int64_t ox = dy * halfWidth / length, oy = -dx * halfWidth / length;
    return {{at.x + ox, at.y + oy}, {at.x - ox, at.y - oy}};
}

int64_t ScreenLength(int64_t dx, int64_t dy) {
    const int64_t squared = dx * dx + dy * dy;
    if (squared <= INT32_MAX) return Math_Sqrt(int32_t(squared));
    return int64_t(std::sqrt(double(squared)));
}
}  // namespace

CLinked2EndedBit::CLinked2EndedBit() { AddToList(&Linked2EndedBitList); }

CLinked2EndedBit::~CLinked2EndedBit() { RemoveFromList(&Linked2EndedBitList); }

void CBitTrailSegment::Update() { Bit_StepAnim(*this); }

CBitTrail::CBitTrail(const CVector& start, int32_t segments, int32_t spacing, int32_t segmentGroup,
                     int32_t firstGroup, int16_t size, int32_t semiTransparent) {
    const int64_t points = int64_t(segments) * (int64_t(spacing) - 1) + 1;
    if (segments < 0 || spacing < 1 || points > TRAIL_MAX_POINTS) {
        Sys_Assert("Bad trail of %d segments spaced %d", int(segments), int(spacing));
        return;
    }
    mpPoints = static_cast<CVector*>(Mem_NewAligned(sizeof(CVector) * size_t(points), 0, 1, 0, 1));
    if (segments > 0)
        mpSegments = static_cast<CBitTrailSegment**>(
            Mem_NewAligned(sizeof(CBitTrailSegment*) * size_t(segments), 0, 1, 0, 1));
    if (!mpPoints || (segments > 0 && !mpSegments)) {
        if (mpPoints) Mem_Delete(mpPoints);
        if (mpSegments) Mem_Delete(mpSegments);
        mpPoints = nullptr;
        mpSegments = nullptr;
        return;
    }
    mPointsPerSegment = spacing - 1;
    mNumPoints = int32_t(points);
    mNumSegments = segments;
    for (int32_t i = 0; i < mNumPoints; ++i)
        mpPoints[i] = start;
    // Made from the last down so that segment 0 comes first in the list.
    for (int32_t i = segments - 1; i >= 0; --i) {
        CBitTrailSegment* p = new CBitTrailSegment;
        mpSegments[i] = p;
        if (!p) continue;
        p->mProtected = 1;
        p->SetAnim(i == 0 ? firstGroup : segmentGroup);
        if (i == 0) p->mDrawFlags |= CLinked2EndedBit::END_CHAIN_START;
        p->mSize = size;
        if (semiTransparent) p->SetSemiTransparent();
    }
}

CBitTrail::~CBitTrail() {
    for (int32_t i = 0; i < mNumSegments; ++i)
        delete mpSegments[i];
    if (mpSegments) Mem_Delete(mpSegments);
    if (mpPoints) Mem_Delete(mpPoints);
}

void CBitTrail::SetSize(int16_t size) {
    for (int32_t i = 0; i < mNumSegments; ++i)
        if (mpSegments[i]) mpSegments[i]->mSize = size;
}

void CBitTrail::AddPoint(const CVector& point) {
    if (mNumPoints < 1) return;
    if (++mHeadIndex >= mNumPoints) mHeadIndex = 0;
    mpPoints[mHeadIndex] = point;
    int32_t index = mHeadIndex;
    for (int32_t i = mNumSegments - 1; i >= 0; --i) {
        CBitTrailSegment* p = mpSegments[i];
        if (p) p->mEnd1 = mpPoints[index];
        index -= mPointsPerSegment;
        if (index < 0) index += mNumPoints;
        if (p) p->mEnd0 = mpPoints[index];
    }
}

CFadingBitTrail::CFadingBitTrail(const CVector& start, int32_t segments, int32_t r, int32_t g, int32_t b)
    : CBitTrail(start, segments, 2, GROUP_RIBBON, GROUP_RIBBON, 400, 1) {
    for (int32_t i = 0; i < mNumSegments; ++i) {
        CBitTrailSegment* p = mpSegments[i];
        if (!p) continue;
        const int32_t l = mNumSegments - i - 1;
        p->SetRGB(r - (r / mNumSegments) * l, g - (g / mNumSegments) * l, b - (b / mNumSegments) * l);
        p->mFadeStep = 8;
    }
}

void CFadingBitTrail::Update() {
    if (!mReleased) return;
    bool allBlack = true;
    for (int32_t i = 0; i < mNumSegments; ++i)
        if (mpSegments[i] && !mpSegments[i]->FadeOut(0)) allBlack = false;
    if (allBlack) Die();
}

void Bit_DrawLinked2EndedBits(CBit** ppList) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    const float toDisplayX = float(DisplayWidth) / float(GteProjection.Width);
    const float toDisplayY = float(DisplayHeight) / float(GteProjection.Height);
    const int32_t nearLimit = RenderView.mNear, farLimit = RenderView.mFar;
    // The first bit starts from its own first end whether or not it carries the start flag.
    bool startNeeded = true;
    SPoint2 previousEnd;
    SEdge previousEdge, chainFirstEdge;
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CLinked2EndedBit& bit = *static_cast<const CLinked2EndedBit*>(pBit);
        const uint8_t* pFrame = bit.mpCurrentFrame;
        if (!pFrame) {
            startNeeded = true;
            continue;
        }
        const bool starts = (bit.mDrawFlags & CLinked2EndedBit::END_CHAIN_START) || startNeeded;
        SPoint2 start = previousEnd;
        int64_t startHalf = 0;
        if (starts) {
            const SBitProjection p0 = Bit_Project(bit.mEnd0);
            if (p0.mZ < nearLimit || p0.mZ > farLimit) {
                startNeeded = true;
                continue;
            }
            start = {p0.mX, p0.mY};
            startHalf = HalfWidth(bit.mSize, pFrame[2], p0.mZ);
        }
        const SBitProjection p1 = Bit_Project(bit.mEnd1);
        if (!Bit_TakePrimRoom(STRIP_PRIM_BYTES)) return;
        if (p1.mZ < nearLimit || p1.mZ > farLimit) {
            Bit_GiveBackPrimRoom(STRIP_PRIM_BYTES);
            startNeeded = true;
            continue;
        }
        const int64_t endHalf = HalfWidth(bit.mSize, pFrame[2], p1.mZ);
        const SPoint2 end = {p1.mX, p1.mY};
        const int64_t dx = end.x - start.x, dy = end.y - start.y;
        const int64_t length = ScreenLength(dx, dy);
        if (length == 0) {
            startNeeded = true;
            continue;
        }
        const SEdge startEdge = starts ? EdgeAt(start, dx, dy, startHalf, length) : previousEdge;
        if (bit.mDrawFlags & CLinked2EndedBit::END_CHAIN_START) chainFirstEdge = startEdge;
        const SEdge endEdge = (bit.mDrawFlags & CLinked2EndedBit::END_CHAIN_CLOSE)
                                  ? chainFirstEdge
                                  : EdgeAt(end, dx, dy, endHalf, length);
        const SPoint2 *c0 = &startEdge.mPlus, *c1 = &endEdge.mPlus, *c2 = &startEdge.mMinus, *c3 = &endEdge.mMinus;
        switch (bit.mDrawFlags & (CLinked2EndedBit::END_MIRRORED | CLinked2EndedBit::END_TURNED)) {
            case CLinked2EndedBit::END_MIRRORED:
                c0 = &startEdge.mMinus, c1 = &endEdge.mMinus, c2 = &startEdge.mPlus, c3 = &endEdge.mPlus;
                break;
            case CLinked2EndedBit::END_TURNED:
                c0 = &endEdge.mMinus, c1 = &endEdge.mPlus, c2 = &startEdge.mMinus, c3 = &startEdge.mPlus;
                break;
            case CLinked2EndedBit::END_MIRRORED | CLinked2EndedBit::END_TURNED:
                c0 = &endEdge.mPlus, c1 = &endEdge.mMinus, c2 = &startEdge.mPlus, c3 = &startEdge.mMinus;
                break;
            default: break;
        }
        const STextureEntry* pTexture = Bit_FrameTexture(pFrame);
        if (pTexture) {
            const bool additive = bit.mColour & SEMI_TRANSPARENT;
            BitSetTexture(int32_t(pTexture->mHandle), additive ? 2 : 0);
            const uint32_t colour = Bit_ToArgb(bit.mColour, additive ? 0x80 : 0xFF);
            const SPoint2* corners[4] = {c0, c1, c2, c3};
            static constexpr float U[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            static constexpr float V[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            SPCPerspVertex v[4];
            for (int32_t i = 0; i < 4; ++i)
                v[i] = {float(corners[i]->x) * toDisplayX, float(corners[i]->y) * toDisplayY, p1.mRhw, U[i], V[i],
                        colour};
            BitDrawTexQuad(v[0], v[1], v[2], v[3]);
        }
        previousEnd = end;
        previousEdge = endEdge;
        startNeeded = false;
    }
}

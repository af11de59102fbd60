// Lines in the world: flat and shaded polylines, the single shaded line and its falling streak, and the
// draws of their three lists.
#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"

namespace {
constexpr size_t POLYLINE_PRIM_BYTES = 24, GPOLYLINE_PRIM_BYTES = 28, GLINE_PRIM_BYTES = 28;
constexpr uint32_t LINE_SEMI_TRANSPARENT = 0x02000000u;
constexpr int32_t UNTEXTURED_HANDLE = 1;
constexpr float GLINE_DEPTH_OFFSET = 7.0710726f;

// The points of a chain of 1 to 99, each at the origin in the colour given; null for any other count,
// which is refused rather than allocated.
SPolyLinePoint* NewPoints(int32_t count, uint32_t colour, const char* pBadCount) {
    if (count < 1 || count > POLYLINE_MAX_POINTS) {
        Sys_Assert("%s", pBadCount);
        return nullptr;
    }
    auto* pPoints = static_cast<SPolyLinePoint*>(Mem_NewAligned(sizeof(SPolyLinePoint) * size_t(count), 0, 1, 0, 1));
    if (!pPoints) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        pPoints[i] = {CVector(), colour};
    return pPoints;
}

struct SFloatPoint {
    float mX, mY, mRhw;
};
SFloatPoint FloatPoint(const CVector& p) {
    SFloatPoint out{};
    out.mRhw = Bit_FloatRhw(p, &out.mX, &out.mY);
    return out;
}

// Both chain draws: segment by segment from mStart through the points; shaded takes the start colour of
// each segment from mLineColour or the point before.
template <typename TLine>
void DrawChains(CBit** ppList, size_t primBytes, bool shaded) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const TLine& line = *static_cast<const TLine*>(pBit);
        if (!line.mpPoints) continue;
        CVector from = line.mStart;
        uint32_t fromColour = 0;
        if constexpr (requires { line.mLineColour; }) fromColour = line.mLineColour;
        for (int32_t i = 0; i < line.mNumPoints; ++i) {
            const SPolyLinePoint& to = line.mpPoints[i];
            if (!Bit_TakePrimRoom(primBytes)) return;
            const uint32_t startColour = shaded ? fromColour : to.mColour;
            const bool semi = startColour & LINE_SEMI_TRANSPARENT;
            const uint32_t alpha = semi ? 0x80 : 0xFF;
            const SFloatPoint a = FloatPoint(from), b = FloatPoint(to.mPos);
            if (a.mRhw > 0.0f && b.mRhw > 0.0f) {
                BitSetTexture(UNTEXTURED_HANDLE, semi ? 2 : 0);
                BitDrawLine(a.mX, a.mY, a.mRhw, Bit_ToArgb(startColour, alpha), b.mX, b.mY, b.mRhw,
                            Bit_ToArgb(to.mColour, alpha), 1.0f);
            }
            from = to.mPos;
            fromColour = to.mColour;
        }
    }
}
}  // namespace

CPolyLine::CPolyLine(int32_t points) {
    mpPoints = NewPoints(points, 0x40FFFFFFu, "Bad numsegs sent to polyline constructor");
    if (mpPoints) mNumPoints = points;
    AddToList(&PolyLineList);
}

CPolyLine::~CPolyLine() {
    if (mpPoints) Mem_Delete(mpPoints);
    RemoveFromList(&PolyLineList);
}

void CPolyLine::SetSemiTransparent() {
    for (int32_t i = 0; i < mNumPoints; ++i)
        mpPoints[i].mColour |= LINE_SEMI_TRANSPARENT;
}

CGPolyLine::CGPolyLine(int32_t points) {
    mpPoints = NewPoints(points, 0x50FFFFFFu, "Bad numsegs sent to gpolyline constructor");
    if (mpPoints) mNumPoints = points;
    AddToList(&GPolyLineList);
}

CGPolyLine::~CGPolyLine() {
    if (mpPoints) Mem_Delete(mpPoints);
    RemoveFromList(&GPolyLineList);
}

void CGPolyLine::SetSemiTransparent() {
    for (int32_t i = 0; i < mNumPoints; ++i)
        mpPoints[i].mColour |= LINE_SEMI_TRANSPARENT;
    mLineColour |= LINE_SEMI_TRANSPARENT;
}

void CGPolyLine::SetLine(const CVector& start, const CVector& end) {
    mStart = start;
    if (mNumPoints < 1) return;
    const CVector step((end.x - start.x) / mNumPoints, (end.y - start.y) / mNumPoints,
                       (end.z - start.z) / mNumPoints);
    CVector point = start;
    for (int32_t i = 0; i < mNumPoints; ++i) {
        point += step;
        mpPoints[i].mPos = point;
    }
}

CGLine::CGLine() { AddToList(&GLineList); }

CGLine::~CGLine() { RemoveFromList(&GLineList); }

void CGLine::SetStartRGB(int32_t r, int32_t g, int32_t b) {
    mStartColour = (mStartColour & 0xFF000000u) | uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 |
                   uint32_t(b & 0xFF) << 16;
}

void CGLine::SetEndRGB(int32_t r, int32_t g, int32_t b) {
    mEndColour = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

CMovingGLine::CMovingGLine(const CVector& position, const CVector& velocity, int32_t lifetime, int32_t gravity) {
    mEnd0 = mEnd1 = position;
    mVel = velocity;
    mLifetime = uint16_t(lifetime);
    mAcc.y = gravity << 12;
    mLastTick = GameTicks;
}

void CMovingGLine::Update() {
    const uint32_t now = GameTicks;
    const uint32_t elapsed = now - mLastTick;
    if (mLifetime < elapsed) {
        Die();
        return;
    }
    mLifetime = uint16_t(mLifetime - elapsed);
    mLastTick = now;
    mVel.y += mAcc.y;
    mEnd1 = mEnd0;
    mEnd0 += mVel * int32_t(elapsed);
}

void Bit_DrawPolyLines(CBit** ppList) { DrawChains<CPolyLine>(ppList, POLYLINE_PRIM_BYTES, false); }

void Bit_DrawGPolyLines(CBit** ppList) { DrawChains<CGPolyLine>(ppList, GPOLYLINE_PRIM_BYTES, true); }

void Bit_DrawGLines(CBit** ppList) {
    CurrentFloatMatrix = ViewProjFloatMatrix;
    const float toDisplayX = float(DisplayWidth) / float(GteProjection.Width);
    const float toDisplayY = float(DisplayHeight) / float(GteProjection.Height);
    const int32_t nearLimit = RenderView.mNear, farLimit = RenderView.mFar;
    for (CBit* pBit = *ppList; pBit; pBit = pBit->mpNext) {
        const CGLine& line = *static_cast<const CGLine*>(pBit);
        const SBitProjection a = Bit_Project(line.mEnd0);
        if (a.mZ < nearLimit || a.mZ > farLimit) continue;
        const SBitProjection b = Bit_Project(line.mEnd1);
        if (b.mZ < nearLimit || b.mZ > farLimit) continue;
        if (!Bit_TakePrimRoom(GLINE_PRIM_BYTES)) return;
        if ((a.mZ < b.mZ ? a.mZ : b.mZ) - int32_t(line.mDepthBias) < nearLimit) continue;
        if (!(a.mRhw > 0.0f && b.mRhw > 0.0f)) continue;
        const bool semi = line.mStartColour & LINE_SEMI_TRANSPARENT;
        const uint32_t alpha = semi ? 0x80 : 0xFF;
        BitSetTexture(UNTEXTURED_HANDLE, semi ? 2 : 0);
        BitDrawLine(float(a.mX) * toDisplayX, float(a.mY) * toDisplayY, a.mRhw - GLINE_DEPTH_OFFSET,
                    Bit_ToArgb(line.mStartColour, alpha), float(b.mX) * toDisplayX, float(b.mY) * toDisplayY,
                    b.mRhw - GLINE_DEPTH_OFFSET, Bit_ToArgb(line.mEndColour, alpha), 2.0f);
    }
}

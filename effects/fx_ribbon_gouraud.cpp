// Gouraud ribbons: a strip coloured along its centre line and fading to black at its edges, drawn
// additive from both sides, with an optional smear back to where it was two draws earlier.
#include <algorithm>
#include <cstdlib>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"

const uint32_t* FxFrameCount = nullptr;
const uint32_t* FxLevelFrameCount = nullptr;

namespace {
constexpr uint32_t GOURAUD_QUAD_BYTES = 36;
constexpr uint32_t EDGE_COLOUR = 0x80000000u;  // black at alpha 0x80

struct SScreenEntry {
    int32_t mPacked;
    int32_t mPerpX, mPerpY;  // 64 = unit
    int32_t mZ;
    int32_t mHalfWidth;  // screen units
    bool mOff;
    float mRhw;
};
// Shared by every gouraud ribbon's draw.
SScreenEntry RibbonScreenTable[GouraudRibbon::SCREEN_TABLE];

int32_t PackedX(int32_t packed) { return int16_t(packed & 0xFFFF); }
int32_t PackedY(int32_t packed) { return int16_t(uint32_t(packed) >> 16); }

void Perpendicular(const SScreenEntry& a, const SScreenEntry& b, int32_t& x, int32_t& y) {
    x = y = 0;
    if (a.mOff || b.mOff) return;
    const int32_t dy = PackedY(b.mPacked) - PackedY(a.mPacked);
    const int32_t dx = (PackedX(b.mPacked) - PackedX(a.mPacked)) * 320 / 512;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t length = std::max(ax, ay) + std::min(ax, ay) / 2;
    if (length < 2) return;
    x = (dy * 64 / length) * 512 / 320;
    y = -dx * 64 / length;
}

SPCPerspVertex Vertex(int32_t x, int32_t y, float rhw, uint32_t colour) {
    return {float(x) * Fx_ScaleX(), float(y) * Fx_ScaleY(), rhw, 0, 0, colour};
}

void DrawBothWays(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                  const SPCPerspVertex& d) {
    BitDrawTexQuad(a, b, c, d);
    BitDrawTexQuad(a, c, b, d);
}

uint32_t PointColour(const SRibbonPoint& p) { return 0x80000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }
}  // namespace

GouraudRibbon::GouraudRibbon(int32_t points, int32_t leaveTrail) {
    if (points < MIN_POINTS) Sys_Assert("NumPoints must be at least 2");
    if (points > MAX_POINTS) Sys_Assert("NumPoints too big for buffer.");
    if (leaveTrail != 0 && leaveTrail != 1) Sys_Assert("LeaveTrail must be 0 or 1");
    mLeaveTrail = leaveTrail;
    // A ribbon outside the limits is refused: the shared screen table has room for no more.
    if (points < MIN_POINTS || points > MAX_POINTS) return;
    mPoints = static_cast<SRibbonPoint*>(Mem_NewAligned(sizeof(SRibbonPoint) * size_t(points), 0, 1, 0, 1));
    if (!mPoints) return;
    for (int32_t i = 0; i < points; ++i)
        mPoints[i] = SRibbonPoint{};
    mNumPoints = points;
}

GouraudRibbon::~GouraudRibbon() {
    if (mPoints) Mem_Delete(mPoints);
}

void GouraudRibbon::SetRGB(int32_t r, int32_t g, int32_t b) {
    for (int32_t i = 0; i < mNumPoints; ++i) {
        mPoints[i].r = uint8_t(r);
        mPoints[i].g = uint8_t(g);
        mPoints[i].b = uint8_t(b);
    }
}

void GouraudRibbon::SetWidth(int32_t width) {
    for (int32_t i = 0; i < mNumPoints; ++i)
        mPoints[i].mWidth = uint16_t(width);
}

void GouraudRibbon::Draw() {
    if (mNumPoints > SCREEN_TABLE) {
        Sys_Assert("More GouraudRibbon points than planned for.");
        return;
    }
    if (mNumPoints < MIN_POINTS) return;
    const int32_t n = mNumPoints;
    Fx_LoadViewMatrix();
    for (int32_t i = 0; i < n; ++i) {
        SScreenEntry& e = RibbonScreenTable[i];
        const SFxProjected p = Fx_Project(mPoints[i].mPos);
        e.mPacked = int32_t(uint32_t(p.mY) << 16 | uint32_t(p.mX & 0xFFFF));
        e.mZ = p.mZ;
        e.mOff = p.mZ < RenderView.mNear || p.mZ > RenderView.mFar;
        if (!e.mOff) e.mHalfWidth = mPoints[i].mWidth * 400 / p.mZ;
        e.mRhw = p.mRhw;
    }
    int32_t px[SCREEN_TABLE], py[SCREEN_TABLE];  // segment s from entry s to s + 1
    for (int32_t s = 0; s + 1 < n; ++s)
        Perpendicular(RibbonScreenTable[s], RibbonScreenTable[s + 1], px[s], py[s]);
    for (int32_t i = 0; i < n; ++i) {
        SScreenEntry& e = RibbonScreenTable[i];
        if (i == 0) {
            e.mPerpX = px[0], e.mPerpY = py[0];
        } else if (i == n - 1) {
            e.mPerpX = px[i - 1], e.mPerpY = py[i - 1];
        } else {
            e.mPerpX = (px[i - 1] + px[i]) / 2;
            e.mPerpY = (py[i - 1] + py[i]) / 2;
        }
    }
    BitSetTexture(1, 2);
    const auto perpOn = [](const SScreenEntry& e) { return e.mPerpX != 0 || e.mPerpY != 0; };
    for (int32_t i = 1; i < n; ++i) {
        const SScreenEntry &a = RibbonScreenTable[i - 1], &b = RibbonScreenTable[i];
        if (!perpOn(a) || !perpOn(b)) continue;
        const bool inFront = a.mRhw > 0 && b.mRhw > 0;
        const uint32_t ca = PointColour(mPoints[i - 1]), cb = PointColour(mPoints[i]);
        const SPCPerspVertex centreA = Vertex(PackedX(a.mPacked), PackedY(a.mPacked), a.mRhw, ca);
        const SPCPerspVertex centreB = Vertex(PackedX(b.mPacked), PackedY(b.mPacked), b.mRhw, cb);
        if (mLeaveTrail > 2) {
            if (!Fx_TakePrimitive(GOURAUD_QUAD_BYTES)) break;
            const int32_t oa = mPoints[i - 1].mOlder, ob = mPoints[i].mOlder;
            if (inFront)
                DrawBothWays(Vertex(PackedX(ob), PackedY(ob), b.mRhw, EDGE_COLOUR),
                             Vertex(PackedX(oa), PackedY(oa), a.mRhw, EDGE_COLOUR), centreB, centreA);
        }
        if (!Fx_TakePrimitive(2 * GOURAUD_QUAD_BYTES)) break;
        if (!inFront) continue;
        for (int32_t sign : {1, -1}) {
            const auto corner = [&](const SScreenEntry& e) {
                return Vertex(PackedX(e.mPacked) + sign * ((e.mPerpX * e.mHalfWidth) >> 6),
                              PackedY(e.mPacked) + sign * ((e.mPerpY * e.mHalfWidth) >> 6), e.mRhw, EDGE_COLOUR);
            };
            DrawBothWays(corner(a), corner(b), centreA, centreB);
        }
    }
    if (mLeaveTrail == 0) return;
    for (int32_t i = 0; i < n; ++i) {
        SRibbonPoint& p = mPoints[i];
        const int32_t now = RibbonScreenTable[i].mPacked;
        p.mOlder = mLeaveTrail == 1 ? now : p.mNewer;
        p.mNewer = now;
    }
    ++mLeaveTrail;
}

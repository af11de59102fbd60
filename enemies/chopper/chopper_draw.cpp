// The frame draw of the module's control objects, on the console's 512 x 240 screen: the searchlight's
// pool (which also tells whether the hero stands in it), the sniper's reticle and the missile's marker.
#include <algorithm>

#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/util/utils.h"
#include "enemies/chopper/chopper.h"
#include "enemies/chopper/chopper_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/hud_draw.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "world/base/object_types.h"

namespace {
constexpr int32_t UNTEXTURED = 1;
constexpr int32_t NEAR_DEPTH = 200;
constexpr float POOL_LAYER = 5.0f;
constexpr float RETICLE_LAYER = 6.0f, SHADE_LAYER = 5.0f, MARKER_LAYER = 6.0f;
// Both share the same RGB and differ only in the top byte, so the outer band fades from the pool's
// tint to nothing without shifting hue.
constexpr uint32_t POOL_COLOUR = 0x4F808060u, POOL_EDGE = 0x00808060u;

SPCScreenVertex Corner(float x, float y, float u, float v, uint32_t colour) {
    return {Hud_ScreenX(x), Hud_ScreenY(y), u, v, colour};
}
SPCScreenVertex Corner(const SChopperScreenPoint& p, uint32_t colour) {
    return Corner(float(p.x), float(p.y), 0.0f, 0.0f, colour);
}
// y goes in the high half and x in the low. The mask keeps a negative x from overwriting y: x =
// -1, y = 2 packs to 0x0002FFFF.
int32_t Pack(const SChopperScreenPoint& p) { return int32_t(uint32_t(p.y) << 16 | (uint32_t(p.x) & 0xFFFF)); }

// A quad (top-left, top-right, bottom-left, bottom-right; a triangle repeats its last corner) turned to
// face the viewer whichever way round its corners came: the device drops the other side.
void DrawQuad(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c, const SPCScreenVertex& d,
              float layer) {
    // The cross product of the edges a-b and a-c gives the winding. With y down, (0,0), (10,0),
    // (0,10) yields +100 and keeps its order; a negative result swaps left with right in both
    // rows, which leaves the same shape.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f)
        HudBackEnd.mpDrawQuad(b, a, d, c, layer);
    else
        HudBackEnd.mpDrawQuad(a, b, c, d, layer);
}

// A line of width 2 as a thin quad.
void DrawLine(float x0, float y0, float x1, float y1, uint32_t colour) {
    // The widening goes along the axis the line runs least in, so it never collapses: a run of 32
    // across and 16 up is offset by one pixel above and below.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    const float ox = steep ? 1.0f : 0.0f, oy = steep ? 0.0f : 1.0f;
    DrawQuad(Corner(x0 - ox, y0 - oy, 0, 0, colour), Corner(x1 - ox, y1 - oy, 1, 0, colour),
             Corner(x0 + ox, y0 + oy, 0, 1, colour), Corner(x1 + ox, y1 + oy, 1, 1, colour), MARKER_LAYER);
}
}  // namespace

// Camera-relative whole units through the camera's rotation, as the effects project, onto the console's
// screen.
SChopperScreenPoint Chopper_Project(const CVector& point) {
    SMatrix rotation{};
    DCRender_ProjectionRotation(ViewPoint.mOrientation, rotation);
    Gte_SetRotMatrix(&rotation);
    // The camera position is subtracted below, so a translation left in the shared registers would
    // shift the point a second time. Points behind the camera are not rejected here; the depth is
    // returned for callers to test.
    Gte_ClearTransVector();
    const CVector relative((point.x >> 12) - ViewPoint.mPosition.x, (point.y >> 12) - ViewPoint.mPosition.y,
                           (point.z >> 12) - ViewPoint.mPosition.z);
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    return {GteRegs.MAC.x, GteRegs.MAC.y, GteRegs.MAC.z};
}

void Chopper_Render(CItem* p) {
    if (!p) return;
    if (p->mType == SEARCHLIGHT) static_cast<CSearchlight*>(p)->Render();
    if (p->mType == SNIPERTARGET) static_cast<CSniperTarget*>(p)->Render();
    if (p->mType == CHOPPERTARGET) static_cast<CChopperTarget*>(p)->Render();
}

void CSearchlight::Render() {
    if (!mHasPath) return;
    const SChopperScreenPoint centre = Chopper_Project(mPoolCentre);
    // Nothing drawn, nothing seen: a flag kept from an old frame would keep the shots coming.
    mSpotted = 0;
    if (centre.depth < NEAR_DEPTH) return;
    const CPlayer* pHero = Hero_Get();
    const SChopperScreenPoint hero = pHero ? Chopper_Project(pHero->mPos) : SChopperScreenPoint{0, 0, 0};
    HudBackEnd.mpSetTexture(UNTEXTURED, 1);
    SChopperScreenPoint inner[SEARCHLIGHT_RING + 1], outer[SEARCHLIGHT_RING + 1];
    for (int32_t k = 0; k < SEARCHLIGHT_RING; ++k) {
        inner[k] = Chopper_Project(mInner[k]);
        outer[k] = Chopper_Project(mOuter[k]);
    }
    // Repeating the first point in the extra slot lets segment 31 read k + 1 and close the ring.
    inner[SEARCHLIGHT_RING] = inner[0];
    outer[SEARCHLIGHT_RING] = outer[0];
    for (int32_t k = 0; k < SEARCHLIGHT_RING; ++k) {
        const SChopperScreenPoint &i0 = inner[k], &i1 = inner[k + 1], &o0 = outer[k], &o1 = outer[k + 1];
        // One corner nearer than 200 units ends the whole pool, not just this segment: segments
        // already drawn stay, and later ones are neither drawn nor tested for the hero.
        if (i0.depth < NEAR_DEPTH || i1.depth < NEAR_DEPTH || o0.depth < NEAR_DEPTH || o1.depth < NEAR_DEPTH) return;
        const SPCScreenVertex c = Corner(centre, POOL_COLOUR);
        DrawQuad(c, Corner(i0, POOL_COLOUR), Corner(i1, POOL_COLOUR), Corner(i1, POOL_COLOUR), POOL_LAYER);
        // The test runs in screen space on the triangle just drawn, so only the inner pool counts
        // and the fading band does not. Once mSpotted is set the remaining triangles are skipped.
        if (pHero && !mSpotted) TestSpotted(Pack(hero), Pack(centre), Pack(i0), Pack(i1));
        DrawQuad(Corner(o0, POOL_EDGE), Corner(o1, POOL_EDGE), Corner(i0, POOL_COLOUR),
                              Corner(i1, POOL_COLOUR), POOL_LAYER);
    }
}

void CSniperTarget::Render() {
    if (!mpReticle) return;
    const SChopperScreenPoint p = Chopper_Project(mAimPoint);
    // The screen plus a margin of 200 pixels on each side, so a reticle half off the edge is still
    // drawn. Beyond it the shade is dropped as well.
    if (p.x < -200 || p.x > 712 || p.y < -200 || p.y > 440) return;
    const int32_t w = mpReticle->mX1 - mpReticle->mX0, h = mpReticle->mY2 - mpReticle->mY0;
    // The width is stretched from 320 to 512 columns, then both sizes take three eighths for one
    // quadrant: a 64 x 64 texture gives 102 columns, so hw = 38 and hh = 24.
    const int32_t hw = 3 * (w * 512 / 320) / 8, hh = 3 * h / 8;
    constexpr uint32_t RETICLE = 0x8F606060u;
    const float x = float(p.x), y = float(p.y);
    HudBackEnd.mpSetTexture(mpReticle->mHandle, 1);
    // Each quadrant mirrors the quarter so that its outer corner takes the texture's corner.
    for (const int32_t sx : {-1, 1})
        for (const int32_t sy : {-1, 1}) {
            const float ox = x + float(sx * hw), oy = y + float(sy * hh);
            const float left = std::min(ox, x), right = std::max(ox, x), top = std::min(oy, y), bottom = std::max(oy, y);
            // On the left the outer edge is the quad's left side, on the right its right side, so
            // u swaps with sx and v likewise with sy. All four quadrants meet at the aim point
            // with 0.99, 0.99.
            const float uL = sx < 0 ? 0.01f : 0.99f, uR = sx < 0 ? 0.99f : 0.01f;
            const float vT = sy < 0 ? 0.01f : 0.99f, vB = sy < 0 ? 0.99f : 0.01f;
            DrawQuad(Corner(left, top, uL, vT, RETICLE), Corner(right, top, uR, vT, RETICLE),
                                  Corner(left, bottom, uL, vB, RETICLE), Corner(right, bottom, uR, vB, RETICLE),
                                  RETICLE_LAYER);
        }
    constexpr uint32_t SHADE = 0x5F080808u;
    HudBackEnd.mpSetTexture(UNTEXTURED, 1);
    DrawQuad(Corner(0, 0, 0, 0, SHADE), Corner(512, 0, 1, 0, SHADE), Corner(0, 240, 0, 1, SHADE),
                          Corner(512, 240, 1, 1, SHADE), SHADE_LAYER);
}

void CChopperTarget::Render() {
    // The marker waits until the missile's start delay has run down to zero.
    if (mMarkerNode == NO_MARKER || mDelay != 0 || !mpMarkerTexture) return;
    const SScriptNodeView node = Baddy_ReadNode(mMarkerNode);
    const SChopperScreenPoint p = Chopper_Project(node.mPos);
    if (p.depth < NEAR_DEPTH) return;
    // Nearer nodes get a larger marker: depth 1096 gives 3000, and from depth 2048 on the scale
    // stays at 2048.
    const int32_t s = std::max(4096 - p.depth, 2048);
    // The angle wraps every 64 ticks (64 * 64 = 4096), and only the sine's low byte reaches the
    // colour.
    const uint32_t g = uint32_t(SinCosTable[(GameTicks.load() * 64) & 0xFFF].sin) & 0xFF;
    const uint32_t colour = 0xFFFF0000u | g << 8;
    const int32_t w = mpMarkerTexture->mX1 - mpMarkerTexture->mX0, h = mpMarkerTexture->mY2 - mpMarkerTexture->mY0;
    // The shift by 13 makes a scale of 4096 mean half size. A 32 x 32 texture at scale 3000 gives
    // half = 9, full = 18 and height = 11.
    const int32_t half = (((w / 2) * 512 / 320) * s) >> 13, full = ((w * 512 / 320) * s) >> 13, height = (h * s) >> 13;
    const float left = float(p.x - half), right = float(p.x - half + full), y = float(p.y);
    HudBackEnd.mpSetTexture(mpMarkerTexture->mHandle, 1);
    DrawQuad(Corner(left, y - float(height), 0, 0, colour), Corner(right, y - float(height), 1, 0, colour),
                          Corner(left, y, 0, 1, colour), Corner(right, y, 1, 1, colour), MARKER_LAYER);
    // The lower half is the upper one flipped in v, so both join at y on the texture's bottom
    // edge.
    DrawQuad(Corner(left, y, 0, 1, colour), Corner(right, y, 1, 1, colour),
                          Corner(left, y + float(height), 0, 0, colour), Corner(right, y + float(height), 1, 0, colour),
                          MARKER_LAYER);
    // The side arrows close in as the missile approaches: a distance of 800 puts the tips 50
    // pixels out, and anything under 512 holds them at 32.
    const int32_t size = std::max(Vec_Distance(mPos, node.mPos) >> 4, 32);
    HudBackEnd.mpSetTexture(UNTEXTURED, 0);
    for (const int32_t side : {-1, 1}) {
        const float tip = float(p.x + side * size), back = float(p.x + side * (size + 32));
        DrawLine(tip, y, back, y - 16, colour);
        DrawLine(back, y - 16, back, y + 16, colour);
        DrawLine(back, y + 16, tip, y, colour);
    }
}

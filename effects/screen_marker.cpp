// The target-lock marker: four yellow arrowheads pointing in at the hero's locked target, turned by the
// marker's angle; and the world marker, which nothing switches on.
#include "core/math/gte.h"
#include "core/math/matrix.h"
#include "effects/screen.h"
#include "effects/screen_internal.h"
#include "render/dcrender.h"

STargetMarker TargetMarker;

namespace {
constexpr float MARKER_LAYER = 5.0f;
constexpr uint32_t MARKER_COLOUR = 0xFFA0A000;  // (160, 160, 0), opaque
constexpr int32_t MARKER_TIP_INSET = 12;
constexpr int32_t MARKER_ARROWS = 4;

// The point at angle a and radius r from the centre, the height squeezed to the console's pixels.
SPCScreenVertex MarkerPoint(int32_t cx, int32_t cy, int32_t a, int32_t r) {
    const int32_t x = cx + ((r * Math_Sin(a)) >> 12);
    const int32_t y = cy + ((r * Math_Cos(a)) >> 12) * 320 / 512;
    return Screen_Corner(x, y, MARKER_COLOUR);
}
}  // namespace

void Screen_ShowTargetMarker(int32_t shown) { TargetMarker.mShown = uint8_t(shown); }

void Screen_SetTargetMarker(const CVector& position, int32_t size, int32_t angle) {
    TargetMarker.mPos = position;
    TargetMarker.mSize = uint16_t(size);
    TargetMarker.mAngle = int16_t(angle);
}

void Screen_DrawTargetMarker() {
    const STargetMarker& m = TargetMarker;
    if (!m.mShown) return;
    // The view's world-to-screen rotation, which the frame set-up derived from the camera, with no
    // translation: the point is taken relative to the camera first.
    Gte_SetRotMatrix(&ViewPoint.mProjection);
    Gte_ClearTransVector();
    const CVector relative((m.mPos.x >> 12) - ViewPoint.mPosition.x, (m.mPos.y >> 12) - ViewPoint.mPosition.y,
                           (m.mPos.z >> 12) - ViewPoint.mPosition.z);
    Gte_LoadV0(&relative);
    Gte_RotTransPerspV0();
    const int32_t cx = GteRegs.MAC.x, cy = GteRegs.MAC.y;

    PCRender_SetTexture(1, 0);
    if (!Screen_TakePrimRoom(MARKER_ARROWS * SCREEN_FLAT_TRIANGLE_BYTES)) return;
    const int32_t size = m.mSize;
    for (int32_t i = 0; i < MARKER_ARROWS; ++i) {
        const int32_t h = m.mAngle + 128 + 1024 * i;
        const SPCScreenVertex tip = MarkerPoint(cx, cy, h - 128, size - MARKER_TIP_INSET);
        const SPCScreenVertex before = MarkerPoint(cx, cy, h - 256, size);
        const SPCScreenVertex after = MarkerPoint(cx, cy, h, size);
        // Tip, then the corner at h: the way round that faces the viewer (the device drops the other).
        PCRender_DrawQuad(tip, after, before, before, MARKER_LAYER);
    }
}

// Its enable flag is never set, and on this platform its draw submits nothing.
void Screen_DrawWorldMarker() {}

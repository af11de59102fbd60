// Where a world point shows in a replay's 640 x 480 picture: the effects' projection through the frame's
// camera, loaded afresh since whatever ran last may have left another rotation in the geometry engine.
#pragma once

#include <cstdint>

#include "D3d/dxinit.h"
#include "core/math/gte.h"
#include "core/math/vector.h"
#include "effects/bit_internal.h"
#include "effects/fx_internal.h"

struct SScreen {
    int32_t x, y;
};
inline SScreen OnScreen(const CVector& point) {
    Fx_LoadCameraRotation();
    const SBitProjection at = Bit_Project(point);
    return {at.mX * int32_t(DisplayWidth) / GteProjection.Width, at.mY * int32_t(DisplayHeight) / GteProjection.Height};
}
// For a tape: x * 1000 + y.
inline int32_t Packed(const SScreen& s) { return s.x * 1000 + s.y; }
inline SScreen Unpacked(int32_t v) { return {v / 1000, v % 1000}; }

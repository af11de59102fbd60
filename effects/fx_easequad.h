// The ease quad, a splat that eases out to its size and fades: the Xenoform's goo, and under the hero's
// web impact flash.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "effects/bit.h"

// A quad that eases half the way to a random size each frame and, after 30 frames, fades to black and
// dies. Its corners are the centre plus or minus the size times each of two half-edges, taken from a
// unit quad, so the size in whole units is its half-width.
class CXennyEaseQuad : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 17;
    static constexpr int32_t EASE_FRAMES = 30;
    static constexpr int32_t FADE_STEP = 5;

    // Lying on the surface with the normal (4.12), with a random roll.
    CXennyEaseQuad(const CVector& point, const CSVector& normal);
    void Update() override;

    CVector mCentre;       // 20.12
    CVector mHalfEdge[2];  // 20.12 a unit of size
    int32_t mSize = 0;     // whole units
    int32_t mTargetSize = 0;

protected:
    // For a quad of another look that shares the update: it lays itself with Lay and then runs Update.
    CXennyEaseQuad() = default;
    void Lay(const CVector& centre, const CSVector& normal);
};

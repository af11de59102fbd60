// The officers' gun: what differs between the police and the SWAT barrel, and the effects of a shot
// (the tracer, the flash stuck to the body part a bullet hit, and the ricochet off a surface it struck).
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "enemies/police/cop_gun.h"
#include "render/m3dutils.h"

class CItem;
class GouraudRibbon;
struct SLineCheck;

// The node flag of the current firing anim: its bullet has gone. The shooting state clears it.
constexpr uint32_t COP_NODEFLAG_FIRED = 0x1000;
constexpr uint16_t COP_FIRING_ANIM = 11;
constexpr int32_t COP_FIRING_FRAME = 3;

// One variant's barrel: the rear is the midpoint of hooks 0 and 2, the front hook 1 or the midpoint of
// hooks 1 and 3; both raised by their lifts (20.12). The unaimed shot reaches mReach barrel lengths past
// the front, and the aim height closes 1 / 2^mAimShift of its gap to the hero's a shot.
struct SCopGun {
    uint16_t mType;
    int32_t mRearLift;
    int32_t mFrontLift;
    bool mFrontPair;
    int32_t mReach;
    int32_t mAimShift;
    uint8_t mTracerRGB[3];
};
inline constexpr SCopGun COP_GUNS[] = {
    {306, 2048, 1024, false, 512, 1, {100, 100, 255}},  // POLICE
    {320, 1024, 0, true, 256, 2, {255, 128, 0}},        // SWAT
};

// Doublings of a close aim stop before the vector leaves the line checks' reach (16-bit whole units)
// or the spread leaves the random draw's range.
constexpr int32_t COP_AIM_MAX_COMPONENT = 16384;  // whole units, after the last doubling
constexpr int32_t COP_AIM_MAX_DOUBLINGS = 16;

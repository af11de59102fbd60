// The gangs' guns: the thug's four-shot pistol and the henchman's two guns, and the marks their bullets
// leave (the tracer, the flash on the body part struck and the ricochet), twins of the officers'.
#pragma once

#include <cstdint>

#include "enemies/police/cop_gun.h"

struct SLineCheck;

constexpr uint16_t THUG_FIRING_ANIM = 7;
constexpr uint16_t HENCHMAN_FIRING_ANIM = 8;
// The frames of the firing anim at which each shot goes; its shots so far are node flag bits 12 to 14.
inline constexpr int16_t THUG_SHOT_FRAMES[] = {2, 6, 10, 14};
inline constexpr int16_t HENCHMAN_SHOT_FRAMES[] = {6, 11};
constexpr uint32_t THUG_SHOT_SHIFT = 12;
constexpr uint32_t THUG_SHOT_MASK = 0x7000;
constexpr int32_t THUG_REACH = 64;       // barrel lengths from the muzzle to the unaimed end
constexpr int32_t HENCHMAN_REACH = 256;  // barrel lengths past the front
constexpr int32_t HENCHMAN_MUZZLE = 3;   // barrel lengths from the rear to the muzzle

// The arm the thug turns to follow the hero's height: the gun's part, alone in its part table.
constexpr uint16_t THUG_ARM_PART = 3;
inline constexpr uint8_t THUG_ARM_PARTS[] = {
    0, 0, 1,    0,                             // header {0, count}
    3, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0,  // {part 3, no parent, spare}
};
static_assert(THUG_ARM_PARTS[4] == THUG_ARM_PART);

// A bullet's tracer: the officers' ribbons; no hit sound on the body, and a ricochet sounds by its colour.
class CThugBulletTracer : public CCopBulletTracer {
public:
    CThugBulletTracer(const CVector& start, const CVector& end, CItem* pTarget, const SLineCheck* pLine, int32_t r,
                      int32_t g, int32_t b);
};

class CThugHitPing : public CCopHitPing {
public:
    using CCopHitPing::CCopHitPing;
};

class CThugRicochet : public CCopRicochet {
public:
    using CCopRicochet::CCopRicochet;
};

// The ricochet sound (39 or 40 of the bank for a blue tracer, 12 or 13 otherwise) and two crossed streaks
// where the check hit; nothing when it hit nothing.
void Thug_SpawnRicochet(const SLineCheck* pLine, int32_t r, int32_t g, int32_t b);

// The tailed boss's states, flags and tables: what its frame, movement, attacks and tail share.
#pragma once

#include <cstdint>
#include <iterator>

#include "bosses/vespator/vespator.h"
#include "enemies/hostage/grimsby.h"
#include "render/dcrender.h"

enum EVespatorState : int32_t {
    VESPATOR_START = 0,
    VESPATOR_WALK = 1,
    VESPATOR_SEEK = 2,
    VESPATOR_CHASE = 3,
    VESPATOR_TAIL_ATTACK = 5,
    VESPATOR_BEAM = 6,
    VESPATOR_STAGGER = 9,
    VESPATOR_TRAPPED = 10,
    VESPATOR_BREAK_FREE = 11,
    VESPATOR_WEBBED = 12,
    VESPATOR_INTRO = 13,
    VESPATOR_GO_TO_NODE = 14,
    VESPATOR_ROUTE = 15,
    VESPATOR_TAUNT = 16,
    VESPATOR_TAUNT_HERE = 17,
    VESPATOR_GLOAT = 18,
    VESPATOR_KNOCKBACK = 19,
    VESPATOR_REPOSITION = 20,
    VESPATOR_DEATH = 21,
};

// {state, capability}: 0x4 the state moves the boss itself, 0x8 hits cause no stagger, 0x10 a reposition
// request may interrupt it, 0x20 a route request may.
inline constexpr uint16_t VespatorStateCaps[] = {21, 0x3,  9,  0x1,  12, 0x1,  3,  0x24, 15, 0x8,
                                                 19, 0x4,  2,  0x30, 18, 0x30, 16, 0x30, 17, 0x30};
constexpr int32_t VESPATOR_STATE_CAPS = int32_t(std::size(VespatorStateCaps) / 2);
constexpr uint32_t VSPCAP_OWN_MOTION = 0x4, VSPCAP_NO_STAGGER = 0x8, VSPCAP_REPOSITION = 0x10, VSPCAP_ROUTE = 0x20;

// The reaction flags.
constexpr uint32_t VSPFLAG_SWEEP_RESTART = 0x1, VSPFLAG_MISSED = 0x2, VSPFLAG_ROUTE_REQUEST = 0x4,
                   VSPFLAG_ROUTE_ON = 0x8, VSPFLAG_DECOY = 0x10, VSPFLAG_HIDING_PROP = 0x20,
                   VSPFLAG_REPOSITION = 0x40, VSPFLAG_FACE_HERO = 0x80, VSPFLAG_LEAP_SHORTENED = 0x100,
                   VSPFLAG_IMPACT = 0x800, VSPFLAG_CIVILIAN_KILLED = 0x1000;
// The frame flags.
constexpr uint32_t VSPFRAME_MELEE = 0x1, VSPFRAME_STRUGGLING = 0x2, VSPFRAME_TAIL_STRIKE = 0x4;

// The hero's state-word bit of a knock-down.
constexpr uint32_t VSP_HERO_KNOCKED_DOWN = 0x800000;

constexpr uint32_t VSP_BADDYFLAG_NO_WAYPOINT = 0x10000000;
constexpr uint32_t VSP_BADDYFLAG_TARGETED = 0x20000000;

struct SVespatorLeap {
    int32_t mAnim, mStep, mFirst, mLast, mAngle, mShortest, mLongest;
};
inline constexpr SVespatorLeap VespatorLeaps[3] = {
    {23, 512, 4, 12, -1024, 150, 400},
    {24, 512, 4, 12, 1023, 150, 400},
    {4, 227, 10, 28, 0, 500, 2000},
};

struct SVespatorStrike {
    int32_t mAnim, mFirst, mFrames, mSmallest, mLargest;
};
inline constexpr SVespatorStrike VespatorStrikes[3] = {
    {5, 17, 11, -1536, -512},
    {6, 17, 11, 511, 1535},
    {29, 17, 5, -512, 511},
};

// The tail attack's row for a bearing (12-bit, relative to the facing): the last row whose arc holds it,
// the thrust when none does.
int32_t Vespator_StrikeRow(int32_t bearing);
// An angle wrapped into -limit..limit by one turn.
int32_t Vespator_Wrap(int32_t angle, int32_t limit);

// The tail model's layout.
constexpr int32_t TAIL_VERTICES = 92, TAIL_FACES = 88, TAIL_FACE_SIZE = 28, TAIL_HEADER = 28;
constexpr uint32_t TAIL_MODEL_SIZE = 3972;  // the block allocated; the model's records fill its first 3964 bytes
constexpr uint32_t TAIL_COLOUR_WORDS = 256;
static_assert(TAIL_HEADER + 8 * TAIL_VERTICES * 2 + TAIL_FACES * TAIL_FACE_SIZE <= TAIL_MODEL_SIZE);
constexpr uint8_t TAIL_NO_REGION = VESPATOR_TAIL_NO_REGION;

// The tube's radius at ring v (whole units).
int32_t Vespator_TailRadius(int32_t ring);

extern const SLightingRecord VespatorLighting;

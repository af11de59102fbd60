// Small services used everywhere: the pick by difficulty, the CRC-32 that keys code modules and names,
// two string helpers, spatial helpers (distances, directions, view cones, perpendiculars) and the
// start-up reset of two switches. The helpers that need the world and the camera are in
// core/probe/utils_probe.h.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "core/math/vector.h"

// ---- Names and strings --------------------------------------------------------------------------------

// CRC-32 of the bytes up to the terminator, reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and
// not inverted at the end (the complement of the standard CRC-32: "abc" gives 0xcadbbe3d). Keys code
// modules and names; the archives use zlib's standard crc32 instead.
uint32_t Utils_StringCrc(const char* pName);

// True when equal ignoring the case of A-Z only; two null pointers are equal, one null is not.
bool Utils_StringEqualNoCase(const char* pA, const char* pB);

// Copies at most n - 1 characters and a terminator into the n-byte destination and returns the count
// copied. A source that does not fit is reported and cut; a destination of n <= 0 bytes is left alone.
int32_t Utils_CopyString(const char* pSource, char* pDest, int32_t n);

// The game's difficulty: 0 kid mode, 1 easy, 2 normal, 3 hard. Set by the front end; kept here, under
// the front end, because the pick below reads it.
extern int32_t Difficulty;

// kid for kid mode, easy, normal, and hard for any other Difficulty.
int32_t Utils_PickByDifficulty(int32_t kid, int32_t easy, int32_t normal, int32_t hard);

// ---- Distances and directions (20.12 in, whole units out unless stated) ----------------------------------

int32_t Vec_Distance(const CVector& a, const CVector& b);
int32_t Vec_DistanceXZ(const CVector& a, const CVector& b);
// Largest + middle / 2 + smallest / 4 of the absolute differences.
int32_t Vec_ApproxDistance(const CVector& a, const CVector& b);
int32_t Vec_ApproxDistanceXZ(const CVector& a, const CVector& b);

// in rotated about Y, at 3 bits less precision than in.
void Vec_RotateY(CVector& out, const CVector& in, int32_t angle);
// The same at whole-unit precision and without a final shift, for coordinates too large for Vec_RotateY.
void Vec_RotateYWide(CVector& out, const CVector& in, int32_t angle);
// A vector of length whole units along the angles (pitch, yaw), in 20.12.
void Vec_FromAngles(CVector& out, int32_t length, const CSVector& angles);

// Pitch and yaw (roll 0, each 0..4095) looking from one point to the other; returns the ground-plane
// distance in whole units.
int32_t Math_AnglesToPoint(CSVector& angles, const CVector& from, const CVector& to);
// Turns current toward target: with no pitch or yaw difference the x and y of velocity become 0,
// otherwise the x and y of acceleration become (difference · rate) >> 8. Returns the wrapped yaw
// difference.
int32_t Math_AngleDeltaRate(const CSVector& current, CSVector& velocity, CSVector& acceleration, const CSVector& target,
                            int32_t rate);

// Two vectors perpendicular to the direction (the second through the geometry engine).
void Vec_PerpendicularPair(const CVector& direction, CVector& out1, CVector& out2);
// A unit side vector (horizontal unless the direction is vertical) and a third axis.
void Vec_BasisFromDirection(const CVector& direction, CVector& side, CVector& third);

// ---- Switches -----------------------------------------------------------------------------------------

// While non-zero the per-frame update holds the camera in its free mode (13).
extern int16_t FreeCameraRequest;
// Sign of one of the hero's accumulated steering values.
extern int16_t HeroSteerSense;

// Sets FreeCameraRequest to 0 and HeroSteerSense to 1; called once at start-up.
void Init_ResetSwitches();

// The officers' gun: what differs between the police and the SWAT barrel, and the effects of a shot
// (the tracer, the flash stuck to the body part a bullet hit, and the ricochet off a surface it struck).
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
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

constexpr int32_t COP_TRACER_POINTS = 5;
constexpr int32_t COP_TRACER_REACH = 1000;  // whole units drawn back from the end

// The tracer of one bullet: a coloured ribbon with a white core from the muzzle (or 1000 units short of
// the end) to the end, thinning each frame and darkening a point a frame from the muzzle end; five frames.
class CCopBulletTracer : public CNonRenderedBit {
public:
    // A target is the hero the bullet reached; a line record is the check that stopped a miss.
    CCopBulletTracer(const CVector& start, const CVector& end, CItem* pTarget, const SLineCheck* pLine, int32_t r,
                     int32_t g, int32_t b);
    ~CCopBulletTracer() override;
    void Update() override;
    void SetWidths();

    GouraudRibbon* mpRibbon = nullptr;   // outer, in the colour; protected, owned
    GouraudRibbon* mpRibbon2 = nullptr;  // inner, white; protected, owned
    int32_t mWidth = 0;
};

// The flash on the body part a bullet struck: it follows the hook and fades out.
class CCopHitPing : public CAnimFlatBit {
public:
    CCopHitPing(CItem* pBody, const SHookRecord* pHook);
    void Update() override;

    SHookRecord mHook{};
    SMemHandle mhBody{};
};

// A streak that grows out of a struck surface along the ricochet for four updates.
class CCopRicochet : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 34;
    CCopRicochet(const CVector& centre, const CVector& streak, const CVector& side, int32_t r, int32_t g,
                 int32_t b);
    void Update() override;

    int32_t mStep = 0;  // whole units
    CVector mCentre;    // 20.12
    CVector mStreak;    // 4.12
    CVector mSide;      // 4.12
};

// The ricochet sound and two crossed streaks where the check hit; nothing when it hit nothing.
void Cop_SpawnRicochet(const SLineCheck* pLine, int32_t r, int32_t g, int32_t b);
// The side axis of a streak: its smallest component dropped, the other two turned a quarter turn.
CVector Cop_SideAxis(const CVector& r);

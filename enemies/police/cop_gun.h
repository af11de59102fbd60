// The marks an officer's bullet leaves: the tracer from the muzzle, the flash stuck to the body part it
// struck and the ricochet off the surface that stopped it. The gangs' guns leave twins of them.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "render/m3dutils.h"

class CItem;
class GouraudRibbon;
struct SLineCheck;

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

protected:
    CCopBulletTracer() = default;  // for a twin that leaves its own marks, then lays the ribbons
    void LayRibbons(const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b);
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
    CCopRicochet(const CVector& centre, const CVector& streak, const CVector& side, int32_t r, int32_t g, int32_t b);
    void Update() override;

    int32_t mStep = 0;  // whole units
    CVector mCentre;    // 20.12
    CVector mStreak;    // 4.12
    CVector mSide;      // 4.12
};

// The ricochet sound and two crossed streaks where the check hit; nothing when it hit nothing.
void Cop_SpawnRicochet(const SLineCheck* pLine, int32_t r, int32_t g, int32_t b);
// The axes of a ricochet's two crossed streaks off the face the check hit: the shot reflected about the
// face's normal, and two side axes across it.
void Cop_RicochetAxes(const SLineCheck& line, CVector& streak, CVector& side, CVector& third);
// The side axis of a streak: its smallest component dropped, the other two turned a quarter turn.
CVector Cop_SideAxis(const CVector& r);

// The hero's yank web with its rope and falling pieces, the trap wrap with its strands, and the web ball
// with its ring and crater. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "core/memory/class.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "render/m3dutils.h"
#include "world/base/item.h"

class CBaddy;

// ---- The rope: a point strand that follows its pinned first point. ----
struct SRopePoint {
    CVector mPos;   // 20.12
    CVector mVel;   // 20.12 a step
    CVector mPrev;  // last step's position
    uint8_t mPinned = 0;
};

class CRope : public CClass {
public:
    // The points start at the given positions; point 0 is pinned. A failed allocation gives a rope of none.
    CRope(const CVector* pPoints, int32_t n, int32_t segmentLength, int32_t gravity, int32_t damping,
          int32_t stiffness);
    ~CRope() override;
    CRope(const CRope&) = delete;
    CRope& operator=(const CRope&) = delete;
    void SetFloor(int32_t y);  // 20.12
    void Update(const CVector& point0);

    SRopePoint* mPoints = nullptr;
    int32_t mCount = 0;
    int32_t mSegLength = 0;    // whole units
    int32_t mSegLengthSq = 0;  // whole units
    int32_t mGravity = 0;      // 20.12 a step
    int32_t mFloorY = 0;       // 20.12
    int32_t mFloorOn = 0;
    int32_t mDamping = 0;    // 4.12
    int32_t mStiffness = 0;  // 4.12
};

// ---- The yank web: a line to a target, pulled, released or broken. ----
class CYankWeb : public CItem {
public:
    enum EYankState : int32_t { IDLE = 0, FIRED = 1, PULLING = 2, RELEASED = 3, FINISHED = 4 };
    CYankWeb() = default;
    CYankWeb(int32_t hook, uint8_t fireWeb);  // joins WebList
    ~CYankWeb() override;
    CYankWeb(const CYankWeb&) = delete;
    CYankWeb& operator=(const CYankWeb&) = delete;
    void Update() override;

    // Returns false (the line is not laid) when the hero is gone or the target is not a superitem.
    bool Fire(const CVector& hand, const CVector& target, CItem* pTarget, int32_t flash, const CVector& normal);
    void SetEnds(const CVector& hand);
    void Release();
    // The line reached its target: pull it with the velocity; the throw points block (game heap) is
    // handed to a baddy that takes it, or freed.
    void Pull(const CVector& velocity, void* pThrowPoints);
    void Drop();
    CItem* Contact() { return static_cast<CItem*>(Mem_GetHandlePtr(mhYankWebContact)); }

    uint8_t mFireWeb = 0;
    int32_t mHook = 0;  // 0 right hand, 1 left hand, 2 between them
    int32_t mYankState = IDLE;
    CVector mHandEnd;
    CVector mTargetEnd;
    CWebLine* mpLine = nullptr;  // owned, protected
    CRope* mpChain = nullptr;    // owned
    SMemHandle mhYankWebContact{nullptr, 0};
    int32_t mAge = 0;  // ticks
};

// A piece of a broken line that falls to the floor and shrinks toward its middle.
class CFallingWebLine : public CWebLine {
public:
    CFallingWebLine(const CVector& start, const CVector& end, const CVector& startVel, const CVector& endVel);
    void Update() override;
    CVector mEnds[2];
    CVector mEndVel[2];
    int32_t mFloorY = 0;      // 20.12
    int32_t mRestLength = 0;  // whole units
    int32_t mUpdates = 0;
};

// ---- The trap wrap. ----
constexpr int32_t TRAP_MAX_POINTS = 80;
constexpr int32_t TRAP_MAX_CROSS = 20;
constexpr uint32_t TRAP_CROSS_TEXTURE = 0x35023093;

struct STrapCross {
    int32_t mPoint = 0;
    int32_t mBefore = 0;    // mPoint - 2
    int32_t mFarthest = 0;  // the earlier point whose height differs most
    CQuadBit* mpQuad = nullptr;
};

class CTrapWebEffect : public CNonRenderedBit {
public:
    // Kinds 0 (trap) and 1 (the pull wrap of the yank web) register in the baddy; others are refused.
    CTrapWebEffect(CSuper* pBaddy, int32_t kind);
    ~CTrapWebEffect() override;
    void Update() override;
    bool AddSegment();  // false when no point was added
    bool GetHook(int32_t i);
    void NextWrapHeight();
    void Break();
    CSuper* Baddy() { return static_cast<CSuper*>(Mem_GetHandlePtr(mhBaddy)); }
    int32_t NumPoints() const { return mpStrand ? mpStrand->mNumPoints : 0; }

    int32_t mKind = 0;
    SMemHandle mhBaddy{nullptr, 0};
    CGPolyLine* mpStrand = nullptr;  // owned, protected; mNumPoints counts the wrap points
    SHookRecord mHooks[TRAP_MAX_POINTS + 1] = {};
    int32_t mHeights[TRAP_MAX_POINTS + 1] = {};
    STrapCross mCross[TRAP_MAX_CROSS];
    int32_t mNumCross = 0;
    uint8_t mFire = 0;
    int32_t mPulse = 0;
    int32_t mTint = 0;  // 0..256
    int32_t mHeight = 0;
    int32_t mHeightStep = 0;
    int32_t mStepsLeft = 0;
    int32_t mRadius = 400;
    int32_t mAngle = 0;
    int32_t mNumSegs = 0;  // the point count after the last update
    uint8_t mBroken = 0;
};

// The trap shot at a baddy.
void Web_Trap(CItem* pBaddy, int32_t fireWeb);
// False while the web-debris switch is off: no strands after a web ball hit, no glow flashes from the
// dome's wave.
extern uint8_t WebDebrisOn;

// A strand of a broken wrap: two lines sharing a middle point that fall, bounce and fade.
class CFallingWebStrand : public CGLine {
public:
    CFallingWebStrand(int32_t floorY, const CVector& a, const CVector& middle, const CVector& b, const CVector& centre,
                      int32_t speed, int32_t noJitter);
    ~CFallingWebStrand() override;
    void Update() override;
    CGLine* mpSecond = nullptr;  // owned, protected
    CVector mPointVel[3];
    int32_t mFloorY = 0;
    int32_t mFadeStep = 0;
};

// ---- The web ball. ----
class CImpactWeb : public CFlatBit {
public:
    CImpactWeb(const CVector& position, const CSVector& angles, int32_t speed, int32_t damage, int32_t life);
    void Update() override;
    int32_t mDamage = 0;
    uint32_t mLastTick = 0;
    SMemHandle mhHitItem{nullptr, 0};
    const uint8_t* mpHitFace = nullptr;
    const CBody* mpHitBody = nullptr;  // an environment body (they live as long as the level)
    CVector mHitPoint;
    CSVector mHitNormal;
    uint8_t mHasSurface = 0;
    int32_t mLife = 0;  // ticks
    int32_t mFlown = 0;
    int32_t mSpin = 768;
};

// A ring that grows to its final size while it fades.
class CImpactRing : public CFlatBit {
public:
    CImpactRing(const CVector& position, int32_t r, int32_t g, int32_t b, int32_t finalSize, int32_t growRate);
    void Update() override;
    int32_t mFinalSize = 0;
    int32_t mGrowRate = 0;
};

// The splat a web ball leaves on a surface, faded by the splat update.
class CWebBallCrater : public CSplat {
public:
    CWebBallCrater(const CVector& point, const CSVector& normal);
};

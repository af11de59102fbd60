// The Xenoform module's insides: the capability table, and the effect bits and small items of its goo,
// fire, slime, spit, droplets and fire glob.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "effects/fx_easequad.h"
#include "enemies/xenoform/xenoform.h"
#include "world/base/item.h"

// {state, bits} pairs read by CXenny::Capabilities.
inline constexpr uint16_t XENNY_STATE_TABLE[] = {
    19, 0x431B, 22, 0x431B, 23, 0x431B, 10, 0x0101, 11, 0x4114, 6,  0x8840, 24, 0x8840, 16, 0x8880, 7,  0x001B,
    5,  0x3CE0, 4,  0x0CE0, 2,  0x1840, 9,  0x2C80, 21, 0x38A0, 17, 0x08A0, 18, 0x08E0, 8,  0x0990, 20, 0x0990,
    12, 0x0820, 13, 0x0830, 14, 0x0020, 15, 0x0020, 1,  0x001B, 25, 0x0800, 0,  0x001B,
};
constexpr int32_t XENNY_STATE_COUNT = int32_t(std::size(XENNY_STATE_TABLE) / 2);

// Bit texture groups of the module's looks.
constexpr int32_t XGROUP_WEBSPLAT = 6;
constexpr int32_t XGROUP_MISC = 14;
constexpr int32_t XGROUP_FIREIMP = 16;
constexpr int32_t XGROUP_XENDROP = 24;
constexpr int32_t XGROUP_TRAIL = 25;
constexpr int32_t XGROUP_SLIME = 26;
constexpr int32_t XGROUP_SPLATS = 27;

constexpr int32_t XENNY_GRAVITY = 29584;  // 20.12 a frame, each frame
constexpr uint16_t XENNY_BANK = 0x8000;   // ids of the level's sound bank

// Helpers of the module, each taking the fake world's services in tests.
CXenny* Xenny_Resolve(SMemHandle& handle);  // null once the creature is deleted
// The ground under a point (20.12): the first floor up to 5000 units below, else 5000 units below.
int32_t Xenny_GroundHeight(const CVector& point, int32_t* pMotion = nullptr);
// The hook points of the creature's region, {0, count} header before them; empty when none.
std::span<const uint8_t> Xenny_Hooks(const CSuper* pSuper);
// The world position of the part-local point of a model part; false when the model lacks the part.
bool Xenny_PartPoint(CVector* pOut, CSuper* pSuper, int32_t part, const CSVector& offset = CSVector());
// Hook k of the region's table at its world position; false when there is no such hook.
bool Xenny_HookPoint(CVector* pOut, CSuper* pSuper, int32_t hook);
void Xenny_SprayDrips(const CVector& point, int32_t count);
void Xenny_SplashDrips(const CVector& point, const CVector& direction, int32_t count);
void Xenny_SplattyDeath(CXenny* pXenny);
void Xenny_GooFlash(const CVector& point, int32_t ring0, int32_t ring1, int32_t ring2, int32_t ring3, int32_t last);
// 4.12 direction of the angles with length 4096.
CVector Xenny_Direction(int32_t pitch, int32_t yaw, int32_t roll = 0);
// The hero's state function while a Xenoform holds him, and while it throws him.
void Xenny_PlayerHeldUpdate(CPlayer* pHero);
void Xenny_PlayerThrownUpdate(CPlayer* pHero);

// ---- Travel. ----

// The blob of itself a Xenoform sinks into and grows out of ("xen_base"); scales toward mTargetScale
// while its owner uses it, shrinks away once let go or orphaned.
class CXennyBase : public CBaddy {
public:
    // At the point with its height snapped to the floor 0 to 150 units below (kept when none).
    CXennyBase(CXenny* pOwner, const CVector& point, int32_t targetScale, int32_t scale = 0);
    ~CXennyBase() override;
    void Update() override;
    int32_t mActive = 1;
    int32_t mTargetScale = 4096;
    SMemHandle mhOwner{nullptr, 0};
};
CXennyBase* XennyBase_Resolve(SMemHandle& handle);  // null once the base is gone
// Lets the base go (inactive: it shrinks and dies by itself) and clears the handle.
void XennyBase_Release(SMemHandle& handle);
// Lets the base go at target size 0: it snaps away at its next update. Clears the handle.
void XennyBase_Snap(SMemHandle& handle);
// Sets the target size of the base the handle holds, when it still lives.
void XennyBase_SetTarget(SMemHandle& handle, int32_t size);

// ---- Emergence, fire and goo. ----

// Raises its creature 200 units out of the floor, red to grey.
class CXennyEmerge : public CNonRenderedBit {
public:
    explicit CXennyEmerge(CXenny* pXenny);
    ~CXennyEmerge() override;
    void Update() override;
    SMemHandle mhXenny{nullptr, 0};
    int32_t mFrames = 0;
    int32_t mProgress = 0;  // 0..4096
    int32_t mSinkLevel = 0;  // whole units
};

class CXennyEmergeQuad : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 19;
    explicit CXennyEmergeQuad(const CVector& point);
    void Update() override;
    CVector mCentre;
    CVector mHalfEdge[2];
    int32_t mSize = 0;
    int32_t mTargetSize = 0;
    int32_t mShrink = 0;
};

// Burns its creature: flicker, embers, sinking, burn marks, then its death.
class CXennyFireDeath : public CNonRenderedBit {
public:
    explicit CXennyFireDeath(CXenny* pXenny);
    ~CXennyFireDeath() override;
    void Update() override;
    SMemHandle mhXenny{nullptr, 0};
    CVector* mpPoints = nullptr;  // one a hook; null when there are none or no room
    int32_t mNumPoints = 0;
    int32_t mFrames = 0;
    int32_t mPhase = 0;
    int32_t mSinkLevel = 0;  // whole units
};

// The fire of a burning creature: the "fire" model facing the camera, rising and dying down.
class CXennyFire : public CSuper {
public:
    explicit CXennyFire(const CVector& position);
    ~CXennyFire() override;
    void Update() override;
    int32_t mFrames = 0;
    int32_t mGrey = 255;
};

class CXennyEmber : public CFlatBit {
public:
    CXennyEmber(const CVector& position, int32_t strength);
    void Update() override;
    CVector mCentre;
    int32_t mRadius = 0;
    int32_t mPhaseA = 0, mPhaseB = 0;
    int32_t mRiseDelay = 0, mRiseSpeed = 0;
    uint8_t mRGB[3] = {255, 128, 0};
};

class CXennyGrowQuad : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 21;
    explicit CXennyGrowQuad(const CVector& point);
    void Update() override;
    CVector mCentre;
    CVector mHalfEdge[2];
    int32_t mSize = 0;
    int32_t mTargetSize = 0;
};

// A falling streak of goo that leaves a splat where it lands.
class CXennyDrip : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 13;
    CXennyDrip(const CVector& position, const CVector& velocity, int32_t floorHeight, int32_t floorMotion);
    void Update() override;
    void Lay();
    CVector mHead;  // the streak's two ends, 20.12
    CVector mPrev;
    int32_t mFloor = 0;   // 20.12
    int32_t mMotion = 0;  // 20.12 a frame
    int32_t mReprobed = 0;
};

class CXennySplat : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 12;
    CXennySplat(const CVector& position, int32_t floorMotion);
    void Update() override;
    CVector mCentre;
    CVector mHalfEdge[2];
    int32_t mSize = 0;
    int32_t mTargetSize = 0;
    int32_t mMotion = 0;
};

// A lump of the burst body: the "xenblob" model at a sixteenth of its size, flying and falling.
class CXennyBlob : public CSuper {
public:
    CXennyBlob(const CVector& position, const CVector& velocity, int32_t floorHeight);
    void Update() override;
    int32_t mFloor = 0;
    int32_t mFrames = 0;
    uint8_t mLanded = 0;
};

// ---- Slime, spit, droplets and the fire glob. ----

class CXennyTrailQuad : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 18;
    CXennyTrailQuad(const CVector (&corners)[4]);
    void Update() override;
};

// The pool under a creature: four quads over corners that lag and breathe.
class CXennySlimePool : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 11;
    static constexpr uint8_t PART_TYPE = 39;
    CXennySlimePool(const CVector& position, const CSVector& rotation, int32_t size);
    ~CXennySlimePool() override;
    void Follow(const CVector& position, const CSVector& rotation, int32_t trail);
    void Update() override;
    void SetCorners();
    void SetColour(uint32_t colour);
    // The Xenoform lets it go: it shrinks in place and dies.
    void Release();

    CQuadBit* mpQuads[3] = {nullptr, nullptr, nullptr};
    CVector mCentre;
    int16_t mPitch = 0, mYaw = 0;
    int32_t mReleased = 0;
    int32_t mSize = 0;  // 0..256
    int32_t mGrowth = 0;
    int32_t mLagCount[2] = {0, 0};
    int32_t mLagShift[2] = {1, 1};
    int32_t mTrailCount = 0;
    CVector mOuter[4];
    int32_t mPhase[4] = {0, 0, 0, 0};
    int32_t mPhaseSpeed[4] = {0, 0, 0, 0};
};

class CXennySpit : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 22;
    explicit CXennySpit(const CVector& mouth);
    void Update() override;
    int32_t mHit = 0;
    int32_t mHitNormal[3] = {0, 0, 0};
    CVector mStart;
    CVector mDir;  // 4.12
    int32_t mTail = 0, mHead = 0;
    int32_t mLength = 0;  // whole units
};

// The droplet of trigger files (type 411): falls and pulses its node's links on landing.
class CXennyDroplet : public CFlatBit {
public:
    static constexpr uint8_t BIT_TYPE = 14;
    static constexpr size_t DATA_BYTES = 26;  // position, rotation and pad, the acceleration at 24
    CXennyDroplet(std::span<const uint8_t> data, uint16_t node);
    void Update() override;
    uint16_t mNode = 0;
    uint16_t mAccel = 0;  // 20.12 a frame, each frame
    int32_t mFloor = 0;
};

class CXennySpark : public CPixel {
public:
    static constexpr uint8_t BIT_TYPE = 16;
    CXennySpark(const CVector& position, const CVector& velocity, int32_t floorHeight);
    void Update() override;
    int32_t mFloor = 0;
    uint8_t mFade = 0;
};

// The hero's fire-web shot: flies by game time, burns the first baddy it meets, presses a shot switch
// it reaches, and bursts in sparks.
class CXennyGlob : public CFlatBit {
public:
    static constexpr int32_t SPEED = 32;      // whole units a tick
    static constexpr int32_t LIFETIME = 120;  // ticks
    CXennyGlob(const CVector& position, const CSVector& angles, int32_t damage);
    void Update() override;
    int32_t mDamage = 0;
    uint32_t mLastTick = 0;
    SMemHandle mhObject{nullptr, 0};  // the environmental object its path meets
    const uint8_t* mpHitFace = nullptr;
    int32_t mFoundObject = 0;
    CVector mHitPoint;
    CSVector mHitNormal;
    uint8_t mTrail = 0;
    int32_t mSpin = 768;
};

void Xenny_GlobBurst(const CVector& point, const CSVector* pNormal);

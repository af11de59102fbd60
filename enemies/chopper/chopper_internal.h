// The classes of the "chopper" module: the police helicopter, its missile, the searchlight, the sniper
// target, and the tracers every one of them fires with their craters' chips.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "world/baddy.h"
#include "world/base/item.h"

struct STextureEntry;
class CFadingBitTrail;
class CPlayer;

// The helicopter's part list {part, parent}: the body, two rotors, the gun's yaw and its pitch. The last
// entry names its own part as parent, which the part-matrix builder composes under the gun's yaw.
// {0, count}, then 12-byte records {part, parent, six bytes not read, the parent's list index}.
inline constexpr uint8_t CHOPPER_HIERARCHY[] = {
    0, 0, 5, 0,                                  // header {0, count}
    0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,    // body
    2, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    // the rotors
    1, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    //
    3, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,    // the gun's yaw and pitch
    4, 0, 4,    0,    0, 0, 0, 0, 0, 0, 0, 0,    //
};
constexpr int32_t CHOPPER_ROTOR_X = 1, CHOPPER_ROTOR_Y = 2, CHOPPER_GUN_YAW = 3, CHOPPER_GUN_PITCH = 4;

// Hooks {x, y, z offset, model part} as 16-bit little-endian words: 0 the gun pivot, 1 the muzzle, 2 to 9
// the missile launch points.
constexpr int32_t CHOPPER_HOOK_COUNT = 10;
inline constexpr uint8_t CHOPPER_HOOKS[] = {
    0, 0, CHOPPER_HOOK_COUNT, 0,  // header {0, count}
    0, 0, 0, 0, 0, 0, 3, 0,       // gun pivot, on the gun's yaw
    0, 0, 0, 0, 0, 0, 4, 0,       // muzzle, on the barrel
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
static_assert(sizeof(CHOPPER_HOOKS) == 4 + 8 * CHOPPER_HOOK_COUNT);
constexpr int32_t CHOPPER_FIRST_LAUNCH_HOOK = 2, CHOPPER_LAST_LAUNCH_HOOK = 9;

constexpr uint16_t SOUND_ROTOR = 0x8001;
constexpr uint16_t SOUND_GUN = 0x8008;

enum EChopperState : int32_t {
    CHOPPER_START = 0,
    CHOPPER_CIRCLE = 1,
    CHOPPER_WAY_POINTS = 2,
    CHOPPER_WAIT = 3,
    CHOPPER_STRAFE = 4,
};
enum EChopperGun : int32_t { CHOPPER_GUN_OFF = 0, CHOPPER_GUN_BURST = 1, CHOPPER_GUN_POINT = 2 };

class CChopper : public CBaddy {
public:
    // The node's data from the position on: position, then rotation.
    CChopper(std::span<const uint8_t> data, uint16_t node);
    ~CChopper() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // 0
    // The operations after the baddy's, which the trigger commands call.
    virtual void FireMissleAtWayPoint(uint16_t node);
    virtual void FireMachineGunAtWayPoint(uint16_t node, uint16_t strafeNode);
    virtual void SetFlag(int32_t flag, int32_t value);

    void UpdateFlight();
    void UpdateHeight();
    // Velocity toward the point at the cruise speed, slowed by the turn; true on arrival.
    bool FlyToward(const CVector& destination);
    void FollowWayPoints();
    void CircleHero();
    void PickCirclePoint();
    void StartBurst();
    void UpdateGun();
    void FireTracer(const CVector& muzzle, const CVector& target);
    void AimGun();
    void StrafeWayPoints();
    void HookPosition(CVector* pOut, int32_t hook);
    void FinishFacing();

    static constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation
    // Bits of the baddy flags word.
    static constexpr uint32_t FLAG_FOLLOW = 0x01, FLAG_CONTINUE = 0x04, FLAG_FACE_POINT = 0x08,
                              FLAG_FACE_HERO = 0x10, FLAG_SWEEP_DIR = 0x20;

    uint32_t mRotorSound = 0;
    uint32_t mGunSound = 0;
    uint8_t mSweep = 0;
    CVector mFlightPos;  // 20.12
    CVector mTargetPos;
    int32_t mSpeed = 0;           // whole units a frame
    int32_t mCircleAltitude = 0;  // 20.12 y
    int32_t mMinHeight = 0;       // 20.12 y
    int32_t mBobAmplitude = 0;    // 20.12
    int32_t mBaseAngle = 0;       // 12-bit
    int32_t mTargetYaw = 0;       // 12-bit
    CVector mCircleDir;
    int32_t mCircleRadius = 0;  // whole units
    int32_t mHeightMode = 0;
    int32_t mBobPhase = 0;
    uint8_t mMayFire = 0;
    int32_t mShootMode = CHOPPER_GUN_OFF;
    CVector mBurstStart;
    CVector mBurstStep;
    int32_t mShots = 0;
    int32_t mBurstLength = 0;
    CVector mAimPoint;
    // Whether mAimPoint is set: a point at x = 0 is a point like any other.
    uint8_t mHasAim = 0;
    int32_t mLaunchHook = 0;
    CVector mGunTarget;
    uint8_t mShotFired = 0;
};

// The missile, in BaddyList: steers along IDSCRIPTPOINT nodes and explodes at the chain's end.
class CChopperTarget : public CItem {
public:
    CChopperTarget(const CVector& launch, uint16_t node);
    ~CChopperTarget() override;
    void Update() override;
    int32_t Hit(HITINFO*) override { return 1; }
    void OnSuspend() override {}
    virtual void Render();
    void Explode();

    static constexpr uint32_t MODEL_CHECKSUM = 0x8CEF63CD;
    static constexpr uint16_t NO_MARKER = 0xFFFF;  // node 0 is a node like any other

    CFadingBitTrail* mpTrail = nullptr;
    int32_t mMode = 0;
    int32_t mWayPoint = 0;
    int32_t mMarkerNode = NO_MARKER;
    int32_t mSpeed = 0;  // 20.12 a frame
    uint32_t mFlightSound = 0;
    CVector mDestination;
    int32_t mDelay = 0;  // frames
    STextureEntry* mpMarkerTexture = nullptr;
    int32_t mHops = 0;  // way points reached; a loop of nodes ends after one pass
};

constexpr int32_t SEARCHLIGHT_RING = 32;
constexpr int32_t SEARCHLIGHT_LEG = 240;  // frames

class CSearchlight : public CItem {
public:
    explicit CSearchlight(uint16_t node);
    ~CSearchlight() override;
    void Update() override;
    int32_t Hit(HITINFO*) override { return 1; }
    void OnSuspend() override {}
    virtual void Render();
    void BuildFootprint(const CSVector& angles);
    void TestSpotted(int32_t point, int32_t a, int32_t b, int32_t c);
    void Shoot();

    int32_t mFromNode = 0;
    int32_t mToNode = 0;
    int32_t mLegTime = 0;
    CVector mFromPoint;
    CVector mToPoint;
    CVector mLegStep;
    int32_t mFireClock = 0;
    uint8_t mSpotted = 0;
    int32_t mSpottedTime = 0;
    CVector mPoolCentre;
    CVector mInner[SEARCHLIGHT_RING];
    CVector mOuter[SEARCHLIGHT_RING];
    uint8_t mHasPath = 0;  // the node and its path have links; without them the light stays dark
};

class CSniperTarget : public CItem {
public:
    explicit CSniperTarget(uint16_t node);
    ~CSniperTarget() override;
    void Update() override;
    int32_t Hit(HITINFO*) override { return 1; }
    void OnSuspend() override {}
    virtual void Render();
    void Turn(const CVector& target, int32_t rate);
    CVector OnSurface(const CVector& point);
    void Speak(const int32_t (*pLines)[2], int32_t count, int32_t priority);

    int32_t mShotsFired = 0;
    int32_t mShotsDone = 0;
    int32_t mState = 0;
    CVector mAimPoint;
    CVector mSweepStart;
    STextureEntry* mpReticle = nullptr;
    int32_t mCountdown = 0;
    uint32_t mLastShotTick = 0;
    uint8_t mHitHero = 0;
    int32_t mFarthest = 0;
    uint32_t mFarTick = 0;
    CVector mLockPoint;
    CVector mSweepDir;
    int32_t mSweepPos = 0;
    int32_t mSweepLength = 0;
    uint8_t mHasLink = 0;
};

// A streak that runs from the muzzle along a straight line, hurting the hero it passes through and
// leaving a crater, chips, smoke and a ricochet where it meets a surface.
class CChopperBulletTracer : public CGLine {
public:
    CChopperBulletTracer(const CVector& origin, const CVector& target);
    void Update() override;
    void WallImpact(const CVector& point, CSniperTarget* pSniper, CChopper* pChopper);

    static constexpr int32_t SPEED = 300;       // whole units an update
    static constexpr int32_t LENGTH = 250;      // whole units
    static constexpr int32_t MIN_PATH = 5000;   // whole units
    CVector mOrigin;
    CVector mDirection;  // 4.12
    int32_t mTail = 0;   // whole units from the origin
    int32_t mHead = 0;
    int32_t mTotalD = 0;
    CSVector mWallNormal;
    int32_t mHitsWall = 0;
    SMemHandle pSniperTarget{nullptr, 0};
    SMemHandle pChopper{nullptr, 0};
    HITINFO mHit;
};
// Fires a tracer; null when the bit heap is full. Damage 5 from a helicopter, 10 from a sniper target,
// 15 from a searchlight (no owner).
CChopperBulletTracer* Chopper_FireTracer(const CVector& origin, const CVector& target, CItem* pOwner,
                                         int32_t damage);

// The tracers of the owner that are still flying.
int32_t Chopper_TracersOf(CItem* pOwner);

// A chip thrown out of the surface a tracer hits.
class CImpactDebris : public CFlatBit {
public:
    explicit CImpactDebris(const CVector& position);
    void Update() override;
    static constexpr uint32_t TEXTURE = 0xF5A14AFF;
    int16_t mSpin = 0;  // 12-bit angle an update, on screen
};

// Where the searchlights' and sniper targets' shots start: 512 units below the camera (20.12).
CVector Chopper_ShotOrigin();
// Their shot's sound: not positional, half volume on both channels.
void Chopper_PlayShot();
// The world's update count of the level.
uint32_t Chopper_UpdateFrameCount();
// The screen point (console 512 x 240) and view depth (whole units) of a world point (20.12).
struct SChopperScreenPoint {
    int32_t x, y, depth;
};
SChopperScreenPoint Chopper_Project(const CVector& point);

// The reptile-man class, its constant tables, and the slime glob with its droplets and splashes.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "core/math/vector.h"
#include "effects/bit.h"
#include "enemies/reptile/reptile.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/coll.h"

class CFadingBitTrail;
class CGrowingFlatBit;
class CPlayer;

// {state, bits} pairs: 0x02 refuse the hero's grab, 0x04 the state moves the body itself, 0x10 hits
// leave the state unchanged, 0x40 untargetable, 0x80 follow the ground, 0x100 follow the ground on the
// ground-hugging variant.
inline constexpr uint16_t GEKMAN_STATE_TABLE[] = {
    20, 0x00ab, 21, 0x002b, 18, 0x003b, 14, 0x0121, 10, 0x0027, 11, 0x0027, 8, 0x0121, 13, 0x0027, 15, 0x0123, 16,
    0x0023, 9,  0x0125, 24, 0x0040, 19, 0x0040, 3,  0x0080, 4,  0x0100, 2,  0x0080, 1,  0x0100, 7,  0x0100, 0,  0x0052,
};
constexpr int32_t GEKMAN_STATE_COUNT = int32_t(std::size(GEKMAN_STATE_TABLE) / 2);
constexpr uint16_t GKS_NO_GRAB = 0x0002, GKS_OWN_MOTION = 0x0004, GKS_NO_HITS = 0x0010, GKS_UNTARGETABLE = 0x0040,
                   GKS_FOLLOW_GROUND = 0x0080, GKS_FOLLOW_GROUND_HUGGING = 0x0100;

// Anim sets: idle, turn left, turn right, two further anims, the mode byte, two zero bytes.
struct SGekmanAnimSet {
    uint8_t mAnims[5];
    uint8_t mMode;
    uint8_t mPad[2];
};
static_assert(sizeof(SGekmanAnimSet) == 8);
inline constexpr SGekmanAnimSet GEKMAN_ANIM_SETS[] = {
    {{1, 2, 2, 2, 0}, 0, {0, 0}},  // mode 0
    {{7, 8, 8, 8, 5}, 1, {0, 0}},  // modes 1 to 3
    {{7, 8, 8, 8, 0}, 4, {0, 0}},  // mode 4
    {{7, 8, 0, 0, 0}, 5, {0, 0}},  // mode 5
};

// Six hooks with zero offsets, {0, count} first: the glob's mouth, the body root, the two claws, the feet.
inline constexpr uint8_t GEKMAN_HOOKS[] = {
    0, 0, 6, 0,                           // header
    0, 0, 0, 0, 0, 0, 10, 0,              // 0: part 10, where the glob leaves
    0, 0, 0, 0, 0, 0, 0,  0,              // 1: part 0, the body root
    0, 0, 0, 0, 0, 0, 8,  0,              // 2: part 8, left claw
    0, 0, 0, 0, 0, 0, 5,  0,              // 3: part 5, right claw
    0, 0, 0, 0, 0, 0, 18, 0,              // 4: part 18, a foot
    0, 0, 0, 0, 0, 0, 14, 0,              // 5: part 14, the other foot
};
inline constexpr uint8_t GEKMAN_HOOK_PARTS[] = {10, 0, 8, 5, 18, 14};
constexpr int32_t GEKMAN_HOOK_COUNT = 6;

// The posed hierarchy: {0, 19}, then {part, parent, 0, 0, 0, 0} as 16-bit little-endian words.
constexpr int32_t GEKMAN_PARTS = 19;
inline constexpr int8_t GEKMAN_HIERARCHY_PAIRS[GEKMAN_PARTS][2] = {
    {0, -1},  {2, 0},   {1, 2},   {10, 1}, {9, 10},  {7, 1},   {6, 7},   {8, 6},   {4, 1},  {3, 4},
    {5, 3},   {16, 0},  {15, 16}, {17, 15}, {18, 17}, {12, 0}, {11, 12}, {13, 11}, {14, 13},
};
struct SGekmanHierarchy {
    uint8_t mBytes[4 + GEKMAN_PARTS * 12];
};
constexpr SGekmanHierarchy Gekman_BuildHierarchy() {
    SGekmanHierarchy h{};
    h.mBytes[2] = GEKMAN_PARTS;
    for (int32_t i = 0; i < GEKMAN_PARTS; ++i) {
        const int32_t at = 4 + i * 12;
        const uint16_t part = uint16_t(int16_t(GEKMAN_HIERARCHY_PAIRS[i][0]));
        const uint16_t parent = uint16_t(int16_t(GEKMAN_HIERARCHY_PAIRS[i][1]));
        h.mBytes[at] = uint8_t(part);
        h.mBytes[at + 1] = uint8_t(part >> 8);
        h.mBytes[at + 2] = uint8_t(parent);
        h.mBytes[at + 3] = uint8_t(parent >> 8);
    }
    return h;
}
inline constexpr SGekmanHierarchy GEKMAN_HIERARCHY = Gekman_BuildHierarchy();

// Levels: the "gekman2" model's, the ground-hugging variant's and the one where the throw timer runs.
constexpr int32_t GEKMAN_LEVEL_HUGGING = 0x505;
constexpr int32_t GEKMAN_LEVEL_THROW_TIMER = 0x1103;
constexpr uint32_t GEKMAN_GLOB_MODEL = 0x3c245dc1;

enum EGekmanState : int32_t {
    GK_SETTLE = 0,
    GK_IDLE = 1,
    GK_FOLLOW = 2,
    GK_APPROACH = 3,
    GK_SEIZE = 4,
    GK_THROW = 7,
    GK_HURT = 8,
    GK_FLUNG = 9,
    GK_YANKED = 10,
    GK_YANK_LANDED = 11,
    GK_DRAGGED = 12,
    GK_SLIDE = 13,
    GK_TRAPPED = 14,
    GK_WEBBED = 15,
    GK_GRABBED = 16,
    GK_FALL = 18,
    GK_DROP = 19,
    GK_DIE = 20,
    GK_DIE_NOW = 21,
    GK_CLIMB_OVER = 22,
    GK_LEAP = 23,
    GK_DROWN = 24,
    GK_DECIDE = 25,
};

// The first baddy flag word's bits this class names.
constexpr uint32_t GKB_STUCK = 0x08, GKB_BACKWARDS = 0x10, GKB_ENGAGED = 0x20, GKB_GRABBED = 0x40,
                   GKB_SEEN = 0x800, GKB_DYING = 0x1000, GKB_UNTARGETABLE = 0x10200, GKB_HUGGING = 0x2000000,
                   GKB_OFF_ROUTE = 0x10000000;
// The node flag word.
constexpr uint32_t GKN_NO_FALL_ANIM = 0x02, GKN_STRUGGLE = 0x04, GKN_RISE_BACK = 0x20, GKN_KEEP_WEB = 0x40,
                   GKN_NO_DEATH_FALL = 0x80, GKN_FROM_LEFT = 0x0400, GKN_FROM_RIGHT = 0x0800, GKN_SPIN = 0x1000,
                   GKN_SQUEEZED = 0x4000, GKN_HUGGING = 0x8000;
// The movement flag word the script sets.
constexpr uint32_t GKM_HURRY = 0x01, GKM_PAUSE = 0x02, GKM_CLIMB = 0x20, GKM_DROP = 0x40;
// The done bits of the action nodes.
constexpr uint32_t GKD_LEAP = 0x01, GKD_FACE = 0x02, GKD_LANDED = 0x04;
constexpr uint8_t GK_ROLE_ATTACKER = 0x01, GK_ROLE_POST = 0x02;
constexpr int32_t GK_THREAT = 160;
constexpr int32_t GK_ALERT_TICKS = 300;
constexpr int32_t GK_NO_WALL = 666;  // the pull's frame count when it meets no wall
constexpr int32_t GK_LEAP_POINTS = 48;

class CGekman : public CBaddy {
public:
    // The node's data from the position on: position, rotation, then the node's baddy script.
    CGekman(std::span<const uint8_t> data, uint16_t node);
    ~CGekman() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void CreateSplat(const CVector& point, int32_t arg) override;
    int32_t Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) override;
    void SetParameterByIndex(int32_t index, int32_t value) override;
    int32_t GoToPoint(const CVector& point) override;

    // The frame and its helpers.
    CGrowingFlatBit* SpawnSplat(const CVector& point);  // the second sprite
    int32_t SetAnimMode(int32_t mode, bool play);
    int32_t ClaimFlankPost();
    void ReleaseFlankPost();
    void StartSlide(int32_t speed, int32_t frames, const CVector& direction);
    int32_t StartPull(const CVector& velocity, int32_t keepFacing, int32_t maxFrames);
    void MoveBody();
    void ChainAnims();
    void RunAnimFresh(int32_t anim);  // clears the anim sound flags first
    void HandleMessages();
    void PlayAnimSounds();
    void Footstep(int32_t hook);
    void FadeFootprints();
    void UpdateClawTrails();
    void ReleaseClawTrails();
    void Swell(CMessage* pMessage);
    bool HookPosition(int32_t hook, CVector* pOut);  // false when the model lacks the hook's part
    bool HasAllParts() const;
    void PlaySound(uint16_t id);
    void PlaySoundAt(uint16_t id, const CVector& at);
    uint32_t Bits() { return uint32_t(LookupStateTable(GEKMAN_STATE_TABLE, GEKMAN_STATE_COUNT)); }
    void Enter(int32_t state, int32_t sub = 0) {
        mState = state;
        mSubState = sub;
    }
    void FreeHero();  // a seizer that lets go while holding the hero frees him

    // Perception, climbing and attacks.
    bool LookForPlayer();
    void AlertOthers();
    void RespondToAlert(const CVector& point);
    int32_t FindClimbPoint();
    bool BuildLeapPath(const CVector& point);
    void PeriodicChecks();
    bool AlertedRecently() const;
    void ComeOffWall();
    bool StandOnFloorAt(int32_t up, int32_t down, bool mustSucceed);
    void StartThrow();
    bool TryLeapToClimbPoint(bool sound);
    void StateSettle();
    void StateIdle();
    void StateFollowScript();
    void StateApproach();
    void StateSeize();
    void StateThrow();
    void StateDrop();
    void StateClimbOver();
    void StateLeap();

    // Reactions, falls and death.
    void TurnFromWall();
    void StateHurt();
    void StateFlung();
    void StateYanked();
    void StateDragged();
    void StateSlide();
    void StateTrapped();
    void StateWebbed();
    void StateGrabbed();
    void StateFall();
    void StateDie();
    void StateDrown();
    bool DropBelow();  // a drop under the body: the fall is entered
    void EndReaction();

    static constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation before the script

    int32_t mThrowTimer = 0;
    int32_t mLevelId = 0;
    int32_t mBirthFrame = 0;
    int32_t mSpinPitch = 0;  // 12-bit angle a frame
    int32_t mSpinYaw = 0;
    int32_t mWalkScale = 4096;
    int32_t mRiseSpeed = 0;
    int32_t mAnimSoundFlags = 0;
    int32_t mFootprintFrames = 0;
    CQuadBit* mpFootprints[8] = {};
    int32_t mNextFootprint = 0;
    int32_t mAlertTick = 0;
    int32_t mTries = 0;
    int32_t mLookMask = 3;
    void* mpThrowPoints = nullptr;  // CVector points on the game heap
    uint8_t mClimbing = 0;
    uint8_t mStrikeDone = 0;
    int32_t mFrameFlags = 0;  // bit 0 untargetable this frame, bit 1 fade the shadow
    int32_t mFallMargin = 0;  // 20.12
    uint8_t mCloseRole = 0;
    uint8_t mFlankBit = 0;
    uint8_t mSwipeCount = 0;
    uint8_t mFlankPost = 0;
    uint8_t mScriptEnd = 0;
    uint8_t mSecondSwipe = 0;
    uint8_t mTrailRight = 0;
    uint8_t mTrailLeft = 0;
    CFadingBitTrail* mpTrailRight = nullptr;
    CFadingBitTrail* mpTrailLeft = nullptr;
    int32_t mClimbChance = 33;
    int32_t mLeapStep = 0;
    CVector* mpLeapPath = nullptr;  // GK_LEAP_POINTS points, game heap

    // The baddy's own words the reptile man reads, which the base does not name yet.
    uint32_t mNodeFlags = 0;
    int32_t mLastHitKind = 0;
    int32_t mThreat = 0;
    int32_t mWaitCounter = 0;
    int32_t mAnimMode = 0;
    CVector mRemembered;
};

// ---- The slime glob, its droplets and its splashes. ----

// The floor under the glob, read by the droplets of each spray.
extern SLineCheck GekmanFloorLine;

class CGekmanGlob : public CItem {
public:
    CGekmanGlob(const CVector& position, const CSVector& angles, int32_t speed);
    ~CGekmanGlob() override;
    void Update() override;
    void Burst();
    void ProbeFlight();
    static void ProbeFloor(const CVector& from);

    int32_t mLastTick = 0;
    CItem** mppTargets = nullptr;
    CFadingBitTrail* mpTrail = nullptr;
    int32_t mSpeed = 96;  // whole units a tick
    int32_t mFlightTicks = 0;
    int32_t mFlightTime = 0;
    CVector mDirection;  // 4.12
    SLineCheck mPathLine{};
    bool mPathHit = false;
};

class CGekmanDroplet : public CGLine {
public:
    CGekmanDroplet(const CVector& position, const CVector& velocity, const SLineCheck* pFloor, bool floorHit);
    void Update() override;
    int32_t mHasFloor = 0;
    int32_t mFloorY = 0;
    CSVector mFloorNormal;
};

class CGekmanSplash : public CQuadBit {
public:
    CGekmanSplash(const CVector& position, const CSVector& normal);
    void Update() override;
    int32_t mTargetSize = 0;
    int32_t mSize = 0;
    CVector mCentre;
    CVector mAxisA, mAxisB;
};
constexpr uint8_t GEKMAN_SPLASH_KIND = 37;

// The world's update count of the level, 0 before the level runs.
uint32_t Gekman_UpdateFrameCount();
uint32_t Gekman_GameTicks();

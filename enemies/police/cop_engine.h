// The officers' engine: the class, its per-variant rows and the family row that lets a second family
// (the thugs and henchmen) run on it. What differs between variants and families lives in their rows.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

class CGrowingFlatBit;
class CGPolyLine;

// An anim set: the anims the motion step picks from, and the anim mode it belongs to.
struct SCopAnimSet {
    uint8_t mStartWalk;
    uint8_t mWalk;
    uint8_t mTurnLeft;
    uint8_t mTurnRight;
    uint8_t mIdle;
    uint8_t mMode;
    uint8_t mPad[2];
};
static_assert(sizeof(SCopAnimSet) == 8);

// Anim modes: the relaxed patrol, the gun drawn while chasing, the flanking walk, the close-in stance.
enum ECopAnimMode : int32_t { COP_MODE_PATROL, COP_MODE_CHASE, COP_MODE_FLANK, COP_MODE_CLOSE, COP_ANIM_MODES };
constexpr int8_t COP_NO_TRANSITION = -1;

// What an anim frame sounds: a footstep, sound 32797, a bank shot sound or a dust ring.
enum ECopAnimSoundKind : uint8_t { COP_FOOTSTEP, COP_SOUND, COP_BANK_SHOT, COP_DUST_RING };
struct SCopAnimSound {
    uint16_t mAnim;
    int16_t mFrame;
    ECopAnimSoundKind mKind;
    int32_t mValue;  // the third argument of a sound; units ahead (negative: behind) of a dust ring
};
inline constexpr SCopAnimSound COP_POLICE_SOUNDS[] = {
    {8, 4, COP_FOOTSTEP, 50},    {8, 14, COP_FOOTSTEP, 50},    {10, 5, COP_SOUND, 100},      {14, 13, COP_FOOTSTEP, 300},
    {14, 27, COP_FOOTSTEP, 300}, {22, 15, COP_DUST_RING, 100}, {24, 23, COP_DUST_RING, -30},
};
inline constexpr SCopAnimSound COP_SWAT_SOUNDS[] = {
    {8, 4, COP_FOOTSTEP, 50},   {8, 13, COP_FOOTSTEP, 50},   {10, 3, COP_SOUND, 100},     {11, 5, COP_BANK_SHOT, 0},
    {14, 2, COP_FOOTSTEP, 300}, {14, 12, COP_FOOTSTEP, 300}, {22, 15, COP_DUST_RING, 50}, {24, 28, COP_DUST_RING, -50},
};

// What the update and the engaged states take from the variant.
struct SCopEngagedRow {
    int32_t mStrikeRange;  // whole units: the attacker strikes within it
    int32_t mCloseRange;   // whole units: the chase claims again within it before its seventh step
    int32_t mHurrySpeed;   // leap speeds, 1/16 units a tick
    int32_t mPatrolSpeed;
    int32_t mStepBackRange;   // whole units
    int32_t mStepBackReach;   // whole units
    int32_t mStepBackScale;   // 4.12
    uint16_t mIdleStartAnim;  // played before the idle loop
    uint16_t mIdleBreakAnim;  // played between the two idle loops
    uint16_t mRaiseGunAnim;   // played before the first firing anim
    uint16_t mLowerGunAnim;   // the lowering of the gun (state 10)
    int32_t mEngagedDanger;   // the danger level of the chase, the strike and the shooting
    uint16_t mIdleLoopAnim;   // cycled between the idle's start and its break
    uint16_t mAimAnim;        // cycled while the shooter faces the hero
    uint16_t mFiringAnim;     // run once for each burst
    int32_t mReadySoundArg;   // the third argument of sound 32797 before the first burst
    uint32_t mShotBits;       // the node flags of the firing anim's shots, cleared to re-arm the gun
    int32_t mAttackShort;     // whole units short of the hero the attacker's chase aims; 0 at the hero
    bool mGoalToBlock;        // a point that blocks one side of the path near the hero becomes the goal
};

// The anims of the reactions to blows and webs, and of death.
struct SCopReactAnims {
    uint8_t mKnockedDown, mGetUp;
    uint8_t mStagger[3];  // a blow from the side of node flag 0x10000, of 0x20000, from the front
    uint8_t mTrapStart, mTrapLoop;
    uint8_t mSlideFly;
    uint8_t mFallForward, mFallBackward;
    uint8_t mReelStart, mReelFly;
    uint8_t mThrown;
    uint8_t mGrabStart, mGrabCarried, mGrabSecond, mGrabAlternate, mGrabLifted;
    uint8_t mWrapStart, mWrapLying, mWrapLoop;
    uint8_t mOnLine;  // cycled while a web line holds it
};

class CCop;
// The one officer allowed to close in on the hero, and the one now shooting; null when none. Kept from
// level to level; the destructor lets go of its own.
extern CCop* CopAttacker;
extern CCop* CopShooter;

// What a family of the engine (the officers; the thugs and henchmen) shares: its state table, its own
// attacker and shooter, its two types and the values its code uses where the families differ.
struct SCopFamily {
    const uint16_t* mpStateTable;
    int32_t mStateCount;
    CCop** mppAttacker;
    CCop** mppShooter;
    uint16_t mTypes[2];     // the first and the second variant
    int32_t mAlertFrames;   // what the engaged states and the hits set the alert to
    int32_t mNoticeFrames;  // the wait before a hero who came very close is noticed
    int32_t mNoticeRange;   // whole units
    uint32_t mPulledBit;    // the node flag of a pull under way
    bool mFalls;            // over a drop the body falls (state 22) rather than dies at the edge
    int32_t mInRangeNotice; // whole units: the decision's close-range notice; 0 none
    bool mSnipes;           // the sniper flag and range are read
    uint32_t mSpinBit;      // the node flag of a dying slide that spins the body
    bool mSideSpin;         // a killing slide spins by the side the blow came from, not by the yaw
    bool mShooterLeavesPost;  // the decision's new shooter gives up its attack role or flanking post
};

struct SCopVariant {
    uint16_t mType;
    const char* mpModel;
    int16_t mHeight;  // whole units
    SCopAnimSet mAnimSets[COP_ANIM_MODES];
    std::span<const uint8_t> mHookTable;  // {0, count} and the gun's hooks {x, y, z, part}
    // The anim that leads into a mode from another: [new mode][old mode], COP_NO_TRANSITION for none.
    int8_t mTransitions[COP_ANIM_MODES][COP_ANIM_MODES];
    uint16_t mDazeAnim;       // cycled while a dazing blow wobbles the head
    uint16_t mStaggerRadius;  // whole units, once a stagger or slide has set it
    const SCopFamily* mpFamily;
    bool mSecond;  // the family's second variant
    const SCopEngagedRow* mpEngaged;
    SCopReactAnims mReact;
    std::span<const SCopAnimSound> mAnimSounds;
};

// Hooks {x, y, z offset, model part} as 16-bit little-endian words; they mark the gun.
inline constexpr uint8_t COP_POLICE_HOOKS[] = {
    0, 0, 3, 0,              // header {0, count}
    0, 0, 0, 0, 0, 0, 1, 0,  // on model part 1
    0, 0, 0, 0, 0, 0, 4, 0,  // on model part 4
    0, 0, 0, 0, 0, 0, 5, 0,  // on model part 5
};
inline constexpr uint8_t COP_SWAT_HOOKS[] = {
    0, 0, 4, 0,              // header {0, count}
    0, 0, 0, 0, 0, 0, 1, 0,  // on model part 1
    0, 0, 0, 0, 0, 0, 3, 0,  // on model part 3
    0, 0, 0, 0, 0, 0, 5, 0,  // on model part 5
    0, 0, 0, 0, 0, 0, 9, 0,  // on model part 9
};

// {state, bits} pairs of the per-frame steps: 0x02 the hero may not grab it, 0x04 the state moves the
// body itself, 0x10 hits leave the state unchanged, 0x40 the state takes part in the periodic decision.
inline constexpr uint16_t COP_STATE_TABLE[] = {
    2,    0x40, 23,   0x40, 24,   0x40, 1,    0x40, 26,   0x2a, 27,   0x2a, 22,   0x3a, 18,   0x20, 14,
    0x26, 15,   0x26, 12,   0x20, 17,   0x26, 19,   0x22, 20,   0x22, 13,   0x24, 25,   0x40, 0,    0x32,
};
constexpr int32_t COP_STATE_COUNT = int32_t(std::size(COP_STATE_TABLE) / 2);
constexpr uint16_t COPSTATE_NO_HITS = 0x10;

inline constexpr SCopFamily COP_FAMILY = {COP_STATE_TABLE, COP_STATE_COUNT, &CopAttacker, &CopShooter, {POLICE, SWAT},
                                          300, 120, 200, 0x4000, false, 110, true, 0x2000, false, false};
extern const SCopEngagedRow COP_POLICE_ROW, COP_SWAT_ROW;

constexpr int8_t NT = COP_NO_TRANSITION;
inline constexpr SCopVariant COP_VARIANTS[] = {
    {POLICE,
     "police",
     100,
     {{13, 14, 1, 2, 3, 0, {0, 0}},
      {7, 8, 31, 31, 31, 1, {0, 0}},
      {6, 8, 8, 8, 5, 2, {0, 0}},
      {7, 8, 5, 5, 5, 3, {0, 0}}},
     COP_POLICE_HOOKS,
     // old mode:  0   1   2   3
     {{NT, 13, 6, NT},    // into the patrol
      {NT, NT, NT, NT},   // into the chase
      {NT, 4, NT, 7},     // into the flanking walk
      {NT, NT, 12, NT}},  // into the close-in stance
     3,
     96,
     &COP_FAMILY,
     false,
     &COP_POLICE_ROW,
     {22, 23, {20, 20, 20}, 17, 17, 17, 22, 24, 18, 19, 22, 25, 26, 3, 27, 28, 36, 37, 38, 17},
     COP_POLICE_SOUNDS},
    {SWAT,
     "swat",
     100,
     {{13, 14, 1, 2, 3, 0, {0, 0}},
      {7, 8, 31, 31, 5, 1, {0, 0}},
      {7, 8, 31, 31, 5, 2, {0, 0}},
      {7, 8, 5, 5, 5, 3, {0, 0}}},
     COP_SWAT_HOOKS,
     {{NT, 13, 13, NT}, {NT, NT, NT, NT}, {NT, NT, NT, NT}, {NT, NT, NT, NT}},
     26,
     150,
     &COP_FAMILY,
     true,
     &COP_SWAT_ROW,
     {22, 23, {20, 20, 20}, 17, 17, 17, 22, 24, 18, 19, 22, 25, 26, 26, 27, 28, 36, 37, 38, 17},
     COP_SWAT_SOUNDS},
};
// The row of a type, or null.
const SCopVariant* Cop_FindVariant(int32_t type);


enum ECopState : int32_t {
    COP_START = 0,
    COP_STAGGER = 12,
    COP_HELD = 20,
    COP_DYING = 26,
};
constexpr int32_t COP_SUB_WEB_WRAPPED = 8;

enum ECopCloseRole : uint8_t { COP_ROLE_NONE, COP_ROLE_ATTACKER, COP_ROLE_FLANK };

class CCop : public CBaddy {
public:
    // The node's data from the position on: position, rotation, then the node's baddy script.
    // runScript false: the subclass runs the script itself once its own defaults are set.
    CCop(std::span<const uint8_t> data, uint16_t node, bool runScript = true);
    ~CCop() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // 1 when the hit changes the state
    void CreateSplat(const CVector& point, int32_t arg) override;
    int32_t Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) override;
    void KilledPlayer() override;
    void SetParameterByIndex(int32_t index, int32_t value) override;
    int32_t GoToPoint(const CVector& point) override;
    // The operation after the baddy's: sets model, height, anim set and hooks of the variant.
    virtual void SetType(int32_t type);

    // 1 when a transition anim leads into the mode (run once when runTransition is nonzero).
    int32_t SetAnimMode(int32_t mode, int32_t runTransition);
    CGrowingFlatBit* SpawnSplat(const CVector& point);  // the second sprite
    void StartSlide(int32_t speed, int32_t frames, const CVector& direction);
    void GiveUpCloseRole();
    // ---- The update, the decisions and the engaged states. ----
    using SEngagedRow = SCopEngagedRow;
    const SEngagedRow& Engaged() const;
    // The family's second variant: SWAT, or the henchman.
    bool IsSwat() const { return mpVariant->mSecond; }
    const SCopFamily& Family() const { return *mpVariant->mpFamily; }
    const SCopReactAnims& React() const { return mpVariant->mReact; }
    CCop*& Attacker() const { return *Family().mppAttacker; }
    CCop*& Shooter() const { return *Family().mppShooter; }
    int32_t StateBits() { return LookupStateTable(Family().mpStateTable, Family().mStateCount); }
    int32_t AlertFrames() const { return Family().mAlertFrames; }
    // The family's own states and steps: true when the family handled the state.
    virtual bool DispatchFamily() { return false; }
    // A message of the family's own: true when it was read.
    virtual bool ReadFamilyMessage(class CMessage*) { return false; }
    // The family's steps at the start of the frame's first step.
    virtual void PreThinkFamily() {}
    // The family's own answer to a hero seen behind an obstacle: true when it took a state of its own.
    virtual bool TakeBlockedTurn() { return false; }
    // The strike's blow: its anim, the attack window and the swing's sound.
    virtual void StartBlow();
    void SetState(int32_t state);  // substate 0
    // The hero's height above or below the officer's ground, in whole units, as a magnitude.
    int32_t HeroHeightGap(const CItem& hero) const;
    // Whether routes reach the point (from the script node, or from here and then to it); the route is
    // then the one leg, whose path the callers have found clear.
    bool RouteTo(const CVector& point);
    void StartShooting();  // becomes the one shooter, state 9
    virtual int32_t FireGun();  // the variant's shot
    void PoseHead();       // poses the model with the variant's head parts
    void Dispatch();
    void UpdateShadowLevel();
    void PreThink();
    int32_t Decide();  // 1 when the state changed
    int32_t ClaimFlankPost();
    void ReadMessages();
    void PlayAnimSounds();
    void CallForHelp();
    void Investigate(const CVector& goal);
    void StartUp();  // state 0
    void Idle();
    void Walk();
    void Notice();
    void ChasePlayer();
    bool ChaseStep();  // true when the substate advanced and the chase may go on this frame
    // The point the given whole units short of the hero on the line from here, in the ground plane.
    CVector ShortOfHero(const class CPlayer& hero, int32_t units) const;
    void Strike();
    int32_t StepBack();
    void Shoot();
    void Search();
    void LookAround();
    void Banter();
    // The reactions to blows and webs, and death.
    void Stagger();
    void Dropped();
    void Pulled();
    void Thrown();
    void Slide();
    void StruggleInWeb();
    void HeldByLine();
    void Held();
    void Dying();
    int32_t StartPull(const CVector& velocity, int32_t face, int32_t frames);  // 0 refused, 1 taken, 2 to a wall
    // 1 clear or cut to the frames, 2 stopped by a wall (the goal moves to it), 3 refused.
    int32_t TestPullPath(CVector& goal, const CVector& velocity, int32_t frames);
    void TurnFromWall();
    void Halt();                 // the actions stop and so does the body
    CVector PathStart() const;   // where the body's path checks start, 20 units under its top
    void Land();                 // the landing sound of a motion that has ended
    // True when the ground fell away: back a frame, and dead; a family that falls only checks when the
    // motion has ended, and falls.
    bool EdgeRule(bool ended = true, int32_t drop = 380);  // drop: whole units
    CCop* Bowled();              // the officer the motion ran into, if any
    void CallIdleColleague();
    int32_t StaggerAnim() const;  // by the side the blow came from
    int32_t FallAnim() const;     // forward, or backward with the baddy flag 0x10
    static constexpr uint32_t NODEFLAG_SIDE_A = 0x10000;
    static constexpr uint32_t NODEFLAG_SIDE_B = 0x20000;
    CVector mFramePos;           // the position at the start of the reaction's frame
    int32_t mThrowPoint = 0;     // the next of the throw points

    static CVector FlankOffset(int32_t post);  // 20.12, from the hero

    static constexpr uint16_t STATEBIT_OWN_MOTION = 0x04;  // the state moves the body itself
    static constexpr uint16_t STATEBIT_DECIDES = 0x40;     // the periodic decision runs in it
    static constexpr uint32_t BADDYFLAG_ENGAGED = 0x20;
    static constexpr uint32_t BADDYFLAG_GRABBED = 0x40;
    static constexpr uint32_t BADDYFLAG_NO_ROUTE = 0x10000000;
    static constexpr uint32_t NODEFLAG_WEB_KILLED = 0x0040;
    static constexpr uint32_t NODEFLAG_SHOT_FIRED = 0x1000;
    static constexpr uint32_t NODEFLAG_PULLED = 0x4000;
    static constexpr uint32_t REQUEST_HURRY = 0x01;
    static constexpr uint32_t REQUEST_LOOK_ABOUT = 0x02;
    static constexpr uint32_t FRAMEFLAG_KEEP_STATE = 0x01;
    static constexpr uint32_t FRAMEFLAG_FADE_SHADOW = 0x02;
    static constexpr uint32_t FRAMEFLAG_MAY_STRIKE = 0x04;

    int32_t mChaseSteps = 0;  // steps of the chase's walk since it last claimed
    int32_t mBursts = 0;      // firing anims left
    CVector mStepSpot;        // where the step back after a blow goes
    int16_t mSoundAnim = -1;  // the anim and frame the anim sounds last saw
    int16_t mSoundFrame = -1;
    void UseAnimSet(const SCopAnimSet& set);  // its five motion anims and its mode byte
    const SCopVariant& Variant() const;
    void PlaySound(uint16_t id, int32_t arg = 0);
    // The shooting state's shot, every frame: 1 when the bullet reaches the hero. aimed is always 1 there.
    int32_t FireShot(int32_t aimed);
    int32_t FireSwatShot(int32_t aimed);
    // The gun's steps: the aim with its spread and lag, the trace (-1 the muzzle is inside a wall, 1 the
    // hero is hit, else 0; the line's end moves to where the bullet stops) and the faint line of a shot.
    void AimShot(const CVector& muzzle, CVector* pEnd, CVector* pAim, int32_t spread);
    int32_t TraceShot(struct SLineCheck* pLine, const CVector& aim, int32_t aimed);
    void UpdateShotLine(const CVector& muzzle, const CVector& end);
    int32_t Shoot(const struct SCopGun& gun, int32_t aimed);  // either variant's barrel
    CVector GunHook(int32_t hook);  // world position of a hook of the variant's table

    static constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation before the script
    static constexpr uint32_t NODEFLAG_SNIPER = 0x0001;
    static constexpr int32_t ALERT_FRAMES = 300;

    int32_t mAlertTimer = 0;    // frames of alertness left
    int32_t mBowlCooldown = 0;  // frames
    int32_t mNoticeTimer = 0;   // frames
    int32_t mSpinPitch = 0;     // 12-bit angle a frame
    int32_t mSpinYaw = 0;       // 12-bit angle a frame
    int32_t mSoundTimer = 0;    // frames
    int32_t mLift = 0;          // height a frame while reeled in
    int32_t mBirthFrame = 0;    // the level's update count at construction
    SMemHandle mhBanterPartner{};
    int32_t mWrapSeen = 0;
    int32_t mTrapTime = 0;  // frames
    int32_t mLookMask = 0;
    int32_t mSightRange = 3500;  // whole units
    int32_t mSightHeight = 400;  // whole units
    int32_t mViewCone = 2047;    // 12-bit angle
    int32_t mNearSight = 100;    // whole units
    int32_t mShotSpread = 400;   // whole units
    int32_t mShotDamage = 10;    // 16-bit value
    int32_t mSnipeRange = 2000;  // whole units
    CGPolyLine* mpShotLine = nullptr;
    void* mpThrowPoints = nullptr;  // 8 CVectors on the game heap
    int32_t mAimHeight = 0;         // 20.12
    int32_t mFrameFlags = 0;
    uint8_t mCloseRole = COP_ROLE_NONE;
    uint8_t mFlankBit = 0;
    uint8_t mFlankPost = 0;

    // The baddy's own words the officer reads, which the base does not name yet.
    uint32_t mNodeFlags = 0;
    int32_t mDangerLevel = 0;
    int32_t mLastHitKind = 0;
    int32_t mAiPause = 0;                    // frames, set by the script
    int32_t mShadowLevel = 0;                // 0..50
    int32_t mAnimSetMode = COP_MODE_PATROL;  // the mode byte of the installed anim set

protected:
    const SCopVariant* mpVariant = &COP_VARIANTS[0];
};

// The world's update count of the level, 0 before the level runs.
uint32_t Cop_UpdateFrameCount();

// The Xenoform module "xenny": its slots in the code-module table, the creature (type XENOFORM), the
// generator (type PUNCHOB), the shared destination slots, and the records of the two user functions the
// hero's fire web calls (2, the fire glob; 5, an ember, which takes hero/player.h's SEmberRecord).
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "world/baddy.h"

struct SCodeModule;
class CPlayer;
class CSimpleTexturedRibbon;
class CXenny;
class CXennyBase;
class CXennySlimePool;

void Xenny_Register(SCodeModule* pModule);
// The module's unload: deletes every Xenoform of BaddyList; generators and bases end with the level.
void Xenny_DeleteAll();
// The creators of user functions 0, 1 and 4: a is the trigger's STrigCreateRecord, b the CItem* slot
// for the new object (null when nothing was made). The trigger system calls slot 0 for all three types,
// which hands droplets and generators to their own creators.
intptr_t Xenny_Create(intptr_t record, intptr_t out);
intptr_t Xenny_CreateDroplet(intptr_t record, intptr_t out);
intptr_t Xenny_CreatePunchOb(intptr_t record, intptr_t out);
// User function 2: a is an SXennyGlobRecord; returns the glob (0 when none was made).
intptr_t Xenny_CreateGlob(intptr_t record, intptr_t unused);
// User function 5: a is an SEmberRecord; returns the ember (0 when none was made).
intptr_t Xenny_CreateEmber(intptr_t record, intptr_t unused);

// What user function 2 reads: the start (20.12), the 12-bit angles each in the low half of a word, and
// the damage the glob deals.
struct SXennyGlobRecord {
    CVector mStart;
    int32_t mPitch = 0;
    int32_t mYaw = 0;
    int32_t mRoll = 0;
    int32_t mDamage = 0;
};
static_assert(sizeof(SXennyGlobRecord) == 28);

// Eight destination points (20.12); bit i of XennySlotsUsed marks slot i held. A Xenoform keeps its
// slot from its first reservation until its destructor.
constexpr int32_t XENNY_SLOTS = 8;
extern CVector XennySlots[XENNY_SLOTS];
extern uint32_t XennySlotsUsed;
extern int32_t XennyCount;        // constructed Xenoforms
extern uint32_t XennySectors;     // attack sectors round the hero, bits 0-2
extern uint32_t XennySaidLines;   // the hero's once-a-level Xenoform comments
extern int32_t XenBurnCount;      // fire items alive: the frame draw animates the "fire" region meanwhile

// 1 when the point is now the Xenoform's destination, 0 when another Xenoform's lies within its radius
// (x and z, whole units) or every slot is held by others.
int32_t Xenny_ReserveSlot(CXenny* pXenny, const CVector& point);
// The two vertex wobbles of the creature's model, made once a level while no pair lives.
void Xenny_InitModelWobble();
// The world's update count of the level (0 before it runs).
uint32_t Xenny_UpdateFrameCount();

// Per-state capability bits (CXenny::Capabilities).
enum EXennyCapability : uint16_t {
    XCAP_NO_GOTO = 0x0002,
    XCAP_NO_MOTION = 0x0004,
    XCAP_IGNORE_HITS = 0x0008,
    XCAP_NO_TRAP = 0x0010,
    XCAP_FOLLOW_GROUND = 0x0020,
    XCAP_LOOK = 0x0040,
    XCAP_KEEP_SECTORS = 0x0080,
    XCAP_NO_DEATH = 0x0100,
    XCAP_IGNORE_MESSAGES = 0x0200,
    XCAP_STRIKE = 0x0400,
    XCAP_TARGETABLE = 0x0800,
    XCAP_TRAIL = 0x1000,
    XCAP_GROWL = 0x2000,
    XCAP_NO_BURN = 0x4000,
    XCAP_KEEP_BASE = 0x8000,
};

// The Xenoform creature (type 324): emerges, wanders, stretches, climbs, strikes, spits, wrestles, and
// dies in goo or in flames.
class CXenny : public CBaddy {
public:
    CXenny();  // bare: unplaced and in no list
    // The node's data from the position on: position, rotation, then the node's baddy script.
    CXenny(std::span<const uint8_t> data, uint16_t node);
    ~CXenny() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // 1 when taken, 0 when ignored or lethal
    int32_t GoToPoint(const CVector& point) override;
    // The operations after the baddy's.
    virtual void FadeColour(int32_t frames, int32_t r, int32_t g, int32_t b);
    virtual void Ignite();  // a burn request, taken in the next state that allows it

    uint16_t Capabilities();
    void StepColourFade();
    void Push(int32_t speed, int32_t frames, const CVector& direction);
    void PlayLevelSound(int32_t n);
    // The pose record of a model part in the hierarchy, or null when the model has no such part.
    SPoseRecord* PoseOf(int32_t part);
    bool HasPart(int32_t part) const;
    void ReleaseSlimePool();

    // The state handlers of travel and behaviour.
    void Emerge();
    void RunScript();
    void Wander();
    void Walk();
    void Stretch();
    void ClimbToCeiling();
    void Fall();
    void GetToTarget();
    void Flinch();
    void KnockBack();
    void Trapped();
    void Wrestle();
    void Attack();
    void Spit();
    void FallIntoVoid();
    void Approach();
    void SplatDeath();
    void BurnToDeath();
    void LookForPlayer();
    int32_t RegrowFromBase();  // 1 when grown back
    // Travel: 1 when the stretch to mTarget is ready (mTarget adjusted), else 0.
    int32_t SetUpStretch();
    // 0 stretch ahead, 1 walk ahead, 2 climb: 1 when mTarget is set.
    int32_t ChooseMoveTarget(int32_t method);
    int32_t ProbeCeiling();  // 1 with mCeilingY when a surface lies within its radius above or below
    void PlaceSlinkRibbon();
    // Bends the limb pair toward the hero; 0 when he is out of reach (the strike ends).
    int32_t ReachForPlayer(int32_t partA, int32_t partB);
    void StrikePlayer(int32_t damage);
    void ThrowPlayer(CPlayer* pHero);  // gives his state function back and sends him flying

    static constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation before the script
    static constexpr int32_t HEIGHT = 100;        // whole units from the origin to the feet
    static constexpr int32_t RADIUS = 140;
    static constexpr int32_t ALERT = 2400;  // frames

    enum EXennyFlag : uint32_t {
        XF_WALL_CUT = 0x1,
        XF_KEEP_HEADING = 0x2,
        XF_PUNCHED = 0x4,
        XF_NO_ATTACK_POINT = 0x8,
        XF_HIT_LEFT = 0x10,
        XF_HIT_RIGHT = 0x20,
        XF_FLIGHT = 0x40,
        XF_UPSIDE_DOWN = 0x80,
        XF_BENT_A = 0x100,  // parts 11 and 12
        XF_BENT_B = 0x200,  // parts 8 and 9
        XF_BENT_C = 0x400,  // parts 6 and 5
        XF_EMERGING = 0x800,
        XF_FIRE_DEATH = 0x1000,
        XF_RECOIL = 0x2000,
        XF_LONG_FALL = 0x4000,
        XF_BURN = 0x8000,
        XF_IN_TRANSIT = 0x10000,
        XF_OWNS_BASE = 0x20000,
        XF_OWNS_RIBBON = 0x40000,
        XF_EMERGES = 0x100000,
        XF_STAYS = 0x200000,
        XF_NO_TRAVEL = 0x400000,
    };
    enum EFrameFlag : uint32_t {
        FF_STRIKE_POSE = 0x01,
        FF_ALT_PARTS = 0x02,
        FF_TAKE_HITS = 0x08,
        FF_HIDDEN = 0x10,
    };
    static constexpr uint32_t BODYFLAG_SINK = 0x08;     // drawn cut off at the sink level
    static constexpr uint8_t SUPERFLAG_SINK = 0x08;     // the superitem's draw flag of the same

    // The baddy's own words the creature reads, which the base does not name yet.
    uint32_t& mXennyFlags = mScriptFlags;  // the class flag word, which the baddy script sets too
    // The node flags: what the script point's own script asks of the class (0x20 stretch to the point,
    // 0x02 idle at it), the only flags a level sets.
    uint32_t& mNodeFlags = mRequests;
    int32_t mLastHitKind = 0;
    int32_t mTargetPriority = 0;
    int32_t mNearDistance = 0;  // whole units
    uint8_t mSpecialAnims = 0;  // anim table byte 5
    int16_t mSinkLevel = 0;     // whole units; the draw cut while BODYFLAG_SINK

    int32_t mSpitTimer = 0;
    int16_t mFadeFrames = 0;
    int16_t mFadeStep[3] = {0, 0, 0};
    uint32_t mSavedColour = 0;  // bits 0-23 the colour; SAVED_COLOUR, SAVED_TINT
    int32_t mGrowTime = 0;
    // The start and end bases delete themselves: held by handle, which their release clears.
    SMemHandle mhBase{nullptr, 0};
    SMemHandle mhEndBase{nullptr, 0};
    CSimpleTexturedRibbon* slinkribbon = nullptr;
    int32_t mLevelId = 0;
    int32_t mAlert = 0;
    int32_t mGrowlTimer = 0;
    CVector mStart, mTarget, mMoveDir, mSectorDir, mCeiling;
    CVector mHoldPoint;
    int32_t mHeading = 0;
    int32_t mSectorAngle = 0;
    uint32_t mFrameFlags = 0;
    int32_t mCeilingY = 0;
    int32_t mArcHeight = 0;
    int32_t mSlotIndex = 0;  // 1-based; 0 none
    int32_t mReach = 0;
    int32_t mFollowing = 0;
    int32_t mSightRange = 3500;
    int32_t mSightHeight = 400;
    int32_t mSightCone = 1365;
    int32_t mLookTimer = 0;
    int32_t mLookInterval = 0;
    int32_t mAnimStep = 0;
    CXennySlimePool* mpSlimePool = nullptr;
    CVector mMouth;
    uint32_t mSectorBits = 0;
    int32_t mPoolDelay = 0;
    int32_t mTravelLength = 0;
    int32_t mProgress[10] = {};
    int32_t mProgressRate = 0;
    int32_t mDrained = 0;
    int32_t mFallSpeed = 0;     // 20.12 a frame
    int32_t mFallFrames = 0;
    int32_t mVoidFloor = -1;  // 20.12; -1 when nothing lies below
    uint8_t mVoidFound = 0;   // whether mVoidFloor is a floor at all
    void (CPlayer::*mpSavedPlayerHook)() = nullptr;
    // The posable hierarchy made from the model's parts: {0, count}, then {part, parent, 0, 0, 0, -1}.
    static constexpr int32_t MAX_PARTS = 24;
    uint8_t mPartList[4 + 12 * MAX_PARTS] = {};

    static constexpr uint32_t SAVED_COLOUR = 0x01000000u;
    static constexpr uint32_t SAVED_TINT = 0x02000000u;

private:
    void Construct();
    void BuildPartList();
    void HandleMessages(uint16_t caps);
    void PoseAndBuildMatrix();
};

// The generator (type 412): a lump of goo destroyed by blows, fire or a signal, which then pulses its
// node's links; a trap web on it bursts once it has been webbed long enough.
class CPunchOb : public CBaddy {
public:
    CPunchOb(std::span<const uint8_t> data, uint16_t node);
    ~CPunchOb() override;
    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // 0 once its health is gone

    static constexpr int32_t WEBBED_FRAMES = 180;
    int32_t mWebbedTime = 0;  // frames webbed in all, never reset
    uint8_t mPulsed = 0;
};

// The horned brute's class, states and tables: what its fight, hit rules and effects share.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>

#include "core/math/vector.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

class CFlatBit;
class CQuadBit;
struct SLineCheck;

enum EBrontState : int32_t {
    BRONT_START = 0,
    BRONT_WALK = 1,
    BRONT_IDLE = 2,
    BRONT_ROAR = 3,
    BRONT_RUSH = 4,
    BRONT_RUN = 5,
    BRONT_GORE = 6,
    BRONT_CHARGE = 7,
    BRONT_CHARGE_NOW = 8,
    BRONT_KNOCKED_DOWN = 9,
    BRONT_DAZED = 10,
    BRONT_DAZED_END = 11,
    BRONT_ELECTRIFIED = 12,
    BRONT_STOMP = 13,
    BRONT_HIT = 14,
    BRONT_SLIDE = 15,
    BRONT_TRAPPED = 16,
    BRONT_BREAK_FREE = 17,
    BRONT_HOLD = 18,
    BRONT_STOMP_IDLE = 20,
    BRONT_DEAD = 21,
    BRONT_RECOVER = 22,
};

// {state, capability bits}: 0x4 the state moves the boss itself, 0x8 hits leave the state alone, 0x10
// trap webs wait and web shots are refused, 0x40 the height and idle timers run.
inline constexpr uint16_t BrontStateCaps[] = {21, 0x3,  14, 0x41, 12, 0x39, 18, 0x41, 7,  0x4,  8,  0x3c, 4,
                                              0x4, 15, 0x44, 1,  0x40, 2,  0x40, 16, 0x40, 17, 0x40, 6,  0x8};
constexpr int32_t BRONT_STATE_CAPS = int32_t(std::size(BrontStateCaps) / 2);
constexpr uint32_t BRONTCAP_OWN_MOTION = 0x4, BRONTCAP_NO_HIT_REACTION = 0x8, BRONTCAP_WEB_WAITS = 0x10,
                   BRONTCAP_TIMERS = 0x40;

// A speech line: index 30 is spoken at the hero, 31 at the boss.
struct SBrontLine {
    int16_t mIndex;
    int16_t mVariant;
    int16_t mAtBoss;
    int16_t mPriority;
    int32_t mNumber;  // its own entry number
};
inline constexpr SBrontLine BrontLines[] = {
    {30, 2, 0, 20, 0},   {30, 4, 0, 20, 1},   {30, 1, 0, 20, 2},   {30, 0, 0, 30, 3},   {30, 10, 0, 30, 4},
    {30, 11, 0, 30, 5},  {30, 9, 0, 20, 6},   {30, 12, 0, 20, 7},  {30, 3, 0, 20, 8},   {31, 0, 1, 20, 9},
    {31, 3, 1, 20, 10},  {31, 6, 1, 30, 11},  {30, 6, 0, 30, 12},  {30, 7, 0, 30, 13},  {30, 8, 0, 30, 14},
    {31, 9, 1, 20, 15},  {31, 4, 1, 20, 16},  {30, 5, 0, 20, 17},  {31, 8, 1, 20, 18},  {31, 2, 1, 20, 19},
    {31, 7, 1, 40, 20},  {31, 1, 1, 40, 21},  {31, 10, 1, 60, 22},
};
constexpr int32_t BRONT_LINES = int32_t(std::size(BrontLines));

// Model checksums of the environment items a charge meets.
inline constexpr uint32_t BrontBreakThrough[] = {0x5e463700, 0xc74f66ba, 0xb048562c};
inline constexpr uint32_t BrontHeavyModels[] = {0xbda3a3c0, 0x24aaf27a, 0x53adc2ec, 0x4922ffc4,
                                                0xd02bae7e, 0xa72c9ee8, 0x39480b4b, 0x4e4f3bdd};
inline constexpr uint32_t BrontElectricModels[] = {0x5ec7b39b, 0xc7cee221, 0xb0c9d2b7, 0x2ead4714,
                                                   0x802e9ef8, 0x0ea1991b, 0xc20b9985, 0xc8ce909c};
inline constexpr uint32_t BrontSoftWalls[] = {0xcd076636, 0xbc50ca74, 0x25b2ac75, 0xe43c73b5};

// What CheckCollision met.
constexpr int32_t BRONTHIT_STOPPED = 1, BRONTHIT_BROKE_THROUGH = 2, BRONTHIT_ELECTRIFIED = 4, BRONTHIT_WALL = 8;

// Reaction flags.
constexpr uint32_t BRONTREACT_STRUCK = 0x1, BRONTREACT_FULL_SPEED = 0x2, BRONTREACT_BREATH = 0x4,
                   BRONTREACT_HIT_DAZED = 0x8, BRONTREACT_ANNOUNCE = 0x10;
// Frame bits.
constexpr uint32_t BRONTFRAME_TRAPPED = 0x1, BRONTFRAME_DAZED_HEAD = 0x2;

// The hero's state-word bits the boss reads.
constexpr uint32_t BRONT_HERO_DEAD = 0x80, BRONT_HERO_KNOCKED_DOWN = 0x800000;

constexpr int32_t BRONT_STAR_LAYERS = 3, BRONT_STARS = 5;
extern std::array<int16_t, BRONT_STARS> BrontStarYaw;  // 12-bit orbit angles
extern std::array<int16_t, BRONT_STARS> BrontStarBob;  // 12-bit bob angles
extern uint16_t BrontLastFootstep;                      // with its 0x8000 flag

class CBront : public CBaddy {
public:
    CBront(std::span<const uint8_t> data, uint16_t node);
    CBront();  // the bare boss
    ~CBront() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;

    void PlayLine(int32_t first, int32_t count, int32_t extra);
    void StartKnockBack(int32_t distance, int32_t frames, const CVector& direction);

    // The fight.
    int32_t ChooseAttack(int32_t longCharge);
    bool PathClear(const CVector& target, int32_t strict);
    int32_t CheckCollision(int32_t hurt);
    void WallImpact(const SLineCheck& line, bool decal);
    void StateStart();
    void StateWalk();
    void StateRoar();
    void StateRun();
    void StateGore();
    void StateCharge();
    void ChargeRun();  // the charge's run, substate 5
    void StateKnockedDown();
    void StateDazed();
    void StateElectrified();
    void StateStomp();
    void StateHitReaction();
    void StateSlide();
    void StateTrapped();
    void StateDeath();

    // The effects.
    void UpdateShadow();
    void UpdateStars();
    void UpdateBreath();
    void StarSlot(int32_t layer, int32_t slot, bool make);
    void PlayFootsteps();

    // The frame and its helpers.
    void ReadMessages(uint32_t caps);
    void RunState();
    void StateIdle();  // also the hold's stand
    void KnockBackFrom(const HITINFO& hit);
    void Anim(int32_t anim);  // once from frame 0, footsteps cleared
    void SetState(int32_t state, int32_t sub = 0);
    uint32_t Sound(int32_t id);      // level bank, at the boss: the voices used
    uint32_t SoundPair(int32_t id);  // id + 1 on even frames, id on odd
    void FaceHero(uint32_t doneBit = 2, int32_t rate = 80, int32_t tolerance = 0);
    void Accelerate(int32_t accel, int32_t target, uint32_t doneBit);
    bool TakeDone(uint32_t bit);  // the bit was set: it is cleared
    void Rumble();
    void Shake();
    void KnockDown();  // a heavy object's 100 health and the fall
    // The hero's Hit with the record; with a direction, the horizontal unit vector toward him.
    int32_t StrikeHero(uint8_t flags, int32_t kind, int32_t damage, bool withDirection);
    int32_t HeroDistance() const;  // horizontal, whole units
    uint32_t Caps() { return uint32_t(LookupStateTable(BrontStateCaps, BRONT_STATE_CAPS)); }
    void ChooseAfterHit();
    void BreakNearbyObjects();
    static CVector HorizontalToward(const CVector& from, const CVector& to);  // 4.12, zero when above

    static constexpr int32_t HEALTH = 1400;

    int32_t mHeightTimer = 0;
    int32_t mIdleTimer = 0;
    int32_t mStepCount = 0;
    int32_t mLastDistance = 0;
    uint32_t mShockVoice = 0;
    uint32_t mFrameBits = 0;
    int32_t mStunFrames = 0;
    int32_t mWebSegments = 0;
    int32_t mStruggleFrames = 0;
    int16_t mSavedHealth = 0;
    int32_t mLastAttackFrame = 0;
    int32_t mGoreToggle = 0;
    uint32_t mFootBits = 0;
    int32_t mHurtFrames = 0;
    int32_t mIdleFrames = 0;
    uint8_t mCameraStarted = 0;
    uint32_t mLineBits = 0;
    CQuadBit* mpShadow = nullptr;
    CFlatBit* mpStars[BRONT_STAR_LAYERS][BRONT_STARS] = {};
    int32_t mDrainRate = 0;  // 4.12 health a stun frame

    // The baddy's words the boss uses that the base does not name yet.
    uint32_t mReactFlags = 0;
    int32_t mThreat = 0;      // read by the hero's danger sense
    int32_t mStateTimer = 0;  // frames
    CVector mMoveFrom;        // where the last collision step started
    uint8_t mOnBar = 0;       // registered with the boss bar
};

// The level's update counter.
int32_t Bront_FrameCounter();

// The illusionist's classes, states and tables: the boss, his soft spots and props, the eye beams and
// their sparks, the bowl on his head with what swims in it, and the palette fade of his module.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>

#include "bosses/phantaze/phantaze.h"
#include "core/math/vector.h"
#include "effects/bit.h"
#include "render/m3dutils.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

class CPlayer;
class CSmokeEmitter;
class GouraudRibbon;
class CBowlGlow;
class CSoftSpot;

enum EPhantazeState : int32_t {
    PHANTAZE_START = 0,
    PHANTAZE_IDLE = 1,
    PHANTAZE_SLAM = 2,
    PHANTAZE_STOMP = 3,
    PHANTAZE_GRAB = 4,
    PHANTAZE_SWIPE = 5,
    PHANTAZE_EYE_BEAMS = 6,
    PHANTAZE_TAUNT = 7,
    PHANTAZE_FLOURISH = 8,
    PHANTAZE_VANISH = 9,
};

// {state, capability}: 0x01 may choose a new action, 0x02 an attack runs (the attack timer holds), 0x04
// may speak a free line.
inline constexpr uint16_t PhantazeStateTable[] = {1, 0x05, 3, 0x02, 2, 0x02, 5, 0x02, 4, 0x02};
constexpr int32_t PHANTAZE_STATES = int32_t(std::size(PhantazeStateTable) / 2);
constexpr uint32_t PHANTAZECAP_CHOOSE = 0x01, PHANTAZECAP_ATTACK = 0x02, PHANTAZECAP_SPEAK = 0x04;

// The flag word.
constexpr uint32_t PHANTAZE_FIGHT_STARTED = 0x01, PHANTAZE_ATTACK_DUE = 0x02, PHANTAZE_SECOND_PHASE = 0x04,
                   PHANTAZE_IMPACT_DONE = 0x08, PHANTAZE_TAUNT_DUE = 0x10, PHANTAZE_VANISH_NOW = 0x40;

constexpr int32_t PHANTAZE_SPOTS = 11, PHANTAZE_FIRST_PHASE_SPOTS = 8;
constexpr int32_t PHANTAZE_ZONE_CHANGED = 666;  // never a zone: the next frame takes the zone as new
constexpr int32_t PHANTAZE_NO_NODE = -1;        // a link the node did not give

// Where each soft spot rides: the boss's part, the hook offset in its space, the angles added to the
// part's, and the hero's zone in which it is targetable.
struct SSoftSpotMount {
    SHookRecord mHook;
    CSVector mRotation;
    int32_t mZone;
};
inline constexpr SSoftSpotMount SoftSpotMounts[PHANTAZE_SPOTS] = {
    {{{4100, -6200, -4900}, 1}, {-100, -300, -256}, 3},
    {{{-3800, -6000, -5100}, 1}, {-100, 300, 375}, 3},
    {{{2600, -800, -2500}, 0}, {0, 0, 0}, 2},
    {{{-2600, -800, -2500}, 0}, {0, 0, 0}, 2},
    {{{0, 0, -1250}, 12}, {0, 0, 0}, 1},
    {{{0, 0, -1250}, 15}, {0, 0, 0}, 1},
    {{{0, -250, -1000}, 14}, {0, 0, 0}, 0},
    {{{0, -250, -1000}, 17}, {0, 0, 0}, 0},
    {{{4100, -6200, -4900}, 1}, {-100, -300, -256}, 3},
    {{{-3800, -6000, -5100}, 1}, {-100, 300, 375}, 3},
    {{{0, -9000, -4000}, 1}, {0, 0, 0}, PHANTAZE_ZONE_CHANGED},
};

inline constexpr SHookRecord PhantazePropHooks[2] = {{{400, 2550, -1000}, 14}, {{-400, 2550, -1000}, 17}};
inline constexpr SHookRecord PhantazeBowlHook = {{0, -11000, -2500}, 1};
inline constexpr CSVector GroundImpactHook{0, 2600, -3000};
inline constexpr CSVector SwipeHook{0, 300, 800};
inline constexpr CSVector GrabHook{600, 0, 0};
inline constexpr CSVector HoldHook{600, 1200, -1600};

constexpr uint32_t PHANTAZE_PROP_CHECKSUM = 0x98a81283;
constexpr int32_t PHANTAZE_HEALTH = 10000;
constexpr int32_t HELD_HERO_MOVE = 151;
constexpr uint32_t HELD_HERO_HIDDEN = 0x3F001;

// Level sounds (bank bit added when played).
constexpr uint16_t SND_GROUND_IMPACT = 0x136, SND_SWIPE_IMPACT = 0x137, SND_GRAB_SHAKE = 0x141,
                   SND_HERO_LANDS = 0x13b, SND_BEAM_LOOP = 0x13f;

// The hero's state words the attacks read.
constexpr uint32_t HERO_AIRBORNE = 2, HERO_FALLING = 4;

// A speech line: track, item.
struct SPhantazeLine {
    int16_t mTrack;
    int16_t mItem;
};

int32_t Phantaze_FrameCounter();
// The signed difference of two 12-bit angles, -2048 to 2047.
inline int32_t Phantaze_WrapTurn(int32_t a) { return ((a + 2048) & 0xFFF) - 2048; }
void Phantaze_HeldHeroUpdate(CPlayer* pHero);
void Phantaze_StompBurst(const CVector& point);

class CPhantaze : public CBaddy {
public:
    CPhantaze(std::span<const uint8_t> data, uint16_t node);
    CPhantaze();  // the bare boss
    ~CPhantaze() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;

    // The fight.
    void ChooseAction();
    int32_t HeroZone() const;
    void StartSecondPhase();
    void UpdateLastSpot();
    void PlaceAttachments();
    void StateStart();
    void StateIdle();
    void StateTaunt();
    void StateFlourish();
    void Vanish();

    // The melee attacks.
    void TurnFromHero(int32_t offset, int32_t rate);
    bool SweepHook(int32_t part, const CSVector& offset, int32_t extraRadius);
    void Stomp();
    void Slam();
    void Swipe();
    void SwipeImpact();
    void Grab();
    void CatchHero();
    bool HoldHero();
    void ReleaseHero(bool throwHim = true);
    bool HeroHeld() const { return mHeroHeld != 0; }

    // The eye beams.
    void EyeBeams();

    // The speech.
    void UpdateSpeech();
    bool Say(int32_t track, int32_t item, int32_t priority, bool heroNotes);
    void ImpactLine();
    void GrabLine();

    // Helpers.
    uint32_t Caps() { return uint32_t(LookupStateTable(PhantazeStateTable, PHANTAZE_STATES)); }
    void SetState(int32_t state, int32_t sub = 0);
    void Anim(int32_t anim) { RunAnim(anim, 0, -1); }
    bool AnimDone() const { return mAnimDone != 0; }
    bool TakeDone(uint32_t bit);
    CVector Hook(const CSVector& offset, int32_t part);
    uint32_t Sound(uint16_t id, const CVector& at);
    void StrikeHero(int32_t damage);
    void ShakeAndRumble();
    bool HeroAirborne() const;
    void StopLoopVoice();
    CSoftSpot* Spot(int32_t index) const { return mSoftSpots[index]; }

    CBowlGlow* mpBowlGlow = nullptr;
    CSoftSpot* mSoftSpots[PHANTAZE_SPOTS] = {};
    int32_t mSpotHealthLeft = 0;
    int32_t mSpotLostTimer = 0;
    int32_t mHurtFrames = 0;
    SMemHandle mhProps[2] = {{nullptr, 0}, {nullptr, 0}};
    uint32_t mLinesPlayed = 0;
    int32_t mTimeToAttack = 10;
    int32_t mZone = 2;
    CVector mSweepLast;
    int32_t mSweepStamp = 0;
    int32_t mTauntTimer = 0;
    int32_t mRestTimer = 0;
    int32_t mBeamCheckTimer = 0;
    int32_t mSpeechGapTimer = 1200;
    int32_t mSpeechCooldown = 0;
    int32_t mResponseTimer = 0;
    int32_t mResponseKind = 0;
    int32_t mEndNode = PHANTAZE_NO_NODE;
    int32_t mPhase2Nodes[3] = {PHANTAZE_NO_NODE, PHANTAZE_NO_NODE, PHANTAZE_NO_NODE};
    uint32_t mLoopVoice = 0;
    int32_t mLastGrabLine = 0;
    int32_t mGrabLinePending = 0;
    int32_t mVanishTopY = 0;
    uint32_t mSavedHeroHiddenParts = 0;
    void (CPlayer::*mpSavedHeroUpdate)() = nullptr;
    void (*mpSavedHeroLent)(CPlayer*) = nullptr;

    // The base words the boss uses for its own ends.
    uint32_t mFlagWord = 0;
    int32_t mScratch = 0;
    // The spots built per phase: each phase's spots carry the boss bar from full to empty.
    int32_t mSpotsBuilt[2] = {0, 0};
    uint8_t mHeroHeld = 0;
    uint8_t mOnBar = 0;  // registered with the boss bar
};

// A soft spot riding on the boss: the hero's hits on it are the only damage the boss takes.
class CSoftSpot : public CBaddy {
public:
    CSoftSpot(CPhantaze* pBoss, int32_t health, int32_t node, int32_t index);
    ~CSoftSpot() override;
    void Update() override;
    int32_t Hit(HITINFO* pHit) override;

    CPhantaze* Boss() { return static_cast<CPhantaze*>(Mem_GetHandlePtr(mhBoss)); }

    static constexpr uint16_t TYPE = 329;
    static constexpr uint32_t HIDE_HURT = 10, HIDE_BADLY_HURT = 6, HIDE_WHOLE = 12;

    int32_t mIndex = 0;
    int32_t mPulseRate = 0;
    int32_t mPulseLevel = 0;
    SMemHandle mhBoss{nullptr, 0};
};

// The prop each hand carries, a model of the level's object file placed by the boss every frame.
class CPhantazeProp : public CBaddy {
public:
    CPhantazeProp();
    ~CPhantazeProp() override;
    void Update() override {}
    int32_t Hit(HITINFO* pHit) override { return CItem::Hit(pHit); }
    static constexpr uint16_t TYPE = 413;
};

// The smoke of a hurt spot for 120 frames.
class CDamagedSoftSpotEffect : public CNonRenderedBit {
public:
    explicit CDamagedSoftSpotEffect(CSoftSpot* pSpot);
    ~CDamagedSoftSpotEffect() override;
    void Update() override;
    SMemHandle mhSpot{nullptr, 0};
    int32_t mTimer = 120;
    CSmokeEmitter* mpSmoke = nullptr;
};

// One eye's beam: two ribbons laid from the eye to what the beam meets; it lives while it fires.
class CPhantazeBeam : public CNonRenderedBit {
public:
    explicit CPhantazeBeam(int32_t eye);
    ~CPhantazeBeam() override;
    void Update() override;
    bool Fire(const CVector& origin, const CSVector& angles);
    GouraudRibbon* mpOuter = nullptr;
    GouraudRibbon* mpInner = nullptr;
    uint8_t mFired = 0;
    int32_t mDamage = 20;
    int32_t mEye = 0;
};
extern SMemHandle PhantazeBeams[2];

// A red spark thrown off a wall the beam meets; it bounces on the ground below.
class CBeamSpark : public CGLine {
public:
    CBeamSpark(const CVector& point, const CSVector& normal);
    void Update() override;
    int32_t mFloorY = 0;
};

class CBowlCircle;
class CBowlFish;

// The glowing bowl on the boss's head and what swims in it.
class CBowlGlow : public CGlow {
public:
    explicit CBowlGlow(CPhantaze* pBoss);
    ~CBowlGlow() override;
    void Update() override;
    void MakeAngry();
    CPhantaze* Boss() { return static_cast<CPhantaze*>(Mem_GetHandlePtr(mhBoss)); }
    CBowlFish* Fish() { return reinterpret_cast<CBowlFish*>(Mem_GetHandlePtr(mhFish)); }

    int32_t mPointSpeed[8] = {};
    int32_t mPointPhase[8] = {};
    int32_t mAngry = 0;
    SMemHandle mhBoss{nullptr, 0};
    CBowlCircle* mpCircles[2] = {nullptr, nullptr};
    // The fish is an item of MiscList, which the level's cleanup may delete first: held by handle.
    SMemHandle mhFish{nullptr, 0};
};

class CBowlCircle : public CQuadBit {
public:
    CBowlCircle();
    ~CBowlCircle() override;
    void Update() override {}
    void Spin(CPhantaze* pBoss);
    int32_t mPhase = 0;
    int32_t mSpin = 0;
    int32_t mFast = 0;
};
extern int32_t BowlCircleCount;

class CBowlFish : public CItem {
public:
    CBowlFish();
    ~CBowlFish() override;
    void Update() override {}
    void Swim(CPhantaze* pBoss);
    static constexpr uint16_t TYPE = 506;
    int32_t mFast = 0;
    int32_t mBobPhase = 0;
    int32_t mRadiusPhase = 0;
    int32_t mTurnTimer = 0;
    int32_t mStepTimer = 0;
    int32_t mAngle = 0;
};

class CBowlFlame : public CQuadBit {
public:
    explicit CBowlFlame(const CVector& base);
    void Update() override;
    static constexpr uint32_t TEXTURE = 0x877E63C8;
};

// The tint of every palette toward a colour and back, with the draw buffers' background colour.
class CPaletteFade : public CNonRenderedBit {
public:
    static constexpr int32_t SMALL = 192, LARGE = 68, STEPS = 12;
    enum : uint8_t { TOWARD = 0, BACK = 1, HOLDING = 2, FINISHED = 3 };

    CPaletteFade(int32_t r, int32_t g, int32_t b);
    ~CPaletteFade() override;
    void Update() override;

    // A copy: its position in video memory, then the saved colours, then the working ones.
    static uint16_t* Saved(uint16_t* pCopy) { return pCopy + 2; }
    static uint16_t* Working(uint16_t* pCopy, int32_t colours) { return pCopy + 2 + colours; }
    static uint16_t StepColour(uint16_t colour, uint16_t goal);
    static uint8_t StepComponent(uint8_t v, uint8_t goal);
    void StepAll(bool back);

    uint16_t* mSmallCopies[SMALL] = {};
    uint16_t* mLargeCopies[LARGE] = {};
    int32_t mSmallCount = 0;
    int32_t mLargeCount = 0;
    uint8_t mTarget[3] = {0, 0, 0};
    uint8_t mState = TOWARD;
    uint8_t mFadeBackground = 1;
    uint8_t mSavedBackground[3] = {0, 0, 0};
};

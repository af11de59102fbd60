// The red xenoform's states, flags and tables, and its goo effects: what its class, fight and effects
// share.
#pragma once

#include <array>
#include <cstdint>

#include "bosses/thrakul/thrakul.h"
#include "effects/bit.h"
#include "world/base/item.h"

enum EThrakulState : int32_t {
    THRAKUL_INTRO = 1,
    THRAKUL_CIRCLE = 2,
    THRAKUL_CLAWS = 4,
    THRAKUL_SWIPE = 8,
    THRAKUL_THROW_GOO = 16,
    THRAKUL_RUN_AROUND = 32,
    THRAKUL_LEAP = 64,
    THRAKUL_TRAPPED = 128,
    THRAKUL_PULLED = 256,
    THRAKUL_YANKED = 512,
    THRAKUL_HIT = 1024,
    THRAKUL_DEAD = 2048,
    THRAKUL_IN_POOL = 4096,
    THRAKUL_HELD = 8192,
    THRAKUL_WAIT = 16384,
};

// Reaction flags.
constexpr uint32_t THRAKULREACT_WALK = 0x1, THRAKULREACT_TURN_TARGET = 0x2, THRAKULREACT_TURN_HERO = 0x4,
                   THRAKULREACT_FROM_LEFT = 0x8, THRAKULREACT_FROM_RIGHT = 0x10, THRAKULREACT_KNOCKED = 0x20,
                   THRAKULREACT_HELD_HIT = 0x40, THRAKULREACT_RELEASE = 0x80, THRAKULREACT_PREFER_GOO = 0x100,
                   THRAKULREACT_INTRO_SIGNAL = 0x200, THRAKULREACT_LEAP_SPOKEN = 0x400;
constexpr uint32_t THRAKULREACT_MOTION = 0x7;

// Pool stages, one-hot.
constexpr int32_t POOL_IDLE = 1, POOL_GROWING = 2, POOL_ACTIVE = 4, POOL_SHRINKING = 8;

// The arena about the world origin.
constexpr int32_t THRAKUL_RING = 868, THRAKUL_RING_STEP = 190, THRAKUL_CLOSE = 380, THRAKUL_FAR = 1000,
                  THRAKUL_WIDE = 1536, THRAKUL_POOL = 600, THRAKUL_HERO_IN_POOL = 700, THRAKUL_CLAW_REACH = 150,
                  THRAKUL_SWIPE_REACH = 180, THRAKUL_ESCAPE = 768;

constexpr uint32_t THRAKUL_POOL_MODEL = 0xe9dd4877, THRAKUL_BALL_MODEL = 0x90581b70;
constexpr uint32_t THRAKUL_SPARK_TEXTURE = 0x877e63c8;
constexpr int32_t THRAKUL_WOBBLE_VERTICES = 37;
constexpr uint32_t BADDYFLAG_THRAKUL_HELD = 0x40;
constexpr uint8_t HIT_KIND = 0x2, HIT_DAMAGE = 0x4, HIT_DIRECTION = 0x8, HIT_SLIDE = 0x10;
constexpr uint32_t HERO_KNOCKED_OFF_WALL = 0x800000, HERO_HOLD_SQUEEZE = 0x4000000, HERO_HOLD_PAUSE = 0x8000000;
constexpr uint16_t HERO_ON_POOL_FACE = 0x2;  // the hero's contact flag: a face flagged 0x4000000

// Speech tables: pairs of (line, variant), normal and contest.
enum EThrakulSpeech : int32_t {
    SPEECH_HIT,
    SPEECH_POOL,
    SPEECH_HELD,
    SPEECH_BREAK_FREE,
    SPEECH_SWIPE,
    SPEECH_GOO,
    SPEECH_RUN,
    SPEECH_LEAP,
    SPEECH_TABLES
};
struct SThrakulLine {
    int16_t mLine, mVariant;
};
struct SThrakulSpeech {
    const SThrakulLine* mpPairs;
    int32_t mCount;
};
extern const SThrakulSpeech ThrakulSpeech[SPEECH_TABLES][2];  // [table][contest]

// Where the electrified look's strands run, and the goo parameters they take.
constexpr int32_t THRAKUL_GOO_SOURCES = 19;
extern std::array<SGooSource, THRAKUL_GOO_SOURCES> ThrakulGooSources;
extern const std::array<SGooSource, THRAKUL_GOO_SOURCES> ThrakulGooSourcesPristine;  // names' checksums
extern const SGooParams ThrakulGooParams;

// The electrified look: one goo strand on the boss every update while it lasts.
class CThrakulElectrified : public CNonRenderedBit {
public:
    explicit CThrakulElectrified(CThrakul* pBoss);
    void Update() override;
    SMemHandle mhBoss{nullptr, 0};
    int32_t mCounter = 0;
};

// The pool at the arena's centre: scaled by the boss's pool cycle, nothing of its own.
class CThrakulGooPool : public CItem {
public:
    ~CThrakulGooPool() override;
};

// An arch of goo rising from a point and swelling as it fades.
class CThrakulTendril : public CGPolyLine {
public:
    static constexpr int32_t SEGMENTS = 10;
    explicit CThrakulTendril(const CVector& position);
    void Update() override;
    int16_t mArcStart = 0, mArcEnd = 2048, mArcStep = 204;
    int16_t mRadius = 30, mGrowth = 6;
    int16_t mFadeAfter = 5, mFadeStep = 5;
    CVector mUp{0, -4096, 0};
    CVector mSide;
    int16_t mAmplitude = 6, mPhaseSpeed = 500, mPhase = 0, mPhaseStep = 819;
};

// A thrown goo ball: along a bent path to its target, then straight on until it meets something.
class CThrakulGooBall : public CItem {
public:
    static constexpr int32_t MAX_FREE_FRAMES = 300;  // free flight that meets nothing ends
    CThrakulGooBall(const CVector& start, const CVector& target);
    ~CThrakulGooBall() override;
    void Update() override;
    void SetUpPath();
    CVector PointAt(int32_t i) const;
    uint8_t mFreeFlight = 0;
    int32_t mStep = 0;
    int32_t mSteps = 0;
    int32_t mStepSize = 0;  // 4.12
    CVector mControl[4];
    CFadingBitTrail* mpTrail = nullptr;
    int32_t mFreeFrames = 0;
};

class CThrakulSpark : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 30;
    explicit CThrakulSpark(const CVector& point);
    void Update() override;
};

class CThrakulSplat : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 31;
    CThrakulSplat(const CVector& point, const CSVector& normal);
    void Update() override;
    CVector mDrift[2];
};

class CThrakulDrip : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 32;
    CThrakulDrip(const CVector& centre, const CSVector& angles);
    void Update() override;
    int32_t mTargetSize = 0;
    int32_t mSize = 0;
    CVector mCentre;
    CVector mHalfEdge[2];
};

class CThrakulDroplet : public CFlatBit {
public:
    CThrakulDroplet(const CVector& point, int32_t groundHeight, const CSVector& normal);
    void Update() override;
    void ShowFrame(STextureEntry* pEntry);
    int8_t mAnimFrame = 0;
    STextureEntry* mpFrames[8] = {};
    int32_t mGround = 0;
};

// The goo pool's wobble on the pool model of the level's object file; none without the model.
void Thrakul_StartPoolWobble();
// The texture of a frame of an effect texture group, null when the group is not bound.
STextureEntry* Thrakul_GroupTexture(int32_t group, int32_t frame);

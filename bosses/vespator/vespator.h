// The tailed boss, the code module "vespator" (object type VESPATOR): its class, which the escorted
// civilian asks about, the tail's curve the showcase shares, and the boss's beam and impact effects.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "world/baddy.h"

class CGlow;
class CGrimsby;
class CQuadBit;
class GouraudRibbon;

// The placed boss from its node's data (position, rotation, then its baddy script): linked into BaddyList
// and registered with the boss bar. Null when the heap is full.
CBaddy* Vespator_New(std::span<const uint8_t> data, uint16_t node);
// The bare boss: its model and lighting, in no list, reading nothing. Null when the heap is full.
CBaddy* Vespator_NewBare();

// n points (n >= 1) of the cubic Bezier curve through the four control points (whole units), in 20.12.
void Vespator_CalcBezier(const CVector pControl[4], int32_t n, CVector* pOut);

enum EVespatorTargetMode : int32_t {
    VESPATOR_TARGET_NONE = 0,
    VESPATOR_TARGET_CIVILIAN = 1,
    VESPATOR_TARGET_HERO = 2,
    VESPATOR_TARGET_PROP = 3,
};

constexpr int32_t VESPATOR_TAIL_POINTS = 23;
constexpr int32_t VESPATOR_TAIL_TARGETS = 5;
constexpr int32_t VESPATOR_TAIL_SAMPLES = 6;
constexpr int32_t VESPATOR_TARGET_END = 666;  // the state of the record after the last used one

// The tube tail of 23 rings that the tailed boss and its showcase copy share: its model built into a free
// region at run time and bent along two curves through the owner's hidden parts 17 to 23. The owner holds
// the state; these name it.
constexpr uint8_t VESPATOR_TAIL_NO_REGION = 0xFF;
struct SVespatorTailMesh {
    CBody& mBody;            // its region VESPATOR_TAIL_NO_REGION while none is claimed
    uint8_t*& mpModel;       // game heap, owned with the region
    uint8_t*& mpColours;     // the region's vertex-colour table, game heap
    uint32_t& mModelCount;
    CVector* mpControl;      // 4 control points, whole units
    CVector* mpPoints;       // VESPATOR_TAIL_POINTS, 20.12, root first
};
// A hook position of the owner's model, 20.12.
using VespatorHookFn = CVector (*)(CSuper& owner, int32_t part, const CSVector& offset);
// Claims a free region for the model; false (reported) leaves every region free, to be tried again.
bool VespatorTail_Build(const SVespatorTailMesh& tail, const void* pLighting);
void VespatorTail_Release(const SVespatorTailMesh& tail);
void VespatorTail_UpdatePoints(const SVespatorTailMesh& tail, CSuper& owner, VespatorHookFn hook);
void VespatorTail_Draw(const SVespatorTailMesh& tail, CSuper& owner, VespatorHookFn hook);

class CVespator : public CBaddy {
public:
    CVespator();  // the bare boss: model and lighting, in no list
    CVespator(std::span<const uint8_t> data, uint16_t node);
    ~CVespator() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    virtual void DrawTail();
    // True while the boss's target is the escorted civilian; he asks it before he speaks.
    virtual bool IsHolding();

    struct STailTarget {
        SMemHandle mHandle;
        int32_t mState;  // 0 not yet struck, 1 struck, VESPATOR_TARGET_END after the last
    };

    // The frame (vespator.cpp).
    uint32_t Caps();
    void UpdateBossCamera();
    void UpdateAmbient();
    void ReadMessages();
    void RunState();
    void PlayFootsteps();
    void UpdateShadow();
    void KnockBack(const CVector& direction, int32_t speed, int32_t frames);
    CGrimsby* Civilian();  // the first civilian of BaddyList, kept by handle; null once he is gone
    CItem* Target();
    CVector HookPoint(int32_t part, const CSVector& offset = CSVector());
    uint32_t Sound(int32_t id);  // a level sound at the boss
    bool TakeDone(uint32_t bit);
    void SetState(int32_t state, int32_t sub = 0);
    void Face(CItem* pTarget, const CVector& point, int32_t rate, int32_t step);
    void RunOnce(int32_t anim);
    // Speech line `line` at the speaker, a variant of first..first + 2 never the last one.
    void Taunt(CItem* pSpeaker, int32_t line, int32_t first, int32_t* pLast);

    // Targeting and movement (vespator_move.cpp).
    int32_t CheckPath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth = 20);
    void ChooseTarget();
    int32_t ChooseHidingProp();
    int32_t CheckAhead(int32_t motion);
    int32_t FindDetour(const CVector& target, int32_t method);
    void Wander();
    int32_t ChooseLeap();
    int32_t LeapToward(const CVector& target);
    int32_t RunLeap();
    bool Reachable(const CVector& point);  // the probe is clear or meets a wall within 550 units of it
    void StateStart();
    void StateIntro();
    void StateSeek();
    void StateChase(CItem* pTarget);
    void StateWalk();
    void WalkArrived();
    void StateGoToNode();
    void StateTaunt();
    void StateGloat();
    void StateStagger();
    void StateKnockBack();
    void StateReposition();

    // Attacks (vespator_attack.cpp).
    void BuildTailTargets();
    int32_t MonitorTail();
    int32_t CheckTip();
    void TailStrike(CItem* pObject, const SSegmentHit* pRecord);
    void KnockProp(CItem* pProp, int32_t index);
    void AimBeam();
    void StateTailAttack(CItem* pTarget);
    void StateBeam();
    void StateTrapped();
    void StateWebbed();
    void StateDeath();
    void AttackCry();

    // The tail (vespator_tail.cpp).
    SVespatorTailMesh TailMesh();
    void UpdateTailPoints();
    void BuildTailModel();
    void ReleaseTailModel();

    uint32_t mFrameFlags = 0;
    int16_t mSavedCamDistXZ = 0;
    int16_t mSavedCamDistY = 0;
    int32_t mCamDistSaved = 0;
    CVector mRepositionTarget;
    CVector mRepositionOrigin;
    CVector mRepositionStep;
    CVector mRepositionSide;
    CVector mLeapTarget;
    CVector mLeapStart;
    int32_t mLeapKind = 0;
    int32_t mBeamFrames = 0;
    CVector mBeamAimStart;
    CVector mBeamAimStep;
    int32_t mStrikeKind = 0;
    int32_t mLeapCount = 0;
    int32_t mLastFootstep = 0;
    STailTarget mTailTargets[VESPATOR_TAIL_TARGETS] = {};
    int32_t mHurtFrames = 0;  // the boss bar's wounded portrait
    SMemHandle mhBeam{nullptr, 0};
    CBody mTailBody;
    uint32_t mTailModelCount = 0;
    uint8_t* mpTailModel = nullptr;      // game heap, owned with the tail's region
    uint8_t* mpTailColours = nullptr;    // the region's vertex-colour table, game heap
    CVector mTailControl[4];             // whole units
    CVector mTailPoints[VESPATOR_TAIL_POINTS];  // 20.12, root first
    int32_t mWebStrength = 0;
    int32_t mStruggleFrames = 0;
    uint8_t mChasingHero = 0;  // 1 while its target is the hero; the civilian reads it every update
    int32_t mLastQuip = 0;
    int32_t mLastTaunt = 0;
    int32_t mLastSmashTaunt = 0;
    SMemHandle mhCivilian{nullptr, 0};  // by handle: the level may reap him while the boss lives
    uint8_t mCivilianLooked = 0;
    SMemHandle mhTarget{nullptr, 0};
    int32_t mTargetMode = VESPATOR_TARGET_NONE;
    uint32_t mWallChecksum = 0;
    CVector mFacePoint;
    uint8_t mBossCamOn = 0;
    int32_t mHeroAggroFrames = 0;
    int32_t mGloatFrames = 0;
    int32_t mSpeechLockFrames = 0;
    CQuadBit* mpShadow = nullptr;  // protected, ours to delete

    // The baddy's words the boss uses that the base does not name.
    uint32_t mReactFlags = 0;   // the class's reaction flags (VSPFLAG_)
    int32_t mTargetLock = 0;    // the hero's aim locks on at 100
    int32_t mLastHitKind = 0;
    uint8_t mOnBar = 0;
    uint8_t mTailRegion = 0xFF;  // the model region the tail claimed, 0xFF none

    static constexpr int32_t HEALTH = 900;
    static inline CVector TailSweepSamples[VESPATOR_TAIL_SAMPLES] = {};
};

// Module user function 1: a is a record whose first word is the boss, b the CItem* slot for its target.
intptr_t Vespator_GetHeldObject(intptr_t a, intptr_t b);

// The crackling beam from the tail tip: placed by a refresh every frame, gone the first frame without one.
class CVespatorBeam : public CNonRenderedBit {
public:
    static constexpr int32_t CONSTANT_NUMPOINTS = 20;
    CVespatorBeam();
    ~CVespatorBeam() override;
    void Update() override;
    void Refresh(const CVector& from, const CVector& to, int32_t hit);

    GouraudRibbon* mpCore = nullptr;  // owned, protected
    GouraudRibbon* mpHalo = nullptr;  // owned, protected
    uint8_t mRefreshed = 0;
    uint8_t mCoreRGB[3] = {128, 128, 0};
    uint8_t mHaloRGB[3] = {255, 255, 128};
    uint8_t mGlowRingRGB[3] = {128, 128, 0};
    uint8_t mGlowCentreRGB[3] = {255, 255, 255};
    uint32_t mLoopVoices = 0;
    CGlow* mpGlow = nullptr;  // owned, protected
    int32_t mGlowSize = 380;
};

// The flash where the tail tip strikes: two spinning flat models, a shock ring and sparks.
class CVespatorTailImpact : public CNonRenderedBit {
public:
    explicit CVespatorTailImpact(const CVector& position);
    void Update() override;
    SMemHandle mhFlashA{nullptr, 0};
    SMemHandle mhFlashB{nullptr, 0};
};

// One flat model of "vsimpact" that grows and fades over its life, in BulletList.
class CVespatorImpactModel : public CItem {
public:
    CVespatorImpactModel(const CVector& position, int32_t delay, int32_t heightFrom, int32_t heightTo, int32_t width,
                         int32_t life, int32_t greyFrom, int32_t greyPeak, int32_t fadeInEnd, int32_t fadeOutStart);
    void Update() override;
    void OnSuspend() override {}

    int32_t mDelay = 0;  // the item's mAge counts the frames shown
    int32_t mLife = 1;
    int32_t mGreyFrom = 0;
    int32_t mGreyPeak = 0;
    int32_t mFadeInEnd = 0;
    int32_t mFadeOutStart = 0;
    int32_t mHeightFrom = 4096;
    int32_t mHeightTo = 4096;
    int32_t mWidthTo = 0;
};

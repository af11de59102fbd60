// The black xenoform's class, states and flags: what its frame, fight states, command list and the
// attacks and effects to come share.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "effects/fx.h"
#include "render/m3dutils.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

class CPlayer;
class CQuadBit;
class CSwingWeb;
class CSwitch;
class CVraskElectrified;
class CYankWeb;

enum EVraskState : int32_t {
    VRASK_WAIT = 1,
    VRASK_LOOKING_TO_ATTACK = 2,
    VRASK_WALKABOUT = 4,
    VRASK_GO_TO_SWITCH = 8,
    VRASK_LEAP = 16,
    VRASK_CHOOSE_ATTACK = 32,
    VRASK_GRAB = 64,
    VRASK_CHASE = 128,
    VRASK_ARM_LASH = 256,
    VRASK_WEB_PULL = 512,
    VRASK_WEBBED = 1024,
    VRASK_HIT = 2048,
    VRASK_DYING = 4096,
    VRASK_PULLED = 8192,
    VRASK_SCRIPTED = 0x4000,
    VRASK_ROAR = 0x8000,
};

// mReact bits.
constexpr uint32_t VRASKF_WALK = 0x1, VRASKF_FACE_LEAP = 0x2, VRASKF_FACE_HERO = 0x4, VRASKF_HIT_LEFT = 0x8,
                   VRASKF_HIT_RIGHT = 0x10, VRASKF_STRONG = 0x20, VRASKF_FADE_IN = 0x80, VRASKF_FADE_OUT = 0x100,
                   VRASKF_YANKED = 0x200, VRASKF_CHASE_LOST = 0x400, VRASKF_TURN_ABOUT = 0x2000,
                   VRASKF_UNHITTABLE = 0x4000, VRASKF_CHASE_LEVEL = 0x8000;
constexpr uint32_t VRASKF_STEER = VRASKF_WALK | VRASKF_FACE_LEAP | VRASKF_FACE_HERO;

// Level ids.
constexpr int32_t VRASK_L5A1 = 0x501, VRASK_L5A2 = 0x502, VRASK_L6A3 = 0x603, VRASK_L6A4 = 0x604,
                  VRASK_DEMO = 0x9904;

// Script point id kinds.
constexpr int32_t ID_ATTACK_TO = 1, ID_WALKABOUT_TO = 2, ID_LEAP_TO = 3, ID_SWITCH_TO = 4;

constexpr int32_t VRASK_OVERLOAD_MAX = 0x39000;
constexpr int32_t VRASK_MAX_SWITCHES = 4;
constexpr int32_t VRASK_SPEECH_TABLES = 7;
// The hero's state words the boss reads.
constexpr uint32_t VRASK_HERO_KNOCKED_DOWN = 0x800000, VRASK_HERO_DOME = 0x20000000;

// Speech tables.
enum EVraskSpeech : int32_t {
    VRASKSPEECH_APPROACH,
    VRASKSPEECH_WALKABOUT,
    VRASKSPEECH_SWITCH,
    VRASKSPEECH_PRESSED,
    VRASKSPEECH_PATH_END,
    VRASKSPEECH_RANGED,  // the ranged starts, standing or crawling: one last entry
    VRASKSPEECH_LIFT,    // the grab's lift, plain or in the contest: one last entry
};

// One action record of the command list's queue.
struct SVraskAction {
    int32_t mKind = 0;
    int32_t mWords[8] = {};
    SVraskAction* mpNext = nullptr;
};

class CVrask : public CBaddy {
public:
    CVrask(std::span<const uint8_t> data, uint16_t node);
    ~CVrask() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void CreateSplat(const CVector& point, int32_t arg) override;
    int32_t Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) override;
    void Move() override;
    virtual int32_t EnterWaitState();
    virtual void ExitWaitState(int32_t mode, int32_t node);

    // The frame.
    void ReadMessages();
    void RunState();
    void FadeOutStep();
    void FadeInStep();
    void TurnHead();
    void OverloadStep();
    void UpdateRisingObject();
    void UpdateElectrified();
    void PlayFootsteps();

    // The fight.
    void Wait();
    void PathWalk();  // looking to attack and walkabout
    void GoToSwitch();
    void ChooseAttack();
    void LeapAlongPath();
    void Chase();
    void Roar();
    void Webbed();
    void Pulled();
    void HitReaction();
    void Dying();
    void FindSwitches();
    int32_t FindLeapPoint();
    void MakeLeapPath(const CVector& target, int32_t n);
    void FreeLeapPath();
    int32_t FindChasePoint();
    void ClipKnockback();
    void PulseMarkerNode(int32_t origin);
    void UpdateSwitchMask();
    void Leap();

    // The attacks and holds of the hero and the effects.
    void Grab();
    void ArmLash();
    void WebPull();
    void UpdateShadow();
    void MakeElectrified();
    void DeleteElectrified();
    void SwipeHit();
    void ChooseThrow();
    void ThrowFromGrab();
    void ArmFollowStretch();
    void ArmStretchStep(CPlayer* pHero);
    void WebThrow(CPlayer* pHero);
    void TakeHero(CPlayer* pHero, void (*pHold)(CPlayer*));
    void GiveHeroBack(CPlayer* pHero);
    // Any hold still running ends with the hero dropped: what breaks into the attacks calls it first.
    void ReleaseHeld();
    void KillBits();
    CVector Hook(int32_t part, const CSVector& offset = CSVector());
    void SpeakRanged();
    void GeneralSound(int32_t id, const CVector& at);

    // The command list.
    void RunScript();
    void RunCommand();
    bool ReadCommand();  // false: reading stops
    SVraskAction* RemoveCommand(SVraskAction* pAction);
    SVraskAction* QueueAction(int32_t kind);
    void RemoveAnimActions();
    void FreeActions();
    bool WorkAction(SVraskAction* pAction);  // true: the action is done and removed
    void SwingAction(SVraskAction* pAction, bool& done);

    // Helpers.
    void SetState(int32_t state, int32_t sub = 0);
    void Anim(int32_t anim) { RunAnim(anim, 0, -1); }
    void Sound(int32_t id);
    void Speak(int32_t table);
    void Stop();  // walking off, velocity 0
    bool FloorBelow(const CVector& point, int32_t down, int32_t* pY) const;
    bool NodePoint(int32_t node, CVector* pOut, int32_t floorDown) const;  // floorDown 0: the node's height
    int32_t NodeIdKind(int32_t node) const;
    int32_t FirstLink(int32_t node, const char* pMany, const char* pNone) const;  // 0: none
    int32_t FindScriptPoint(int32_t idKind, bool farthest, const char* pNoneText);
    bool StartPath(int32_t node, bool onFloor);
    void FaceTarget();
    void TurnYawToward(const CVector& point, int32_t rate);
    int32_t HeroFlatDistance() const;
    int32_t LevelId() const { return mLevel; }
    static int32_t CounterWindow();

    int32_t mLevel = 0;
    uint32_t mReact = 0;  // the class's reaction flags
    uint32_t mStepSounds = 0;
    int32_t mElectrifiedFrames = 0;
    CVraskElectrified* mpElectrified = nullptr;  // owned, protected
    int32_t mOverload = 0;
    int32_t mSwitchesOn = 0;
    int32_t mVisible = 1;
    SMemHandle mhRisingObject{nullptr, 0};
    int32_t mRisingObjectY = 0;
    uint8_t mSkipped = 0;
    uint8_t mCommandsPending = 0;
    int32_t mCommandTimer = 0;
    uint8_t mCommandsRunning = 0;
    const uint8_t* mpCommand = nullptr;
    const uint8_t* mpCommandEnd = nullptr;  // the end of the node record that holds the list
    SVraskAction* mpActionQueue = nullptr;
    int32_t mLookNode = 0;
    int32_t mSnapNode = 0;
    uint32_t mDamageTaken = 0;
    int32_t mSavedState = 0, mSavedSubstate = 0;
    uint32_t mLastHitTick = 0;
    int32_t mKnockFrames = 0;
    CVector mKnockVelocity;
    int32_t mHurtFrames = 0;
    uint32_t mLeapCount = 0;
    CVector* mpLeapPath = nullptr;
    uint32_t mLeapIndex = 0;
    CSwingWeb* mpSwingWeb = nullptr;
    int32_t mLeapChance = 0;
    CVector mLeapPoint;
    int32_t mOutline = 0;
    int32_t mExitMode = 0;
    int32_t mExitNode = 0;
    uint32_t mSwitchMask = 0;
    int32_t mSwitchNodes[VRASK_MAX_SWITCHES] = {};
    uint32_t mNumSwitches = 0;
    // Held weakly: a level's commands may delete a switch while the boss waits.
    SMemHandle mhSwitches[VRASK_MAX_SWITCHES] = {};
    CSwitch* SwitchAt(uint32_t slot) const;  // null when out of range or gone
    uint32_t mEngageTick = 0;
    // The goo on the held hero. Held by handle: the bit lists reap it once it has died, so a pointer
    // kept here could be freed twice.
    SMemHandle mhBits{nullptr, 0};
    CVector mHoldPoint;
    uint8_t mWallNear = 0;
    int32_t mHoldTwist = 0;
    int32_t mStretch = 0;
    int32_t mStretchFull[3] = {};
    CVector mHandPoint;
    CVector mArmHoldPoint;
    void (CPlayer::*mpHeroState)() = nullptr;  // the hero's own state function while held
    CYankWeb* mpYankWeb = nullptr;
    int32_t mPullSpeed = 0;
    int32_t mFloorY = 0;
    CQuadBit* mpShadow = nullptr;  // owned, protected
    uint32_t mLastSpeech[VRASK_SPEECH_TABLES] = {};
    int32_t mBrightness = 255;
    int32_t mFadeInFrames = 0, mFadeOutFrames = 0;
    int32_t mWaitMin = 0, mWaitMax = 0;
    int16_t mHeadPitch = 0, mHeadYaw = 0;  // the head record's turn
    uint16_t mPathNode = 0;                // the current path node (kept unsigned)
    uint16_t mSwitchChosen = 0;
    int32_t mPulledFrames = 0;
    uint8_t mFailurePulsed = 0;  // the overload's failure marker has been pulsed
    uint8_t mOnBar = 0;
    uint8_t mWebbedStarted = 0;  // animation 33 of the break-free has been started
    uint16_t mWebSegments = 0;
    int16_t mHeight = 100;
    int32_t mLastHitKind = 0;
};

// The part list handed to the hierarchy: {0, 21}, then {part, parent (-1 root), 8 zero bytes} a part.
constexpr size_t VRASK_HIERARCHY_BYTES = 4 + 21 * 12;
extern const std::array<uint8_t, VRASK_HIERARCHY_BYTES> VraskHierarchy;
extern uint16_t VraskLastFootstep;

// The hero's state functions while the boss holds him: in the claws, on the stretched arm, drawn in on
// the yank web.
void Vrask_HoldHeroGrab(CPlayer* pHero);
void Vrask_HoldHeroArm(CPlayer* pHero);
void Vrask_HoldHeroPull(CPlayer* pHero);

// ---- The effects ----

constexpr uint32_t VRASK_SPARK_TEXTURE = 0x877E63C8;
constexpr int32_t VRASK_GOO_SOURCES = 19;
constexpr int32_t VRASK_BITS_HOOKS = 9;

// A goo source as the game data keeps it: texture names inline. CVraskWrap takes checksums, so each
// use goes through Vrask_GooSourcesFor, which carries the swap flags both ways.
struct SVraskGooRecord {
    uint8_t mPart, mVertA, mVertB, mSwap;
    char mTextureA[32], mTextureB[32];
};
static_assert(sizeof(SVraskGooRecord) == 68);
extern std::array<SVraskGooRecord, VRASK_GOO_SOURCES> VraskGooSources;
extern const SGooParams VraskGooParams;
// The records as CVraskWrap reads them, the names' textures resolved now.
std::array<SGooSource, VRASK_GOO_SOURCES> Vrask_GooSourcesFor();
// The swap flags a strand toggled, written back into the records.
void Vrask_KeepGooSwaps(const std::array<SGooSource, VRASK_GOO_SOURCES>& used);

extern std::array<SHookRecord, VRASK_BITS_HOOKS> VraskBitsHooks;

// The goo over the held hero: four quads over a 3 x 3 grid of his hook points that grow in from the
// top and bottom rows, 30 units toward the camera.
class CVraskBits : public CNonRenderedBit {
public:
    CVraskBits(CSuper* pSuper, int32_t flag);
    ~CVraskBits() override;
    void Update() override;
    SMemHandle mhSuper{nullptr, 0};
    CQuadBit* mpQuads[4] = {};  // owned, protected
    SHookRecord* mpHooks = nullptr;
    int32_t mGrowth = 0;
};

// The goo strands on the boss while it is electrified: one CVraskWrap an update.
class CVraskElectrified : public CNonRenderedBit {
public:
    explicit CVraskElectrified(CVrask* pBoss);
    ~CVraskElectrified() override;
    void Update() override;
    SMemHandle mhBoss{nullptr, 0};
};

// An orange sliver flying from a claw hit; black and gone after nine updates.
class CVraskSpark : public CQuadBit {
public:
    static constexpr uint8_t BIT_TYPE = 30;
    explicit CVraskSpark(const CVector& point);
    ~CVraskSpark() override;
    void Update() override;
};

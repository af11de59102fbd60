// The hero: the one object the player controls, a superitem at the head of MechList, and the hero's
// services the rest of the game calls. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "effects/bit.h"
#include "effects/fx_easequad.h"
#include "world/base/hero_record.h"  // the costume state, Player_CostumeNumber
#include "world/coll.h"
#include "world/base/item.h"
#include "world/coll.h"
#include "world/script.h"          // CutSceneSkipped
#include "world/world_services.h"  // SSegmentHit

struct STextureEntry;
class CQuadBit;
class CBitTrail;
class CSwingWeb;
class CYankWeb;
struct SCutSceneBlock;
struct SMoveLink;
struct SMoveRecord;
struct SQuat;
class CBaddy;

constexpr int32_t MAX_ANIMS = 300;

// The one-hot state word.
enum EPlayerState : uint32_t {
    PS_STAND = 0x1,
    PS_JUMP = 0x2,
    PS_FALL = 0x4,
    PS_LAND = 0x8,
    PS_MOVE = 0x10,
    PS_TAKEOFF = 0x40,
    PS_DEAD = 0x80,
    PS_ZIP = 0x100,
    PS_SWINGFIRED = 0x200,
    PS_SWING = 0x400,
    PS_ATTACK = 0x800,
    PS_CRAWLIN = 0x1000,
    PS_CRAWLOUT = 0x2000,
    PS_TRAPSHOT = 0x4000,
    PS_PULLSHOT = 0x8000,
    PS_BALLSHOT = 0x10000,
    PS_PULLING = 0x20000,
    PS_ZIPUP = 0x40000,
    PS_STICKWALL = 0x80000,
    PS_PICKUP = 0x100000,
    PS_THROW = 0x200000,
    PS_TURNABOUT = 0x400000,
    PS_KNOCKDOWN = 0x800000,
    PS_DIVE = 0x1000000,
    PS_WEBGRAB = 0x2000000,
    PS_GRABKICK = 0x4000000,
    PS_GRABPUNCH = 0x8000000,
    PS_SEIZED = 0x10000000,
    PS_DOME = 0x20000000,
    PS_CUTPAUSE = 0x40000000,
    PS_SWITCH = 0x80000000,
};

// The hero: a superitem, the head of MechList. His fight music (mFightMusicLevel...) is the record the
// sound reads, so it is a part of him the engine knows.
class CPlayer : public CSuper, public SHeroFightMusic {
public:
    CPlayer();
    ~CPlayer() override;

    // Virtual operations, slots 1 to 4.
    void Kill() override;
    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void OnSuspend() override;

    // The state function and what it calls.
    void UpdateStates();
    void (CPlayer::*mpUpdateState)() = &CPlayer::UpdateStates;
    // A state function another object lends the hero while it holds him: installed as mpUpdateState by
    // RunLentState's address, so no other class's member stands in the pointer.
    void RunLentState() {
        if (mpLentState) mpLentState(this);
    }
    void (*mpLentState)(CPlayer* pHero) = nullptr;
    int32_t AnimFollowOn();
    void RunStateBranch(int32_t ended);
    void StateStand(int32_t ended);
    void StateJump(int32_t ended);
    void StateFall(int32_t ended);
    void StateLand(int32_t ended);
    void StateMove(int32_t ended);
    void StateTakeOff(int32_t ended);
    void StateDead(int32_t ended);
    void StateTurnAbout(int32_t ended);
    void StateKnockDown(int32_t ended);
    void AfterStates();

    // Starters and reactions.
    void SetIdleAnim();
    bool TryMove(bool allowStart);
    bool TryJump();
    bool TryFall();
    bool TryLandFromFall();
    void SelectHandParts(int32_t bits);
    void Die(int32_t forced);
    bool KnockOffWall();
    bool TryStickToWall();
    bool TryCatchCeiling();
    bool TryCatchWall();
    bool TryAttack();
    bool TryWebAttack();
    bool TryLeapAttack();
    bool TryZipLineUp();
    bool TryWebSwing();
    bool TryZipLineUpInAir();
    bool TryDiveAttack();
    // A web shot: bit 1 not enough fluid, 2 a baddy webbed, 4 a switch hit, 8 a pull failed.
    int32_t FireWeb(int32_t aimed, int32_t cost, const CVector& point, int32_t hits, CVector* pNormal);
    bool CanAnchor(const SLineCheck& check, int32_t limit);
    bool CheckWebAnchor(const SLineCheck& check);
    void BuildAttachMatrix(const CVector& point);
    void StateZip(int32_t ended);
    void StateSwingFired(int32_t ended);
    void StateSwing(int32_t ended);
    void StateZipUp(int32_t ended);
    void FireZipLine();
    void StateDome(int32_t ended);
    bool YoyoStep();  // the yo-yo playing: true ends the standing branch
    void StartYoyo();
    int32_t YoyoChance();  // 50 with a surface to throw at overhead, else 0
    void NewSwingWeb(const CVector& anchor);
    void DropSwingWeb();
    bool TryCrawlTransition();
    bool TryCrawlOverEdge();
    bool StartFenceClimb();
    void UpdatePunchTrails();
    void FinishTrails();  // lets the dive and punch trails go
    void PlaceAttachments();
    void PlaceCarried(const CVector& left, const CVector& right);
    void SpawnEmbers(const CVector& left, const CVector& right);

    // Motion.
    void MoveStep();
    void MoveOnSwingWeb();
    void MoveCrawling();
    void UpdateGround();
    void UpdateShadow();
    bool HasShadowHooks() const;
    void SetMotionScale(int32_t target);

    // The posed model and the head.
    bool BuildPartList();
    void PoseHierarchy();  // the hierarchy when body flag 0x4 is set, else the item matrix
    SPoseRecord* PartRecord(uint32_t part);
    int32_t HeadPart() const;
    void UpdateHeadLook();

    // Moves and animation sounds.
    void SetMove(int32_t anim, int32_t first, int32_t last);
    void PlayAnimSounds();
    void ResetAnimSounds(int32_t anim);

    // Fights: the attack, dive, seized, carrying and switch states and their starters.
    void StateAttack(int32_t ended);
    void StateDive(int32_t ended);
    void StateSeized(int32_t ended);
    void StatePickUp(int32_t ended);
    void StateThrow(int32_t ended);
    void StateUseSwitch(int32_t ended);
    bool StartSeized(const CVector& point, const CVector& direction);
    void StartAttackTrail();
    void StopAttackTrail();
    void DiveStrike();        // the enemies along the dive's step
    void StoreMoveAnchors();  // the hook points the move engine keeps planted
    void SpawnHitEffect(const CVector& point, int32_t kind);
    void ThrowCarried(bool hard);

    // The running move and its combo links.
    struct SMoveWindows {
        int32_t mHitStart = 0, mHitEnd = 0, mInputStart = 0, mInputEnd = 0, mAltStart = 0, mAltEnd = 0;
    };
    struct SLinkState {
        uint8_t mActive = 0, mFirstPending = 0, mAltWindow = 0, mWebLatch = 0;
        uint32_t mLastPress = 0;           // GameTicks
        const uint8_t* mpInput = nullptr;  // null ends the states
        const SMoveLink* mpLink = nullptr;
    };
    static constexpr int32_t MOVE_LINKS = 16;
    uint16_t mMoveId = 0;
    uint8_t mMoveRunning = 0;
    int32_t mMoveStartAge = 0;
    SMoveWindows mMoveWindows;
    const uint8_t* mpFrameMap = nullptr;
    const uint8_t* mpHitParts = nullptr;
    uint8_t mLinking = 0;
    SLinkState mLinkStates[MOVE_LINKS + 1] = {};  // the last one ends the walk
    const SMoveRecord* mpQueuedMove = nullptr;
    int32_t mLinkSwitchTime = 0, mLinkStartOffset = 0, mLinkBridgeAnim = 0;
    uint8_t mBridgeRunning = 0;
    int32_t mDistIndex = 0;
    uint32_t mLastComboInput = 0;
    CVector mPartPos[16], mPartPosPrev[16];
    uint8_t mFirstMoveFrame = 0;
    CItem* mHitThisMove[4] = {};
    int32_t mHitThisMoveCount = 0;
    CVector mAnchorPartPos[4];  // hooks 6, 5, 1 and 0
    uint8_t mStoreAnchors = 0;
    SMemHandle mhAttackTarget{nullptr, 0};
    uint32_t mWebGrabTick = 0;
    SMemHandle mhPickupCandidate{nullptr, 0};
    SMemHandle mhSwitch{nullptr, 0};
    int32_t mDiveLanded = 0;
    CVector mDiveTarget;
    uint32_t mDiveTick = 0, mPrevDiveTick = 0;
    uint8_t mDiveHit = 0;
    CVector mSeizePoint;
    uint8_t mBreakFree = 0;
    int32_t mMashCount = 0;
    uint8_t mMashLatches = 0;  // bit 0 stick right, bit 1 stick back, bits 2-5 buttons 0-3

    // Target mode: the camera blend in and out, the eye, the aimed point and the reticle.
    static constexpr int32_t TARGET_BLEND_FRAMES = 24;
    void ReleaseTargetMode();  // plays the exit blend, then leaves
    void DrawReticle(int32_t x, int32_t y, int32_t scale);
    int32_t mTargetBlendFrames = 0;
    int32_t mTargetExitFrames = 0;
    SQuat* mpTargetBlend = nullptr;  // TARGET_BLEND_FRAMES camera orientations, game heap
    CVector mEyeOffset;
    CVector mEyePoint;
    CVector mBlendStartEye;
    int32_t mAimRefHeading = 0;
    int32_t mLastAimHeading = 0;
    int32_t mSavedCamMode = 3;
    uint32_t mReticleRGB = 0x202080;
    uint8_t mReticleVisible = 0;
    uint8_t mFireRequest = 0;
    // The threat arrows: attackers the hero is not facing, by slot.
    struct SThreatSlot {
        SMemHandle mhItem{nullptr, 0};
        int32_t mDirX = 0, mDirZ = 0;  // flattened direction in camera space, 4.12
        int32_t mTimer = 0;
    };
    static constexpr int32_t THREAT_SLOTS = 6;
    SThreatSlot mThreatSlots[THREAT_SLOTS] = {};
    uint32_t mLastThreatScan = 0, mLastThreatUpdate = 0;
    int32_t mNearestThreat = 0, mFarthestThreat = 0;
    bool IsThreatTracked(CItem* pItem) const;
    void FreeThreatSlot(int32_t slot);
    void InitThreatArrows();

    // Orientation and the camera.
    void SetOrientation(bool useGiven, const CVector& forward);
    int32_t GetHeading();
    void SetHeading(int32_t angle, int32_t fast);
    void FaceTowards(const CVector& point);
    void ClearTurn();
    void AlignCamera(int32_t frames);
    void PushOutOfWalls(int32_t distance);
    void StartFightTimer();
    void SetGroundCamera(int32_t frames);
    void SetWallCamera(int32_t frames);
    void SetCeilingCamera(int32_t frames);
    void SetWebLineCamera(int32_t frames);
    void SetFallCamera(int32_t frames);
    void ApplyCamPreset(int32_t preset, int32_t frames);

    // Input.
    void UpdateCutScene();
    void RunCutScene();
    // The list lives in the trigger file or a script, within `list`; null when it has no end there.
    const uint8_t* StartCutScene(std::span<const uint8_t> list);
    void EndSkippedCutScene();
    SCutSceneBlock* AddCutSceneBlock(int32_t words);  // null when the heap has no room
    SCutSceneBlock* RemoveCutSceneBlock(SCutSceneBlock* pBlock);
    void FreeCutSceneBlocks();
    void SnapToNode(uint16_t node);

    // Crawling: the states of the crawl edges and the wall stick, and the stick's latches.
    void StateStickWall(int32_t ended);
    void StateCrawlIn(int32_t ended);
    void StateCrawlOut(int32_t ended);
    void UpdateCrawlLatches(bool set);

    // Targeting, threats and the reticle (built elsewhere).
    void UpdateTargetMarker();
    void UpdateThreatArrows();
    void ScanThreats();
    void EnterTargetMode();
    void LeaveTargetMode();
    void UpdateTargetMode();
    void DrawThreatArrows();
    void DrawTargetReticle();

    // Web shots, pulls and the web grab.
    CVector* BuildYankArc();  // eight points on the game heap, or null
    void SprayHands(int32_t left, int32_t right);
    void StateTrapShot(int32_t ended);
    void StatePullShot(int32_t ended);
    void StatePulling(int32_t ended);
    void StateBallShot(int32_t ended);
    void StateWebGrab(int32_t ended);
    void StateGrabKick(int32_t ended);
    void StateGrabPunch(int32_t ended);
    void FireShotWeb(int32_t hook, int32_t aimed, int32_t cost, bool atAim);
    bool TryTrapShot();
    bool StartWebFist();
    void StartWebGrab();
    bool StartWebDome();
    void AimShot();
    void UpdateWebDirLatches();

    // What the rest of the game calls.
    void Reset(const CVector& up);
    void Respawn();
    void SetIgnoreInput(int32_t frames);
    void SetCamAngleLock(int32_t lock);
    void SetRestartOrientation(int16_t yaw);
    void StopLoopSound();              // silences the fight music
    bool AddHealth(int32_t amount);    // false when full or dead
    bool AddWebFluid(int32_t amount);  // 4096 = one cartridge; false when full
    bool UseWebFluid(int32_t amount);
    bool GiveFireWebCartridge();  // false when refused
    bool SetArmour(int32_t on);   // false when refused
    void LaserFenceContact(CItem* pFence);
    bool CanBeHit() const;
    bool HasGroundBelow();
    int32_t GetCircleRadius();
    bool GetHeldBaddyPosition(CVector* pOut, int32_t* pHeading);
    void SetCameraLookTarget(CItem* pItem);
    void PlayFightQuip(uint16_t type);
    void RenewFightHeat(int32_t ticks);
    CItem* GetTarget();
    CItem* GetCarried();
    void DropCarried(const CVector& velocity);

    // The heading as a 12-bit angle (in the wall's frame when on a wall).
    // ---- Fields. ----
    uint8_t mCutSceneSkipAllowed = 0;  // the running cut scene may be skipped
    uint32_t mSkipSnapNode = 0;
    uint8_t mInCutScene = 0;
    int32_t mCutSceneTicks = 0;
    uint8_t mCutSceneListActive = 0;
    const uint8_t* mpCutSceneCmd = nullptr;
    SPadButton mCutSceneButtons[PAD_BUTTONS] = {};
    int32_t mFootStepBank = 0;
    int32_t* mpSoundCues = nullptr;  // the current animation's cue list, or null
    int32_t mLastFootstep = -1;
    uint8_t mFightStarted = 0;
    int32_t mFightStartHealth = 0;
    uint32_t mFightStartTick = 0;
    int32_t mHitImmuneTicks = 0;
    uint8_t mPickupSoundArmed = 1;
    uint32_t mLastHitTick = 0;
    uint32_t mLastHitState = 0;
    uint8_t mElectrified = 0;
    int32_t mElectrifyTicks = 0;

    uint8_t mCamPresetDone = 0;
    int32_t mCamPreset = -1;
    int32_t mHeadingDelta = 0;
    uint8_t mOnWebLine = 0;
    uint8_t mFallFromWeb = 0;
    uint8_t mRecoverToFall = 0;
    uint8_t mZipBlocked = 0;
    uint8_t mCamAligned = 0;
    uint8_t mFirstFrameDone = 0;
    int32_t mSwitchesOn = 0;
    int32_t mTargetHoldTicks = 0;
    uint32_t mMotionScale = 208;  // the light level
    int32_t mLitLevel = -1;       // the level the lighting block was last computed for
    int32_t mShadowRGB = 160;
    int32_t mRGB = 256;
    uint8_t mTranslucent = 0;
    uint32_t mTrailColour = 0x202040;
    CBitTrail* mpDiveTrail[2] = {nullptr, nullptr};   // at hooks 5 and 6
    CBitTrail* mpPunchTrail[2] = {nullptr, nullptr};  // at the hands
    CVector mPunchTrailEnd[2];
    int32_t mBoostedStrikes = 0;
    int32_t mFistGlow = 0;
    uint32_t mWebFistTick = 0;
    SMemHandle mhFistGlow[2] = {{nullptr, 0}, {nullptr, 0}};
    int32_t mPickupsCollected = 0;
    int32_t mWebFluid = 4096;
    int32_t mNumCartridges = 0;
    uint32_t mLastCartridgeTick = 0;
    uint32_t mLastHealTick = 0;
    uint32_t mWebLoopVoice = 0;
    uint8_t mFireWeb = 0;
    uint8_t mArmourOn = 0;  // the renderer draws the armour from ArmourRegion while set
    int32_t mArmour = 0;
    // Each reticle record's four corner entries, by size.
    struct SReticleRecord {
        int32_t mCornerSize[4];
    };
    SReticleRecord mReticles[6] = {};
    const uint8_t* mpReticleTexture = nullptr;  // first frame of the "Reticle" animation, or null
    CItem* mpTargetMarker = nullptr;            // owned by the hero
    uint8_t mOnWall = 0;
    uint8_t mOnCeiling = 0;
    uint8_t mInTargetMode = 0;
    uint8_t mTargetModeAllowed = 1;  // 0: target mode cannot start
    uint8_t mCamAngleLock = 0;
    int32_t mStickHoldRamp = 0;
    uint8_t mWebKind = 0;
    uint8_t mHeadLook = 0;
    int32_t mLastAnim = -1;
    CQuadBit* mpShadowQuad = nullptr;
    CQuadBit* mpCeilingShadowQuad = nullptr;
    uint8_t mShadowVisible = 0;
    CVector mSurfaceUp;
    uint8_t mCrawling = 0;
    uint8_t mOnEdgeFace = 0;
    uint8_t mCrawlStepUndone = 0;
    uint8_t mOnFence = 0;
    int32_t mTransitionPush[2] = {0, 0};  // whole units: over an outside edge, into an inside one
    uint8_t mToWallHeld = 0, mToCeilingHeld = 0, mOverEdgeHeld = 0;
    SCutSceneBlock* mpCutSceneRunning = nullptr;  // game heap, owned by the hero
    const uint8_t* mpCutSceneEnd = nullptr;       // past the running list's end command
    uint8_t mCamAutoFollow = 1;
    uint8_t mWallPushTicks = 0;
    uint8_t mCeilingInvert = 0, mWallInvert = 0;
    uint8_t mCanMove = 1;
    uint8_t mNoSteer = 0;
    uint8_t mNoAirTurn = 0;
    SLineCheck mWallCheck = {};
    SLineCheck mHeadCheck = {};
    int32_t mFallGraceFrames = 0;
    int32_t mWallProbeAngle = 0;
    CVector mWallProbe{0, 0, 32 << 12};
    CVector mForward{0, 0, -4096};  // 4.12; points from the face to the back
    CVector mSide{-4096, 0, 0};
    CVector mUp{0, -4096, 0};
    SMatrix mOrient{};       // columns side, -normal, forward
    CVector mStoredNormal;   // the normal the orientation was last built from
    int32_t mYawOffset = 0;  // a pending turn of the orientation, 12-bit
    CVector mStartPosition;
    CSVector mStartRotation;
    CVector mGroundPoint;
    CSVector mShadowNormal{0, -4096, 0};
    CItem* mpStandOn = nullptr;  // the platform the hero stands on
    SMemHandle mhTarget{nullptr, 0};
    SMemHandle mhCarried{nullptr, 0};
    SMemHandle mhCameraLookTarget{nullptr, 0};
    SMemHandle mhGrabbed{nullptr, 0};
    CSwingWeb* mpSwingWeb = nullptr;  // owned by the hero, on no list
    CYankWeb* mpYankWeb = nullptr;    // on WebList
    SMemHandle mhWebDome{nullptr, 0};
    // The swing and zip anchors and the zip-line climb.
    CVector mAimPoint;
    CVector mAimNormal;  // 4.12
    CVector mZipPath[2];
    uint8_t mZipFar = 0;
    CVector mZipStart;
    int32_t mSideProbeIndex = 0, mElevProbeIndex = 0;
    SMatrix mAttachMatrix{};  // the swing's frame, built from the anchor
    CVector mYoyoPoint, mYoyoNormal;
    uint32_t mDomeStartTick = 0;
    uint8_t mShotFired = 0;
    uint8_t mShotInTargetMode = 0;
    int16_t mTurnTarget = 0;
    int16_t mTurnRate = 0;
    int32_t mTurnTicks = 0;
    int32_t mAirTurnFactor = 1;
    uint32_t mLookNode = 0;
    int16_t mHeadYaw = 0, mHeadPitch = 0;  // what the head turns toward
    SPad* mpInput = nullptr;
    uint8_t mFreeShot = 0;
    // Web shots.
    uint8_t mPullSide = 0;  // 0 straight, 1 left, 2 right
    int32_t mPullTime = 0;  // ticks
    uint8_t mWebButtonLatch = 0;
    uint8_t mWebDirectional = 0;
    uint8_t mWebDirLatches = 0;  // 8 left, 4 right, 2 forward, 1 back at the press
    uint32_t mGrabTick = 0;
    int32_t mLastShotResult = 0;  // of the last FireShotWeb
    int32_t mIgnoreInputFrames = 15;
    uint16_t mSavedAnimSpeed = 0;
    uint32_t mState = 0;  // one-hot state word
    int32_t mStateStep = 0;
    uint8_t mFrozen = 0;
    int32_t mFreezeTicks = 0;
    int8_t mStickX = 0, mStickY = 0;
    int8_t mPrevStickX = 0, mPrevStickY = 0;
    int16_t mStickAngle = 0;
    int16_t mMotionAngleOffset = 0;
    int32_t mFallStartY = 0;
    uint32_t mFallStartTick = 0;
    int32_t mDropDamageMin = 0;
    int32_t mDropDamageMax = 0;
    int32_t mJumpSpeed = 0, mJumpHold = 0, mJumpRise = 0;
    uint8_t mRunningJump = 0, mJumpReleased = 0;
    uint16_t mFallTicks = 0;
    uint16_t mIdleTicks = 0;
    uint16_t mFootHeight = 96;
    uint16_t mBodyRadius = 70;
    int32_t mMoveRamp = 0;
    int32_t mSenseKind = 0;
    int32_t mSenseFrames = 0;
    uint32_t mhSenseSound = 0;
    SMemHandle mhSenseMarker{nullptr, 0};
    uint32_t mLastHurtSoundTick = 0;
    int16_t mMaxHealth = 100;
    uint8_t mCircleTarget = 0;
    int32_t mCircleRadius = 0;
    int32_t mDeathTicks = 0;
    int32_t mAnimEnded = -1;  // the animation that ended this frame, handled or not
    int32_t mPrevVelY = 0;
    uint8_t mSwingRefireRequest = 0;  // a done swing fires a new web from the second anchor point

    // Read by others and not yet the hero's own business.
    uint8_t mHideRequest = 0;  // keeps the hero see-through while set (its own close-up modes)
    uint8_t mStealth = 0;      // enemies and turrets leave the hero alone while set
    int32_t mPickupScore = 0;  // training pick-ups
    int32_t mTargetScore = 0;  // training target switches
    uint32_t mSenseFramesUnused = 0;
    // The hero's lighting block: three light directions, a colour matrix and a back colour.
    struct SLighting {
        int16_t mLights[9];
        int16_t mColours[9];
        int32_t mBack[3];
    };
    SLighting mLighting = {};
    // The part list posed every frame, made from the model file's hierarchy.
    static constexpr uint32_t MAX_POSED_PARTS = 30;
    uint8_t mPartList[4 + 12 * MAX_POSED_PARTS] = {};
    uint32_t mPartListRegion = ~0u;  // the model region the list was made for
};

// The flash where a web meets a surface: the Xenoform module's ease quad in another texture.
class CWebImpactFlash : public CXennyEaseQuad {
public:
    static constexpr uint8_t BIT_TYPE = 40;
    static constexpr uint32_t TEXTURE = 0x3af6dff3;
    CWebImpactFlash(const CVector& point, const CSVector& normal);  // the normal in 4.12
};

extern uint8_t RespawnRequested;
extern uint8_t CompassDisplay;  // the HUD shows the compass while set
// Set by the danger sense of kind 1: the hero's next frame puts the level's clear colour back.
extern uint8_t ClearColourRestore;
// Target mode's aim, 12-bit: yaw off the hero's heading and pitch, with the camera's lagging copies;
// AimExtra is zeroed with them and read by nothing yet.
extern int32_t AimYaw, AimPitch, AimYawLag, AimPitchLag, AimExtra;
// The look-inversion option: target mode pitches against the stick while set.
extern uint8_t LookInversion;

// The hero's hook table, read from the game folder's vantor_hooks.txt (its format: player_hooks.cpp).
constexpr const char* PLAYER_HOOKS_FILE = "vantor_hooks.txt";
bool Player_LoadHooks();                                              // false without the file or without a hook in it
int32_t Player_ParseHooks(std::string_view text, const char* pFile);  // the count of lines skipped
const uint8_t* Player_HookTable();  // {0, count} then the hooks; null when none was read
void Player_ForgetHooks();

// What the Xenoform module's ember function (user function 5) takes: where it starts and its strength.
struct SEmberRecord {
    const CVector* mpPos;
    int32_t mStrength;
};

// Five presets of five values (offset x, y, z, distance, height); preset 3 does not exist.
extern int16_t PlayerCamPresets[6][5];
extern int32_t PlayerLookAroundValues[3];

// Read and written only by the hero's creation and destruction: the hero's fields of GameState.
struct SCarriedState {
    int32_t mWebFluid = 0;
    int32_t mCartridges = 0;
    int32_t mArmourPoints = 0;
    uint8_t mArmourOn = 0;
    uint8_t mTranslucent = 0;
};
SCarriedState Player_ReadCarriedState();
void Player_WriteCarriedState(const SCarriedState& state);

void Player_StoreStartPosition();
void Player_SetGravity(const int32_t* pGravity);
void Costume_SaveEnvColours(int32_t region);
void Costume_FreeEnvColours();
void Costume_LoadBodyParts(int32_t costume);
// Swaps the suit to (on) or from the armour look.
void Costume_ToggleSuitSwap(int32_t on);
void Costume_SetModelVertices(int32_t factor, int32_t mode);
extern int32_t CostumeShapeMode;       // 0, 1 or 2: the head's vertex set
extern uint8_t CostumeArmourWorn;      // the armour is worn, across heroes
extern const uint8_t* ArmourPortrait;  // the HUD's armour portrait, or null (the panel's)
void Player_SetCamValue(int32_t type, int32_t param, int32_t value, int32_t frames, int32_t apply);
void Player_SetLookAroundCamValue(int32_t type, int32_t param, int32_t value);
// The carried state (health, fluid ...) saved at the level's start, put back into GameState.
void Player_RestoreCarriedState();
extern SCarriedState CarriedBackup;  // what the last hero found at his end
// The level's count of defeated enemies, kept by the fight quips: one for each quip asked for.
extern int32_t DefeatCount;
void Player_ResetDefeatCount();
int32_t Player_ScaleByDifficulty(int32_t value);
// The hero takes no hits: the cosmic costume (4) or the invulnerability cheat. The baddy scripts ask it too.
bool Player_Invulnerable();

// Costumes as the model files see them: the model file names, the current costume and its texture file
// (world/base/hero_record.h, which the spool reads) and the suit textures.
void Costume_Select(int32_t unused, int32_t costume);
// The environment colour table: mode 1 or 2 a fixed set, mode 0 the saved colours scaled by the factor.
void Costume_SetEnvColours(int32_t factor, int32_t mode);
void Vantor_StoreTextureEntry(STextureEntry* pEntry, int32_t width, int32_t height);

// ---- What the baddies and their scripts use of the hero. ----
// Non-zero when the segment meets a part box of the item's animated model (part 0 aside); the boxes are
// scaled by scale (4.12).
int32_t Web_TestSegmentModel(CItem* pItem, const CVector& a, const CVector& b, SSegmentHit* pHit, int32_t scale);
bool Player_CeilingCheck(int32_t min, int32_t max);  // whole units
// The bytes of the cut-scene list at the start of `bytes` through its closing pair, the first zero word
// followed by 0x00FF; 0 when no such pair lies within them.
size_t Player_CutSceneSize(std::span<const uint8_t> bytes);

// ---- What the level scripts and the platforms use of the hero. ----
// The hero's update calls Module_Call(name, slot, 0, 0) for each slot whose mask bit is set; null clears.
void Player_SetLevelModuleHook(const char* pName, uint32_t mask);
// Frees the block the hero keeps in his releasable buffer slot, if any, and clears the slot.
void Player_FreeReleasableBuffer(CPlayer* pHero);
extern const char* LevelModuleHookName;  // null: no hook
extern uint32_t LevelModuleHookMask;
extern CVector PlayerGravity;  // 20.12 per tick per tick; positive y is down

#include "hero/web_swing.h"  // the swing web and the dome the hero holds
// The best baddy of BaddyList in range (and in front, with a facing weight), or null.
CBaddy* Move_FindTarget(CPlayer* pHero, int32_t range, int32_t minCos, int32_t distWeight, int32_t faceWeight);
// The point of the best switch of ControlBaddyList with a target point, its handle in *pOut; or null.
const CVector* Move_FindAimTarget(CPlayer* pHero, int32_t range, int32_t minCos, SMemHandle* pOut, int32_t distWeight,
                                  int32_t faceWeight);

#include "hero/web.h"

// The scripted actor that every enemy, ally, boss, platform and script object is built on: its motion
// model, ground following, probes, melee test, death, action-node list, message queue and script state.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "world/base/item.h"

class CActionNode;
class CMessage;
struct SSegmentHit;

constexpr int32_t MAX_BADDY_LABELS = 8;
constexpr int32_t MAX_BADDY_REGISTERS = 6;
constexpr int32_t MAX_BADDY_ATTRIBUTES = 6;
constexpr int32_t MAX_BADDY_ROUTE = 5;
constexpr int32_t NO_SCRIPT_NODE = -1;  // node 0 is a valid script node

// Where a script is read: a bounded view of trigger-node data (or any 4-aligned word buffer) and the
// read position within it. Every read is checked against the end.
struct SScriptCursor {
    const uint8_t* mpBegin = nullptr;
    const uint8_t* mpEnd = nullptr;
    const uint8_t* mpAt = nullptr;
};

// A trigger node as the baddies read it: its kind, links, position and the script a script node holds.
struct SScriptNodeView {
    int32_t mKind = -1;
    int32_t mLinkCount = 0;
    const uint8_t* mpLinks = nullptr;  // the node's link record: u16 count, then u16 node indices
    CVector mPos;                      // 20.12
    bool mHasPos = false;
    std::span<const uint8_t> mScript;  // script nodes only
};

extern int32_t NumBaddies;
// Web domes standing; no baddy lands a blow while one does. The hero's domes count themselves in.
extern int32_t WebDomeCount;

class CBaddy : public CSuper {
public:
    CBaddy();
    ~CBaddy() override;
    CBaddy(const CBaddy&) = delete;
    CBaddy& operator=(const CBaddy&) = delete;

    // Virtual operations after the item's five, slots 5 to 16.
    virtual int32_t CanSeePlayer();
    virtual void CreateSplat(const CVector& point, int32_t arg);
    // The yank web's pull: non-zero when the baddy gives way; it owns the throw points block either way.
    virtual int32_t Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints);
    virtual void KilledPlayer();
    virtual void SetParameterByIndex(int32_t index, int32_t value);
    virtual int32_t GoToPoint(const CVector& point);
    virtual void Move();
    virtual void Spare(int32_t arg);
    virtual CBaddy* FindNearestBaddy(int32_t type, int32_t needSight);
    virtual int32_t ExecuteCommand(uint16_t command);  // 1 continue, 0 yield
    virtual void SetVariable(uint16_t variable);       // reads the value words at the cursor
    virtual int32_t GetVariable(uint16_t variable);    // 16-bit value; may read words at the cursor

    int32_t CountDown(int32_t* pCounter);
    int32_t TurnToward(int32_t yaw, int32_t rate);  // rate 8.8; returns the difference left
    int32_t LookupStateTable(const uint16_t* pTable, int32_t count);
    void SignalNodeLinks();
    void PulseNodeLinksOnce();
    int32_t CheckPath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth);
    int32_t ProbePath(const CVector& from, const CVector& to, CVector* pHit, int32_t depth);
    void DeleteActionNodes(bool all);
    CActionNode* MarkActionNodes(bool all, uint32_t finishClass, uint32_t cancelClass);
    // Deletes every handled message, every message of the type, or with all every message.
    void DeleteMessages(bool all, int32_t type);
    void OffsetByDirection(const CVector& point, int32_t step, int32_t code, CVector& out) const;
    void CycleAnimUnlessOneOf(int32_t anim, int32_t a, int32_t b, int32_t c);
    int32_t MeleeTest(uint32_t mask, CVector* pBuffer, int32_t havePrevious, int32_t keep);
    int32_t SendHitMessage();
    int32_t SendWebMessage();
    void SpawnDustRing(const CVector* pOffset);
    void StopAllActions();
    uint32_t DistanceToPlayer(uint32_t maxAge);
    int32_t FollowGround(int32_t force, int32_t above, int32_t below);  // 0 no ground, 1 easing, 2 on it
    int32_t Die(int32_t step);
    int32_t PlayerInRange(int32_t range);
    int32_t TargetInReach(int32_t cone, int32_t height, int32_t far, int32_t nearDist, CItem* pTarget);
    void HitTarget(const CVector& source, CItem* pTarget, const CVector& velocity, int32_t slideFrames);
    int32_t CheckGroundBelow(int32_t above, int32_t margin);
    int32_t PlanRouteToward(const CVector& point, int32_t maxLeg);
    CItem* FindTarget(int32_t tryHero, int32_t tryBaddies);
    void ChooseIdleAnim();
    void ApplyMotion(bool limited);

    // Scripts: RunScriptFrom starts a script over a word buffer (4-aligned, as node data is).
    void RunScriptFrom(std::span<const uint8_t> script);
    void RunScriptFromCursor();  // continues the script where it yielded
    int32_t RunScriptAtNode();
    int32_t RunNextScript();

    // Script words at the cursor; reading past the end of the data ends the script.
    bool ScriptAtEnd() const { return mpCursor.mpAt + 2 > mpCursor.mpEnd; }
    uint16_t ReadWord();
    uint16_t PeekWord() const;
    int32_t ReadValue();     // a literal, or a variable reference (bit 0x2000)
    int32_t ReadValueLow();  // a variable only when bit 0x8000 is clear
    uint32_t ReadLongAligned();
    const char* ReadString();  // null when no terminator lies within the data
    void EndScript();          // the run stops and the script is over

    static constexpr uint32_t BADDYFLAG_LOCAL_MOTION = 0x01;
    static constexpr uint32_t BADDYFLAG_STOPPABLE = 0x04;
    static constexpr uint32_t BADDYFLAG_WEB_IMMUNE = 0x200;
    static constexpr uint32_t BADDYFLAG_FALLING = 0x400;
    static constexpr uint32_t BADDYFLAG_PATH_CLEAR = 0x800;
    static constexpr uint32_t BADDYFLAG_BIT21_FACES = 0x2000;
    static constexpr uint32_t BADDYFLAG_SKIPPED_END = 0x4000;
    static constexpr uint32_t BADDYFLAG_NO_GROUND = 0x8000;
    static constexpr uint32_t BADDYFLAG_HIT_IMMUNE = 0x10000;
    static constexpr uint32_t BADDYFLAG_3D_PATHS = 0x20000;
    static constexpr uint32_t BADDYFLAG_MOVING = 0x40000;
    static constexpr uint32_t BADDYFLAG_PROBE_EXTRA = 0x100000;
    static constexpr uint32_t BADDYFLAG_25 = 0x2000000;
    static constexpr uint32_t BADDYFLAG_MOVING2 = 0x8000000;
    static constexpr uint32_t BADDYFLAG_ROUTE = 0x20000000;
    static constexpr uint32_t BADDYFLAG_NO_FACING = 0x40000000;

    static constexpr uint32_t MOTION_SKIP_LOCAL = 0x01;
    static constexpr uint32_t MOTION_TURN_NEG = 0x10000;
    static constexpr uint32_t MOTION_TURN_POS = 0x20000;
    static constexpr uint32_t MOTION_MOVING = 0x40000;
    static constexpr uint32_t MOTION_ARRIVED = 0x80000;

    uint32_t mScriptWord = 0;
    CVector mLastSeen;
    CVector mRoute[MAX_BADDY_ROUTE];
    int32_t mRouteCount = 0;
    int32_t mScriptNode = NO_SCRIPT_NODE;
    int32_t mCounter = 0;
    int16_t mMeleeDamage = 0;
    int16_t mDamage2 = 0;
    uint32_t mBaddyWord = 0;
    uint32_t mHeroDist = 0;       // whole units, horizontal approximate
    uint32_t mHeroDistStamp = 0;  // FrameCount when taken; 0 never
    uint8_t mScriptRunning = 0;
    uint8_t mBaddyByte = 0;
    uint8_t mPlatformByte = 0;
    uint8_t mHitCount = 0;
    uint8_t mSignalCount = 0;
    uint8_t mNodePulsed = 0;
    uint8_t mGroundInterval = 0;  // ticks between ground probes; 30 when 0
    uint8_t mGroundCount = 0;
    uint16_t mSignalsSeen = 0;
    uint16_t mScriptValue = 32;
    uint32_t mScriptFlags = 0;
    uint8_t mBaddyByte2 = 0;
    uint8_t mId = 0;
    int16_t mFootOffset = 0;  // whole units down to the feet
    int16_t mEyeHeight = 0;   // whole units
    int16_t mRegs[MAX_BADDY_REGISTERS] = {0, 0, 0, 0, 0, 0};
    uint32_t mBaddyWords[2] = {0, 0};
    int32_t mCountdown = 0;  // ticks
    uint8_t mCutScene = 0;
    int32_t mWaitUpdates = 0;
    uint32_t mScriptLong = 0;
    CVector mBossVec;
    uint32_t mBaddyWord2 = 0;
    SScriptCursor mpCursor;
    const uint8_t* mpLabels[MAX_BADDY_LABELS] = {};
    int16_t mScriptAttrs[MAX_BADDY_ATTRIBUTES] = {0, 0, 0, 0, 0, 0};
    CVector mLocalVel;  // x side, y vertical, z forward
    uint32_t mDoneBits = 0;
    CActionNode* mpActions = nullptr;
    CMessage* mpMessages = nullptr;  // newest first
    // Start moving, moving, turning toward negative yaw, toward positive yaw, idle.
    uint8_t mMotionAnims[5] = {0, 0, 0, 0, 0};
    int32_t mStandY = 0;
    int32_t mGroundY = 0;
    CItem* mpGroundObject = nullptr;
    uint32_t mBaddyFlags = 0;
    uint32_t mMotionReport = 0;
    int32_t mTimedElapsed = 0;  // ticks; also a plain wait
    int32_t mTimedLength = 0;   // ticks; 0 none
    CVector mTimedFrom, mTimedTo, mTimedStep;
    CSVector mTimedAnglesFrom, mTimedAnglesTo, mTimedAnglesStep;
    uint32_t mRequests = 0;
    uint32_t mRequestValue = 0;
    CVector mAimPoint;
    int32_t mFallLimit = 0;
    int16_t mStateCache = 0;
    // The table mStateCache was taken from: a cache of one table says nothing about another.
    const uint16_t* mpStateCacheTable = nullptr;
    int32_t mState = 0;
    int32_t mSubState = 0;

private:
    void RunScript();
    bool SkipFalseCondition();
    int32_t ExecuteBaseCommand(uint16_t command, bool& handled);
    int32_t ExecuteEffectCommand(uint16_t command, bool& handled);
    void ReplayVariable(std::span<const uint8_t> words, int32_t value);
    void PlanTimedWait(int32_t n);
    friend class CScriptOnlyBaddy;
};

// Message 10 with the alarm point to every baddy of BaddyList near it (radius in whole units).
void Baddy_BroadcastMessage(const CVector& point, int32_t radius);
CBaddy* Baddy_FindByType(uint16_t type);
// Reads a trigger node through the node-data service: kind, links, position, script.
SScriptNodeView Baddy_ReadNode(int32_t node);
// Whether a script-only baddy (type 203) acting in a cut scene is being skipped.
bool Baddy_CommandSkipped(const CBaddy* pBaddy);
// Gives the object class tree the way to a baddy's message queue; once at start-up.
void Baddy_Install();

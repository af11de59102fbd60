// The escorted civilian (object type ORVIL): the class the tailed boss reads. His flag word is
// mNodeFlags: GRIMSBY_HIDDEN while he hides, GRIMSBY_PROP_ATTACKED set by the boss when it goes for his
// hiding prop, GRIMSBY_FOUND (both found bits) set through Grimsby_SetFlags.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "core/memory/mem.h"
#include "world/baddy.h"

class CQuadBit;
class CVespator;

// His node flag word.
constexpr uint32_t GRIMSBY_NEXT_ROOM_ONLY = 0x0001;  // choose only next-room nodes as the next destination
constexpr uint32_t GRIMSBY_TO_FLEE_LEG = 0x0002;     // the next leg is run in state 7
constexpr uint32_t GRIMSBY_FOUND_A = 0x0004;         // the boss has found him
constexpr uint32_t GRIMSBY_FOUND_B = 0x0008;         // the boss has found him; kind-3 stops may be passed
constexpr uint32_t GRIMSBY_FOUND = GRIMSBY_FOUND_A | GRIMSBY_FOUND_B;
constexpr uint32_t GRIMSBY_PROP_ATTACKED = 0x0010;  // the boss went for his hiding prop
constexpr uint32_t GRIMSBY_WAITING = 0x0020;        // at a hiding node without a hiding place
constexpr uint32_t GRIMSBY_INTRO = 0x0040;
constexpr uint32_t GRIMSBY_DUCKED = 0x0080;       // the next leg starts without the running transition
constexpr uint32_t GRIMSBY_FLEEING = 0x0100;      // panicked speech
constexpr uint32_t GRIMSBY_LEAVE_ROOM = 0x0200;   // must leave for the next room
constexpr uint32_t GRIMSBY_WALL_BROKEN = 0x0400;  // damage no longer counts, the boss's message 8 is ignored
constexpr uint32_t GRIMSBY_HIDDEN = 0x0800;       // kept equal to (state 5) by the update
constexpr uint32_t GRIMSBY_DODGE_KNOWN = 0x1000;
constexpr uint32_t GRIMSBY_WAY_CLEAR = 0x2000;  // the way to the current node is clear of the boss

class CGrimsby : public CBaddy {
public:
    // A plain civilian that no list holds (the bare one for display is finished by Grimsby_Create).
    CGrimsby();
    // The node's data from the position on: position, rotation, then his baddy script.
    CGrimsby(std::span<const uint8_t> data, uint16_t node);
    ~CGrimsby() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;  // always 0

    void BuildBare();
    // The frame's helpers.
    CVespator* FindBoss();
    void HandleMessages();
    void Footsteps();
    void EaseFromBoss();
    void UpdateShadow();
    int32_t PickSpeech();  // the clip of the set his flags choose
    void Speak();          // at most once per 300 ticks, never while muted
    void PlaySound(uint16_t id);
    void UseAnimSet(bool standing);
    bool Standing() const { return mAnimMode == 1; }
    bool Running() const { return mAnimMode == 0; }
    void Enter(int32_t state, int32_t sub = 0) {
        mState = state;
        mSubState = sub;
    }

    // The route through the rooms, states 0 to 7.
    void StateIntro();
    void StateTravel();
    void StateStopped();
    void StateHeld();
    void StateCornered();
    void StateHide();
    void StateHurt();
    void StateDead();
    bool ChooseNextNode();
    bool ArriveAtNode();
    bool FindHidingPlace(bool viaLink);
    void BreakWall();
    bool BossBlocks(const CVector& point);
    bool ShouldLeaveRoom();
    void GoToNextRoom();
    void PostCornered();

    static constexpr int32_t PLACEMENT = 12 + 6;  // position and rotation before the script
    static constexpr int32_t FLEE_DAMAGE = 80;

    int32_t mMuteTimer = 0;           // frames
    int32_t mFretSoundTimer = 0;      // frames
    int32_t mDamageTaken = 0;         // since the last wall break
    int32_t mPushOffset[2] = {0, 0};  // x, z (20.12)
    int32_t mPushScratch[4] = {0, 0, 0, 0};
    CVector mDodgePoint;
    int32_t mLastFootstep = 0;
    SMemHandle mhBoss{};
    SMemHandle mhHidingPlace{};  // the manipulable object he hides behind
    int32_t mNextRoomNode = 0;
    int32_t mHasNextRoom = 0;
    CQuadBit* mpShadowQuad = nullptr;
    int32_t mLastSpeechTick = 0;
    int32_t mLastClip = 0;

    // The baddy's own words he reads, which the base does not name.
    uint32_t mNodeFlags = 0;
    int32_t mNodeKind = 0;  // the kind of the current script node: the script id of the link chosen
    int32_t mLastHitKind = 0;
    int32_t mThreat = 0;
    int32_t mWaitCounter = 0;
    int32_t mAnimMode = 1;   // the anim set's sixth byte: 1 standing, 0 running
    uint8_t mOnBossBar = 0;  // he registered with the HUD, so his going clears the bars
};

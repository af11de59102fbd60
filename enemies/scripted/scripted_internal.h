// The scripted allies and the posed characters: one timed-command-list interpreter and one actor class,
// with everything that differs between Velvix, the clone and Pyrel in one row of ACTOR_VARIANTS, and one
// posed-character class with its rows in POSED_VARIANTS.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"
#include "world/baddy.h"
#include "world/base/object_types.h"

class CQuadBit;
struct STrigCreateRecord;

// The level on which Velvix and Pyrel stay (idle, or at their skip node) instead of vanishing.
constexpr int32_t SCENE_LEVEL_ID = 0x803;
// A look or skip node word that names no node: node 0 is a valid node.
constexpr int32_t ACTOR_NO_NODE = 0xFFFF;
constexpr int32_t ACTOR_PLACEMENT = 12 + 6;  // position and rotation before the command list

// Opcodes of a timed command list.
enum EListOpcode : int16_t {
    LIST_PLACE = 1,
    LIST_WALK = 2,
    LIST_SPEAK = 4,
    LIST_MOVE = 5,
    LIST_ANIMATE = 6,
    LIST_LOOK = 8,
    LIST_WAIT_SIGNAL = 15,
    LIST_SKIP_NODE = 16,
    LIST_END = 255,
};
constexpr int16_t LIST_AT_ONCE = -1;
constexpr int32_t ARRIVAL_DISTANCE = 64;  // whole units

// An action in progress, queued oldest first. The kind is the opcode that queued it; the words by kind:
// walk {x, z}, move {x, y, z, speed}, animation {anim, frames left}, look {node, frames left}, wait {}.
struct SQueuedAction {
    int32_t mKind;
    int32_t mWords[4];
    SQueuedAction* mpNext;
};

enum EActorSkipRule : uint8_t {
    SKIP_DIES_OFF_SCENE_LEVEL,  // a skipped cut scene kills the actor but on the scene level
    SKIP_ALWAYS_DIES,
};
enum EActorIntegration : uint8_t {
    INTEGRATE_TWO_FRAME_STEPS,  // whole steps of two frames
    INTEGRATE_TIME_STEP,        // one step scaled by the average of the last three frame counts
};

struct SActorWalk {
    uint16_t mStartAnim;
    uint16_t mWalkAnim;
    uint16_t mArriveAnim;
    int16_t mSpeed;  // units per frame
};

struct SActorVariant {
    uint16_t mType;
    const char* mpModel;
    const char* mpSceneModel;  // the model on the scene level
    uint16_t mFirstAnim;
    uint16_t mLandAnim;
    uint16_t mLandSound;  // 0: none
    int16_t mStepAnim;    // the anim whose frame plays the landing-step sound; -1: none
    int16_t mStepFrame;
    uint16_t mStepSound;
    EActorSkipRule mSkipRule;
    bool mIdleOnSceneLevel;  // a finished list idles on the scene level, else the actor dies
    EActorIntegration mIntegration;
    uint8_t mHeadPart;
    uint8_t mShadowParts[4];
    SActorWalk mWalk;
    bool mSkipNode;          // the list knows opcode 16 and goes to its skip node when a scene is skipped
    bool mSkipStopsMotion;   // ... and zeroes the velocity then
    bool mSkipPlacesAtEnd;   // ... and is placed at the skip node once more when the list ends
    bool mBuildHierarchy;    // the hierarchy is built whenever it is missing
    bool mWibble;            // the model's textures wibble every update
    bool mHeroBody;          // the clone: ground shadow 48, the hero's part mask, messages before the skip test
    const uint8_t* mpPartList;  // entry 3 is the head
};

// Part lists {0, 4}, then {part, parent, 0, 0, 0, 0} a 16-bit word each; entry 3 turns the head.
inline constexpr uint8_t VELVIX_PARTS[] = {
    0,  0, 4, 0,                               //
    0,  0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // the root
    1,  0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
    12, 0, 1,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // the neck
    16, 0, 12,   0,    0, 0, 0, 0, 0, 0, 0, 0,  // the head
};
inline constexpr uint8_t CLONE_PARTS[] = {
    0, 0, 4, 0,                               //
    0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // the root
    2, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // the chest
    7, 0, 1,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // the head
};
inline constexpr uint8_t PYREL_PARTS[] = {
    0,  0, 4, 0,                               //
    0,  0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // the root
    1,  0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
    9,  0, 1,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // the neck
    19, 0, 9,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // the head
};
constexpr int32_t HEAD_ENTRY = 3;
constexpr int32_t HEAD_TURN_STEP = 48;  // 12-bit angle an update

inline constexpr SActorVariant ACTOR_VARIANTS[] = {
    {VELVIX, "velvix", "vx2", 12, 7, 0x819A, 8, 18, 0x819B, SKIP_DIES_OFF_SCENE_LEVEL, true,
     INTEGRATE_TWO_FRAME_STEPS, 16, {3, 6, 13, 9}, {2, 3, 4, 3}, true, true, true, false, false, false,
     VELVIX_PARTS},
    {VTCLONE, "vantor", "vantor", 202, 203, 0, -1, 0, 0, SKIP_ALWAYS_DIES, false, INTEGRATE_TIME_STEP, 7,
     {14, 17, 11, 6}, {1, 21, 13, 8}, false, false, false, true, false, true, CLONE_PARTS},
    {PYREL, "pyrel", "pyrel", 4, 5, 0, -1, 0, 0, SKIP_DIES_OFF_SCENE_LEVEL, true, INTEGRATE_TIME_STEP, 19,
     {3, 7, 17, 13}, {0, 0, 0, 3}, true, false, false, true, true, false, PYREL_PARTS},
};
const SActorVariant* Actor_FindVariant(int32_t type);

enum EActorState : int32_t { ACTOR_DROP = 1, ACTOR_SCENE = 2, ACTOR_IDLE = 4 };

// A timed command list: the words from just past the rotation to the end of the node.
struct SListCursor {
    const uint8_t* mpAt = nullptr;
    const uint8_t* mpEnd = nullptr;
};

// Velvix, the clone and Pyrel: drop to the floor, act the node's list, turn the head, cast a blob shadow.
class CScriptedActor : public CBaddy {
public:
    // The node's data from the position on: position, rotation, then the command list to the node's end.
    CScriptedActor(const SActorVariant& variant, std::span<const uint8_t> data, uint16_t node);
    ~CScriptedActor() override;

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void CreateSplat(const CVector&, int32_t) override {}
    void KilledPlayer() override {}
    void SetParameterByIndex(int32_t, int32_t) override {}
    void Move() override { Integrate(); }

    void RunCommandList();
    // Unlinks and frees the record; returns the one that followed it.
    SQueuedAction* RemoveAction(SQueuedAction* pAction);
    void FreeActions();
    void Integrate();
    void UpdateHead();
    void UpdateShadow();

    const SActorVariant& Variant() const { return *mpVariant; }
    bool OnSceneLevel() const;
    bool SkipKills() const;  // a skipped cut scene ends this actor

    static constexpr uint32_t BADDYFLAG_STEP_SOUND = 0x01;  // the landing-step sound of this anim played
    static constexpr int32_t FALL_GRAVITY = 0x2000;
    static constexpr int32_t FLOOR_SEARCH = 2048;  // whole units below

    int32_t mLookNode = ACTOR_NO_NODE;
    int32_t mSkipNode = ACTOR_NO_NODE;
    int32_t mGravity = 0;       // 20.12 a frame a frame
    int32_t mFrameWords[2] = {2, 2};  // frames of the update before last, and of the last
    int32_t mTimeStep = 0;      // 4.12 frames
    CQuadBit* mpBlobShadow = nullptr;
    uint8_t mListActive = 0;
    uint32_t mListClock = 0;  // ticks since the last command was read
    uint8_t mListRunning = 0;
    SListCursor mList;
    SQueuedAction* mpQueue = nullptr;

private:
    void RunCommand(int16_t opcode);
    bool ReadListWord(int16_t& word);
    SQueuedAction* QueueAction(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
    void RunActions();
    void PlaceAt(int32_t node, bool faceFirstLink);
    void IntegrateTwoFrameSteps();
    void IntegrateTimeStep();
    // Both false for a substate outside the table, which ends the update.
    bool UpdateDrop();
    bool UpdateScene();
    void FinishList();

    const SActorVariant* mpVariant;
};

class CVelvix : public CScriptedActor {
public:
    CVelvix(std::span<const uint8_t> data, uint16_t node);
};
class CVantorClone : public CScriptedActor {
public:
    CVantorClone(std::span<const uint8_t> data, uint16_t node);
};
class CPyrel : public CScriptedActor {
public:
    CPyrel(std::span<const uint8_t> data, uint16_t node);
};

// ---- Posed characters. ----

struct SPosedVariant {
    uint16_t mType;
    const char* mpModel;
    int16_t mToggleAnim;     // a signal switches anim 0 and this one; -1: signals are not read
    bool mMessagesFirst;     // messages are dropped before the signal is read
    bool mSkipDiesAtBirth;   // made while a skipped cut scene is being ended, it dies at once
    bool mSkipDiesInUpdate;  // a skipped cut scene ends it in its update
};
inline constexpr SPosedVariant POSED_VARIANTS[] = {
    {GEKKAR, "gekkar", 5, false, false, false},
    {EM, "em", 1, true, true, false},
    {TIDEWEND, "tidewend", -1, true, true, true},
};
const SPosedVariant* Posed_FindVariant(int32_t type);

// Gekkar, Elsa Marn and Tidewend: hold a looping animation, and switch it on a signal.
class CPosedCharacter : public CBaddy {
public:
    CPosedCharacter(const SPosedVariant& variant, std::span<const uint8_t> data, uint16_t node);

    void Update() override;
    int32_t Hit(HITINFO* pHit) override;
    void CreateSplat(const CVector&, int32_t) override {}
    void KilledPlayer() override {}
    void SetParameterByIndex(int32_t, int32_t) override {}

    const SPosedVariant& Variant() const { return *mpVariant; }

private:
    const SPosedVariant* mpVariant;
};

class CGekkar : public CPosedCharacter {
public:
    CGekkar(std::span<const uint8_t> data, uint16_t node);
};
class CElsaMarn : public CPosedCharacter {
public:
    CElsaMarn(std::span<const uint8_t> data, uint16_t node);
};
class CTidewend : public CPosedCharacter {
public:
    CTidewend(std::span<const uint8_t> data, uint16_t node);
};

// The object data of a creation record, checked to lie within its node with room for the placement;
// empty (and reported under the class's name) when not.
std::span<const uint8_t> Actor_NodeData(const STrigCreateRecord* pRecord, const char* pClass);

// The hero's moves: punch and kick records with their hit and input windows, the links that chain them
// into combos, and the per-animation forward motion of attacks. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "hero/player.h"

constexpr int32_t MAX_MOVES = 32;
constexpr uint16_t MOVE_CHAIN_END = 6666;
constexpr uint8_t MOVE_LIST_END = 0xff;
constexpr int32_t MOVE_HIT_PARTS = 16;
constexpr int32_t MOVE_HIT_BADDIES = 4;

// Attack-button bits of the input lists: web 17, kick 19, punch 18, jump 16.
constexpr uint8_t MOVEBTN_WEB = 0, MOVEBTN_KICK = 1, MOVEBTN_PUNCH = 2, MOVEBTN_JUMP = 3;

struct SMoveRecord;

// A follow-up move the attack buttons can chain to.
struct SMoveLink {
    uint32_t mTargetId = 0;
    uint16_t mSwitchTime = 0;   // move time from which the target may start
    uint16_t mStartOffset = 0;  // ticks the target starts into its frame map
    uint16_t mBridgeAnim = 0;   // played before the target; 0 none
    uint16_t mFlag = 0;
    const SMoveRecord* mpTarget = nullptr;  // resolved from mTargetId by Move_InitTables
};

// One attack move. Times are ticks of move time; the byte lists end with MOVE_LIST_END.
struct SMoveRecord {
    uint16_t mId = 0;
    uint16_t mAnim = 0;
    uint16_t mDamage = 0;
    uint16_t mHitStart = 0, mHitEnd = 0;
    uint16_t mHeavy = 0;  // hit kind 79 instead of 15
    uint16_t mInputStart = 0, mInputEnd = 0;
    uint16_t mAltStart = 0, mAltEnd = 0;
    uint16_t mSlideDistance = 0, mSlideFrames = 0;
    uint16_t mHitPartCount = 0;  // written by Move_InitTables
    uint16_t mAltWindow = 0;     // links to this move use the alternate input window
    std::span<SMoveLink> mLinks;
    // A button bit, then pairs of button bit and the largest gap in ticks since the previous press.
    std::span<const uint8_t> mInput;
    std::span<const uint8_t> mHitParts;  // model part numbers
    std::span<const uint8_t> mFrameMap;  // the animation frame of each move frame (two ticks)
};

// The forward motion of an animation: a byte a move frame (0..127 units, 128..135 follow a part).
struct SDistanceDef {
    uint16_t mAnim = 0;
    std::span<const uint8_t> mFrames;
};

extern const SMoveRecord* MoveTable[MAX_MOVES];
extern const uint8_t* DistanceTable[MAX_ANIMS];

// The built-in moves and distances.
std::span<const SMoveRecord> Move_BuiltInMoves();
std::span<const SDistanceDef> Move_BuiltInDistances();
// Places the records and distances into the tables and resolves the links; Move_InitTables does it with
// the built-in ones, tests with their own. The records must outlive the tables.
void Move_BuildTables(std::span<SMoveRecord> moves, std::span<const SDistanceDef> distances);
void Move_BuildBuiltIn();

void Move_Start(CPlayer* pHero, uint16_t id, int32_t startOffset);
// 0: the move ended with nothing queued; 2, 3 or 6: that web move started; else 1.
int32_t Move_Update(CPlayer* pHero);
// The segment test the strikes use against a baddy's model; tests put a stand-in here.
using MoveSegmentTest = int32_t (*)(CItem* pItem, const CVector& a, const CVector& b, SSegmentHit* pHit, int32_t flags);
extern MoveSegmentTest Move_SegmentTest;

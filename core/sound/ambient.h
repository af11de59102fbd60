// The ambient sound sequencer: per-level chains of music pieces from the level bank, and the fight
// music that follows the hero's fights. Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t AMBIENT_STEP_ENDED = 6666;  // in AmbientElapsed: the next call advances at once
constexpr uint32_t AMBIENT_NEAR_END_TICKS = 3;

struct SAmbientSequence {
    const uint32_t* mpAliases;  // level aliases, played OR 0xC000
    const uint32_t* mpTicks;    // duration of each entry in 60 Hz ticks
    uint32_t mCount;
    uint32_t mRestart;  // the entry that follows the last
};

extern uint32_t AmbientLastTick;
extern uint32_t AmbientElapsed;
extern uint32_t AmbientPos;
extern uint8_t AmbientNearEnd;
extern int32_t AmbientVariant;  // 0 or 1 picks a sequence of levels 0x0202 and 0x0705; others none
extern uint32_t FightMusicSubTicks;
extern uint32_t FightMusicStep;
extern int32_t FightMusicVariant;
extern uint8_t FightMusicDone;

void Ambient_Update();
// The sequence of a level id and variant; null when the level has none.
const SAmbientSequence* Ambient_FindSequence(int32_t levelId, int32_t variant);
bool Ambient_IsFightMusicLevel(int32_t levelId);

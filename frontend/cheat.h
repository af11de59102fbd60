// The cheat words: the table the cheat screen compares a typed word with, the lookup and the effects,
// and the flags the cheats toggle for the hero, the renderer and the level select. Main thread only.
#pragma once

#include <cstdint>

#include "core/system/play_flags.h"

struct SCheat {
    const char* Code;         // the word to type
    const char* Description;  // shown when accepted
};

constexpr int32_t NUMCHEATS = 24;
extern const SCheat CheatTable[NUMCHEATS];

// All start at 0; toggles flip between 0 and 1. The flags the hero and the renderer read are in the base.
extern uint8_t LevelSelectUnlocked;

// The index of the cheat applied, or -1 when the word names none or its cheat was refused.
int32_t Cheat_Lookup(const char* pWord);
// 1 when the cheat was applied; 0 for an index outside the table, and for full health without a hero.
int32_t Cheat_Apply(int32_t index);

// The cheat table and the flags the cheats set.
#pragma once

#include <cstdint>

struct SCheat {
    const char* Code;
    const char* Description;
};
constexpr int32_t NUMCHEATS = 24;
extern SCheat CheatTable[NUMCHEATS];
extern uint8_t LevelSelectUnlocked;

// The index of the applied cheat, or -1 when the word is none.
int32_t Cheat_Lookup(const char* pWord);
int32_t Cheat_Apply(int32_t index);

// The campaign's level table and the level lookups, beside the game-progress record whose completion
// counts follow the table's order.
#pragma once

#include <cstdint>

struct SLevelInfo {
    const char* Title;
    const char* Name;
    uint32_t Kind;
    uint32_t CoverBit;
    uint32_t CharacterMask;
};

constexpr int NUMLEVELS = 34;
extern const SLevelInfo LevelTable[NUMLEVELS + 1];  // ends with an empty row

int32_t Front_GetLevelIndex(const char* pLevelName);
const SLevelInfo* Front_GetLevel(const char* pLevelName);

// The cheat words: the table the cheat screen compares a typed word with, the lookup and the effects,
// and the flags the cheats toggle for the hero, the renderer and the level select. Main thread only.
#pragma once

#include <cstdint>

struct SCheat {
    const char* Code;         // the word to type
    const char* Description;  // shown when accepted
};

constexpr int32_t NUMCHEATS = 24;
extern const SCheat CheatTable[NUMCHEATS];

// All start at 0; toggles flip between 0 and 1.
extern uint8_t LevelSelectUnlocked;
extern uint8_t ElsewhenContest;
extern uint8_t CheatUnlimitedWebbing;
extern uint8_t CheatPulsatingHead;
extern uint8_t CheatStickFigure;  // never on together with CheatCartoon
extern uint8_t CheatCartoon;
extern uint8_t CheatInvulnerable;

// The index of the cheat applied, or -1 when the word names none or its cheat was refused.
int32_t Cheat_Lookup(const char* pWord);
// 1 when the cheat was applied; 0 for an index outside the table, and for full health without a hero.
int32_t Cheat_Apply(int32_t index);

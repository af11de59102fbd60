// Helpers the training files share.
#pragma once

#include <cstdint>

constexpr uint16_t TRAINING_SOUND_MOVE = 41, TRAINING_SOUND_ACCEPT = 31;
constexpr int32_t TRAINING_REVEAL_VOLUME = 0x3FFF;
constexpr int32_t TRAINING_LETTER_VOLUME = 0x2000;
constexpr int32_t TRAINING_PAD_LEFT = 8, TRAINING_PAD_RIGHT = 9, TRAINING_PAD_JUMP = 3, TRAINING_PAD_START = 14;

// A front-end sound at the given volume; the shell's sound observer sees it.
void Training_PlaySound(uint16_t id, int32_t volume);
// Clears a pad 0 button's press so that only a new press is seen.
void Training_ConsumePress(int32_t button);
// The tens and units of a counter as two digits, capped at 99 so that they stay digits.
void Training_TwoDigits(int32_t value, char* pOut);

// The training module's state, reset by its registration.
extern int32_t MissionLevelId;
extern uint32_t MissionStart;  // 1 (count-down missions) or the GameTicks of the start (count-up ones)
extern uint8_t MissionStarted;
extern uint8_t MissionEnding;
extern uint32_t MissionEndTick;
extern uint8_t MissionGoalReached;

// One frame of the mission's rules; the hero calls it through the level-module hook.
void Training_Update();
void Training_SignalComplete();
void Training_Unload();

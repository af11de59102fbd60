// The trigger system: the level's logic.
#pragma once

#include <cstdint>
#include <span>

extern uint8_t RestartReached;

void Trig_ClearTouched();
void Trig_RearmCommandPoints();
void Trig_ExecutePendingLists();
void Trig_ClearCommandPoints();
void Trig_FreeTriggerFile();
void Trig_ClearRestartPoints();
void Trig_ParseTriggerFile();
void Trig_ExecuteRestart();
void Zone_ClearAll();
void Zone_Build(int32_t zone, std::span<uint8_t> data);  // the environment file's zone chunk
void Zone_Clear(int32_t zone);
// The level id of GameState's level name: the level character << 8 | the area digit; demo levels 0x99xx.
int32_t Trig_GetLevelId();

// The trigger system: the level's logic.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

extern uint8_t RestartReached;

void Trig_ClearTouched();
void Trig_RearmCommandPoints();
void Trig_ExecutePendingLists();
void Trig_ClearCommandPoints();
void Trig_FreeTriggerFile();
void Trig_ClearRestartPoints();
void Trig_ParseTriggerFile();
void Trig_ExecuteRestart();
// The level id of GameState's level name: the level character << 8 | the area digit; demo levels 0x99xx.
int32_t Trig_GetLevelId();

// The loaded trigger file's node table: NumTrigNodes entries, each the address of a node, whose u16 kind
// comes first.
constexpr uint16_t TRIG_NODE_CAMERAPOINT = 13;
extern uint16_t NumTrigNodes;
extern uint8_t** TrigNodes;
// Fires the command point of an environment model's trigger id (its checksum) once per contact.
struct CommandPoint;
CommandPoint* Trig_TriggerCommandPoint(uint32_t triggerId);
// Shows or hides the environment items and baddies inside (or wholly outside) the box.
void Trig_SetVisibilityInBox(const CVector& min, const CVector& max, int32_t visible, int32_t inside);

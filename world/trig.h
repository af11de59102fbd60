// The trigger system: the level's logic.
#pragma once

#include <cstdint>
#include <span>

class CItem;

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

// ---- Nodes, pulses and signals as the baddies use them. ----
extern int32_t WaterLevel;  // 20.12 y of the water surface
constexpr uint16_t NODE_SCRIPTPOINT = 1000;
constexpr uint16_t NODE_IDSCRIPTPOINT = 1002;
// A node's link record in the file: a u16 count, then u16 node indices.
struct SNodeLinks;
// The bytes of node n, from its kind word up to the next node; empty for an index outside the table.
std::span<const uint8_t> Trig_GetNodeData(int32_t node);
const SNodeLinks* Trig_GetLinksPointer(int32_t node);
void Trig_SendPulseToLinks(const SNodeLinks* pLinks);
void Trig_SendPulseToNode(int32_t node);
void Trig_SendSignal(const SNodeLinks* pLinks);
void Trig_SignalList(CItem* pList, int32_t node);

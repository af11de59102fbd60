// The boss frame's own helpers, and the class constructors of the bosses whose fights are still to come
// (each the folder's placeholder until its boss is built).
#pragma once

#include <cstdint>
#include <span>

class CBaddy;

// Position and rotation, which every boss's node data starts with.
constexpr size_t BOSS_PLACEMENT = 12 + 6;

// The object data of a creator's record, from its start to the end of the node that holds it; false
// (reported) when the record is missing or its data does not lie in that node with room for the placement.
bool Boss_NodeData(intptr_t record, std::span<const uint8_t>* pData, uint16_t* pNode);

// The placing constructors: read the node's data, link the boss into BaddyList and register it with the
// boss bar; null when the heap is full.
CBaddy* Thrakul_New(std::span<const uint8_t> data, uint16_t node);
CBaddy* Kru_New(std::span<const uint8_t> data, uint16_t node);
CBaddy* SuperKru_New(std::span<const uint8_t> data, uint16_t node);
CBaddy* Vespator_New(std::span<const uint8_t> data, uint16_t node);
CBaddy* Phantaze_New(std::span<const uint8_t> data, uint16_t node);
CBaddy* Vrask_New(std::span<const uint8_t> data, uint16_t node);
// The bare constructors of the tailed and the illusionist boss.
CBaddy* Vespator_NewBare();
CBaddy* Phantaze_NewBare();

// What the modules' registers and unloads do beside their slots.
int32_t Thrakul_LoadBitTextures();  // resolves the boss's three effect textures
void SuperKru_ClearHudCache();      // the 15 textures SuperKru_DrawHud keeps
void Vrask_ClearChaseBarCache();    // the 10 textures Vrask_DrawChaseBar keeps

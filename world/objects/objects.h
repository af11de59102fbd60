// The level objects' face to the start-up and to the table of object types.
#pragma once

#include <cstdint>

class CItem;

// Puts the level objects' script and trigger commands (the pickup a script makes, the water level it
// sets, the trigger file's backgrounds) and the trigger nodes' pickup creator in the world's tables: the
// start-up does it once, as do the test main and the harnesses that build a level.
void Objects_Install();

// The creators of the level objects that trigger nodes build directly, by their rows in the table of
// object types. Each reads its node's object data (position first) and links the object into its list;
// null when nothing was made.
CItem* ManipOb_Create(const uint8_t* pData, uint16_t node);
CItem* Platform_Create(const uint8_t* pData, uint16_t node);
CItem* LaserFence_Create(const uint8_t* pData, uint16_t node, bool fence);
CItem* TripWire_Create(const uint8_t* pData, uint16_t node);
CItem* Switch_Create(const uint8_t* pData, uint16_t node);
CItem* L1a3Bomb_Create(const uint8_t* pData, uint16_t node);

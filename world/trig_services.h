// The world's classes that trigger nodes and commands create and that are built elsewhere: the
// direct object classes, pickups and backgrounds. Each creator reads its node's object data (position
// first) and links the object into its list; null when nothing was made.
#pragma once

#include <cstdint>

#include "core/math/vector.h"

class CItem;

CItem* ScriptOnlyBaddy_Create(const uint8_t* pData, uint16_t node);
CItem* ManipOb_Create(const uint8_t* pData, uint16_t node);
CItem* Platform_Create(const uint8_t* pData, uint16_t node);
CItem* LaserFence_Create(const uint8_t* pData, uint16_t node, bool fence);
CItem* TripWire_Create(const uint8_t* pData, uint16_t node);
CItem* Switch_Create(const uint8_t* pData, uint16_t node);
CItem* L1a3Bomb_Create(const uint8_t* pData, uint16_t node);

// flag 4: the pickup sits on the ground (the node's ground word was 0); extra -1 for POWERUP nodes.
CItem* Pickup_Create(int32_t type, const CVector& position, int32_t flag, int32_t param, int32_t extra);
void Pickup_SetNode(CItem* pPickup, uint16_t node);  // collected, it pulses the node's links

// A background item from the model with the checksum; shown and hidden by its creation index.
void Background_Create(uint32_t checksum, uint16_t a, uint16_t b, uint16_t c);
void Background_SetOn(uint16_t index);
void Background_SetOff(uint16_t index);

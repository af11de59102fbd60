// Pickups: the collectable objects of PowerUpList.
#pragma once

#include <cstdint>

#include "core/math/vector.h"
#include "world/item.h"

// A new pickup of the type at the position, or null; node -1 when no trigger node made it.
CItem* Pickup_Create(int32_t type, const CVector& position, int32_t flags, int32_t value, int32_t node);
// Moves the point a pickup's update copies to its position (20.12).
void Pickup_MoveHome(CItem* pPickup, const CVector& delta);

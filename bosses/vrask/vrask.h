// The black xenoform, the code module "vrask" (object type VRASK): the placing constructor its module's
// frame calls, and the wait state the trigger commands drive (bosses/bosses.h).
#pragma once

#include <cstdint>
#include <span>

class CBaddy;

// The boss from its node's data (position, rotation, then its command list), set up for the current
// level. Null when the heap is full.
CBaddy* Vrask_New(std::span<const uint8_t> data, uint16_t node);
// Forgets the chase bar's ten textures; the module's unload calls it.
void Vrask_ClearChaseBarCache();

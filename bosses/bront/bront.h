// The horned brute, the code module "bront" (object type BRONT): the constructors its module's frame
// calls, and the breath puff the showcase shares.
#pragma once

#include <cstdint>
#include <span>

#include "effects/bit.h"

class CBaddy;

// The placed boss from its node's data (position, rotation, then its baddy script): linked into
// BaddyList and registered with the boss bar. Null when the heap is full.
CBaddy* Bront_New(std::span<const uint8_t> data, uint16_t node);
// The bare boss: its model and lighting, in no list, reading nothing. Null when the heap is full.
CBaddy* Bront_NewBare();

// A breath puff from a nostril: a smoke sprite that rises, slows, swells and fades over 30 updates.
class CBrontPuff : public CFlatBit {
public:
    void Update() override;
};

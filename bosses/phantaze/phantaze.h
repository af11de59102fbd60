// The illusionist, the code module "phantaze" (object type PHANTAZE): the constructors its module's frame
// calls, its two palette-fade user functions (bosses/boss.h), and the globals the level reads.
#pragma once

#include <cstdint>
#include <span>

#include "core/memory/mem.h"

class CBaddy;

// The placed boss from its node's data (position, rotation) and the node's links to its soft spots:
// linked into BaddyList and registered with the boss bar. Null when the heap is full.
CBaddy* Phantaze_New(std::span<const uint8_t> data, uint16_t node);
// The bare boss: its model and lighting, in no list, reading nothing. Null when the heap is full.
CBaddy* Phantaze_NewBare();

// The level's ambient sound reads it: 0 while the first phase runs, 1 from the second phase on.
extern int32_t AmbientPhase;

// 1 while a palette fade exists; the fade the last FadePalettesUp made.
extern int32_t PaletteFadeActive;
extern SMemHandle PaletteFadeHandle;

// The bowl circles alive, in the level or the front end's showcase: each new circle turns the other way.
extern int32_t BowlCircleCount;

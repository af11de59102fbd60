// What code below the hero reads of him and calls on him, owned here so that the renderer, the sound,
// the movies and the world's framework need not know his class: the hero fills the record as he
// changes and installs the calls once (Hero_Install). Nothing installed, the calls do nothing.
#pragma once

#include <cstdint>

#include "core/math/vector.h"

class CItem;

// What he is now, as the engine reads it.
struct SHeroRecord {
};
extern SHeroRecord HeroRecord;

// The world's calls on him.
struct SHeroCalls {
    // The trigger system's.
    CItem* (*mpItem)() = nullptr;  // he, as the head of MechList; null when no hero runs
    // A restart point reached: he stands at the position (20.12) facing the heading (12-bit yaw).
    void (*mpPlaceAtRestart)(const CVector& position, int16_t heading) = nullptr;
    // The level is restarted: what he carried at its start comes back.
    void (*mpRestoreCarriedState)() = nullptr;
    // A new trigger file: no enemies defeated yet, and the parts of the costume (1..10) load.
    void (*mpResetDefeatCount)() = nullptr;
    void (*mpLoadBodyParts)(int32_t costume) = nullptr;
};
extern SHeroCalls HeroCalls;

// What code below the hero reads of him and calls on him, owned here so that the renderer, the sound,
// the movies and the world's framework need not know his class: the hero fills the record as he
// changes and installs the calls once (Hero_Install). Nothing installed, the calls do nothing.
#pragma once

#include <cstdint>
#include <span>

class CItem;
class CSuper;

// What he is now, as the engine reads it.
struct SHeroRecord {
};
extern SHeroRecord HeroRecord;

// The world's calls on him.
struct SHeroCalls {
    // Baddy scripts, the camera and the baddies: what they ask of him (false, 0 or null when nothing is
    // installed) and tell him (nothing happens).
    bool (*mpCeilingCheck)(int32_t min, int32_t max);  // whole units
    bool (*mpInvulnerable)();                          // what his hits go by
    void (*mpAllowTargetMode)(bool allowed);
    void (*mpIgnoreInput)(int32_t frames);
    void (*mpStartCutScene)(std::span<const uint8_t> list);  // the list up to and with its end pair
    CItem* (*mpItem)();                                      // he himself, or null when no level runs him
    bool (*mpOnWall)();
    int32_t (*mpHeading)();                                // 0..4095, along the wall he is on
    bool (*mpHideRequest)();                               // he asks to be see-through
    CItem* (*mpCarried)();                                 // what he carries, or null
    void (*mpBreakTrapWeb)(CSuper* pBaddy, int32_t kind);  // the baddy's web of that kind, if it has one
};
extern SHeroCalls HeroCalls;

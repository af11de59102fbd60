// What code below the hero reads of him and calls on him, owned here so that the renderer, the sound,
// the movies and the world's framework need not know his class: the hero fills the record as he
// changes and installs the calls once (Hero_Install). Nothing installed, the calls do nothing.
#pragma once

#include <cstdint>

// What he is now, as the engine reads it.
struct SHeroRecord {
};
extern SHeroRecord HeroRecord;

// The world's calls on him.
struct SHeroCalls {
};
extern SHeroCalls HeroCalls;

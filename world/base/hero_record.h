// What code below the hero reads of him and calls on him, owned here so that the renderer, the sound,
// the movies and the world's framework need not know his class: the hero fills the record as he
// changes and installs the calls once (Hero_Install). Nothing installed, the calls do nothing.
#pragma once

#include <cstdint>

class CItem;
struct STextureEntry;

// What he is now, as the engine reads it.
struct SHeroRecord {};
extern SHeroRecord HeroRecord;

// The world's calls on him.
struct SHeroCalls {
    // ---- The renderer's and the spool's. ----
    // HERO_DRAW_* bits of the body when it is the hero, else 0; asked as the body is drawn.
    uint32_t (*mpDrawFlags)(const CItem* pBody) = nullptr;
    // Makes the costume current again (the spool's restore of every region re-selects the one it had).
    void (*mpSelectCostume)(int32_t unused, int32_t costume) = nullptr;
    // A suit texture of his loaded: the costumes keep it for their swaps.
    void (*mpStoreTextureEntry)(STextureEntry* pEntry, int32_t width, int32_t height) = nullptr;
};
extern SHeroCalls HeroCalls;

// ---- The hero's body and costume as the renderer, the spool and the effects see them. ----
constexpr uint16_t PLAYER_OBJECT_TYPE = 50;  // his type word
constexpr uint32_t HERO_DRAW_ARMOUR = 1;     // the armour is worn: drawn from ArmourRegion
constexpr uint32_t HERO_DRAW_CEILING = 2;    // he crawls on a ceiling
// The hero's model file per costume (the spool's name normalisation puts the current one for "vantor"),
// the current costume and the region of its texture file; the spool's restore of every region reads and
// sets them, the costumes set them.
constexpr int32_t COSTUMES = 10;
constexpr int32_t COSTUME_NAMES = COSTUMES + 1;  // by costume number; entry 0 names none
extern char CostumeModelNames[COSTUME_NAMES][32];
extern int32_t ActiveCostume;
extern int32_t CostumeTextureRegion;  // -1 when none
// The running costume, 1..10, from the save record's current costume.
int32_t Player_CostumeNumber();

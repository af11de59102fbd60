// What code below the hero reads of him and calls on him, owned here so that the renderer, the sound,
// the movies and the world's framework need not know his class: the hero fills the record as he
// changes and installs the calls once (Hero_Install). Nothing installed, the calls do nothing.
#pragma once

#include <cstdint>
#include <span>

class CItem;
class CSuper;

#include "core/math/vector.h"

class CItem;

class CItem;
struct STextureEntry;

// What he is now, as the engine reads it.
struct SHeroRecord {};
extern SHeroRecord HeroRecord;

// The fight music: the hero's own fights feed it, the ambient sequencer plays and fades from it. The
// hero carries it as a part of himself (a new hero starts with these values).
struct SHeroFightMusic {
    int32_t mFightersEngaged = 0;    // enemies engaged with the hero
    int32_t mFightMusicLevel = 0;    // a play volume, 0..0x3FFF
    int32_t mFightMusicTicks = 0;    // since the tune last started
    int32_t mRecentActionTicks = 0;  // non-zero shortly after a hit either way: the second tune
    uint32_t mFightMusicVoice = 0;   // voice mask of the tune last started
    uint8_t mFightMusicOn = 1;
    int32_t mFightMusicTime = 300;     // restart interval in ticks
    int32_t mFightMusicFade = 0x1000;  // 4.12
    uint8_t mFightMusicFadeDown = 0;
    uint8_t mFightMusicFadeUp = 0;
};

// The world's calls on him.
struct SHeroCalls {
    // The sound's and the movies': his fight music now (null: no hero), and the stop of its tune.
    SHeroFightMusic* (*mpFightMusic)() = nullptr;
    void (*mpStopLoopSound)() = nullptr;
    // Baddy scripts, the camera and the baddies: what they ask of him (false, 0 or null when nothing is
    // installed) and tell him (nothing happens).
    bool (*mpCeilingCheck)(int32_t min, int32_t max) = nullptr;  // whole units
    bool (*mpInvulnerable)() = nullptr;                          // what his hits go by
    void (*mpAllowTargetMode)(bool allowed) = nullptr;
    void (*mpIgnoreInput)(int32_t frames) = nullptr;
    void (*mpStartCutScene)(std::span<const uint8_t> list) = nullptr;  // the list up to and with its end pair
    CItem* (*mpItem)() = nullptr;                                      // he himself, or null when no level runs him
    bool (*mpOnWall)() = nullptr;
    int32_t (*mpHeading)() = nullptr;                                // 0..4095, along the wall he is on
    bool (*mpHideRequest)() = nullptr;                               // he asks to be see-through
    CItem* (*mpCarried)() = nullptr;                                 // what he carries, or null
    void (*mpBreakTrapWeb)(CSuper* pBaddy, int32_t kind) = nullptr;  // the baddy's web of that kind, if it has one
    // The trigger system's.
    // A restart point reached: he stands at the position (20.12) facing the heading (12-bit yaw).
    void (*mpPlaceAtRestart)(const CVector& position, int16_t heading) = nullptr;
    // The level is restarted: what he carried at its start comes back.
    void (*mpRestoreCarriedState)() = nullptr;
    // A new trigger file: no enemies defeated yet, and the parts of the costume (1..10) load.
    void (*mpResetDefeatCount)() = nullptr;
    void (*mpLoadBodyParts)(int32_t costume) = nullptr;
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

// The powered-up scientist's states, AI flags and tables: what his frame, chase and HUD share.
#pragma once

#include <array>
#include <cstdint>

#include "bosses/boss_arms.h"
#include "bosses/superkru/superkru.h"
#include "effects/fx.h"

enum ESuperKruState : int32_t {
    SUPERKRU_INIT = 1,
    SUPERKRU_CHASE = 2,
    SUPERKRU_FLINCH = 0x2000,
    SUPERKRU_INTRO = 0x10000,
};

constexpr uint32_t SUPERKRU_FLY = 0x100;  // AI flag: fly toward the path target

// What a script point linked from a path node means, by its flag word.
enum ESuperKruEvent : uint16_t {
    KRUNODE_PULSE = 0x4,
    KRUNODE_CHASE_DISTANCE = 0x8,
    KRUNODE_TARGET_SPEED = 0x10,
    KRUNODE_CORE_TEMP = 0x20,
    KRUNODE_FLINCH = 0x40,
    KRUNODE_PUNISH = 0x100,
    KRUNODE_NOTHING = 0x200,
};
constexpr uint16_t KRUNODE_PATH = 0x3;  // either bit, on any other flag word
constexpr uint16_t KRUNODE_AIR = 0x1;   // a path node in the air

constexpr int32_t SUPERKRU_HEALTH = 500;
constexpr int32_t SUPERKRU_ARRIVAL = 128;  // whole units from a path node
constexpr int32_t SUPERKRU_PASS_REACH = 1024;  // within this a path node he passes counts as reached
constexpr int32_t SUPERKRU_BEHIND_DOT = -2048;
constexpr int32_t SUPERKRU_MAX_SPEEDUP = 0x23000;  // the speed-up stops at 35 units a frame
constexpr int32_t SUPERKRU_MAX_NODE_SPEED = 127;  // whole units a frame a path event may ask for
constexpr int32_t SUPERKRU_MAX_CORE_TEMP = 4096;
constexpr int32_t SUPERKRU_FLINCH_SOUND = 35;  // of the global bank
constexpr int32_t SUPERKRU_ARM_PARTS[BOSS_ARMS] = {17, 31, 24, 38};
// The arms' control parts, 17 to 44: hidden, they only steer the ribbons.
constexpr uint32_t SUPERKRU_HIDDEN_PARTS[2] = {0xFFFE0000u, 0x00001FFFu};
constexpr int32_t SUPERKRU_SHADOW_PARTS[4] = {3, 6, 16, 13};

inline constexpr SArmSound SuperKruArmSounds[] = {
    {1, 1, 0, false, ARMSOUND_C},
    {1, 2, 20, false, ARMSOUND_C},
    {4, 1, 0, false, ARMSOUND_C},
    {6, 1, 20, false, ARMSOUND_C},
};

// Animations.
constexpr int32_t KRUANIM_FLY = 1, KRUANIM_LAND = 4, KRUANIM_WALK = 5, KRUANIM_TAKE_OFF = 6,
                  KRUANIM_FLINCH_GROUND = 16, KRUANIM_FLINCH_AIR = 17;

constexpr int32_t SUPERKRU_GOO_SOURCES = CKruGooEmitter::GOO_SOURCES;
// The goo sources with the textures as the level has loaded them, every flip toggle 0.
std::array<SGooSource, SUPERKRU_GOO_SOURCES> SuperKru_GooSources();
extern const SGooParams SuperKruGooParams;

// The HUD's sprites by name, and the cache SuperKru_DrawHud fills.
constexpr int32_t SUPERKRU_HUD_TEXTURES = 15;
extern const char SuperKruHudSprites[SUPERKRU_HUD_TEXTURES][32];

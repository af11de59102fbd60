// The level-script modules of the levels whose logic their trigger file cannot hold (a pursuit, a subway
// ride, pools to drown in), and the init of the turret's module. Main thread only.
#pragma once

#include <cstdint>

struct SCodeModule;

// 20.12 world y of the water surface: set by the pool modules while the hero is in a pool, and by scripts.
extern int32_t WaterLevel;

void Level_L2a1Init(SCodeModule* pModule);
void Level_L5a5Init(SCodeModule* pModule);
void Level_L5a6Init(SCodeModule* pModule);
void Level_L5a7Init(SCodeModule* pModule);
void Level_L6a1Init(SCodeModule* pModule);
void Level_L6a2Init(SCodeModule* pModule);
void Level_L6a3Init(SCodeModule* pModule);

// Entry slot 0 of each module (every frame, from the hero's update) and slot 1 of the two panels (from
// the HUD). The arguments are not read.
intptr_t Level_L2a1Update(intptr_t, intptr_t);
intptr_t Level_L2a1Draw(intptr_t, intptr_t);
intptr_t Level_L5a5Update(intptr_t, intptr_t);
intptr_t Level_L5a5Draw(intptr_t, intptr_t);
intptr_t Level_L5a6Update(intptr_t, intptr_t);
intptr_t Level_L5a7Update(intptr_t, intptr_t);
intptr_t Level_L6a1Update(intptr_t, intptr_t);
intptr_t Level_L6a2Update(intptr_t, intptr_t);
intptr_t Level_L6a3Update(intptr_t, intptr_t);
void Level_L2a1Unload();
void Level_L5a5Unload();

// Surface height of a pool in whole units; 0 (traced) when its pool object is missing.
int32_t Level_L5a6PoolHeight(int32_t pool);
int32_t Level_L6a1PoolHeight(int32_t pool);

// The pursuit: its length in ticks and the pursuer portrait's pace in ticks a pixel, by difficulty.
uint32_t Level_PursuitTime(int32_t difficulty);
uint32_t Level_PursuitPace(int32_t difficulty);

struct STexQuadPrim;
// Widens a quad by zoom (4096 = its own size again on each side) and lowers the bottom texture row by 1.
void Level_ZoomQuad(STexQuadPrim* pQuad, int32_t zoom);

// The panels' cached textures (null until found; forgotten by the unloads), in their name order.
struct STextureEntry;
extern STextureEntry* LevelPursuitTextures[5];
extern STextureEntry* LevelSubwayTextures[4];
void Level_ResetPursuitCues();  // a new pursuit: every cue unspoken

// Ticks the hero has spent under water, one counter a module: l5a6, l5a7, l6a1, l6a2, l6a3.
constexpr int32_t LEVEL_POOL_MODULES = 5;
extern int32_t LevelDrownFrames[LEVEL_POOL_MODULES];

// The pursuit's spoken cues go through here (Speech_PlayItem), so that a test can hear every request.
extern int32_t (*LevelSpeech)(int32_t line, int32_t variant, int32_t priority);

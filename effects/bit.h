// Effect bits and screen effects as the game main needs them.
#pragma once

#include <cstdint>

extern int32_t ExplosionTrackerCount;
struct SDomeRingView {
    int32_t mFire;
};
extern SDomeRingView* ActiveDomeRing;
extern void* BitDisplayTable;  // the bit lists' display-list table, made by Bit_Init

// The effects' texture groups: each the first frame of a texture animation, null until bound; group
// 13 is "LoadIcon".
constexpr int32_t BIT_TEXTURE_GROUPS = 29;
constexpr int32_t BIT_GROUP_LOADICON = 13;
extern const uint8_t* BitTextureGroups[BIT_TEXTURE_GROUPS];
void Bit_LoadTextureGroups();

void Bit_Init();
void Bit_UpdateAll();
void Bit_Reap();
void Bit_Display();
void Bit_DeleteAll();
void Bit_DeleteDisplayTable();
void Bit_SetScratchAreas(void* pFirst, void* pSecond);
void Fx_ShatterNewFrame();
void Screen_UpdateFade();
void Screen_DrawFade();
void Screen_ResetFade();
void Screen_StartBoxWipe(int32_t a, int32_t b);
void Screen_DrawBoxWipe();
void Screen_GreyOutFrame();
void Screen_DrawTargetMarker();
void Screen_DrawWorldMarker();

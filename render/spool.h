// The Spool resource manager: model files loaded into regions.
#pragma once

#include <cstdint>

constexpr int MAXPSXS = 40;

struct SPalette;
struct SPackedTexture;

// One texture the game draws, laid out like the texture words of a console textured quad with the PC
// texture handle in place of the palette word.
struct STextureEntry {
    uint8_t mX0, mY0;  // top-left corner
    uint16_t mHandle;  // PC texture handle, 0 until a texture is made
    uint8_t mX1, mY1;  // top-right
    uint16_t mPage;
    uint8_t mX2, mY2;  // bottom-left
    uint8_t mX3, mY3;  // bottom-right
    uint32_t mTextureWindow;
    uint16_t mUsage;  // loaded model files that list the checksum
    uint8_t mFlags;   // low four bits: a texture was made; 0x10 translucent
    uint32_t mChecksum;
    SPalette* mpPalette;
    SPackedTexture* pVRAMRect;
    STextureEntry* mpNext;
    STextureEntry* mpPrev;
    uint32_t mRegion;
};

extern uint8_t HeroRegion;
extern int32_t ArmourRegion;
extern uint8_t ItemsRegion;
extern int32_t RingRegion;
extern int32_t GrenadeExplosionRegion, FireRingRegion, XenBurnRegion, FireDomeRegion;

void Spool_Init();
int32_t Spool_PSX(const char* pName, int32_t flags);  // region index, -1 on failure
void Spool_SetResident(int32_t region, bool resident);
void Spool_Poll();
void Spool_ClearNonResidentRegions();

// The reload after a display-mode change, and the software renderer's own model file.
void Spool_RestoreAll();
int32_t Spool_FindPSX(const char* pName);  // region index, -1 when not loaded
void Spool_UnloadPSX(const char* pName);

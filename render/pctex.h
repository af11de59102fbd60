// PC texture slots as the draw back end sees them: a handle's flags, size, surface and tiles.
#pragma once

#include <cstdint>

class IPlatSurface;

constexpr int32_t PCTEX_SLOTS = 1024;

extern int32_t MaxTextureWidth, MaxTextureHeight;  // the device's largest texture

uint32_t PCTEX_GetFlags(int32_t handle);
IPlatSurface* PCTEX_GetSurface(int32_t handle);  // the Direct3D texture, null for none
void PCTEX_GetSourceSize(int32_t handle, int32_t* pWidth, int32_t* pHeight);
float PCTEX_GetUScale(int32_t handle);
float PCTEX_GetVScale(int32_t handle);
int32_t PCTEX_GetTileCount(int32_t handle);
int32_t PCTEX_GetTile(int32_t handle, int32_t index);  // -1 for a tile whose upload failed
int32_t PCTEX_CountUsed();
void PCTEX_ReleaseAll();
// The upload's pixel format carries alpha: the software rasteriser takes the texels as keyed.
bool PCTEX_HasAlpha(int32_t handle);
// The software renderer's texel buffer (1-5-5-5, rows of the uploaded width), null for none.
const uint16_t* PCTEX_GetTexels(int32_t handle);

// The PC texture slots: a texture handle is a slot number; the queries the renderers make of a slot.
#pragma once

#include <cstdint>

// The slot's surface: the Direct3D texture in the hardware renderer, the texel buffer in the software
// renderer; null when the slot holds no texels.
void* PCTEX_GetSurface(int32_t handle);
// The slot's picture size in texels.
void PCTEX_GetSourceSize(int32_t handle, int32_t* pWidth, int32_t* pHeight);
// The upload's pixel format carries alpha.
bool PCTEX_HasAlpha(int32_t handle);

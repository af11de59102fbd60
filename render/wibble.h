// Texture wibble, colour pulsing and fog.
#pragma once

#include <cstdint>

extern uint32_t FogColour;

void Wibble_InitRender();
void Wibble_SetFog(int32_t frames, int32_t start, int32_t range);
void PreProcessWibblyTextures(int32_t region);
void DCRender_PreProcessColourPulses(int32_t region);

// Texture wibble, colour pulsing and fog.
#pragma once

#include <cstdint>
#include <span>

extern uint32_t FogColour;

void Wibble_InitRender();
void Wibble_SetFog(int32_t frames, int32_t start, int32_t range);
void PreProcessWibblyTextures(int32_t region);
void DCRender_PreProcessColourPulses(int32_t region);
// Region preparation after a model file loads (its models converted), the scan of its chunk 6, and
// the release of its converted models.
void Wibble_BuildPackets(int32_t region);
void Wibble_ScanItems(std::span<uint8_t> texWibItemInfo);
void Wibble_FreeRegion(int32_t region);

// Texture wibble, colour pulsing and fog, the renderer's start-up defaults, and the preparation of a
// region after its model file loads (its models converted). Main thread only.
#pragma once

#include <cstdint>
#include <span>

struct DCModel;

constexpr int32_t MAX_PULSE_COLOURS = 127;
constexpr int32_t WIBBLE_ROWS = 16, WIBBLE_STEPS = 64;
constexpr uint32_t CHUNKTYPE_WIBBLE = 6, CHUNKTYPE_PULSE = 7;

extern uint32_t FogColour;  // 0x00BBGGRR; 0x80 in the top byte asks for the back end's default start
extern int32_t FogStart, FogEnd, FogFrames, FogStartStep, FogEndStep;
extern uint8_t FogWhiteFade;
extern float FogRecipEnd, FogRecipStart, FogFadeScale;  // 1 / end, 1 / start, 255 / (1/start - 1/end)
extern int16_t WibbleSineTable[WIBBLE_ROWS][WIBBLE_STEPS];
extern int32_t PulseColourList[MAX_PULSE_COLOURS + 1];

// One region's converted models, one a model, from Wibble_BuildPackets to Wibble_FreeRegion.
struct SConvertedModels {
    DCModel* mpModels = nullptr;
    uint32_t mCount = 0;
};
extern SConvertedModels ConvertedModels[40];
// The converted model of a region's model, null when there is none.
const DCModel* Wibble_GetDCModel(int32_t region, uint32_t model);

void Wibble_InitRender();
void Wibble_SetFog(int32_t frames, int32_t start, int32_t range);
// One step of a running fog ramp (the frame set-up's).
void Wibble_StepFog();
// The emitters' reciprocals in white-fade mode (the frame set-up's last step).
void Wibble_PrepareFogFade();
void PreProcessWibblyTextures(int32_t region);
void DCRender_PreProcessColourPulses(int32_t region);
void Wibble_BuildPackets(int32_t region);
void Wibble_ScanItems(std::span<uint8_t> texWibItemInfo);
void Wibble_FreeRegion(int32_t region);

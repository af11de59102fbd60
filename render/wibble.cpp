// The renderer's start-up defaults and its fog: start and end distances, ramps between settings, and
// the white-fade mode in which the emitters fade distant geometry out by alpha.
#include "render/wibble.h"

#include <algorithm>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "render/dcrender.h"
#include "render/pcrender.h"

uint32_t FogColour = 0;
int32_t FogStart = 0, FogEnd = 0, FogFrames = 0, FogStartStep = 0, FogEndStep = 0;
uint8_t FogWhiteFade = 0;
float FogRecipEnd = 0.0f, FogRecipStart = 0.0f, FogFadeScale = 0.0f;
int16_t WibbleSineTable[WIBBLE_ROWS][WIBBLE_STEPS];

namespace {
constexpr float WHITE_FOG_PUSH = 100.0f;  // white fog: the hardware fog goes far away, the emitters fade
constexpr float FOG_SCALE = 0.98f;
constexpr int32_t FOG_MIN_START = 10, FOG_MIN_END = 15, FOG_MIN_GAP = 5;

// The fog as the back end takes it: 0x00RRGGBB, with the top byte kept.
void SendFog() {
    const uint32_t c = (FogColour & 0xFF00FF00u) | (FogColour & 0xFF) << 16 | (FogColour >> 16 & 0xFF);
    FogWhiteFade = (c & 0xFFFFFF) == 0xFFFFFF;
    const float k = FogWhiteFade ? WHITE_FOG_PUSH : FOG_SCALE;
    PCRender_SetFog(float(FogStart) * k, float(FogEnd) * k, c);
}
}  // namespace

void Wibble_InitRender() {
    ConsoleScreenWidth = 512;
    ConsoleScreenHeight = 240;
    ViewScaleY = 4096;
    ViewScaleX = 6553;
    Wibble_SetFog(0, 6000, 2048);
    for (int32_t a = 0; a < WIBBLE_ROWS; ++a)
        for (int32_t k = 0; k < WIBBLE_STEPS; ++k)
            WibbleSineTable[a][k] = int16_t((Math_Sin(k * 64) * a) >> 4);
    FogColour = 0x80000000u;
}

void Wibble_SetFog(int32_t frames, int32_t start, int32_t range) {
    // A range of 0 (or a negative one) is no power of two: refused, the fog stays as it was.
    if (range <= 0 || (range & (range - 1)) != 0) {
        Sys_Assert("Fogging range must be a power of two");
        return;
    }
    if (frames > 0) {
        FogFrames = frames;
        FogStartStep = (start - FogStart) / frames;
        FogEndStep = (start + range - FogEnd) / frames;
    } else {
        FogFrames = 0;
        FogStart = start;
        FogEnd = start + range;
    }
    SendFog();
}

void Wibble_StepFog() {
    if (FogFrames <= 0) return;
    FogStart += FogStartStep;
    FogEnd += FogEndStep;
    --FogFrames;
    SendFog();
}

void Wibble_PrepareFogFade() {
    if (!FogWhiteFade) return;
    FogStart = std::max(FogStart, FOG_MIN_START);
    FogEnd = std::max(FogEnd, FOG_MIN_END);
    if (FogEnd <= FogStart) FogEnd = FogStart + FOG_MIN_GAP;
    FogRecipEnd = 1.0f / float(FogEnd);
    FogRecipStart = 1.0f / float(FogStart);
    FogFadeScale = 255.0f / (FogRecipStart - FogRecipEnd);
}

// The water tint: a slowly shifting blue-green wash over the whole picture while the water effect is on.
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "effects/screen.h"
#include "effects/screen_internal.h"
#include "render/dcrender.h"

uint8_t WaterEffectFlag = 0;

namespace {
constexpr float TINT_LAYER = 6.0f;
constexpr uint32_t TINT_ALPHA = 48;
}  // namespace

void Hud_DrawWaterTint() {
    if (!WaterEffectFlag || GamePaused.load()) return;
    // 24 table steps a tick.
    const uint32_t phase = GameTicks.load() * 48u;
    const uint32_t index = (phase / 2) & ANGLE_MASK;
    const int32_t s = SinCosTable[index].sin >> 6, c = SinCosTable[index].cos >> 6;  // -64..64
    const uint32_t red = uint32_t(64 + (c < 0 ? -c : c)), green = uint32_t(64 + (s < 0 ? -s : s));
    const uint32_t colour = TINT_ALPHA << 24 | red << 16 | green << 8 | 50u;
    const float rx = float(PCScreenWidth) / float(ConsoleScreenWidth);
    const float ry = float(PCScreenHeight) / float(ConsoleScreenHeight);
    PCRender_SetTexture(1, 1);
    PCRender_DrawRect(0.0f, 0.0f, 512.0f * rx, 240.0f * ry, 0.0f, 0.0f, 1.0f, 1.0f, colour, TINT_LAYER, 0);
}

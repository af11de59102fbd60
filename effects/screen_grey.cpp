// The grey freeze of the last frame between levels, held while the game main waits.
#include <array>

#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "effects/screen.h"
#include "render/pcrender.h"

namespace {
constexpr int32_t GREY_ROWS = 240;
constexpr int32_t GREY_ROW_WORDS = 256;  // 512 pixels, 1 KB
constexpr int32_t GREY_STRIPS = 4;
constexpr uint32_t GREY_HOLD = 0x1E005A;  // 30 in the high half, then 90: 120 ticks

uint32_t GreyPixel(uint32_t p) {
    const uint32_t sum = (p & 0x1F) + ((p >> 5) & 0x1F) + ((p >> 10) & 0x1F);
    const uint32_t blue = sum * 1365 / 4096, redGreen = sum * 682 / 4096;
    return (p & 0x8000) | blue << 10 | redGreen << 5 | redGreen;
}

void SetBackgroundClear(uint8_t on) {
    DrawBuffer[0].mClearEnable = on;
    DrawBuffer[1].mClearEnable = on;
}
}  // namespace

void Screen_GreyStrip(uint32_t* pWords, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        pWords[i] = GreyPixel(pWords[i] >> 16) << 16 | GreyPixel(pWords[i] & 0xFFFF);
}

void Screen_GreyOutFrame() {
    Utils_WaitTicks(1);
    SetBackgroundClear(0);
    Sys_BeginDrawBuffer();
    Sys_EndDrawBuffer();
    // The frame-buffer calls do nothing on this platform, so the strips stay as they are and the frame
    // shows unchanged.
    std::array<std::array<uint32_t, GREY_ROW_WORDS>, GREY_STRIPS> strips{};
    for (int32_t row = 0; row < GREY_ROWS; ++row) {
        std::array<uint32_t, GREY_ROW_WORDS>& strip = strips[size_t(row % GREY_STRIPS)];
        const SConsoleRect rect = {0, int16_t(row), 512, 1};
        StoreImage(&rect, strip.data());
        Screen_GreyStrip(strip.data(), GREY_ROW_WORDS);
        LoadImage(&rect, strip.data());
    }
    Sys_BeginDrawBuffer();
    Sys_EndDrawBuffer();
    Sys_BeginDrawBuffer();
    SetBackgroundClear(1);
    WaitCountdown = GREY_HOLD;
}

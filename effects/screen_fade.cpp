// The colour fade: a full-screen tint at alpha 32 that dims linearly to black over its frames.
#include "effects/screen.h"
#include "effects/screen_internal.h"

SScreenFade ScreenFade;

namespace {
constexpr float FADE_LAYER = 7.0f;
constexpr uint32_t FADE_ALPHA = 0x20;
}  // namespace

void Screen_StartFade(int32_t r, int32_t g, int32_t b, int32_t frames, int32_t priority, int32_t mode) {
    // A negative count would never run out and would hold its priority against every later fade.
    if (priority < int32_t(ScreenFade.mPriority) || frames <= 0) return;
    SScreenFade& f = ScreenFade;
    f.mRed = uint32_t(r) << 16;
    f.mGreen = uint32_t(g) << 16;
    f.mBlue = uint32_t(b) << 16;
    f.mRedStep = f.mRed / uint32_t(frames);
    f.mGreenStep = f.mGreen / uint32_t(frames);
    f.mBlueStep = f.mBlue / uint32_t(frames);
    f.mFramesLeft = frames;
    f.mPriority = uint8_t(priority);
    f.mMode = mode;
}

void Screen_UpdateFade() {
    SScreenFade& f = ScreenFade;
    if (f.mFramesLeft <= 0) return;
    if (--f.mFramesLeft == 0) {
        f.mPriority = 0;
        return;
    }
    f.mRed -= f.mRedStep;
    f.mGreen -= f.mGreenStep;
    f.mBlue -= f.mBlueStep;
}

void Screen_DrawFade() {
    const SScreenFade& f = ScreenFade;
    if (f.mFramesLeft <= 0) return;
    if (!Screen_TakePrimRoom(SCREEN_FLAT_QUAD_BYTES)) return;
    PCRender_SetTexture(1, 1);
    const uint32_t colour =
        FADE_ALPHA << 24 | ((f.mRed >> 16) & 0xFF) << 16 | ((f.mGreen >> 16) & 0xFF) << 8 | ((f.mBlue >> 16) & 0xFF);
    PCRender_DrawQuad(Screen_Corner(0, 0, colour), Screen_Corner(512, 0, colour), Screen_Corner(0, 240, colour),
                      Screen_Corner(512, 240, colour), FADE_LAYER);
}

void Screen_ResetFade() {
    ScreenFade.mFramesLeft = 0;
    ScreenFade.mPriority = 0;
}

bool Screen_FadeFinished() { return ScreenFade.mFadeUpFrames == 0; }

// The 2-D effects drawn over the whole picture outside the bit lists: the colour fade, the water tint,
// the target-lock marker, the box wipe that opens a level and the grey freeze between levels. Screen
// coordinates are on the 512 x 240 console screen. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/vector.h"

// A full-screen colour that steps down to black over its frames.
struct SScreenFade {
    uint32_t mRed = 0, mGreen = 0, mBlue = 0;              // 16.16
    uint32_t mRedStep = 0, mGreenStep = 0, mBlueStep = 0;  // 16.16 a frame
    int32_t mFramesLeft = 0;
    uint8_t mPriority = 0;
    int32_t mMode = 0;          // passed by the script's fade command; kept, never read
    int32_t mFadeUpFrames = 0;  // the fade-up counter: nothing starts a fade up, so it stays 0
    bool operator==(const SScreenFade&) const = default;
};
extern SScreenFade ScreenFade;

// Four arrowheads around the hero's locked target.
struct STargetMarker {
    CVector mPos;        // world, 20.12
    uint16_t mSize = 0;  // screen units
    int16_t mAngle = 0;  // 12-bit
    uint8_t mShown = 0;
};
extern STargetMarker TargetMarker;

// The black frame whose central window widens at a level's start.
struct SScreenWipe {
    int32_t mExtent = 0;  // screen units
    int32_t mSpeed = 0;   // 20.12 screen units a frame
    uint8_t mRunning = 0;
};
extern SScreenWipe ScreenWipe;

// The emblem that grows out of the wipe's middle: one half of it, in half-screen coordinates (x 0..256
// out from the middle, y 0..240), drawn mirrored and as stored. The faces follow one another, each
// {corner count 3 or 4, 0, that many point indices}; a quad's corners are in strip order.
constexpr int32_t WIPE_EMBLEM_POINT_ROOM = 56;
constexpr int32_t WIPE_EMBLEM_POINTS = 46;
constexpr int32_t WIPE_EMBLEM_FACES = 21;  // 1 triangle, 20 quads
constexpr int32_t WIPE_EMBLEM_FACE_BYTES = 125;
struct SWipePoint {
    int16_t x, y;
};
extern const SWipePoint WipeEmblemPoints[WIPE_EMBLEM_POINT_ROOM];
extern const uint8_t WipeEmblemFaces[WIPE_EMBLEM_FACE_BYTES];

// Set by the trigger command WaterEffectOn, cleared by WaterEffectOff and at a level's start.
extern uint8_t WaterEffectFlag;

// Priority 0 is what the baddy scripts pass; a fade below the running one's priority, or of no frames,
// is refused.
void Screen_StartFade(int32_t r, int32_t g, int32_t b, int32_t frames, int32_t priority, int32_t mode);
void Screen_UpdateFade();
void Screen_DrawFade();
void Screen_ResetFade();
bool Screen_FadeFinished();

void Screen_ShowTargetMarker(int32_t shown);
void Screen_SetTargetMarker(const CVector& position, int32_t size, int32_t angle);
void Screen_DrawTargetMarker();
void Screen_DrawWorldMarker();

// Speed in screen units a frame.
void Screen_StartBoxWipe(int32_t speed);
void Screen_DrawBoxWipe();

void Hud_DrawWaterTint();

// Waits a tick, then greys the last frame and holds it: WaitCountdown is left at 0x1E005A, which the
// game main waits out before the screens that follow a level.
void Screen_GreyOutFrame();
// The grey of a strip of 15-bit pixels, two to a word, top bits kept.
void Screen_GreyStrip(uint32_t* pWords, int32_t count);

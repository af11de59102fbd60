// The compass toward the target point, and each level's extra: a level module's gauges or the
// countdown clock with its rolling scanlines.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/modules/module.h"
#include "core/sound/dcsfx.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "frontend/hud/panel.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "render/text.h"
#include "world/camera.h"
#include "world/base/item.h"
#include "world/trig.h"

namespace {
// Draws the compass needle and dial, and one extra per level: four levels hand over to a module,
// the others show the countdown clock when it is switched on. The clock only displays
// CountdownTicks, which Panel_Display has already stepped this frame. Its two scanlines keep their
// positions between frames in the shared Timer variables, and they move once per drawing, not by
// elapsed ticks. Clock frame and compass dial are each built from one half picture drawn twice,
// the second time mirrored.
constexpr int32_t UNTEXTURED = 1;
constexpr int32_t MISC_GROUP = 14;  // the effects' "Misc" texture group
constexpr int32_t MISC_TIMER_FRAME = 19;
constexpr uint16_t SOUND_TICK = 32;
// 43 pixels in 20.12, the lower edge of the clock's box, which runs from y + 23 to y + 43.
constexpr int32_t SCANLINE_END = 0x2B000;

SPCScreenVertex Vertex(float x, float y, float u, float v, uint32_t colour) {
    return {Hud_ScreenX(x), Hud_ScreenY(y), u, v, colour};
}

// The same test as in panel.cpp; the two have to agree if the gauges are to vanish together with
// the rest of the panel.
bool HeroBusy() {
    const CPlayer* pHero = Hero_Get();
    return pHero && (pHero->mIgnoreInputFrames != 0 || pHero->mInCutScene != 0);
}

// A textured rectangle with its u running from u0 at the left to u1 at the right.
void DrawSpan(float layer, const STextureEntry* pTexture, int32_t trans, float x, float y, float w, float h,
              float u0, float u1, uint32_t colour) {
    HudBackEnd.mpSetTexture(pTexture->mHandle, trans);
    HudBackEnd.mpDrawQuad(Vertex(x, y, u0, 0.01f, colour), Vertex(x + w, y, u1, 0.01f, colour),
                          Vertex(x, y + h, u0, 1.0f, colour), Vertex(x + w, y + h, u1, 1.0f, colour), layer);
}

void DrawTimer() {
    const int32_t y = HudOffsetY;
    // An idle band gets a new chance each frame. It starts at 17 pixels, which gives it a height
    // of 1 at the box's top edge.
    if (!TimerBandOn && Rand_Int(20) == 0) TimerBandOn = 1, TimerBand = 0x11000;
    if (!TimerLineOn && Rand_Int(30) == 0) TimerLineOn = 1, TimerLine = 0x17000;
    const uint32_t ticks = CountdownTicks;
    const int32_t seconds = int32_t(ticks / 60 % 60);
    // There are 60 ticks to a second: 5400 ticks give 90 seconds, shown as 01:30.
    const char text[6] = {char('0' + ticks / 36000 % 10), char('0' + ticks / 3600 % 10), ':',
                          char('0' + seconds / 10), char('0' + seconds % 10), 0};
    // Several frames share a second, so the tick sounds only when the displayed seconds change.
    if (seconds != CountdownLastSecond) {
        DCSFX_Play(SOUND_TICK, 0x2000, 0);
        CountdownLastSecond = seconds;
    }
    const uint8_t* pMisc = BitTextureGroups[MISC_GROUP];
    STexAnimFrame f{};
    if (Hud_GetAnimFrame(pMisc, MISC_TIMER_FRAME, &f) && f.mpTexture) {
        const float w = float(Hud_ScaleWidth(27));
        DrawSpan(0.6f, f.mpTexture, 1, 219, float(y + 19), w, 24, 0.01f, 1.0f, 0xFF808080u);
        DrawSpan(0.6f, f.mpTexture, 1, 261, float(y + 19), w, 24, 1.0f, 0.01f, 0xFF808080u);
    }
    char font[32] = {};
    // The name is copied before the font is switched, so restoring it does not rely on the
    // returned pointer. The zeroed buffer and the limit of 31 characters keep it terminated.
    if (const char* pName = Text_GetFontName()) std::strncpy(font, pName, sizeof font - 1);
    Text_SetFont("vt_fnt01.fnt");
    Text_SetAlign(1);
    Text_SetScale(256);
    Text_SetColour(96, 96, 128);
    HudBackEnd.mpPrint(234, y + 38, text);
    if (font[0]) Text_SetFont(font);
    Hud_DrawFlatRect(0.5f, 222, y + 23, 78, 20, 0, 0, 0, 1);
    if (TimerBandOn) {
        const int32_t p = TimerBand;
        int32_t top = y + 23, h = (p >> 12) - 16;
        // The band grows to 6 pixels at the top edge, travels at 7, then shrinks from 37 on: at 40
        // only 3 pixels are left above the lower edge.
        if (p > 0x16FFF) top = y + (p >> 12), h = p < 0x25000 ? 7 : 43 - (p >> 12);
        Hud_DrawFlatRect(0.5f, 222, top, 78, h, 24, 24, 24, 2);
        TimerBand += 3798;
        if (TimerBand > SCANLINE_END) TimerBandOn = 0;
    }
    if (TimerLineOn) {
        Hud_DrawFlatRect(0.5f, 222, y + (TimerLine >> 12), 78, 1, 32, 32, 32, 2);
        TimerLine += 2334;
        if (TimerLine > SCANLINE_END) TimerLineOn = 0;
    }
}
}  // namespace

void Panel_DrawLevelExtra() {
    switch (Trig_GetLevelId()) {
        case 0x201:
            // The module draws its own gauges, and returning here keeps the clock off this level.
            if (!HeroBusy()) Module_Call("l2a1lsc", 1, 0, 0);
            return;
        case 0x501:
            if (!HeroBusy()) Module_Call("vrask", 1, 0, 0);
            return;
        case 0x505: Module_Call("l5a5lsc", 1, 0, 0); return;
        case 0x806: Module_Call("superkru", 1, 0, 0); return;
        default:
            if (CountdownShown) DrawTimer();
            return;
    }
}

void Panel_DrawCompass() {
    if (!CompassOn) return;
    const int32_t y = HudOffsetY;
    // The camera is in 20.12 and the target in whole units. Dividing the difference by 64 keeps
    // the squares small, and the distance is multiplied back below: 6400 units become 100 and then
    // 6400 again.
    const CVector v((CompassTarget[0] - (CameraPosition.x >> 12)) >> 6, (CompassTarget[1] - (CameraPosition.y >> 12)) >> 6,
                    (CompassTarget[2] - (CameraPosition.z >> 12)) >> 6);
    const int64_t squared = int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z;
    const int32_t distance = Math_Sqrt(int32_t(std::min<int64_t>(squared, INT32_MAX))) * 64;
    CVector r;
    Math_ApplyMatrixLong(CameraMatrix, v, r);
    // Height is dropped after the turn into camera space, so the needle shows direction only and
    // keeps its length for targets above or below.
    r.y = 0;
    CVector n;
    Vec_Normalise(r, n);
    const int32_t a = ratan2(n.z, n.x);
    const float cx = 432, cy = float(199 - y);
    auto at = [&](int32_t dx, int32_t dy) { return std::pair<float, float>(cx + float(dx), cy - float(dy)); };
    // Straight ahead, n.z = 4096, the tip lies 13 pixels above the centre: 25 becomes 15 by 320 /
    // 512, then 13. Sideways it reaches the full 25, which makes the needle look laid flat.
    const auto tip = at((n.x * 25) >> 12, ((n.z * 25) >> 12) * 320 / 512 * 3604 / 4096);
    const auto back = at((n.x * 6) >> 12, ((n.z * 6) >> 12) * 320 / 512);
    // 1024 is a quarter turn, so the two side corners stand at right angles to the needle.
    const auto side1 = at((Math_Cos(a - 1024) * 9) >> 12, ((Math_Sin(a - 1024) * 9) >> 12) * 320 / 512);
    const auto side2 = at((Math_Cos(a + 1024) * 9) >> 12, ((Math_Sin(a + 1024) * 9) >> 12) * 320 / 512);
    // The needle flickers between red and yellow faster as the target nears: rate 8 from 16384
    // units outward, 40 at 8192 and 72 at 0.
    const int32_t rate = distance > 16384 ? 8 : (16384 - distance) / 256 + 8;
    const uint32_t g = uint32_t(std::abs(Math_Sin(int32_t(GameTicks) * rate)) * 255 / 4096);
    const uint32_t needle = 0xFFFF0000u | g << 8;
    HudBackEnd.mpSetTexture(UNTEXTURED, 0);
    HudBackEnd.mpDrawQuad(Vertex(tip.first, tip.second, 0, 0, needle), Vertex(side1.first, side1.second, 1, 0, needle),
                          Vertex(side2.first, side2.second, 0, 1, needle), Vertex(back.first, back.second, 1, 1, needle),
                          0.2f);

    STexAnimFrame f{};
    if (!Hud_GetAnimFrame(CompassAnim, 0, &f) || !f.mpTexture) {
        Sys_Assert("No Compass texture.");
        return;
    }
    uint32_t red = 128, green = 50;
    if (CompassPulse > 0) {
        const int32_t s = Math_Sin(int32_t(GameTicks) * 64);
        red = 128 + uint32_t(std::abs(s * 127 / 4096));
        green = 50 + uint32_t(std::abs(s * 205 / 4096));
        // Falls by 2 per drawing, so a value of 64 keeps the dial flashing for 32 drawings.
        CompassPulse = std::max(CompassPulse - 2, 0);
    }
    const uint32_t colour = 0xFF000000u | red << 16 | green << 8 | 50;
    // A local quad, used only to work out the corners from the sprite offsets; the dial itself
    // goes straight to the back end.
    STexQuadPrim quad{};
    Hud_SetQuadFromSprite(458, 215 - y, &quad, f.mSprite, 32, 40);
    const float x0 = quad.mCorners[0].x, y0 = quad.mCorners[0].y;
    const float w = float(quad.mCorners[1].x - quad.mCorners[0].x), h = float(quad.mCorners[2].y - quad.mCorners[0].y);
    // The halves meet at x0 + w / 2, so the dial is twice the sprite's width and centred on it.
    DrawSpan(0.0f, f.mpTexture, 0, x0 + w / 2, y0, w, h, 0.05f, 0.95f, colour);
    DrawSpan(0.0f, f.mpTexture, 0, x0 - w / 2, y0, w, h, 0.95f, 0.05f, colour);
}

// The hero's panel (portrait, health, armour, web fluid and cartridges) and the registered boss's bars.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "frontend/hud/panel.h"
#include "hero/costume.h"
#include "hero/hero.h"
#include "render/text.h"
#include "world/base/item.h"

namespace {
// Draws the hero's panel and the boss's bars from state set elsewhere; the one thing changed here
// is that a dead boss's pointers are dropped. A health bar is a pair of coloured halves at layer 4
// with a black rectangle at layer 3 over the lost part, so the lower layer number lies in front.
// Losses are reduced to 128ths and then to pixels, in integers that drop the fraction. The hero's
// bar empties from its right end, the boss's from its left.
constexpr uint32_t Bgr(uint32_t r, uint32_t g, uint32_t b) { return b << 16 | g << 8 | r; }

STexAnimFrame Frame(const uint8_t* pAnim, int32_t n) {
    STexAnimFrame f{};
    Hud_GetAnimFrame(pAnim, n, &f);
    return f;
}

// A frame placed by its sprite offsets, w and h in 320-wide units.
void SpriteAt(const STexAnimFrame& f, int32_t x, int32_t y, int32_t w, int32_t h, float layer, int32_t trans) {
    if (!f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(&f);
    if (!pQuad) return;
    Hud_SetQuadFromSprite(x, y, pQuad, f.mSprite, w, h);
    Hud_DrawTexturePolyIndexed(layer, pQuad, f.mpTexture, 0, trans);
}

// A picture placed as a plain rectangle.
void PictureAt(const STexAnimFrame& f, int32_t x, int32_t y, int32_t w, int32_t h, float layer, int32_t trans) {
    if (!f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(f.mpTexture);
    if (!pQuad) return;
    Hud_SetQuadRect(x, y, pQuad, f.mpTexture, w, h);
    Hud_DrawTexturePolyIndexed(layer, pQuad, f.mpTexture, 0, trans);
}

void Piece(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h, float layer = 1.0f, int32_t trans = 0) {
    SpriteAt(Frame(VtAnim, n), x, y, w, h, layer, trans);
}

void DrawCartridges(const CPlayer& hero, int32_t y) {
    const STexAnimFrame f = Frame(WebCartAnim, 0);
    if (!f.mpTexture) {
        Sys_Assert("No WebCartAnim texture.");
    } else if (STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(&f)) {
        Hud_SetQuadFromSprite(80, y + 58, pQuad, f.mSprite, 20, 16);
        if (hero.mFireWeb) {
            // Green and blue swing between 0 and 128 while red is left alone, so the cartridge
            // flashes red while mFireWeb is set.
            const int32_t s = std::abs(Math_Sin(int32_t(GameTicks * 32))) * 128 / 4096;
            pQuad->g = pQuad->b = uint8_t(s);
        }
        const uint32_t d = GameTicks - hero.mLastCartridgeTick;
        if (d < 32) {
            // Set after the pulse so that it overrides it. Brightness falls from 255 at d = 0 to
            // 131 at d = 31.
            pQuad->r = pQuad->g = pQuad->b = uint8_t(255 - 4 * d);
            STexQuadCorner before[4];
            // Each corner is pushed away from the opposite one, 3 - i, so the unmoved positions
            // are needed throughout the loop. At d = 16 a picture 20 wide gains 10 on either side;
            // at d = 0 it has three times its size.
            std::copy(pQuad->mCorners, pQuad->mCorners + 4, before);
            for (int i = 0; i < 4; ++i) {
                const STexQuadCorner& o = before[3 - i];
                pQuad->mCorners[i].x = int16_t(before[i].x + (before[i].x - o.x) * int32_t(32 - d) / 32);
                pQuad->mCorners[i].y = int16_t(before[i].y + (before[i].y - o.y) * int32_t(32 - d) / 32);
            }
        }
        Hud_DrawTexturePolyIndexed(6.0f, pQuad, f.mpTexture, 0, 0);
    }
    const int32_t n = std::max(hero.mNumCartridges, 0);
    // Two digits with a leading zero: 7 prints as 07.
    const char text[3] = {char('0' + n / 10 % 10), char('0' + n % 10), 0};
    Text_SetAlign(1);
    Text_SetScale(256);
    Text_SetColour(128, 128, 128);
    Text_SetShadowColour(69, 60, 107);
    Text_SetDepthMode(4093);
    HudBackEnd.mpPrint(95, y + 56, text);
    Text_SetDepthMode(0);
}

void DrawHealth(const CPlayer& hero, int32_t y) {
    const int32_t maxHealth = hero.mMaxHealth;
    if (maxHealth <= 0) return;  // nothing to measure against
    if (hero.mArmourOn) {
        const int32_t armour = std::clamp(hero.mArmour, 0, maxHealth);
        // With 50 of 100 armour left a is 64, the strip is 61 - 30 = 31 wide and s is 128. Its
        // second colour is white at full armour and nears plain blue as armour runs out.
        const int32_t a = (maxHealth - armour) * 128 / maxHealth;
        const uint32_t s = uint32_t(255 - a * 255 / 128);
        Hud_DrawGouraudRect(2.0f, 58, y + 25, 61 - a * 61 / 128, 6, Bgr(0, 0, 255), Bgr(s, s, 255), Bgr(0, 0, 255),
                            Bgr(s, s, 255));
    }
    const int32_t health = std::clamp<int32_t>(hero.mHealth, 0, maxHealth);
    // With 75 of 100 health left d is 32 and b is 15, so black covers x from 104 to 119.
    const int32_t d = (maxHealth - health) * 128 / maxHealth;
    const int32_t b = d * 61 / 128;
    if (b != 0) Hud_DrawFlatRect(3.0f, 119 - b, y + 25, b, 6, 0, 0, 0, 0);
    const uint32_t t = GameTicks - hero.mLastHealTick;
    // For 32 ticks after a heal the missing colour parts start at 255, which is white, and fall by
    // 8 a tick back to the normal gradient.
    const uint32_t f = t < 32 ? 255 - 8 * t : 0;
    // Once b passes 30 the black hides this half completely, so it is left out.
    if (b <= 30) Hud_DrawGouraudRect(4.0f, 88, y + 25, 30, 6, Bgr(255, 255, f), Bgr(f, 255, f), Bgr(255, 255, f), Bgr(f, 255, f));
    if (d <= 76) {
        Hud_DrawGouraudRect(4.0f, 58, y + 25, 31, 6, Bgr(255, f, f), Bgr(255, 255, f), Bgr(255, f, f), Bgr(255, 255, f));
    } else {
        // Below roughly 40 percent health the gradient gives way to one pulsing colour. The speed
        // k climbs from 28 at d = 77 to 200 at d = 128, so the pulse quickens as health falls.
        const int32_t k = (d - 76) * 175 / 52 + 25;
        const int32_t s = Math_Sin(int32_t(GameTicks) * k);
        const uint32_t g = uint32_t((s * s) >> 16);
        const uint32_t c = Bgr(255, g, 0);
        Hud_DrawGouraudRect(4.0f, 58, y + 25, 31, 6, c, c, c, c);
    }
}

void DrawFluid(const CPlayer& hero, int32_t y) {
    const int32_t fluid = std::clamp(hero.mWebFluid, 0, 4096);
    // 4096 is a full tank. With 1024 left the loss is 96 of 128, so h is 19 of the 26 pixels, and
    // black rises that far from the bottom edge.
    const int32_t h = ((4096 - fluid) * 128 / 4096) * 26 / 128;
    if (h != 0) Hud_DrawFlatRect(3.0f, 31, y + 67 - h, 11, h, 0, 0, 0, 0);
    if (hero.mFireWeb)
        Hud_DrawFlatRect(4.0f, 31, y + 41, 11, 26, 255, 0, 0, 0);
    else
        Hud_DrawFlatRect(4.0f, 31, y + 41, 11, 26, 64, 64, 160, 0);
}

int32_t Read(const int32_t* p) { return p ? *p : 0; }

// Health lost in bar pixels: 0 full, width empty.
int32_t Lost(int32_t maxHealth, int32_t health, int32_t width) {
    health = std::clamp(health, 0, maxHealth);
    // Callers must pass a maxHealth above 0, since it is the divisor. With 50 of 200 left and a
    // width of 163 the loss is 96 of 128, or 122 pixels.
    return (maxHealth - health) * 128 / maxHealth * width / 128;
}
}  // namespace

void Panel_DrawHero() {
    const CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    const int32_t y = HudOffsetY;
    DrawCartridges(*pHero, y);
    // An armour portrait wins over a costume's, and the standard animation's first frame is used
    // when neither is set.
    const uint8_t* pPortrait = ArmourPortrait ? ArmourPortrait : CostumePortrait ? CostumePortrait : VtAnim;
    SpriteAt(Frame(pPortrait, 0), 67, y + 45, 28, 30, 1.0f, 0);
    if (!VtAnim) Sys_Assert("No vantor health bar texture.");
    Piece(3, 84, y + 37, 16, 15);
    Piece(3, 109, y + 37, 16, 15);
    Piece(4, 130, y + 37, 12, 15);
    Piece(1, 53, y + 59, 14, 16);
    Piece(2, 53, y + 73, 14, 12);
    DrawHealth(*pHero, y);
    DrawFluid(*pHero, y);
}

void Panel_DrawHealthBars() {
    if (!BossSlot) return;
    if (BossSlot->IsDead()) {
        // Both slots are dropped as soon as the first boss is dead, so no later frame reads either
        // item through them.
        BossSlot = BossSlot2 = nullptr;
        return;
    }
    // The types that pass are the ones with a row of pictures in Panel_SetBoss.
    if (BossType < 307 || BossType > 314 || BossType == 309 || BossType == 312) return;
    const int32_t y = HudOffsetY;
    if (BossType == 313) {
        if (Read(BossView.mpSwitchesOn)) {
            PictureAt(BossPortraitAlt, 445, y + 71, 31, 30, 2.9999f, 1);
            for (int32_t py : {115, 131, 147})
                Piece(1, 486, y + py, 15, 16, 3.0f);
            Piece(2, 486, y + 161, 15, 14, 3.0f);
            // The overload is in 4096ths of a pixel: 100000 gives 24, and the fill rises from y +
            // 155 to y + 131 in front of the black backing.
            const int32_t v = std::clamp(Read(BossView.mpOverload) / 4096, 0, 57);
            Hud_DrawFlatRect(3.0f, 467, y + 155 - v, 12, v, 64, 64, 160, 0);
            Hud_DrawFlatRect(4.0f, 467, y + 99, 12, 56, 0, 0, 0, 0);
        }
        // Tested after the gauge, so the gauge can show while the health bar is hidden. A null
        // pointer reads as 0 and hides the bar too.
        if (!Read(BossView.mpVisible)) return;
    }
    if (BossMaxHealth > 0) {
        const int32_t c = Lost(BossMaxHealth, BossSlot->mHealth, 163);
        const STexAnimFrame* pPortrait = &BossPortrait;
        if (Read(BossView.mpHurt)) {
            // The hurt picture sits in a different place for these two types, because 310 uses the
            // alternate portrait for its second bar and 313 uses it beside the overload gauge.
            pPortrait = BossType == 310 ? &BossExtra[0] : BossType == 313 ? &BossExtra[1] : &BossPortraitAlt;
        }
        PictureAt(*pPortrait, 448, y + 16, 28, 31, 1.0f, 1);
        PictureAt(BossLabel, 283, y + 24, 12, 16, 1.0f, 1);
        for (int32_t i = 0; i < 6; ++i)
            Piece(3, 325 + 25 * i, y + 40, 16, 16, 1.0f, 1);
        if (c != 0) Hud_DrawFlatRect(3.0f, 288, y + 29, c, 8, 0, 0, 0, 0);
        // The left half shows until the black covers it: both counted in pixels.
        if (c <= 81) {
            Hud_DrawGouraudRect(4.0f, 288, y + 29, 81, 8, Bgr(0, 255, 0), Bgr(255, 255, 0), Bgr(0, 255, 0),
                                Bgr(255, 255, 0));
        }
        Hud_DrawGouraudRect(4.0f, 369, y + 29, 82, 8, Bgr(255, 255, 0), Bgr(255, 0, 0), Bgr(255, 255, 0),
                            Bgr(255, 0, 0));
    }
    if (BossType == 310 && BossPortraitAlt.mpTexture && BossSlot2 && BossMaxHealth2 > 0) {
        PictureAt(BossPortraitAlt, 448, y + 45, 28, 30, 1.0f, 1);
        PictureAt(BossLabel, 407, y + 53, 12, 15, 1.0f, 1);
        Piece(3, 450, y + 69, 16, 15, 1.0f, 1);
        // With half of the second boss's health gone e is 19, exactly the width of the green to
        // yellow half.
        const int32_t e = Lost(BossMaxHealth2, BossSlot2->mHealth, 38);
        if (e != 0) Hud_DrawFlatRect(3.0f, 413, y + 57, e, 8, 0, 0, 0, 0);
        Hud_DrawGouraudRect(4.0f, 413, y + 57, 19, 8, Bgr(0, 255, 0), Bgr(255, 255, 0), Bgr(0, 255, 0),
                            Bgr(255, 255, 0));
        Hud_DrawGouraudRect(4.0f, 432, y + 57, 19, 8, Bgr(255, 255, 0), Bgr(255, 0, 0), Bgr(255, 255, 0),
                            Bgr(255, 0, 0));
    }
}

// The chase bar and core-temperature gauge of the last level, the module's user function 1: the boss's
// marker sliding left of the hero's as he falls behind, over a bar of 19 segments, and the gauge's column
// filling from red to yellow-white, pulsing when it runs hot.
#include <algorithm>
#include <cstdlib>

#include "bosses/boss.h"
#include "bosses/superkru/superkru.h"
#include "bosses/superkru/superkru_internal.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/hud_draw.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/hud_state.h"

const char SuperKruHudSprites[SUPERKRU_HUD_TEXTURES][32] = {
    "VraskChase_Bar_04", "VraskChase_Bar_03",      "VraskChase_Bar_03",       "VraskChase_Bar_03",
    "VraskChase_Bar_03", "VraskChase_Bar_03",      "VraskChase_Bar_LeftEnd", "VraskChase_Bar_RightEnd",
    "vantor_chase",      "SuperKr",                "SuperKr",                "SuperKr",
    "SuperKr",           "SuperKr",                "CoreTemp_01"};

namespace {
STextureEntry* SuperKruHudTextures[SUPERKRU_HUD_TEXTURES] = {};
constexpr int32_t HUD_REACH = 2048;  // whole units: the boss's marker is at its farthest beyond this
constexpr int32_t HUD_SLIDE = 307;
enum { TEX_SEGMENT = 0, TEX_LEFT_END = 6, TEX_RIGHT_END = 7, TEX_HERO = 8, TEX_BOSS = 9, TEX_CORE = 14 };

// One sprite over its whole texture; none while its texture is missing.
void Sprite(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, float layer, int32_t gb = 128) {
    STextureEntry* p = SuperKruHudTextures[texture];
    if (!p) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(p);
    if (!pQuad) return;
    Hud_SetQuadRect(x, y, pQuad, p, w, h);
    pQuad->g = pQuad->b = uint8_t(gb);
    Hud_DrawTexturePolyFrame(layer, pQuad, p, 0);
}

// A piece of the hero's panel animation "Vt", placed by its sprite; none while the piece is missing.
void Piece(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h, float layer, int32_t gb) {
    STexAnimFrame f{};
    if (!Hud_GetAnimFrame(VtAnim, n, &f) || !f.mpTexture) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuadFor(&f);
    if (!pQuad) return;
    Hud_SetQuadFromSprite(x, y, pQuad, f.mSprite, w, h);
    pQuad->g = pQuad->b = uint8_t(gb);
    Hud_DrawTexturePoly(layer, pQuad, &f, 0);
}
}  // namespace

void SuperKru_ClearHudCache() {
    for (STextureEntry*& p : SuperKruHudTextures)
        p = nullptr;
}

intptr_t SuperKru_DrawHud(intptr_t, intptr_t) {
    for (int32_t i = 0; i < SUPERKRU_HUD_TEXTURES; ++i) {
        if (SuperKruHudTextures[i]) continue;
        STextureEntry* p = Spool_FindTextureByName(SuperKruHudSprites[i]);
        // The lookup gives the default texture for a name it does not know: that is not the bar's.
        if (!p || p == Spool_DefaultTexture())
            Sys_Assert("No texture");
        else
            SuperKruHudTextures[i] = p;
    }
    const CPlayer* pHero = Hero_Get();
    if (pHero && pHero->mInCutScene) return 0;
    auto* pBoss = static_cast<CSuperKru*>(Baddy_FindByType(SUPERDOCKRU));
    if (!pBoss || !pHero) return 0;

    int32_t o = 0;
    if (!pBoss->mBehindTimer) {
        // Far beyond the reach the squared distance would not fit: such a hero is at the reach anyway.
        const int32_t dx = std::abs((pHero->mPos.x - pBoss->mPos.x) >> 12),
                      dz = std::abs((pHero->mPos.z - pBoss->mPos.z) >> 12);
        const int32_t d = dx >= HUD_REACH || dz >= HUD_REACH ? HUD_REACH
                                                             : std::min(Vec_DistanceXZ(pHero->mPos, pBoss->mPos), HUD_REACH);
        o = d * HUD_SLIDE / HUD_REACH;
    }
    if (!GamePaused) {
        pBoss->mHudTimer += pBoss->mFrames;
        if (pBoss->mHudTimer > 4) {
            pBoss->mHudTimer -= 4;
            if (++pBoss->mHudFrame >= 6) pBoss->mHudFrame = 0;
        }
    }
    const int32_t y = HudOffsetY;
    Sprite(TEX_BOSS, 446 - o, y + 16, 23, 22, 1.0f);
    Sprite(TEX_HERO, 446, y + 16, 20, 22, 2.0f);
    for (int32_t i = 0; i < 19; ++i)
        Sprite(TEX_SEGMENT, 138 + 18 * i, y + 21, 16, 10, 4.0f);
    Sprite(TEX_LEFT_END, 132, y + 23, 4, 9, 3.0f);
    Sprite(TEX_RIGHT_END, 488, y + 23, 4, 9, 3.0f);

    // A value from the level's nodes is kept in the gauge's range before it sizes the fill.
    const int32_t t = std::clamp(pBoss->mCoreTemp, 0, SUPERKRU_MAX_CORE_TEMP);
    int32_t v = 128;
    if (t > 3072) v = std::abs(Math_Sin(int32_t(TickCount & 255) * 16)) * 128 / 4096;
    for (int32_t k = 0; k < 7; ++k)
        Piece(1, 488, y + 98 + 16 * k, 12, 20, 3.0f, v);
    Sprite(TEX_CORE, 452, y + 61, 22, 22, 2.999f, v);
    Piece(2, 488, y + 212, 12, 8, 3.0f, 128);

    const int32_t h = (t * 112) >> 12;
    const int32_t blue = t < 2048 ? 0 : ((t - 2048) * 128) >> 11;
    Hud_DrawFlatRect(3.0f, 466, y + 202 - h, 9, h, ((t * 127) >> 12) + 128, (t * 255) >> 12, blue, 0);
    Hud_DrawFlatRect(4.0f, 466, y + 82, 9, 120, 0, 0, 0, 0);
    return 0;
}

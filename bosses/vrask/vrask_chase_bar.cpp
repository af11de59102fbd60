// The chase bar of "l5a1", the module's user function 1: the boss's icon at the right, the hero's sliding
// left as he falls behind, over a bar of 19 segments between its two ends.
#include <algorithm>
#include <cstdlib>

#include "bosses/boss.h"
#include "bosses/vrask/vrask.h"
#include "bosses/vrask/vrask_internal.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/hud_draw.h"
#include "render/spool.h"
#include "world/hud_state.h"

namespace {
constexpr int32_t CHASE_TEXTURES = 10;
constexpr char VraskChaseTextures[CHASE_TEXTURES][32] = {
    "VraskChase_Bar_01", "VraskChase_Bar_02",      "VraskChase_Bar_03",       "VraskChase_Bar_04",
    "VraskChase_Bar_05", "VraskChase_Bar_06",      "VraskChase_Bar_LeftEnd", "VraskChase_Bar_RightEnd",
    "Vantor_Chase",      "Vrask_Chase"};
STextureEntry* ChaseTextureCache[CHASE_TEXTURES] = {};

struct SChaseLayout {
    int32_t x, y, w, h;
};
enum { LAYOUT_HERO, LAYOUT_BOSS, LAYOUT_SEGMENT, LAYOUT_LEFT, LAYOUT_RIGHT };
constexpr SChaseLayout VraskChaseLayout[] = {{0, -5, 0, 0}, {0, -5, 0, 0}, {0, -7, 0, 0}, {-1, -5, 0, 0}, {1, -5, 0, 0}};

// One sprite over its whole texture, grey 128, semi-transparency 1; none while its texture is missing.
void Sprite(int32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, float layer, int32_t layout) {
    STextureEntry* p = ChaseTextureCache[texture];
    if (!p) return;
    STexQuadPrim* pQuad = Hud_NewTexturedQuad(p);
    if (!pQuad) return;
    const SChaseLayout& l = VraskChaseLayout[layout];
    Hud_SetQuadRect(x + l.x, y + l.y + HudOffsetY, pQuad, p, w + l.w, h + l.h);
    pQuad->r = pQuad->g = pQuad->b = 128;
    Hud_DrawTexturePolyIndexed(layer, pQuad, p, 0, 1);
}
}  // namespace

void Vrask_ClearChaseBarCache() {
    for (STextureEntry*& p : ChaseTextureCache)
        p = nullptr;
}

intptr_t Vrask_DrawChaseBar(intptr_t, intptr_t) {
    for (int32_t i = 0; i < CHASE_TEXTURES; ++i) {
        if (ChaseTextureCache[i]) continue;
        STextureEntry* p = Spool_FindTextureByName(VraskChaseTextures[i]);
        // The lookup gives the default texture for a name it does not know: that is not the bar's.
        if (!p || p == Spool_DefaultTexture())
            Sys_Assert("No texture");
        else
            ChaseTextureCache[i] = p;
    }
    const CBaddy* pBoss = Baddy_FindByType(VRASK);
    const CPlayer* pHero = Hero_Get();
    if (!pBoss || !pHero) return 0;
    const int32_t limit = Utils_PickByDifficulty(9000, 9000, 7500, 6000);
    // Far beyond the limit the squared distance would not fit: such a hero is at the limit anyway.
    const int32_t dx = std::abs((pHero->mPos.x - pBoss->mPos.x) >> 12), dz = std::abs((pHero->mPos.z - pBoss->mPos.z) >> 12);
    const int32_t d = dx >= limit || dz >= limit ? limit : std::min(Vec_DistanceXZ(pHero->mPos, pBoss->mPos), limit);
    const int32_t b = d * 307 / limit;
    Sprite(8, 446 - b, 16, 20, 26, 1.0f, LAYOUT_HERO);
    Sprite(9, 446, 16, 20, 26, 2.0f, LAYOUT_BOSS);
    for (int32_t i = 0; i < 19; ++i)
        Sprite(0, 138 + 18 * i, 28, 12, 10, 4.0f, LAYOUT_SEGMENT);
    Sprite(6, 133, 28, 4, 8, 3.0f, LAYOUT_LEFT);
    Sprite(7, 480, 28, 4, 8, 3.0f, LAYOUT_RIGHT);
    return 0;
}

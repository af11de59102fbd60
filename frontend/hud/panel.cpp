// The HUD's state, its start, the frame's order of drawing, the countdown step and the boss registry.
#include "frontend/hud/panel.h"

#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "world/base/item.h"

// Holds the state the HUD's drawing code shares and runs its frame: the countdown is stepped
// first, then the level's extra, compass, hero panel and boss bars are drawn. Panel_Init has to
// run before the first frame, because it looks up the animations those drawers read. Panel_SetBoss
// stores pointers the HUD does not own, so they have to stay valid until the boss is cleared or
// found dead.
uint8_t HudEnabled = 1;
int32_t CountdownLastSecond = 0;
CItem* BossSlot = nullptr;
int32_t BossType = 0, BossMaxHealth = 0;
CItem* BossSlot2 = nullptr;
int32_t BossMaxHealth2 = 0;
SPanelBossView BossView;
STexAnimFrame BossPortrait{}, BossLabel{}, BossPortraitAlt{}, BossExtra[2]{};
const uint8_t* CompassAnim = nullptr;
const uint8_t* WebCartAnim = nullptr;
uint8_t TimerBandOn = 0, TimerLineOn = 0;
int32_t TimerBand = 0, TimerLine = 0;

namespace {

bool HeroBusy() {
    const CPlayer* pHero = Hero_Get();
    return pHero && (pHero->mIgnoreInputFrames != 0 || pHero->mInCutScene != 0);
}

STexAnimFrame Picture(const char* pName) {
    STexAnimFrame f{};
    f.mpTexture = Spool_FindTextureByName(pName);
    return f;
}
}  // namespace

void Panel_Init() {
    if (FrontCallObserver) FrontCallObserver("Panel_Init");
    Spool_CreateAnimAccess("Vt", &VtAnim);
    Spool_CreateAnimAccess("Compass", &CompassAnim);
    Spool_CreateAnimAccess("Webcart", &WebCartAnim);
}

void Panel_Display() {
    if (FrontCallObserver) FrontCallObserver("Panel_Display");
    if (PrimCursor && PolyBufferEnd && PrimCursor >= PolyBufferEnd)
        Sys_Assert("Poly buffer overflowed before Panel_Display");
    const bool busy = HeroBusy();
    const uint32_t now = GameTicks;
    if (CountdownRunning) {
        const int64_t elapsed = busy ? 0 : (int64_t(uint32_t(now - CountdownLastTicks)) * CountdownRate) >> 12;
        // The rate is in 4096ths, so 10 ticks at a rate of 2048 take 5 off the count. Comparing
        // before subtracting stops the unsigned count at 0 instead of letting it wrap.
        CountdownTicks = elapsed >= int64_t(CountdownTicks) ? 0 : CountdownTicks - uint32_t(elapsed);
    }
    // Stored even while the countdown is stopped or the hero is busy, so that time is not charged
    // later in one jump.
    CountdownLastTicks = now;
    Panel_DrawLevelExtra();
    if (HudEnabled && !busy) {
        Panel_DrawCompass();
        if (Hero_Get()) Panel_DrawHero();
        Panel_DrawHealthBars();
    } else if (HudCompassInCutScene) {
        Panel_DrawCompass();
    }
}

// Full health is taken from the boss's health at this moment, so a boss registered after losing
// some would show a full bar.
void Panel_SetBoss(CItem* pBoss, int32_t type, const SPanelBossView& view) {
    if (!pBoss) return;
    if (type == 316) {
        BossSlot2 = pBoss;
        BossMaxHealth2 = pBoss->mHealth;
    } else {
        BossSlot = pBoss;
        BossType = type;
        BossMaxHealth = pBoss->mHealth;
        BossView = view;
    }
    struct SPictures {
        int32_t mType;
        const char *mpPortrait, *mpAlt, *mpExtra0, *mpExtra1;
    };
    static const SPictures TABLE[] = {
        {307, "bront", "bront_wounded", nullptr, nullptr},
        {308, "dockr", "dockr_wounded", nullptr, nullptr},
        {310, "vespator", "orvil", "vespator_wounded", nullptr},
        {311, "phantaze", "phantaze_wounded", nullptr, nullptr},
        {313, "vrask", "elsamarn_01", "elsaMarn_bar", "vrask_wounded"},
        {314, "thrakul", "thrakul_wounded", nullptr, nullptr},
    };
    for (const SPictures& row : TABLE) {
        if (row.mType != type) continue;
        BossLabel = Picture("boss");
        BossPortrait = Picture(row.mpPortrait);
        BossPortraitAlt = Picture(row.mpAlt);
        // Extras the row lacks are blanked, so an earlier boss's pictures do not linger.
        BossExtra[0] = row.mpExtra0 ? Picture(row.mpExtra0) : STexAnimFrame{};
        BossExtra[1] = row.mpExtra1 ? Picture(row.mpExtra1) : STexAnimFrame{};
        return;
    }
    BossSlot = nullptr;
    BossType = 0;
}

void Panel_ClearBoss() {
    BossSlot = nullptr;
    BossSlot2 = nullptr;
}

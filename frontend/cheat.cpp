// The cheat table and the effects of its entries on GameState and the cheat flags.
#include "frontend/cheat.h"

#include "core/save/savegame.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "hero/hero.h"
#include "world/base/item.h"

uint8_t LevelSelectUnlocked = 0;

const SCheat CheatTable[NUMCHEATS] = {
    {"TUMBLORD", "full health"},
    {"BOQUIRF", "everything"},
    {"PREVOT", "unlimited webbing"},
    {"MURVSON", "pulsating head"},
    {"GANTH", "Hargrove"},
    {"PLIMBOZE", "xenoform vantor costume"},
    {"TRANSKEV", "vantor 2417 costume"},
    {"OMPHELAX", "Starward Costume"},
    {"WARBLEQU", "Vantor Unlimited Costume"},
    {"DUVAPLEM", "Crimson Vantor Costume"},
    {"BLOM TU", "Amazing Sackhead Costume"},
    {"GELFTORB", "Rowan Ellery Costume"},
    {"PQ ZARNE", "Quick Change Costume"},
    {"DAXWELIN", "Storyboard Viewer"},
    {"HOLMVEST", "Game Comic Covers"},
    {"QAL TOR", "Level Select"},
    {"TRISKE", "Comic Collection"},
    {"GORVLE", "Movie Viewer"},
    {"TEMBOXIF", "Character Viewer"},
    {"PRONKALD", "Elsewhen Contest"},
    {"GOREVILT", "invulnerable"},
    {"WASPHEMY", "Cal Dorsey Costume"},
    {"BRUDELTO", "Stick Vantor"},
    {"QOPLARVE", "Toon Vantor"},
};

namespace {
constexpr int32_t CHEAT_FULL_HEALTH = 0;
constexpr int32_t CHEAT_WITHHELD = 4;

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }
void UnlockCostume(int32_t costume) { GameState.Costumes |= 1u << costume; }
}  // namespace

int32_t Cheat_Lookup(const char* pWord) {
    if (!pWord) return -1;
    for (int32_t i = 0; i < NUMCHEATS; ++i) {
        if (!Utils_StringEqualNoCase(pWord, CheatTable[i].Code)) continue;
        // The first equal entry decides, even when its cheat is refused.
        if (i == CHEAT_WITHHELD) return -1;
        return Cheat_Apply(i) ? i : -1;
    }
    return -1;
}

int32_t Cheat_Apply(int32_t index) {
    switch (index) {
        case CHEAT_FULL_HEALTH: {
            // In the shell there is no hero to heal: the word is refused rather than shown as accepted.
            CPlayer* pHero = Hero_Get();
            if (!pHero) return 0;
            pHero->mHealth = pHero->mMaxHealth;
            return 1;
        }
        case 1:
            GameState.Started = 1;
            GameState.Costumes = GameState.Characters = GameState.Movies = GameState.Comics = GameState.Covers =
                0xFFFFFFFF;
            GameState.GameCompleted = 1;
            LevelSelectUnlocked = 1;
            return 1;
        case 2: Toggle(CheatUnlimitedWebbing); return 1;
        case 3: Toggle(CheatPulsatingHead); return 1;
        case CHEAT_WITHHELD: return 1;  // no effect; the lookup refuses the word before it gets here
        case 5: UnlockCostume(2); return 1;
        case 6: UnlockCostume(1); return 1;
        case 7: UnlockCostume(3); return 1;
        case 8: UnlockCostume(4); return 1;
        case 9: UnlockCostume(6); return 1;
        case 10: UnlockCostume(5); return 1;
        case 11: UnlockCostume(9); return 1;
        case 12: UnlockCostume(8); return 1;
        case 13: GameState.GameCompleted = GameState.GameCompleted ? 0 : 1; return 1;
        case 14: GameState.Covers = 0x3F; return 1;
        case 15: LevelSelectUnlocked = 1; return 1;
        case 16: GameState.Comics = 0xFFFFFFFF; return 1;
        case 17: GameState.Movies = 0xFFFFFFFF; return 1;
        case 18: GameState.Characters = 0xFFFFFFFF; return 1;
        case 19: Toggle(ElsewhenContest); return 1;
        case 20: Toggle(CheatInvulnerable); return 1;
        case 21: UnlockCostume(7); return 1;
        case 22:
            Toggle(CheatStickFigure);
            if (CheatStickFigure) CheatCartoon = 0;
            return 1;
        case 23:
            Toggle(CheatCartoon);
            if (CheatCartoon) CheatStickFigure = 0;
            return 1;
        default: return 0;
    }
}

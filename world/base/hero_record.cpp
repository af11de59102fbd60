/*
 * Defines the shared hero record, call table and costume state, with costume numbers indexing
 * CostumeModelNames.
 */
#include "world/base/hero_record.h"

#include "core/save/savegame.h"

SHeroRecord HeroRecord;
SHeroCalls HeroCalls;

char CostumeModelNames[COSTUME_NAMES][32] = {"Dummy",      "vantor", "vt2417",   "vtXenbi", "vtStar", "vtUnlim",
                                             "vtSackhead", "vtCrim", "vtDorsey", "vtQuick", "vtElle"};
int32_t ActiveCostume = 1;
int32_t CostumeTextureRegion = -1;

// Saved 0..9 become 1..10; values above 9 fall back to 1.
int32_t Player_CostumeNumber() { return GameState.CurrentCostume <= 9 ? GameState.CurrentCostume + 1 : 1; }

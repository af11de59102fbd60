// The sample names of every bank, per level number, in slot order: the lists our game data provides.
#include "core/sound/dxsound.h"

const char* BankSampleNames[DXSOUND_LEVELS][DXSOUND_MAX_NAMES + 1] = {
    {"missing", "s_burn", nullptr},                                   // 0: "menu"
    {"vtstep1", "vtstep2", "vtstep3", "vtstep4", "crawl1", nullptr},  // 1: the global bank "vantor.kat"
};

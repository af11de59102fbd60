// The start-up switches and the pick by difficulty.
#include "core/util/utils.h"

// Holds the difficulty and two switches; Init_ResetSwitches restores the switches to their
// starting values here but leaves Difficulty as it is.
int32_t Difficulty = 2;
int16_t FreeCameraRequest = 0;
int16_t HeroSteerSense = 1;

void Init_ResetSwitches() {
    FreeCameraRequest = 0;
    HeroSteerSense = 1;
}

int32_t Utils_PickByDifficulty(int32_t kid, int32_t easy, int32_t normal, int32_t hard) {
    switch (Difficulty) {
        case 0: return kid;
        case 1: return easy;
        case 2: return normal;
        default: return hard;
    }
}

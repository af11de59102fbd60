// The HUD's state that the world and the objects set, and the compass target.
#include "world/hud_state.h"

#include "core/math/vector.h"

int32_t HudOffsetY = 0;
uint8_t HudCompassInCutScene = 0;
uint8_t CountdownShown = 0;
uint8_t CountdownRunning = 0;
uint32_t CountdownTicks = 0;
int32_t CountdownRate = 4096;
uint32_t CountdownLastTicks = 0;
const uint8_t* VtAnim = nullptr;
uint8_t CompassOn = 0;
int32_t CompassTarget[3] = {};
int32_t CompassPulse = 0;

void Panel_SetCompassTarget(const CVector& position) {
    CompassTarget[0] = position.x >> 12;
    CompassTarget[1] = position.y >> 12;
    CompassTarget[2] = position.z >> 12;
    CompassOn = 1;
}

void Panel_ClearCompassTarget() { CompassOn = 0; }

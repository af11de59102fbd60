// What the world, the objects and the front end tell the HUD panel: its offset, the level countdown and the
// compass target. The panel (frontend/hud) reads and steps them; they live here, below everyone who sets
// them. Main thread only.
#pragma once

#include <cstdint>

class CVector;

// What the panel reads of a registered boss beyond its health and killed flag; a boss hands in
// pointers to its own members (null when it has none).
struct SPanelBossView {
    const int32_t* mpHurt = nullptr;  // non-zero while the wounded portrait shows
    const int32_t* mpSwitchesOn = nullptr;
    const int32_t* mpOverload = nullptr;  // 20.12
    const int32_t* mpVisible = nullptr;
};

extern int32_t HudOffsetY;  // added to the panel's and boss bars' y, taken from the compass's
extern uint8_t HudCompassInCutScene;

// The countdown: its users set these (CountdownLastTicks = GameTicks) and read CountdownTicks back.
extern uint8_t CountdownShown;
extern uint8_t CountdownRunning;
extern uint32_t CountdownTicks;      // 60 Hz ticks left
extern int32_t CountdownRate;        // 4.12: 4096 is real time
extern uint32_t CountdownLastTicks;  // GameTicks at the previous panel frame

// The hero's panel animation "Vt", bound by the panel's start; the bosses' gauges draw its pieces too.
extern const uint8_t* VtAnim;

extern uint8_t CompassOn;
extern int32_t CompassTarget[3];  // whole world units
extern int32_t CompassPulse;      // frames left of the dial's highlight

// Points the compass at a position (20.12, kept in whole units) and switches it on; the clear switches it off.
void Panel_SetCompassTarget(const CVector& position);
void Panel_ClearCompassTarget();

// The front end's flags that the hero, the world and the renderer read: the demo, the kid-mode controls
// and the cheats. The front end sets them; they live here, below everyone who reads them. Main thread only.
#pragma once

#include <cstdint>

extern int32_t DemoPlay;
// The live controls follow GameState.Difficulty: kid mode (0) has its own controls.
extern uint8_t KidModeControls;
extern uint8_t CheatAlternativeStart;  // the start-up runs the AUTOEXEC2 list

// The cheats' flags: all start at 0; toggles flip between 0 and 1.
extern uint8_t ElsewhenContest;
extern uint8_t CheatUnlimitedWebbing;
extern uint8_t CheatPulsatingHead;
extern uint8_t CheatStickFigure;  // never on together with CheatCartoon
extern uint8_t CheatCartoon;
extern uint8_t CheatInvulnerable;

// Training: the enemies killed in a mission (reset by the trigger-file loader, counted by the fight
// code) and the level loop's freeze while a mission's result shows.
extern int32_t TrainingKills;
extern uint8_t WorldFrozen;

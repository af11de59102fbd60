// The hero's face for the rest of the game: the one checked way to him, and the calls the world's
// objects make on him.
#pragma once

#include "hero/player.h"

// The hero: the head of MechList when it is the player, else null (no level running, or a list whose
// head is something else).
CPlayer* Hero_Get();

// A target struck: the step is added to his target-practice score. No hero, nothing.
void Hero_AddTargetScore(int32_t step);
// The object is going (removed, shattered): if he stands on it he stands on nothing from now on.
void Hero_StepOff(const CItem* pObject);

// Fills the engine's hero record and the world's calls on him, and puts his commands in the world's
// tables: the start-up does it once, as do the test main and the harnesses that build a level.
void Hero_Install();

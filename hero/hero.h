// The hero's face for the rest of the game: the one checked way to him.
#pragma once

#include "hero/player.h"

// The hero: the head of MechList when it is the player, else null (no level running, or a list whose
// head is something else).
CPlayer* Hero_Get();

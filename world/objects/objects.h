// The level objects' face to the start-up.
#pragma once

// Puts the level objects' script commands (the pickup a script makes, the water level it sets) in the
// world's table: the start-up does it once, as do the test main and the harnesses that build a level.
void Objects_Install();

// Module inits of the boss code modules.
#pragma once

#include <cstdint>

#include "bosses/dockru/dockru.h"
#include "bosses/superkru/superkru.h"
#include "bosses/vespator/vespator.h"
#include "render/dcrender.h"
#include "world/baddy.h"

struct SCodeModule;
// Set while the illusion boss's module is not loaded: the renderer's superitem depth bias switch, which
// the module clears while it is loaded and the frame's body-parts pass reads.
inline int32_t& PhantazeAbsent = SuperDepthBiasOn;

// Adds the bosses' draws after the world to the renderer's list: the start-up does it once, as do the
// test main and the harnesses that build a level.
void Bosses_Install();

void Vespator_Register(SCodeModule* pModule);
void Bront_Register(SCodeModule* pModule);
void Vrask_Register(SCodeModule* pModule);
void Phantaze_Register(SCodeModule* pModule);
void Kru_Register(SCodeModule* pModule);
void Thrakul_Register(SCodeModule* pModule);
void SuperKru_Register(SCodeModule* pModule);

// Puts the bosses' script and trigger commands in the world's tables: the start-up does it once, as do
// the test main and the harnesses that build a level.
void Bosses_Install();

// The black xenoform boss's wait state, driven by trigger commands.
void Vrask_EnterWaitState(CItem* pVrask);
void Vrask_ExitWaitState(CItem* pVrask, int32_t mode, int32_t value);

// The bosses the frame draw calls after the world: the first operation each appends to the baddy's.
// The armoured scientist, CSuperKru: bosses/superkru/superkru.h.
// The tendril boss, CThrakul: bosses/thrakul/thrakul.h.
// The tailed boss, CVespator: bosses/vespator/vespator.h.

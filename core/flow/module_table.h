// The code modules by name: every enemy, boss, level script and the front end registers through its entry
// here. The start-up hands the table to the module loader.
#pragma once

#include "core/modules/module.h"

constexpr int NUM_MODULES = 31;
extern const SModuleEntry ModuleTable[NUM_MODULES];

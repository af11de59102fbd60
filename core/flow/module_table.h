// The game's two registries: the code modules by name (every enemy, boss, level script and the front end
// registers through its entry here) and the object types by code (a row a type: its trace name and how a
// trigger node builds it, directly or through its module's creator). The start-up hands both on.
#pragma once

#include "core/modules/module.h"
#include "world/base/object_types.h"

constexpr int NUM_MODULES = 31;
extern const SModuleEntry ModuleTable[NUM_MODULES];

constexpr int NUM_OBJECT_TYPES = 40;
extern const SObjectTypeRow ObjectTypeTable[NUM_OBJECT_TYPES];

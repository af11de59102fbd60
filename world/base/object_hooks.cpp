/*
 * Defines the one shared hook table, whose entries are null until filled.
 */
#include "world/base/object_hooks.h"

SObjectHooks ObjectHooks;

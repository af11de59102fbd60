// Module inits of the enemy and ally code modules.
#pragma once

#include <cstdint>

#include "enemies/hostage/grimsby.h"
#include "enemies/xenoform/xenoform.h"
#include "world/baddy.h"
#include "core/memory/mem.h"
#include "world/base/item.h"

struct SCodeModule;

void Thug_Register(SCodeModule* pModule);
void Grimsby_Register(SCodeModule* pModule);
void Hostage_Register(SCodeModule* pModule);

// Puts the enemies' hooks and trigger commands in the world's tables: the start-up does it once, as do
// the test main and the harnesses that build a level.
void Enemies_Install();

// Object creation: the variant call of the cop, thug and hostage classes, given the object type.
void Character_SetType(CItem* pCharacter, int32_t type);
void Thug_SetType(CItem* pThug, int32_t type);
void Hostage_SetType(CItem* pHostage, int32_t type);

// The thugs and henchmen, the code module "thug" (object types THUG and HENCHMAN): the officers' engine
// in its second configuration, with the street gangs' own attacker and shooter.
#pragma once

#include <cstdint>

class CItem;
struct SCodeModule;

// The module's unload: deletes every thug and henchman in BaddyList.
void Thug_DeleteAll();
// Slot 0 of the module: a is the trigger's STrigCreateRecord, b the CItem* slot for the new thug.
intptr_t Thug_Create(intptr_t record, intptr_t out);

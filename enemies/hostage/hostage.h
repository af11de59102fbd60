// The hostages (code module "hostage", object types HOSTAGE and HOSTAGE2) and the escorted civilian
// (code module "orvil", object type ORVIL): the module slots other modules and the tests reach.
#pragma once

#include <cstdint>

#include "enemies/hostage/grimsby.h"

// The unload of "hostage": deletes every hostage of both types in BaddyList.
void Hostage_DeleteAll();
// Slot 0 of "hostage": a is the trigger's STrigCreateRecord, b the CItem* slot for the new hostage.
intptr_t Hostage_Create(intptr_t record, intptr_t out);

// The unload of "orvil": deletes every civilian in BaddyList.
void Grimsby_DeleteAll();
// Slot 0 of "orvil": as Hostage_Create; node index 0 builds a bare civilian for display.
intptr_t Grimsby_Create(intptr_t record, intptr_t out);
// Slot 1: a points to a record whose first word is the civilian; b an int32_t slot for his status
// (2 hiding, 0 dead, else 1).
intptr_t Grimsby_GetStatus(intptr_t record, intptr_t out);
// Slot 2: a points to a record whose first word is the civilian; the boss has found him.
intptr_t Grimsby_SetFlags(intptr_t record, intptr_t out);

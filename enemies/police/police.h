// The police and SWAT officers, the code module "cop" (object types POLICE and SWAT): the module's slots,
// the variant call the object-type table makes after creation, and the flanking posts the officers share
// with the thugs.
#pragma once

#include <cstdint>

class CItem;
struct SCodeModule;

void Cop_Register(SCodeModule* pModule);
// The module's unload: deletes every officer of either variant in BaddyList.
void Cop_DeleteAll();
// Slot 0 of the module: a is the trigger's STrigCreateRecord, b the CItem* slot for the new officer.
intptr_t Cop_Create(intptr_t record, intptr_t out);
// Sets the variant (POLICE or SWAT) of an officer the module made; anything else is reported.
void Cop_SetType(CItem* pObject, int32_t type);

// One bit per flanking post 0..7 around the hero that an officer, thug or henchman holds. Kept from level
// to level; each holder gives its bit back when it goes.
extern uint8_t FlankPosts;

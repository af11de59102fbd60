// The police helicopter, its searchlights and sniper targets, the code module "chopper" (object types
// BADDYCHOPPER, SEARCHLIGHT and SNIPERTARGET, and the missile CHOPPERTARGET it fires): the module's
// slots, what the trigger commands do to the helicopter, and the frame draw of its control objects.
#pragma once

#include <cstdint>

class CItem;
struct SCodeModule;

void Chopper_Register(SCodeModule* pModule);
// The module's unload: deletes the helicopters and missiles in BaddyList and the searchlights and sniper
// targets in ControlBaddyList.
void Chopper_DeleteAll();
// Slot 0: a is the trigger's STrigCreateRecord, b the CItem* slot for the new helicopter.
intptr_t Chopper_Create(intptr_t record, intptr_t out);
// Slots 1 and 2: the same for a searchlight and a sniper target, which take only the node index.
intptr_t Chopper_CreateSearchlight(intptr_t record, intptr_t out);
intptr_t Chopper_CreateSniperTarget(intptr_t record, intptr_t out);

// What the trigger commands do; each reports and ignores an object that is no helicopter.
void Chopper_SetHeading(CItem* pChopper, int32_t heading);  // 12-bit angle
void Chopper_FollowWayPoints(CItem* pChopper, uint16_t node);
void Chopper_Continue(CItem* pChopper);
void Chopper_SetVelocity(CItem* pChopper, int32_t speed);
void Chopper_SetMinHeight(CItem* pChopper, int32_t y);  // 20.12
void Chopper_SetFlag(CItem* pChopper, int32_t flag, int32_t value);
void Chopper_FireMissleAtWayPoint(CItem* pChopper, uint16_t node);
void Chopper_FireMachineGunAtWayPoint(CItem* pChopper, uint16_t node, int32_t value);

// The frame draw of a searchlight, sniper target or missile (by its type); anything else draws nothing.
void Chopper_Render(CItem* pItem);

// Module inits of the enemy and ally code modules.
#pragma once

#include <cstdint>

#include "enemies/xenoform/xenoform.h"
#include "world/baddy.h"
#include "world/base/item.h"

struct SCodeModule;

void Thug_Register(SCodeModule* pModule);
void Grimsby_Register(SCodeModule* pModule);
void Velvix_Register(SCodeModule* pModule);
void Hostage_Register(SCodeModule* pModule);
void Chopper_Register(SCodeModule* pModule);
void Gekman_Register(SCodeModule* pModule);
void ElsaMarn_Register(SCodeModule* pModule);
void Clone_Register(SCodeModule* pModule);
void Tidewend_Register(SCodeModule* pModule);
void Pyrel_Register(SCodeModule* pModule);
void Gekkar_Register(SCodeModule* pModule);

// Puts the enemies' hooks and trigger commands in the world's tables: the start-up does it once, as do
// the test main and the harnesses that build a level.
void Enemies_Install();

// Object creation: the variant call of the cop, thug and hostage classes, given the object type.
void Character_SetType(CItem* pCharacter, int32_t type);
void Thug_SetType(CItem* pThug, int32_t type);
void Hostage_SetType(CItem* pHostage, int32_t type);
// What the police helicopter's trigger commands do.
void Chopper_SetHeading(CItem* pChopper, int32_t heading);  // 12-bit angle
void Chopper_FollowWayPoints(CItem* pChopper, uint16_t node);
void Chopper_Continue(CItem* pChopper);
void Chopper_SetVelocity(CItem* pChopper, int32_t speed);
void Chopper_SetMinHeight(CItem* pChopper, int32_t y);  // 20.12
void Chopper_SetFlag(CItem* pChopper, int32_t flag, int32_t value);
void Chopper_FireMissleAtWayPoint(CItem* pChopper, uint16_t node);
void Chopper_FireMachineGunAtWayPoint(CItem* pChopper, uint16_t node, int32_t value);

// The drawn control objects; the frame draw calls their Render, the operation after the item's five.
class CSearchlight : public CItem {
public:
    virtual void Render();
};
class CSniperTarget : public CItem {
public:
    virtual void Render();
};
class CChopperTarget : public CItem {
public:
    virtual void Render();
};

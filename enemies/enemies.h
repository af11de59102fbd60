// Module inits of the enemy and ally code modules.
#pragma once

#include <cstdint>

#include "world/baddy.h"
#include "world/base/item.h"

struct SCodeModule;
extern int32_t XenBurnCount;

void Thug_Register(SCodeModule* pModule);
void Grimsby_Register(SCodeModule* pModule);
void Velvix_Register(SCodeModule* pModule);
void Hostage_Register(SCodeModule* pModule);
void ElsaMarn_Register(SCodeModule* pModule);
void Xenny_Register(SCodeModule* pModule);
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

// The Xenoform (type 324): sets it alight, or drives it away from a repelling script object.
class CXenny : public CBaddy {
public:
    virtual void Ignite();
};

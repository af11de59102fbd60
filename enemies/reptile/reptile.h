// The reptile men, the code module "gekman" (object type GEKMAN): the module's slots and the roles the
// pack shares out around the hero.
#pragma once

#include <cstdint>

struct SCodeModule;
class CGekman;

void Gekman_Register(SCodeModule* pModule);
// The module's unload: deletes every reptile man in BaddyList.
void Gekman_DeleteAll();
// Slot 0 of the module: a is the trigger's STrigCreateRecord, b the CItem* slot for the new reptile man.
intptr_t Gekman_Create(intptr_t record, intptr_t out);

// The one reptile man allowed to close in on the hero, the one now throwing globs, and one bit per
// flanking post 0..7 that a reptile man holds. Kept from level to level; each holder gives its role back
// when it goes.
extern CGekman* GekmanAttacker;
extern CGekman* GekmanThrower;
extern uint8_t GekmanFlankPosts;
// The last footstep any reptile man played, so that no two steps in a row sound the same.
extern int32_t GekmanLastFootstep;
// The anim that ended this frame for the reptile man being updated, -1 when none.
extern int16_t GekmanAnimDone;

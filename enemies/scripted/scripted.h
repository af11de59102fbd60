// The scripted allies and the posed characters: Velvix (the code module "velvix", type VELVIX), the
// hero's clone ("vtclone", VTCLONE) and Pyrel ("pyrel", PYREL), who act timed command lists from their
// nodes, and Gekkar ("gekkar", GEKKAR), Elsa Marn ("em", EM) and Tidewend ("tidewend", TIDEWEND), who
// only hold or switch an animation. The modules' slots and the hit operation they all share.
#pragma once

#include <cstdint>

struct HITINFO;
struct SCodeModule;

void Velvix_Register(SCodeModule* pModule);
void Clone_Register(SCodeModule* pModule);
void Pyrel_Register(SCodeModule* pModule);
void Gekkar_Register(SCodeModule* pModule);
void ElsaMarn_Register(SCodeModule* pModule);
void Tidewend_Register(SCodeModule* pModule);

// The unloads: each deletes its own type's objects in BaddyList and no other.
void Velvix_DeleteAll();
void Clone_DeleteAll();
void Pyrel_DeleteAll();
void Gekkar_DeleteAll();
void ElsaMarn_DeleteAll();
void Tidewend_DeleteAll();

// Slot 0 of each module: a is the trigger's STrigCreateRecord, b the CItem* slot for the new object
// (null when the heap is exhausted or the node's data is bad).
intptr_t Velvix_Create(intptr_t record, intptr_t out);
intptr_t Clone_Create(intptr_t record, intptr_t out);
intptr_t Pyrel_Create(intptr_t record, intptr_t out);
intptr_t Gekkar_Create(intptr_t record, intptr_t out);
intptr_t ElsaMarn_Create(intptr_t record, intptr_t out);
intptr_t Tidewend_Create(intptr_t record, intptr_t out);

// The hit operation of characters that no blow reaches: answers 0 and changes nothing.
int32_t Npc_IgnoreHit(HITINFO* pHit);

// The frame of the seven boss modules: their creators (user slot 0), unload callbacks and further user
// functions, the bare instances the showcase poses, and the boss bar every boss registers with.
#pragma once

#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CBaddy;
class CSuper;
class CItem;
struct SPanelBossView;

// Slot 0 of each boss module: a is the trigger's STrigCreateRecord, b the CBaddy* slot for the new boss,
// which gets null when the record is bad or the heap is full. Every node index, 0 included, builds the
// placed boss; a bare instance is asked for by its own call below.
intptr_t Thrakul_Create(intptr_t record, intptr_t out);
intptr_t Kru_Create(intptr_t record, intptr_t out);
intptr_t SuperKru_Create(intptr_t record, intptr_t out);
intptr_t Bront_Create(intptr_t record, intptr_t out);
intptr_t Vespator_Create(intptr_t record, intptr_t out);
intptr_t Phantaze_Create(intptr_t record, intptr_t out);
intptr_t Vrask_Create(intptr_t record, intptr_t out);

// The unload callbacks: each deletes the live bosses of its type, suspended ones too, then does its
// module's own unload work.
void Thrakul_DeleteAll();
void Kru_DeleteAll();
void SuperKru_DeleteAll();
void Bront_DeleteAll();
void Vespator_DeleteAll();
void Phantaze_DeleteAll();
void Vrask_DeleteAll();

// Bare instances: a boss of the type with its model, in no item list, that has read no node; the caller
// owns it and deletes it. Null when the heap is full.
CBaddy* Bront_CreateBare();
CBaddy* Vespator_CreateBare();
CBaddy* Phantaze_CreateBare();

// The further user functions of the modules (slots 1 and 2).
intptr_t SuperKru_DrawHud(intptr_t a, intptr_t b);
intptr_t Vrask_DrawChaseBar(intptr_t a, intptr_t b);
// a points to a record whose first word is the boss; b is the CItem* slot for its current target.
intptr_t Vespator_GetHeldObject(intptr_t a, intptr_t b);
intptr_t Phantaze_FadePalettesUp(intptr_t a, intptr_t b);
intptr_t Phantaze_FadePalettesDown(intptr_t a, intptr_t b);

// Deletes every object of the type that BaddyList owns, whether it is there or suspended.
void Boss_DeleteAllOfType(uint16_t type);

// The HUD's boss bar, reached through the hook the front end installs: a boss registers with its type and
// what the bar reads of it, and clears the bar when it goes.
void Boss_SetBar(CItem* pBoss, int32_t type, const SPanelBossView& view);
void Boss_ClearBar();

// The corners of a boss's shadow, in the order CQuadBit::SetCorners takes them: the rectangle in the boss's
// own axes that holds the given parts' hooks and at least halfX by halfZ units about its centre, laid at
// height y (20.12).
void Boss_ShadowCorners(CSuper& boss, std::span<const int32_t> parts, int32_t halfX, int32_t halfZ, int32_t y,
                        CVector out[4]);

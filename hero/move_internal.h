// The move engine's insides: the steps Move_Update runs from its two files.
#pragma once

#include <cstdint>

#include "hero/move.h"

// Pressed flags of the pad and of the hero's copy.
void Move_ClearPressed(CPlayer* pHero, std::initializer_list<int32_t> buttons);
void Move_RefreshHierarchy(CPlayer* pHero);
// The combo links: reads the attack buttons pressed this frame (bits of MOVEBTN_*) at move time v.
void Move_WalkLinks(CPlayer* pHero, uint32_t pressed, int32_t v);
// The strikes of the frame at move time v.
void Move_UpdateHits(CPlayer* pHero, int32_t v);

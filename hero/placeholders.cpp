// Placeholders for the hero's parts not built yet: each records its call and fires nothing, so the
// states that would start them never run.
#include <string>

#include "core/util/stublog.h"
#include "hero/player.h"

void Player_FreeReleasableBuffer(CPlayer*) { Stub_Record("Player_FreeReleasableBuffer"); }

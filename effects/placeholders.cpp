// Placeholders for the effects services, not built yet: each records its call and gives a neutral
// result. Deleted by the work that builds the effects.
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "effects/bit.h"

void Fx_ShatterNewFrame() { Stub_Record("Fx_ShatterNewFrame"); }


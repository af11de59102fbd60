// The splat of shots and webs: a crater quad that holds for a while after it is laid, then fades out.
#include "core/system/sys.h"
#include "effects/bit.h"

void CSplat::Update() {
    switch (mMode) {
        case SPLAT_NEW: mMode = SPLAT_HOLDING; return;
        case SPLAT_HOLDING:
            if (++mAge > 30) mMode = SPLAT_FADING;
            return;
        case SPLAT_FADING:
            Bit_FadeColour(mColour, 3);
            if ((mColour & 0xFFFFFF) == 0) Die();
            return;
        default: Sys_Assert("Bad CSplat mode"); return;
    }
}

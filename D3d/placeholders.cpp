// Placeholders for the display layer's neighbours, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds each of them.
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/util/stublog.h"

// The platform's sound object: no sound device (the game runs silent).
PlatResult DXINIT_CreateSoundObject(SDXSoundObject*& pOut) {
    Stub_Record("DXINIT_CreateSoundObject");
    pOut = nullptr;
    return static_cast<PlatResult>(0x88780078u);  // no sound driver
}
PlatResult DXINIT_SoundSetExclusive(SDXSoundObject*, PlatWindowId) { return PLAT_OK; }
PlatResult DXINIT_SoundGetCaps(SDXSoundObject*) { return PLAT_OK; }
void DXINIT_ReleaseSoundObject(SDXSoundObject*) {}

// The sound object of the display start-up: the platform's sound device, its cooperative level and
// capabilities, and its release.
#include "D3d/dxinit.h"
#include "D3d/dxsound.h"

PlatResult DXINIT_CreateSoundObject(SDXSoundObject*& pOut) {
    pOut = nullptr;
    std::unique_ptr<IPlatSound> device;
    const PlatResult result = Plat_CreateSound(device);
    if (result != PLAT_OK) return result;
    pOut = new SDXSoundObject{std::move(device)};
    return PLAT_OK;
}

PlatResult DXINIT_SoundSetExclusive(SDXSoundObject* pSound, PlatWindowId window) {
    return pSound->mpDevice->SetCooperativeLevel(window, PLATSCL_EXCLUSIVE);
}

PlatResult DXINIT_SoundGetCaps(SDXSoundObject* pSound) {
    SPlatSoundCaps caps;  // read only to test the call
    return pSound->mpDevice->GetCaps(caps);
}

void DXINIT_ReleaseSoundObject(SDXSoundObject* pSound) { delete pSound; }

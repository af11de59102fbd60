// The input object of the DirectX start-up, made on the platform's input layer.
#include "D3d/dxinit.h"
#include "D3d/dxinput.h"

PlatResult DXINIT_CreateInputObject(void*, SDXInputObject*& pOut) {
    pOut = nullptr;
    auto pObject = std::make_unique<SDXInputObject>();
    PlatResult result = Plat_CreateInput(pObject->mpInput);
    if (Plat_Failed(result)) return result;
    pOut = pObject.release();
    return result;
}

void DXINIT_ReleaseInputObject(SDXInputObject* pInput) {
    if (!pInput) return;
    // The devices made from it go first: a fatal exit comes here without the input layer's own release.
    DXINPUT_Release();
    delete pInput;
}

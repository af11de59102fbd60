// Placeholders for the display layer's neighbours, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds each of them.
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/util/stublog.h"

// The platform's input object.
struct SDXInputObject {};
PlatResult DXINIT_CreateInputObject(void*, SDXInputObject*& pOut) {
    static SDXInputObject input;
    Stub_Record("DXINIT_CreateInputObject");
    pOut = &input;
    return PLAT_OK;
}
void DXINIT_ReleaseInputObject(SDXInputObject*) {}

// Placeholders for the display and 3D device layer, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds the display layer.
#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/util/stublog.h"
#include "platform/cpu.h"

uint8_t HasHardware3D = 1;  // the reference device stands in for hardware
int32_t DXWindowWidth = 640, DXWindowHeight = 480;
int32_t DXRenderWidth = 640, DXRenderHeight = 480;

void DXINIT_Init(uint32_t, void*, uint32_t) { Stub_Record("DXINIT_Init"); }
void DXINIT_Shutdown() { Stub_Record("DXINIT_Shutdown"); }
void DXINIT_ChangeMode(int32_t, int32_t, int32_t, int32_t, int32_t) { Stub_Record("DXINIT_ChangeMode"); }

// PC texture slot queries (the software rasteriser reads texels through them).
void* PCTEX_GetSurface(int32_t) {
    Stub_Record("PCTEX_GetSurface");
    return nullptr;
}
void PCTEX_GetSourceSize(int32_t, int32_t* pWidth, int32_t* pHeight) {
    Stub_Record("PCTEX_GetSourceSize");
    if (pWidth) *pWidth = 0;
    if (pHeight) *pHeight = 0;
}
bool PCTEX_HasAlpha(int32_t) {
    Stub_Record("PCTEX_HasAlpha");
    return false;
}

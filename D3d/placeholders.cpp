// Placeholders for the display and 3D device layer, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds the display layer.
#include <cstdio>

#include "D3d/dxinit.h"
#include "D3d/dxinit_objects.h"
#include "D3d/dxpoly.h"
#include "core/util/stublog.h"
#include "platform/cpu.h"

uint8_t HasHardware3D = 1;  // the reference device stands in for hardware
int32_t DXWindowWidth = 640, DXWindowHeight = 480;
int32_t DXRenderWidth = 640, DXRenderHeight = 480;

void DXINIT_Init(uint32_t, void*, uint32_t) { Stub_Record("DXINIT_Init"); }
void DXINIT_Shutdown() { Stub_Record("DXINIT_Shutdown"); }
void DXINIT_ChangeMode(int32_t, int32_t, int32_t, int32_t, int32_t) { Stub_Record("DXINIT_ChangeMode"); }

// The display objects, the error report and the fatal exit, as the polygon layer uses them. The report
// and the exit record their arguments so the callers' codes can be checked.
IPlatDevice3D* DXDevice = nullptr;
IPlatSurface* DXPrimary = nullptr;
IPlatSurface* DXBackBuffer = nullptr;
uint32_t DisplayWidth = 640, DisplayHeight = 480;
void DXINIT_ReportD3DError(int32_t result, const char* pSource, int32_t) {
    char text[96];
    std::snprintf(text, sizeof text, "DXINIT_ReportD3DError %s %08x", pSource, static_cast<uint32_t>(result));
    Stub_Record(text);
}
void DXINIT_FatalExit(int32_t result) {
    char text[64];
    std::snprintf(text, sizeof text, "DXINIT_FatalExit %08x", static_cast<uint32_t>(result));
    Stub_Record(text);
}

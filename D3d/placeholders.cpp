// Placeholders for the display and 3D device layer, not built yet: each records its call and gives a
// neutral result. Deleted by the work that builds the display layer.
#include <cstdio>

#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/util/stublog.h"
#include "platform/cpu.h"

uint8_t HasHardware3D = 1;  // the reference device stands in for hardware
int32_t DXWindowWidth = 640, DXWindowHeight = 480;
int32_t DXRenderWidth = 640, DXRenderHeight = 480;

void DXINIT_Init(uint32_t, void*, uint32_t) { Stub_Record("DXINIT_Init"); }
void DXINIT_Shutdown() { Stub_Record("DXINIT_Shutdown"); }
void DXINIT_ChangeMode(int32_t, int32_t, int32_t, int32_t, int32_t) { Stub_Record("DXINIT_ChangeMode"); }

// The polygon buffer and ordering table. Submissions and the frame bracket do nothing; the state
// setters the draw back end calls outside the frame record their argument.
SDXPoly DXPolyBuffer[MAX_DXPOLYS];
int32_t DXPolyCount = 0;
static void DXPolyStub_Record(const char* pName, uint32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%u)", pName, value);
    Stub_Record(text);
}
void DXPOLY_SetDefaultStates(uint32_t) {}
void DXPOLY_Release() {}
void DXPOLY_BeginScene() {}
void DXPOLY_SubmitPoly(SDXPoly*, int32_t, int32_t, float) {}
void DXPOLY_EndFrame(bool) {}
void DXPOLY_Flip() {}
void DXPOLY_SetBlendMode(uint32_t value) { DXPolyStub_Record("DXPOLY_SetBlendMode", value); }
void DXPOLY_SetFilter(uint32_t value) { DXPolyStub_Record("DXPOLY_SetFilter", value); }
void DXPOLY_SetTexture(IPlatSurface*) {}
void DXPOLY_SetDepthCompare(uint32_t value) { DXPolyStub_Record("DXPOLY_SetDepthCompare", value); }
void DXPOLY_SetDepthWrites(bool on) { DXPolyStub_Record("DXPOLY_SetDepthWrites", on); }
void DXPOLY_SetClearColour(uint32_t) {}
void DXPOLY_SetBaseBucket(int32_t value) { DXPolyStub_Record("DXPOLY_SetBaseBucket", uint32_t(value)); }
void DXPOLY_SaveScreenshot() {}

// Placeholders for the renderer and resource services, not built yet: each records its call and gives
// a neutral result. Deleted by the work that builds each service.
#include "D3d/pctex.h"
#include "core/util/stublog.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/wibble.h"

uint8_t HeroRegion = 0xFF;
int32_t ArmourRegion = -1;
uint8_t ItemsRegion = 0xFF;
int32_t RingRegion = -1;
int32_t GrenadeExplosionRegion = -1, FireRingRegion = -1, XenBurnRegion = -1, FireDomeRegion = -1;
// Until the Spool manager is built, its start-up sets up the PC texture formats as the real one does,
// so that the fonts loaded at start-up get their textures.
void Spool_Init() {
    Stub_Record("Spool_Init");
    PCTEX_ReleaseAll();
    PCTEX_Init();
}
int32_t Spool_PSX(const char*, int32_t) {
    Stub_Record("Spool_PSX");
    return -1;  // no model file is found
}
void Spool_SetResident(int32_t, bool) {}
void Spool_Poll() { Stub_Record("Spool_Poll"); }
void Spool_ClearNonResidentRegions() { Stub_Record("Spool_ClearNonResidentRegions"); }

uint32_t FogColour = 0;
void Wibble_InitRender() { Stub_Record("Wibble_InitRender"); }
void Wibble_SetFog(int32_t, int32_t, int32_t) { Stub_Record("Wibble_SetFog"); }
void PreProcessWibblyTextures(int32_t) { Stub_Record("PreProcessWibblyTextures"); }
void DCRender_PreProcessColourPulses(int32_t) { Stub_Record("DCRender_PreProcessColourPulses"); }

CBody* EnviroList = nullptr;
uint8_t OTPushback = 0;
uint8_t RawModelDraw = 0;
SRenderView RenderView;
SViewPoint ViewPoint;
void DCRender_SetupFrame(SViewPoint*, SRenderView*, void*) { Stub_Record("DCRender_SetupFrame"); }
void DCRender_DrawBackgrounds(CItem*) { Stub_Record("DCRender_DrawBackgrounds"); }
void DCRender_DrawItemList(CBody*) { Stub_Record("DCRender_DrawItemList"); }
void DCRender_DrawLetterbox() { Stub_Record("DCRender_DrawLetterbox"); }
void DCRender_SetItemMatrix(CSuper*) { Stub_Record("DCRender_SetItemMatrix"); }

// What the display start-up and mode changes call.
void Model_BuildColourTable(float) { Stub_Record("Model_BuildColourTable"); }
void Spool_RestoreAll() { Stub_Record("Spool_RestoreAll"); }
int32_t Spool_FindPSX(const char*) {
    Stub_Record("Spool_FindPSX");
    return -1;  // no model file is loaded
}
void Spool_UnloadPSX(const char*) { Stub_Record("Spool_UnloadPSX"); }

// The region table, until the region loader owns it.
SPSXRegion PSXRegions[MAXPSXS];

// What the images and the text layer read: the console screen size that the renderer's start-up sets.
int32_t ConsoleScreenWidth = 512, ConsoleScreenHeight = 240;

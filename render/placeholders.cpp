// Placeholders for the renderer and resource services, not built yet: each records its call and gives
// a neutral result. Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "render/wibble.h"

uint8_t HeroRegion = 0xFF;
int32_t ArmourRegion = -1;
uint8_t ItemsRegion = 0xFF;
int32_t RingRegion = -1;
int32_t GrenadeExplosionRegion = -1, FireRingRegion = -1, XenBurnRegion = -1, FireDomeRegion = -1;
void Spool_Init() { Stub_Record("Spool_Init"); }
int32_t Spool_PSX(const char*, int32_t) {
    Stub_Record("Spool_PSX");
    return -1;  // no model file is found
}
void Spool_SetResident(int32_t, bool) {}
void Spool_Poll() { Stub_Record("Spool_Poll"); }
void Spool_ClearNonResidentRegions() { Stub_Record("Spool_ClearNonResidentRegions"); }

void Text_LoadFont(const char*, int32_t, int32_t, int32_t) { Stub_Record("Text_LoadFont"); }
void Text_UnloadAllFonts() { Stub_Record("Text_UnloadAllFonts"); }
void Text_ClearAll() { Stub_Record("Text_ClearAll"); }
void Text_UpdateMessages() { Stub_Record("Text_UpdateMessages"); }
void Text_DrawMessages() { Stub_Record("Text_DrawMessages"); }
void Font_RebuildCharMaps() { Stub_Record("Font_RebuildCharMaps"); }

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

// What the display start-up and mode changes call.
void Spool_RestoreAll() { Stub_Record("Spool_RestoreAll"); }
int32_t Spool_FindPSX(const char*) {
    Stub_Record("Spool_FindPSX");
    return -1;  // no model file is loaded
}
void Spool_UnloadPSX(const char*) { Stub_Record("Spool_UnloadPSX"); }

// The region table, until the Spool manager defines it: model conversion names the file being loaded
// from it, and the offsets file is found by its region name.
SPSXRegion PSXRegions[MAXPSXS];

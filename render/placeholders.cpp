// Placeholders for the renderer and resource services, not built yet: each records its call and gives
// a neutral result. Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/pctex.h"
#include "render/spool.h"
#include "render/text.h"
#include "render/wibble.h"

void PCTEX_LoadIconTextures() { Stub_Record("PCTEX_LoadIconTextures"); }
void PCTEX_ReleaseIconTextures() { Stub_Record("PCTEX_ReleaseIconTextures"); }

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

CItem* EnviroList = nullptr;
uint8_t OTPushback = 0;
uint8_t RawModelDraw = 0;
SRenderView RenderView;
SViewPoint ViewPoint;
void DCRender_SetupFrame(SViewPoint*, SRenderView*, void*) { Stub_Record("DCRender_SetupFrame"); }
void DCRender_DrawBackgrounds(CItem*) { Stub_Record("DCRender_DrawBackgrounds"); }
void DCRender_DrawItemList(CItem*) { Stub_Record("DCRender_DrawItemList"); }
void DCRender_DrawLetterbox() { Stub_Record("DCRender_DrawLetterbox"); }

// PC texture slots, as the draw back end queries them. The knobs let tests give a slot flags, a size,
// a surface or tiles; the queries record nothing (they run for every selection).
uint32_t PCTexStub_Flags[PCTEX_SLOTS];
int32_t PCTexStub_Width[PCTEX_SLOTS], PCTexStub_Height[PCTEX_SLOTS];
IPlatSurface* PCTexStub_Surface[PCTEX_SLOTS];
int32_t PCTexStub_TileCount[PCTEX_SLOTS], PCTexStub_FirstTile[PCTEX_SLOTS];
int32_t PCTexStub_Used = 0;
int32_t MaxTextureWidth = 256, MaxTextureHeight = 256;
static bool PCTexStub_Valid(int32_t handle) { return handle >= 0 && handle < PCTEX_SLOTS; }
uint32_t PCTEX_GetFlags(int32_t handle) { return PCTexStub_Valid(handle) ? PCTexStub_Flags[handle] : 0; }
IPlatSurface* PCTEX_GetSurface(int32_t handle) { return PCTexStub_Valid(handle) ? PCTexStub_Surface[handle] : nullptr; }
void PCTEX_GetSourceSize(int32_t handle, int32_t* pWidth, int32_t* pHeight) {
    *pWidth = PCTexStub_Valid(handle) ? PCTexStub_Width[handle] : 0;
    *pHeight = PCTexStub_Valid(handle) ? PCTexStub_Height[handle] : 0;
}
float PCTEX_GetUScale(int32_t) { return 1.0f; }
float PCTEX_GetVScale(int32_t) { return 1.0f; }
int32_t PCTEX_GetTileCount(int32_t handle) { return PCTexStub_Valid(handle) ? PCTexStub_TileCount[handle] : 0; }
int32_t PCTEX_GetTile(int32_t handle, int32_t index) {
    return PCTexStub_Valid(handle) ? PCTexStub_FirstTile[handle] + index : -1;
}
int32_t PCTEX_CountUsed() { return PCTexStub_Used; }
void PCTEX_ReleaseAll() { Stub_Record("PCTEX_ReleaseAll"); }

// PC texture slots, as the software rasteriser reads them (recording nothing: they run for every polygon).
bool PCTEX_HasAlpha(int32_t) { return false; }
const uint16_t* PCTEX_GetTexels(int32_t) { return nullptr; }

// What the display start-up and mode changes call.
void Model_BuildColourTable(float) { Stub_Record("Model_BuildColourTable"); }
void PCTEX_ReleaseForModeChange() { Stub_Record("PCTEX_ReleaseForModeChange"); }
void PCTEX_ModeChanged() { Stub_Record("PCTEX_ModeChanged"); }
void Spool_RestoreAll() { Stub_Record("Spool_RestoreAll"); }
int32_t Spool_FindPSX(const char*) {
    Stub_Record("Spool_FindPSX");
    return -1;  // no model file is loaded
}
void Spool_UnloadPSX(const char*) { Stub_Record("Spool_UnloadPSX"); }

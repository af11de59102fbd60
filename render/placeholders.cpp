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

uint32_t FogColour = 0;
void Wibble_InitRender() { Stub_Record("Wibble_InitRender"); }
void Wibble_SetFog(int32_t, int32_t, int32_t) { Stub_Record("Wibble_SetFog"); }
void PreProcessWibblyTextures(int32_t) { Stub_Record("PreProcessWibblyTextures"); }
void DCRender_PreProcessColourPulses(int32_t) { Stub_Record("DCRender_PreProcessColourPulses"); }

uint8_t OTPushback = 0;
int32_t LetterboxSize = 0;
uint8_t RawModelDraw = 0;
SRenderView RenderView;
SViewPoint ViewPoint;
void DCRender_SetupFrame(SViewPoint*, SRenderView*, void*) { Stub_Record("DCRender_SetupFrame"); }
void DCRender_DrawBackgrounds(CItem*) { Stub_Record("DCRender_DrawBackgrounds"); }
void DCRender_DrawItemList(CBody*) { Stub_Record("DCRender_DrawItemList"); }
void DCRender_DrawLetterbox() { Stub_Record("DCRender_DrawLetterbox"); }
void DCRender_SetItemMatrix(CSuper*) { Stub_Record("DCRender_SetItemMatrix"); }

// What the images and the text layer read: the console screen size that the renderer's start-up sets.
int32_t ConsoleScreenWidth = 512, ConsoleScreenHeight = 240;

// Region preparation, which the model-file loader calls.
void Wibble_BuildPackets(int32_t) { Stub_Record("Wibble_BuildPackets"); }
void Wibble_ScanItems(std::span<uint8_t>) { Stub_Record("Wibble_ScanItems"); }
void Wibble_FreeRegion(int32_t) { Stub_Record("Wibble_FreeRegion"); }

// The PC draw back end's frame bracket.
#pragma once

#include <cstdint>

void PCRender_Init();
void PCRender_Shutdown();
void PCRender_BeginFrame(int32_t flags, int32_t clear);
void PCRender_EndFrame(int32_t present);
bool PCRender_InFrame();
void PCTEX_LoadIconTextures();
void PCTEX_ReleaseIconTextures();

// What the display start-up and its mode changes call.
void PCRender_BuildGamma(int32_t level);  // brightness level 0-9
void PCRender_SetScreenSize(uint32_t width, uint32_t height);
void PCTEX_ReleaseForModeChange();
void PCTEX_ModeChanged();

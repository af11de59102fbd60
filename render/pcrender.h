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

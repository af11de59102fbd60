// Sound banks and voices.
#pragma once

#include <cstdint>

#include "core/config/cfg.h"  // SfxLevel, MovieLevel, VoiceLevel, MonoSound

void DCSFX_Init();
void DCSFX_LoadGlobalBank(const char* pName);
void DCSFX_FreeLevelBank();
void DCSFX_ClearReverb();
void DCSFX_ClearPause();
void DCSFX_StopAll();
void SFX_Off();

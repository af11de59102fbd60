// Sound banks and voices.
#pragma once

#include <cstdint>

// Declares sound calls that return nothing, and four settings that cfg.h declares too, so their
// types must match.
extern int16_t SfxLevel;  // 16384 = full
extern int16_t MovieLevel;
extern int16_t VoiceLevel;
extern uint8_t MonoSound;

void DCSFX_Init();
void DCSFX_LoadGlobalBank(const char* pName);
void DCSFX_FreeLevelBank();
void DCSFX_ClearReverb();
void DCSFX_ClearPause();
void DCSFX_StopAll();
void SFX_Off();

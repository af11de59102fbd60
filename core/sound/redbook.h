// The console-style stream interface the speech service plays through; each call forwards to the
// stream player (the handle argument is ignored: there is one stream).
#pragma once

#include <cstdint>

constexpr int32_t REDBOOK_FINISHED = 4;

void Redbook_Init();
void Redbook_Serve();
bool Redbook_StartItem(int32_t handle, int32_t ignored, int32_t item);
void Redbook_Stop(int32_t handle);
void Redbook_SetVolume(int32_t handle, int32_t volume);
void Redbook_Pause(int32_t handle, int32_t pause);
int32_t Redbook_GetStatus(int32_t handle);  // REDBOOK_FINISHED when the stream has ended, else 0

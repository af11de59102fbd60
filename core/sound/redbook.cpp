// The console-style stream interface over the stream player.
#include "core/sound/redbook.h"

#include "core/sound/music.h"

void Redbook_Init() { Music_InitSound(); }
void Redbook_Serve() { Music_Pump(); }
bool Redbook_StartItem(int32_t, int32_t, int32_t item) { return Music_Play(item); }
void Redbook_Stop(int32_t) { Music_Stop(); }
void Redbook_SetVolume(int32_t, int32_t volume) { Music_SetVolume(volume); }
void Redbook_Pause(int32_t, int32_t pause) { Music_Pause(pause); }
int32_t Redbook_GetStatus(int32_t) { return Music_IsFinished() ? REDBOOK_FINISHED : 0; }

// The DirectSound layer under the sound banks: its start and stop with the display's sound object.
#pragma once

void DXSOUND_Init();
void DXSOUND_Shutdown();

// PC movies: full-screen streams from the media archive (or loose files), decoded into an off-screen
// surface the size of the back buffer and presented one frame at a time. Main-thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/file/pcmovie_mount.h"
#include "platform/bink.h"
#include "platform/display.h"

extern std::unique_ptr<IPlatBink> MovieStream;      // null when no movie is open
extern uint8_t MovieFile;                           // the stream reads a locked view of Media.pkr
extern std::unique_ptr<IPlatSurface> MovieSurface;  // released at every close
extern int32_t MovieSurfaceType;                    // its bits per pixel; 0 when unsupported or none
extern uint32_t MovieFramesShown;                   // frames presented since the open

void PCMOVIE_SetVolume(int32_t volume);  // 0 .. 255
bool PCMOVIE_Open(const char* pName, int32_t fullScreen);
// Shows the current frame when it is due (*pShown then set); false once the last frame has been shown
// or the stream cannot be read (the movie is then closed), true otherwise.
bool PCMOVIE_Frame(bool* pShown = nullptr);
// Closes the stream, gives the media archive back and releases the surface; nothing when none is open.
void PCMOVIE_Close();

// The media archive Media.pkr, found in the current folder or on the game's CD, mounted beside data.pkr
// by the PC file layer.
#pragma once

#include <cstdint>

#include "core/archive/pkr.h"
#include "core/file/hostfs.h"

// Main-thread only, from mount to unmount.
extern PKR_HANDLE MediaArchive;               // null when not mounted
extern char CdMediaFolder[HOSTFS_PATH_SIZE];  // the media folder on CD; "C:" when no drive holds it
extern uint8_t MediaInCurrentFolder;          // Media.pkr lies in the current folder

// Looks for the media: the CD drive holding the game (there are no drive letters on this host, so no
// drive is found), then Media.pkr in the current folder.
void PCMOVIE_FindCDDrive();
void PCMOVIE_MountMedia();
void PCMOVIE_UnmountMedia();

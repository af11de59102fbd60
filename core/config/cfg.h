// The configuration file Vantor.cfg and the display device named in the registry.
#pragma once

#include <cstdint>

constexpr uint32_t CFG_FILE_SIZE = 252;
constexpr int CFG_BINDINGS = 11;  // actions with the masks 1 << 0 to 1 << 10
constexpr const char* CFG_FILE_NAME = "Vantor.cfg";
constexpr const char* CFG_REGISTRY_KEY = "HKEY_LOCAL_MACHINE\\Software\\Corbanic\\Vantor";

// The settings the file holds. The display layer and the sound layers read them; they live here
// because the file is read before either exists. Main thread only.
extern uint32_t ConfigWidth, ConfigHeight, ConfigDepth;
extern uint8_t SoftRenderMode;      // the software rasteriser draws
extern int32_t BrightnessLevel;     // 0..9, indexes the gamma table
extern int32_t DisplayDeviceIndex;  // -1 when the registry names none
// The live audio levels, the low halves of GameState's stored words.
extern int16_t SfxLevel;  // 16384 = full
extern int16_t MovieLevel;
extern int16_t VoiceLevel;
extern uint8_t MonoSound;
extern char ConfigDeviceName[128];

// Reads the file; a missing, short or refused file (only a regular file is read) gives its fields the
// values they take when the file is missing.
void Cfg_Read();
// Writes the whole file through a temporary file renamed over it; on any failure the old file stays
// as it was and the settings stay in memory for the run.
void Cfg_Write();
// The folder the file is read from and written to; null or empty (the start) is the current folder.
// For tools and tests that must not change the current folder.
void Cfg_SetFolder(const char* pFolder);
const char* Cfg_Folder();  // "." for the current folder
void Cfg_CheckDisplayDevice(const char* pFileName);

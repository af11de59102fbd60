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

void Cfg_Read();
void Cfg_Write();
void Cfg_CheckDisplayDevice(const char* pFileName);

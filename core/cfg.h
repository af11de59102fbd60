// The configuration file Vantor.cfg and the display device named in the registry.
#pragma once

#include <cstdint>

constexpr uint32_t CFG_FILE_SIZE = 252;
constexpr int CFG_BINDINGS = 11;  // actions with the masks 1 << 0 to 1 << 10
constexpr const char* CFG_FILE_NAME = "Vantor.cfg";
constexpr const char* CFG_REGISTRY_KEY = "HKEY_LOCAL_MACHINE\\Software\\Corbanic\\Vantor";

extern uint32_t ConfigWidth, ConfigHeight, ConfigDepth;
extern char ConfigDeviceName[128];

void Cfg_Read();
void Cfg_Write();
void Cfg_CheckDisplayDevice(const char* pFileName);

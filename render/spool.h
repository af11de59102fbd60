// The Spool resource manager: model files loaded into regions.
#pragma once

#include <cstdint>

constexpr int MAXPSXS = 40;

extern uint8_t HeroRegion;
extern int32_t ArmourRegion;
extern uint8_t ItemsRegion;
extern int32_t RingRegion;
extern int32_t GrenadeExplosionRegion, FireRingRegion, XenBurnRegion, FireDomeRegion;

void Spool_Init();
int32_t Spool_PSX(const char* pName, int32_t flags);  // region index, -1 on failure
void Spool_SetResident(int32_t region, bool resident);
void Spool_Poll();
void Spool_ClearNonResidentRegions();

// The reload after a display-mode change, and the software renderer's own model file.
void Spool_RestoreAll();
int32_t Spool_FindPSX(const char* pName);  // region index, -1 when not loaded
void Spool_UnloadPSX(const char* pName);

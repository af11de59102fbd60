// The console backup layer: which backup drives are ready, and the waits that end each access.
#pragma once

#include <cstdint>

#include "core/save/pcbackup.h"

constexpr uint32_t BACKUP_READY_TICKS = 120;

extern uint8_t DriveReady[PCBACKUP_DRIVES];
extern uint8_t BackupStarted;

void Backup_Init();
void Backup_OnInit();
int Backup_OnDriveStatus(int drive, int kind, int flag);
void Backup_Exit();
bool Backup_WaitReady();
int32_t Backup_FindDrive();  // 0, or -1 when no drive answers
bool Backup_WaitOperation(int drive, uint32_t tickLimit);
// End an access with a pause of the given ticks.
void Backup_EndAccessOk(int drive, uint32_t ticks);
void Backup_EndAccessFailed(int drive, uint32_t ticks);
SBackupDate Backup_GetDate();

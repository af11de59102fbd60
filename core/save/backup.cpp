// The backup layer over the PC drives: every drive is ready at once and every operation has finished
// when its call returns, so the waits end immediately; the pauses that end an access remain.
#include "core/save/backup.h"

#include <cstring>

#include "core/system/pctimer.h"
#include "core/system/sys.h"

uint8_t DriveReady[PCBACKUP_DRIVES];
uint8_t BackupStarted = 0;

namespace {
constexpr int DRIVE_CONNECTED = 1;
constexpr int DRIVE_REMOVED = 2;

bool DriveIsReady(int drive) { return drive >= 0 && drive < PCBACKUP_DRIVES && DriveReady[drive]; }
}  // namespace

void Backup_Init() {
    if (BackupStarted) Sys_Assert("card already initialized");
    std::memset(DriveReady, 0, sizeof DriveReady);
    if (PCBACKUP_Init(Backup_OnInit) != 0) Sys_Assert("bu init failed");
    BackupStarted = 1;
}

void Backup_OnInit() { PCBACKUP_ReportDrives(Backup_OnDriveStatus); }

int Backup_OnDriveStatus(int drive, int kind, int flag) {
    if (drive < 0 || drive >= PCBACKUP_DRIVES) return 0;
    if (kind == DRIVE_CONNECTED && flag == 0) DriveReady[drive] = 1;
    if (kind == DRIVE_REMOVED) DriveReady[drive] = 0;
    return 0;
}

void Backup_Exit() {
    Sys_Assert("Shutting down backup subsystem");
    BackupStarted = 0;
}

bool Backup_WaitReady() { return true; }

int32_t Backup_FindDrive() { return 0; }

bool Backup_WaitOperation(int drive, uint32_t) { return DriveIsReady(drive); }

void Backup_EndAccessOk(int, uint32_t ticks) { Utils_WaitTicks(ticks); }

void Backup_EndAccessFailed(int, uint32_t ticks) { Utils_WaitTicks(ticks); }

SBackupDate Backup_GetDate() { return SBackupDate{}; }

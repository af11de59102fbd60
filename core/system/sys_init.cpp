// Hardware start and stop of the system layer, and the work buffer under the game heap.
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/services.h"
#include "core/system/sys.h"

SUpperServices UpperServices = {};

uint8_t* WorkBuffer = nullptr;

bool Sys_Init() {
    Sys_InitHardware();
    WorkBuffer = static_cast<uint8_t*>(Sys_Malloc(SYS_WORKBUFFER_SIZE));
    if (!WorkBuffer) {
        Sys_Assert("Out of system memory.");
        return false;
    }
    Math_BuildSinCosTable();
    return true;
}

void Sys_InitHardware() {
    Sys_ResetTracking();
    if (UpperServices.mpInitInput) UpperServices.mpInitInput();
    PkrFile_Mount();
}

void Sys_Shutdown() { Sys_ShutdownHardware(); }

void Sys_ShutdownHardware() {
    File_Exit();  // the file API's open file and buffer go before the archive they read
    PkrFile_Unmount();
    if (UpperServices.mpShutdownInput) UpperServices.mpShutdownInput();
    // The work buffer is the heap's own, not a block the game left: it goes before the leak report.
    if (WorkBuffer) {
        Mem_Shutdown();
        Sys_Free(WorkBuffer);
        WorkBuffer = nullptr;
    }
    Sys_ReportLeaks();
}

// Display start-up and shutdown: the order of the steps, the sound and input objects, the release of the
// display and the fatal exit that every failed display call ends in.
#include "D3d/dxinit.h"

#include <cstdlib>

#include "D3d/dxerror.h"
#include "D3d/dxinit_internal.h"
#include "D3d/dxpoly.h"
#include "D3d/dxsound.h"
#include "core/system/sys.h"
#include "platform/output.h"
#include "render/model.h"
#include "render/pcrender.h"

uint8_t HasHardware3D = 0;
int32_t DXWindowWidth = 640, DXWindowHeight = 480;
int32_t DXRenderWidth = 640, DXRenderHeight = 480;
uint32_t DisplayWidth = 640, DisplayHeight = 480, DisplayDepth = 0;

std::unique_ptr<IPlatDisplay> DXDirectDraw;
std::unique_ptr<IPlatSurface> DXPrimary;
IPlatSurface* DXBackBuffer = nullptr;
std::unique_ptr<IPlatSurface> DXZBuffer;
IPlatDisplay* DXDirect3D = nullptr;
std::unique_ptr<IPlatDevice3D> DXDevice;
SPlatDeviceCaps DXDeviceCaps;
SDXSoundObject* DXDirectSound = nullptr;
SDXInputObject* DXDirectInput = nullptr;
PlatWindowId DXWindow = 0;

namespace {
void ExitWithStdExit(int status) { std::exit(status); }

DXExitFunction ExitFunction = ExitWithStdExit;
bool ExitTaken = false;  // only the first exit of a run counts (the test seam comes back)
bool InFatalExit = false;

void ReleaseSound() {
    DXINIT_ReleaseSoundObject(DXDirectSound);
    DXDirectSound = nullptr;
}

void StartSound() {
    PlatResult result = DXINIT_CreateSoundObject(DXDirectSound);
    if (result != PLAT_OK) DXINIT_ReportDSError(result, DXERROR_FILE_DXINIT, __LINE__);
    if (Plat_Failed(result) || !DXDirectSound) {
        DXDirectSound = nullptr;  // no sound device: the game runs silent
        return;
    }
    result = DXINIT_SoundSetExclusive(DXDirectSound, DXWindow);
    if (result == PLAT_OK) result = DXINIT_SoundGetCaps(DXDirectSound);
    if (result != PLAT_OK) {
        DXINIT_ReportDSError(result, DXERROR_FILE_DXINIT, __LINE__);
        if (Plat_Failed(result)) {
            DXSOUND_Shutdown();
            ReleaseSound();
            return;
        }
    }
    DXSOUND_Init();
}
}  // namespace

int DXINIT_ExitStatus(PlatResult code) {
    int status = int(uint32_t(code) & 0xFF);
    return status != 0 ? status : 1;
}

DXExitFunction DXINIT_SetExitFunction(DXExitFunction pExit) {
    DXExitFunction previous = ExitFunction;
    ExitFunction = pExit ? pExit : ExitWithStdExit;
    ExitTaken = false;
    return previous;
}

void DXInit_ExitNow(PlatResult code) {
    if (ExitTaken) return;
    ExitTaken = true;
    Plat_OutputF(EOutput::Error, "vantor: fatal display error %s (%08x)\n", DXError_D3DText(code), unsigned(code));
    ExitFunction(DXINIT_ExitStatus(code));
}

void DXINIT_FatalExit(PlatResult code) {
    // A failure met while releasing for the exit ends the program at once.
    if (!InFatalExit) {
        InFatalExit = true;
        DXINIT_Shutdown();
        InFatalExit = false;
    }
    DXInit_ExitNow(code);
}

bool DXInit_Failed(PlatResult result, int32_t line) {
    if (result == PLAT_OK) return false;
    DXINIT_ReportD3DError(result, DXERROR_FILE_DXINIT, line);
    if (!Plat_Failed(result)) return false;
    DXINIT_FatalExit(result);
    return true;
}

PlatResult DXInit_Fill(IPlatSurface* pSurface, uint32_t argb) {
    PlatResult result = pSurface->ColourFill(argb, true);
    if (result == PLATERR_SURFACELOST) {
        result = pSurface->Restore();
        if (result == PLAT_OK) result = pSurface->ColourFill(argb, true);
    }
    return result;
}

void DXInit_SetDisplaySize(uint32_t width, uint32_t height) {
    DisplayWidth = width;
    DisplayHeight = height;
    DXWindowWidth = DXRenderWidth = int32_t(width);
    DXWindowHeight = DXRenderHeight = int32_t(height);
    PCRender_SetScreenSize(width, height);
}

bool DXInit_DropZBuffer() {
    if (!DXZBuffer) return true;
    PlatResult result = DXBackBuffer ? DXBackBuffer->DetachDepthBuffer(DXZBuffer.get()) : PLAT_OK;
    DXZBuffer.reset();
    return !DXInit_Failed(result, __LINE__);
}

bool DXINIT_ReleaseDisplay(bool all) {
    DXDevice.reset();
    // Only the surfaces that exist: a release on the way out may come before the chain was made.
    for (IPlatSurface* pSurface : {DXPrimary.get(), DXBackBuffer}) {
        if (!pSurface) continue;
        PlatResult result = DXInit_Fill(pSurface, 0xFF000000);
        if (result != PLAT_OK) {
            DXINIT_ReportD3DError(result, DXERROR_FILE_DXINIT, __LINE__);
            if (Plat_Failed(result)) {
                DXInit_ExitNow(result);
                return false;
            }
        }
    }
    if (all) {
        DXBackBuffer = nullptr;
        DXPrimary.reset();
        DXZBuffer.reset();
    }
    DXDirect3D = nullptr;
    if (all) DXDirectDraw.reset();
    return true;
}

void DXINIT_Init(uint32_t window, void* pInstance, uint32_t flags) {
    DXWindow = window;
    Model_BuildColourTable(1.0f);
    PCRender_BuildGamma(BrightnessLevel);
    DXInit_SetDisplaySize(uint32_t(DXRenderWidth), uint32_t(DXRenderHeight));  // as the program entry set it

    if (!DXINIT_CreateDisplay()) return;
    EDXDevice device = DXINIT_CreateDevice(flags);
    if (device == EDXDevice::RetryAt16) {
        // The display stays at 16 bits, and so does the recorded depth.
        if (!DXINIT_ReleaseDisplay(true)) return;
        DisplayDepth = 16;
        if (!DXINIT_CreateDisplay()) return;
        device = DXINIT_CreateDevice(flags);  // at 16 bits it makes the device or fails
    }
    if (device == EDXDevice::Failed) return;
    if (SoftRenderMode || !DXZBuffer) flags &= ~2u;

    StartSound();

    PlatResult result = DXINIT_CreateInputObject(pInstance, DXDirectInput);
    if (result != PLAT_OK) {
        DXINIT_ReportDIError(result, DXERROR_FILE_DXINIT, __LINE__);
        if (Plat_Failed(result)) {
            DXDirectInput = nullptr;
            DXINIT_FatalExit(result);
            return;
        }
    }

    DXPOLY_SetDefaultStates(flags);
}

void DXINIT_Shutdown() {
    DXPOLY_Release();
    DXINIT_ReleaseDisplay(true);
    DXSOUND_Shutdown();
    ReleaseSound();
    DXINIT_ReleaseInputObject(DXDirectInput);
    DXDirectInput = nullptr;
}

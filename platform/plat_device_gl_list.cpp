// Which 3D devices this machine lists: the OpenGL device as the T&L HAL and HAL devices when a context
// can be made, else only the RGB device (as a machine without 3D hardware has it); the reference
// device alone on the null backend or when VANTOR_DEVICE=reference asks for it.
#include <string>

#include "platform/display.h"
#include "platform/output.h"
#include "platform/plat_device_gl_internal.h"
#include "platform/plat_internal.h"
#include "platform/startup.h"

bool Plat_GlDriverProfile(SPlatDriverProfile& out) {
    out = Plat_DefaultDriverProfile();
    std::erase_if(out.mDevices3D, [](const SPlatDevice3DInfo& d) { return d.mKind != EPlatDevice3DKind::Rgb; });
    if (!PlatGl_Acquire()) return false;
    const std::string renderer = std::string("OpenGL 3.3 core, ") + PlatGl_Renderer();
    out.mDevices3D.push_back({EPlatDevice3DKind::Hal, "OpenGL HAL", renderer});
    out.mDevices3D.push_back({EPlatDevice3DKind::TnLHal, "OpenGL T&L HAL", renderer});
    for (EPlatDevice3DKind kind : {EPlatDevice3DKind::Hal, EPlatDevice3DKind::TnLHal})
        out.mDepthFormats[static_cast<size_t>(kind)] = {Plat_FormatDepth(16, 0), Plat_FormatDepth(24, 0)};
    out.mHalOnGl = true;
    return true;
}

namespace {
SPlatDriverProfile DeviceProfile() {
    if (Plat_EnvWantsNull()) return Plat_DefaultDriverProfile();
    if (Plat_EnvWantsReferenceDevice()) {
        Plat_Output(EOutput::Error, "3D device: the reference device (VANTOR_DEVICE=reference)\n");
        return Plat_DefaultDriverProfile();
    }
    SPlatDriverProfile p;
    if (Plat_GlDriverProfile(p))
        Plat_OutputF(EOutput::Error, "3D device: OpenGL (%s)%s\n", PlatGl_Renderer(),
                     PlatGl_InWindow() ? ", in the window" : ", offscreen");
    else
        Plat_Output(EOutput::Error, "3D device: no OpenGL context, the reference device (RGB) only\n");
    return p;
}
}  // namespace

SPlatDriverProfile Plat_MachineDriverProfile() {
    SPlatDriverProfile p = DeviceProfile();
    std::vector<SPlatModeSize> sizes;
    Plat_Window().DisplayModeSizes(sizes);
    Plat_AddModeSizes(p, sizes);
    return p;
}

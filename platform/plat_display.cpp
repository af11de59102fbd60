// The display factory and the driver profile in force.
#include "platform/device3d.h"
#include "platform/display.h"

namespace {
struct SProfileState {
    SPlatDriverProfile mProfile = Plat_DefaultDriverProfile();
    std::vector<std::string> mLog;
};
SProfileState& ProfileState() {
    static SProfileState s;
    return s;
}
}  // namespace

void Plat_SetDriverProfile(const SPlatDriverProfile& profile) {
    ProfileState().mProfile = profile;
    ProfileState().mLog.clear();
}
const SPlatDriverProfile& Plat_DriverProfile() { return ProfileState().mProfile; }
void Plat_LoseAllSurfaces() {}
const std::vector<std::string>& Plat_CallLog() { return ProfileState().mLog; }
void Plat_ClearCallLog() { ProfileState().mLog.clear(); }

PlatResult Plat_EnumDisplayDevices(std::vector<SPlatDisplayDeviceInfo>& out) {
    out = ProfileState().mProfile.mDisplayDevices;
    return PLAT_OK;
}

PlatResult Plat_CreateDisplay(const SPlatGuid&, std::unique_ptr<IPlatDisplay>& pOut) {
    pOut.reset();
    return PLATERR_NODIRECTDRAWHW;
}

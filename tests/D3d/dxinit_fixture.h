// The display start-up under test: a scripted driver profile on the null display with the recording
// device, the fatal exit caught by the test seam, and the display settings back at their start values.
#pragma once

#include <cstring>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/util/stublog.h"
#include "render/pcrender.h"
#include "tests/fixtures/trace_capture.h"

class CDXInitTest : public ::testing::Test {
protected:
    static inline std::vector<int> sExits;
    static void RecordExit(int status) { sExits.push_back(status); }

    CTraceCapture mCapture;

    void SetUp() override {
        sExits.clear();
        DXINIT_SetExitFunction(RecordExit);
        SoftRenderMode = 0;
        BrightnessLevel = 4;
        DisplayDeviceIndex = -1;
        HasHardware3D = 0;
        ZBufferOn = false;  // the polygon layer's state, set by its defaults after each device
        DXRenderWidth = DXWindowWidth = 640;
        DXRenderHeight = DXWindowHeight = 480;
        DisplayWidth = 640;
        DisplayHeight = 480;
        DisplayDepth = 0;
        Install(Profile());
    }

    void TearDown() override {
        DXINIT_Shutdown();
        DXINIT_SetExitFunction(nullptr);
        Stub_StopRecording();
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
        SoftRenderMode = 0;
        BrightnessLevel = 4;
        HasHardware3D = 1;
    }

    // The plain machine with the recording device.
    static SPlatDriverProfile Profile() {
        SPlatDriverProfile p = Plat_DefaultDriverProfile();
        p.mDevice = EPlatDeviceImpl::Recording;
        return p;
    }
    static SPlatDriverProfile SoftwareOnly() {
        SPlatDriverProfile p = Profile();
        p.mDevices3D = {{EPlatDevice3DKind::Rgb, "RGB Emulation", "Software rasteriser"}};
        return p;
    }
    static void Install(const SPlatDriverProfile& p) {
        Plat_SetDriverProfile(p);
        Stub_StartRecording();
    }
    static void ClearLogs() {
        Plat_ClearCallLog();
        Stub_StartRecording();
    }

    void Init() { DXINIT_Init(1, nullptr, 2); }

    // The draw back end's gamma ramp is the one of this brightness level.
    static bool GammaRampIs(int32_t level) {
        uint8_t seen[256];
        std::memcpy(seen, GammaRamp, sizeof seen);
        PCRender_BuildGamma(level);
        return std::memcmp(seen, GammaRamp, sizeof seen) == 0;
    }

    // Lines of the call log that start with the text.
    static std::vector<std::string> Logged(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : Plat_CallLog())
            if (line.starts_with(prefix)) out.push_back(line);
        return out;
    }
    // The display layer's calls with the surface numbers counted from 1 in the order they first
    // appear, so a log reads the same whichever tests ran before. The state calls of the polygon
    // layer's defaults, sent after every device, are left out: its own tests check them.
    static std::vector<std::string> NumberedLog() {
        std::map<std::string, int> numbers;
        std::vector<std::string> out;
        std::regex id("#[0-9]+");
        for (const std::string& line : Plat_CallLog()) {
            if (line.starts_with("SetRenderState ") || line.starts_with("SetTextureStageState ")) continue;
            std::string text;
            auto last = line.cbegin();
            for (std::sregex_iterator it(line.begin(), line.end(), id), end; it != end; ++it) {
                text.append(last, line.cbegin() + it->position());
                auto [entry, fresh] = numbers.try_emplace(it->str(), int(numbers.size()) + 1);
                text += "#" + std::to_string(entry->second);
                last = line.cbegin() + it->position() + it->length();
            }
            text.append(last, line.cend());
            out.push_back(text);
        }
        return out;
    }
    static size_t Stubbed(const std::string& name) {
        return size_t(std::count(Stub_Log().begin(), Stub_Log().end(), name));
    }
};

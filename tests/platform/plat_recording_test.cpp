// The recording device: one log line per display and device call, with arguments and failure codes.
#include <gtest/gtest.h>

#include "platform/device3d.h"
#include "platform/display.h"
#include "tests/fixtures/display_rig.h"

namespace {
// Compares the recording device's log, line by line and in call order, with the expected text for
// a display's set-up and for device calls. The log and the driver profile outlive a single rig, so
// the recording tests put the default profile back once their rig is gone, and the last test shows
// that the reference device leaves the log empty.
SPlatDriverProfile Recording() {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    p.mDevice = EPlatDeviceImpl::Recording;
    return p;
}

TEST(RecordingDevice, LogsTheSetUpOfADisplay) {
    {
        CDisplayRig rig(640, 480, 16, true, Recording());
        ASSERT_TRUE(rig.Ok());
        const std::vector<std::string> want = {
            "CreateDisplay 00000000000000000000000000000000",
            "SetCooperativeLevel 0 00000011",
            "SetDisplayMode 640x480x16 0",
            "CreateFlippingPrimary #1 #2",
            "GetBackBuffer #1 #2",
            "EnumDepthFormats HAL",
            "CreateDepthBuffer 640x480 Z16 #3",
            "AttachDepthBuffer #2 #3",
            "CreateDevice3D HAL #2 depth #3",
        };
        std::vector<std::string> log = Plat_CallLog();
        // Surface ids count over the whole run; compare them relative to the first one.
        ASSERT_EQ(log.size(), want.size());
        // Takes the first id from the CreateFlippingPrimary line: if that reads #7, base is 6 and
        // the expected #1, #2 and #3 stand for #7, #8 and #9.
        const std::string first =
            log[3].substr(log[3].find('#'), log[3].find(' ', log[3].find('#')) - log[3].find('#'));
        const int base = std::stoi(first.substr(1)) - 1;
        for (size_t i = 0; i < want.size(); ++i) {
            std::string w = want[i];
            for (int id = 3; id >= 1; --id)
                for (size_t at; (at = w.find("#" + std::to_string(id))) != std::string::npos;)
                    w.replace(at, 2, "@" + std::to_string(id + base));
            // The ids were written with @ first so that a replaced one is not found again: with
            // base 0, turning #1 straight into #1 would never end.
            for (size_t at; (at = w.find('@')) != std::string::npos;)
                w[at] = '#';
            EXPECT_EQ(log[i], w);
        }
    }
    Plat_SetDriverProfile(Plat_DefaultDriverProfile());
}

TEST(RecordingDevice, LogsStatesTexturesAndPrimitivesWithTheirVertices) {
    {
        CDisplayRig rig(32, 32, 32, false, Recording());
        IPlatDevice3D& d = rig.Device();
        std::unique_ptr<IPlatSurface> tex;
        ASSERT_EQ(d.CreateTexture(8, 4, Plat_FormatARGB4444(), tex), PLAT_OK);
        // Drops the lines of the rig's set-up and the texture's creation, so the log starts at the
        // first state set below.
        Plat_ClearCallLog();
        d.SetRenderState(EPlatRenderState::ZEnable, 1);
        d.SetRenderState(EPlatRenderState::FogStart, 0x3DCCCCCD);  // 0.1f
        d.SetRenderState(EPlatRenderState::FogColour, 0x00FFFFFF);
        d.SetTextureStageState(0, EPlatTextureStageState::AddressU, PLATTADDRESS_WRAP);
        d.SetTexture(0, tex.get());
        d.SetTexture(0, nullptr);
        d.BeginScene();
        d.Clear(PLATCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        SPlatTLVertex v[3] = {
            {1, 2, 0.5f, 1, 0x80FF0000, 0.25f, 0.75f}, {10, 2, 0, 1, 0xFF00FF00, 1, 0}, {1, 12, 1, 0.5f, 0, 0, 1}};
        d.DrawPrimitive(EPlatPrimitive::TriangleFan, v, 3, 0);
        d.EndScene();
        // This second call has no open scene to end; it is logged all the same, with its failure
        // code after the arrow.
        d.EndScene();
        const std::string texId = "#" + std::to_string(tex->Id());
        const std::vector<std::string> want = {
            "SetRenderState ZENABLE 1",
            "SetRenderState FOGSTART 0.100000001",
            "SetRenderState FOGCOLOR 00FFFFFF",
            "SetTextureStageState 0 ADDRESSU 1",
            "SetTexture 0 " + texId,
            "SetTexture 0 null",
            "BeginScene",
            "Clear TARGET FF000000 1 0",
            "DrawPrimitive FAN 3 0 | 1 2 0.5 1 80FF0000 0.25 0.75 | 10 2 0 1 FF00FF00 1 0 | 1 12 1 0.5 00000000 0 1",
            "EndScene",
            "EndScene -> 887602F9",
        };
        EXPECT_EQ(Plat_CallLog(), want);
    }
    Plat_SetDriverProfile(Plat_DefaultDriverProfile());
}

TEST(RecordingDevice, TheReferenceDeviceLogsNothing) {
    // Set here so that the test does not depend on the profile an earlier one left.
    Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    CDisplayRig rig(32, 32, 16, false);
    rig.Device().BeginScene();
    rig.Device().EndScene();
    EXPECT_TRUE(Plat_CallLog().empty());
}
}  // namespace

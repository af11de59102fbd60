// The display start-up and a mode change on a machine whose HAL devices are the OpenGL device: the
// same display and device calls as on the reference device, the frame drawn through it, and the
// software fallback when no OpenGL context can be made.
#include "D3d/dxpoly.h"
#include "platform/plat_device_gl_internal.h"
#include "tests/D3d/dxinit_fixture.h"

namespace {
class CDXInitGlTest : public CDXInitTest {
protected:
    static SPlatDriverProfile GlMachine() {
        SPlatDriverProfile p;
        EXPECT_TRUE(Plat_GlDriverProfile(p)) << "no OpenGL context (EGL surfaceless, Mesa)";
        p.mDevice = EPlatDeviceImpl::Recording;
        return p;
    }
    // Start-up, one cleared frame and a mode change to 800 x 600 x 32: the call log of each part.
    static std::vector<std::vector<std::string>> Run(const SPlatDriverProfile& profile) {
        std::vector<std::vector<std::string>> parts;
        SoftRenderMode = 0;
        HasHardware3D = 0;
        DXRenderWidth = DXWindowWidth = 640;
        DXRenderHeight = DXWindowHeight = 480;
        DisplayWidth = 640;
        DisplayHeight = 480;
        DisplayDepth = 0;
        Install(profile);
        DXINIT_Init(1, nullptr, 2);
        parts.push_back(NumberedLog());
        ClearLogs();
        DXINIT_ChangeMode(800, 600, 32, 0, 4);
        parts.push_back(NumberedLog());
        DXINIT_Shutdown();
        return parts;
    }
};

TEST_F(CDXInitGlTest, StartUpAndModeChangeMakeTheSameCallsAsOnTheReferenceDevice) {
    SPlatDriverProfile reference = Profile();
    SPlatDriverProfile gl = GlMachine();
    // The same listing apart from the device that draws (the OpenGL profile adds the T&L HAL device and
    // a 24-bit depth format, which the start-up passes over for the HAL device and a 16-bit one).
    const auto onReference = Run(reference);
    const auto onGl = Run(gl);
    EXPECT_EQ(onGl, onReference);
    EXPECT_TRUE(sExits.empty());
    EXPECT_TRUE(mCapture.Saw("D3D Device: OpenGL 3.3 core, "));
    EXPECT_TRUE(mCapture.Saw("Got ZBuffer: 24\n"));
    EXPECT_TRUE(mCapture.Saw("ZBuffer: 16\n"));
}

TEST_F(CDXInitGlTest, TheOpenGLDeviceClearsTheFrame) {
    Install(GlMachine());
    Init();
    ASSERT_TRUE(sExits.empty());
    EXPECT_EQ(HasHardware3D, 1);
    EXPECT_EQ(SoftRenderMode, 0);
    EXPECT_EQ(DXDeviceCaps.mKind, EPlatDevice3DKind::Hal);
    ASSERT_EQ(DXDevice->Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), PLAT_OK);
    SPlatLock lock;
    ASSERT_EQ(DXBackBuffer->Lock(lock, true, true), PLAT_OK);
    uint16_t first = 0, last = 0;
    std::memcpy(&first, lock.mpPixels, 2);
    std::memcpy(&last, lock.mpPixels + (lock.mHeight - 1) * lock.mPitch + (lock.mWidth - 1) * 2, 2);
    DXBackBuffer->Unlock();
    EXPECT_EQ(first, 0xF800);
    EXPECT_EQ(last, 0xF800);
}

TEST_F(CDXInitGlTest, WithoutAContextTheStartUpRunsOnTheRgbDevice) {
    PlatGl_RefuseContexts(true);
    SPlatDriverProfile p;
    const bool made = Plat_GlDriverProfile(p);
    PlatGl_RefuseContexts(false);
    EXPECT_FALSE(made);
    p.mDevice = EPlatDeviceImpl::Recording;
    Install(p);
    Init();
    EXPECT_TRUE(sExits.empty());
    EXPECT_EQ(HasHardware3D, 0);
    EXPECT_EQ(SoftRenderMode, 1);
    EXPECT_EQ(DXDeviceCaps.mKind, EPlatDevice3DKind::Rgb);
    EXPECT_EQ(DXZBuffer, nullptr);
}
}  // namespace

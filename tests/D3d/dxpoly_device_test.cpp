// The polygon layer on the platform's recording device: a frame's calls as the device saw them, a
// busy back buffer in software mode, and a screenshot of what the reference device drew.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/softrend.h"
#include "tests/D3d/dxpoly_fakes.h"
#include "tests/fixtures/fixtures.h"

using Lines = std::vector<std::string>;

namespace {
// A display in 640x480x16 on the recording device: the chain, and the 3D device of the given kind.
class CDXPolyOnDevice : public CDXPolyTest {
protected:
    void Open(EPlatDevice3DKind kind, uint32_t busyLocks = 0) {
        SPlatDriverProfile profile = Plat_DefaultDriverProfile();
        profile.mDevice = EPlatDeviceImpl::Recording;
        profile.mBusyBackBufferLocks = busyLocks;
        Plat_SetDriverProfile(profile);
        ASSERT_EQ(Plat_CreateDisplay(SPlatGuid{}, mpDisplay), PLAT_OK);
        ASSERT_EQ(mpDisplay->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE), PLAT_OK);
        ASSERT_EQ(mpDisplay->SetDisplayMode(640, 480, 16, 0), PLAT_OK);
        ASSERT_EQ(mpDisplay->CreateFlippingPrimary(mpPrimary), PLAT_OK);
        IPlatSurface* pBack = nullptr;
        ASSERT_EQ(mpPrimary->GetBackBuffer(pBack), PLAT_OK);
        if (kind != EPlatDevice3DKind::Rgb) {
            ASSERT_EQ(mpDisplay->CreateDepthBuffer(640, 480, Plat_FormatDepth(16, 0), mpDepth), PLAT_OK);
            ASSERT_EQ(pBack->AttachDepthBuffer(mpDepth.get()), PLAT_OK);
        }
        ASSERT_EQ(mpDisplay->CreateDevice3D(kind, pBack, mpDevice), PLAT_OK);
        (void)DXPrimary.release();
        DXPrimary.reset(mpPrimary.get());
        DXBackBuffer = pBack;
        (void)DXDevice.release();
        DXDevice.reset(mpDevice.get());
    }
    void TearDown() override {
        CDXPolyTest::TearDown();
        mpDevice.reset();
        mpDepth.reset();
        mpPrimary.reset();
        mpDisplay.reset();
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    }
    static std::string Id(const IPlatSurface* pSurface) { return "#" + std::to_string(pSurface->Id()); }
    static Lines CallsStartingWith(std::initializer_list<const char*> prefixes) {
        Lines out;
        for (const std::string& line : Plat_CallLog())
            for (const char* prefix : prefixes)
                if (line.starts_with(prefix)) out.push_back(line);
        return out;
    }
    std::unique_ptr<IPlatDisplay> mpDisplay;
    std::unique_ptr<IPlatSurface> mpPrimary;
    std::unique_ptr<IPlatSurface> mpDepth;
    std::unique_ptr<IPlatDevice3D> mpDevice;
};
}  // namespace

TEST_F(CDXPolyOnDevice, FrameAsTheDeviceSawIt) {
    Open(EPlatDevice3DKind::Hal);
    UseMode(false, 2);
    Plat_ClearCallLog();
    DXPOLY_BeginScene();
    DXPOLY_SubmitPoly(Poly(100, 0), -1, 0, 0.5f);  // opaque: drawn at once
    DXPOLY_SubmitPoly(Poly(200, 1), -1, 0, 0.0f);  // base bucket
    DXPOLY_SubmitPoly(Poly(300, 2), -1, 0, 0.5f);
    DXPOLY_EndFrame(true);
    auto fan = [](int x) {
        std::string a = std::to_string(x), b = std::to_string(x + 10);
        return "DrawPrimitive FAN 3 0 | " + a + " 0 0.5 1 FFFFFFFF 0 0 | " + b + " 0 0.5 1 FFFFFFFF 0 0 | " + b +
               " 10 0.5 1 FFFFFFFF 0 0";
    };
    EXPECT_EQ(Plat_CallLog(), (Lines{
                                  "BeginScene",
                                  "Clear TARGET|ZBUFFER FF000000 1 0",
                                  "SetTextureStageState 0 ALPHAOP 3",
                                  fan(100),
                                  "SetRenderState SRCBLEND 5",
                                  "SetRenderState DESTBLEND 2",
                                  "SetRenderState ALPHABLENDENABLE 1",
                                  "SetRenderState ZWRITEENABLE 0",
                                  fan(300),
                                  "SetRenderState ZENABLE 0",
                                  "SetRenderState SRCBLEND 5",
                                  "SetRenderState DESTBLEND 6",
                                  "SetRenderState ALPHABLENDENABLE 1",
                                  fan(200),
                                  "SetRenderState ZENABLE 1",
                                  "EndScene",
                                  "Flip #" + std::to_string(DXPrimary->Id()) + " wait",
                              }));
}

TEST_F(CDXPolyOnDevice, SoftwareFrameWaitsForABusyBackBuffer) {
    Open(EPlatDevice3DKind::Rgb, 2);
    UseMode(true, 0);
    Plat_ClearCallLog();
    DXPOLY_BeginScene();
    DXPOLY_EndFrame(true);
    EXPECT_EQ(
        CallsStartingWith({"Lock", "Unlock", "Flip"}),
        (Lines{"Lock " + Id(DXBackBuffer) + " write nowait -> 8876021C", "Lock " + Id(DXBackBuffer) + " write wait",
               "Unlock " + Id(DXBackBuffer), "Flip " + Id(DXPrimary.get()) + " wait"}));
    EXPECT_EQ(FakeLog(), (Lines{"Soft BeginFrame 640 480 1280 0000 pixels", "Soft EndFrame"}));
    EXPECT_TRUE(Stub_Log().empty());  // neither reported nor fatal
}

TEST_F(CDXPolyOnDevice, ScreenshotOfTheDrawnFrame) {
    CTempDir dir;
    Open(EPlatDevice3DKind::Hal);
    UseMode(false, 2);
    DXPOLY_SetClearColour(0xFF0000FF);
    DXPOLY_BeginScene();
    DXPOLY_SubmitPoly(Poly(100, 0), -1, 0, 0.5f);
    DXPOLY_EndFrame(true);
    DXPOLY_SaveScreenshot();
    ByteVec shot = Fix_ReadFile("scrn0001.bmp");
    ASSERT_EQ(shot.size(), 54u + 1920 * 480);
    auto pixel = [&](size_t x, size_t y) {
        size_t at = 54 + (479 - y) * 1920 + 3 * x;
        return ByteVec(shot.begin() + static_cast<ptrdiff_t>(at), shot.begin() + static_cast<ptrdiff_t>(at + 3));
    };
    EXPECT_EQ(pixel(0, 479), (ByteVec{248, 0, 0}));      // the clear colour, blue
    EXPECT_EQ(pixel(105, 2), (ByteVec{248, 252, 248}));  // inside the white fan
    EXPECT_EQ(pixel(102, 8), (ByteVec{248, 0, 0}));      // beyond its diagonal
    EXPECT_EQ(CallsStartingWith({"Lock", "Unlock"}),
              (Lines{"Lock " + Id(DXPrimary.get()) + " read nowait", "Unlock " + Id(DXPrimary.get())}));
}

// A recording 3D device, surfaces and software rasteriser for the polygon layer's tests, and a fixture
// that puts the layer's globals back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/config/cfg.h"
#include "core/util/stublog.h"

// One line per call, shared by the device and the surfaces in call order.
inline std::vector<std::string>& FakeLog() {
    static std::vector<std::string> log;
    return log;
}
inline void FakeLogF(const char* pFormat, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, pFormat, args...);
    FakeLog().push_back(text);
}

class CFakeSurface : public IPlatSurface {
public:
    CFakeSurface(EPlatSurfaceKind kind, uint32_t width, uint32_t height, const SPlatPixelFormat& format, uint32_t id)
        : mKind(kind),
          mWidth(width),
          mHeight(height),
          mFormat(format),
          mId(id),
          mPitch(static_cast<int32_t>(width * format.mBitCount / 8 + 8)),
          mMemory(static_cast<size_t>(mPitch) * height) {}

    EPlatSurfaceKind Kind() const override { return mKind; }
    uint32_t Width() const override { return mWidth; }
    uint32_t Height() const override { return mHeight; }
    const SPlatPixelFormat& Format() const override { return mFormat; }
    uint32_t Id() const override { return mId; }
    PlatResult Lock(SPlatLock& out, bool readOnly, bool wait) override {
        FakeLogF("Lock %u%s%s", mId, readOnly ? " readonly" : "", wait ? " wait" : "");
        if (!wait && mBusyLocks > 0) {
            mBusyLocks--;
            return PLATERR_WASSTILLDRAWING;
        }
        if (mLockResult != PLAT_OK) return mLockResult;
        out = {mMemory.data(), mPitch, mWidth, mHeight, mFormat};
        return PLAT_OK;
    }
    PlatResult Unlock() override {
        FakeLogF("Unlock %u", mId);
        return mUnlockResult;
    }
    PlatResult ColourFill(uint32_t, bool) override { return PLAT_OK; }
    PlatResult Blt(IPlatSurface*, bool) override { return PLAT_OK; }
    bool IsLost() const override { return false; }
    PlatResult Restore() override { return PLAT_OK; }
    PlatResult GetBackBuffer(IPlatSurface*& pOut) override {
        pOut = nullptr;
        return PLATERR_UNSUPPORTED;
    }
    PlatResult Flip(bool wait) override {
        FakeLogF("Flip %u%s", mId, wait ? " wait" : "");
        return mFlipResult;
    }
    PlatResult AttachDepthBuffer(IPlatSurface*) override { return PLAT_OK; }
    PlatResult DetachDepthBuffer(IPlatSurface*) override { return PLAT_OK; }

    EPlatSurfaceKind mKind;
    uint32_t mWidth, mHeight;
    SPlatPixelFormat mFormat;
    uint32_t mId;
    int32_t mPitch;
    std::vector<uint8_t> mMemory;
    int mBusyLocks = 0;
    PlatResult mLockResult = PLAT_OK;
    PlatResult mUnlockResult = PLAT_OK;
    PlatResult mFlipResult = PLAT_OK;
};

class CFakeDevice : public IPlatDevice3D {
public:
    PlatResult GetCaps(SPlatDeviceCaps&) override { return PLAT_OK; }
    PlatResult EnumTextureFormats(std::vector<SPlatPixelFormat>&) override { return PLAT_OK; }
    PlatResult SetViewport(const SPlatViewport&) override { return PLAT_OK; }
    PlatResult BeginScene() override {
        FakeLog().push_back("BeginScene");
        return mBeginSceneResult;
    }
    PlatResult EndScene() override {
        FakeLog().push_back("EndScene");
        return mEndSceneResult;
    }
    PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override {
        FakeLogF("Clear %u %08x %g %u", flags, argb, depth, stencil);
        return PLAT_OK;
    }
    PlatResult SetRenderState(EPlatRenderState state, uint32_t value) override {
        FakeLogF("SetRenderState %s %u", Plat_RenderStateName(state), value);
        return PLAT_OK;
    }
    PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) override {
        FakeLogF("SetTextureStageState %u %s %u", stage, Plat_TextureStageStateName(state), value);
        return PLAT_OK;
    }
    PlatResult CreateTexture(uint32_t, uint32_t, const SPlatPixelFormat&, std::unique_ptr<IPlatSurface>&) override {
        return PLATERR_UNSUPPORTED;
    }
    PlatResult SetTexture(uint32_t stage, IPlatSurface* pTexture) override {
        FakeLogF("SetTexture %u %u", stage, pTexture ? pTexture->Id() : 0);
        return mSetTextureResult;
    }
    // The polygons' first x tells them apart in the tests.
    PlatResult DrawPrimitive(EPlatPrimitive, const SPlatTLVertex* pVertices, uint32_t count, uint32_t flags) override {
        FakeLogF("DrawPrimitive %g %u %u", pVertices[0].x, count, flags);
        return PLAT_OK;
    }
    PlatResult mBeginSceneResult = PLAT_OK;
    PlatResult mEndSceneResult = PLAT_OK;
    PlatResult mSetTextureResult = PLAT_OK;
};

// The display layer's report and fatal exit as recorders, so a fatal path leaves the fakes in place.
struct SFakeFailure {
    static void Report(int32_t result, const char* pSource, int32_t) {
        char text[96];
        std::snprintf(text, sizeof text, "DXINIT_ReportD3DError %s %08x", pSource, static_cast<uint32_t>(result));
        Stub_Record(text);
    }
    static void FatalExit(PlatResult result) {
        char text[64];
        std::snprintf(text, sizeof text, "DXINIT_FatalExit %08x", static_cast<uint32_t>(result));
        Stub_Record(text);
    }
};

// The software rasteriser as a recorder: the screen counts as covered after mCoverAfter polygons.
struct SFakeSoft {
    static inline int mDrawn = 0;
    static inline int mCoverAfter = 1 << 30;
    static void BeginFrame(uint16_t* pPixels, int32_t width, int32_t height, int32_t pitch, uint16_t clear) {
        FakeLogF("Soft BeginFrame %d %d %d %04x %s", width, height, pitch, clear, pPixels ? "pixels" : "null");
    }
    static void Textured(const SDXVertex* pV, uint32_t count, int32_t unused, uint32_t state, int32_t texture) {
        mDrawn++;
        FakeLogF("Soft Textured %g %u %d %02x %d", pV[0].x, count, unused, state, texture);
    }
    static void Untextured(const SDXVertex* pV, uint32_t count, int32_t unused, uint32_t state) {
        mDrawn++;
        FakeLogF("Soft Untextured %g %u %d %02x", pV[0].x, count, unused, state);
    }
    static bool Covered() { return mDrawn >= mCoverAfter; }
    static void EndFrame() { FakeLog().push_back("Soft EndFrame"); }
    static void ResetFrame() { FakeLog().push_back("Soft ResetFrame"); }
    static void Release() { FakeLog().push_back("Soft Release"); }
};

// Hardware mode with a depth buffer, base bucket 7, a 640x480 chain; the defaults sent and the log
// cleared. Everything it changes is put back.
class CDXPolyTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedSoft = DXPolySoftRasteriser;
        mSavedFailure = DXPolyFailure;
        DXPolyFailure = {SFakeFailure::Report, SFakeFailure::FatalExit};
        mSavedSoftMode = SoftRenderMode;
        DXPolySoftRasteriser = {SFakeSoft::BeginFrame, SFakeSoft::Textured,   SFakeSoft::Untextured, SFakeSoft::Covered,
                                SFakeSoft::EndFrame,   SFakeSoft::ResetFrame, SFakeSoft::Release};
        SFakeSoft::mDrawn = 0;
        SFakeSoft::mCoverAfter = 1 << 30;
        // The display layer owns these; a test lends its fakes and takes them back in TearDown.
        DXDevice.reset(&mDevice);
        DXPrimary.reset(&mPrimary);
        DXBackBuffer = &mBack;
        DisplayWidth = 640;
        DisplayHeight = 480;
        SceneOpen = false;
        ScreenshotNumber = 0;
        SceneClearColour = 0xFF000000;
        SceneClearDepth = 1.0f;
        DXPolyCount = 0;
        UseMode(false, 2);
        Stub_StartRecording();
    }
    void TearDown() override {
        DXPOLY_EndFrame(false);
        Stub_StopRecording();
        (void)DXDevice.release();
        (void)DXPrimary.release();
        DXBackBuffer = nullptr;
        SceneOpen = false;
        ScreenshotNumber = 0;
        SoftRenderMode = mSavedSoftMode;
        DXPolySoftRasteriser = mSavedSoft;
        DXPolyFailure = mSavedFailure;
        FakeLog().clear();
    }
    // Software or hardware mode with the given creation flags, defaults sent, log cleared.
    void UseMode(bool software, uint32_t flags) {
        SoftRenderMode = software;
        DXPOLY_SetDefaultStates(flags);
        DXPOLY_SetBaseBucket(7);
        FakeLog().clear();
    }
    // The next record of the buffer, a fan of `count` corners starting at x = id, facing the viewer.
    SDXPoly* Poly(float id, uint32_t blend = 0, uint32_t flags = 0, uint32_t count = 3) {
        SDXPoly* p = &DXPolyBuffer[DXPolyCount++];
        *p = {};
        p->mVertexCount = count;
        static constexpr float CORNERS[][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-2, 8}, {-3, 5}, {-3, 2}, {-2, 1}};
        for (uint32_t i = 0; i < count; i++)
            p->mVertices[i] = {id + CORNERS[i][0], CORNERS[i][1], 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
        p->SetHardwareState(blend, flags);
        p->mTextureHandle = -1;
        return p;
    }
    std::vector<std::string> Log() const { return FakeLog(); }
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const std::string& line : FakeLog())
            if (line.starts_with("DrawPrimitive") || line.starts_with("Soft Textured") ||
                line.starts_with("Soft Untextured"))
                out.push_back(line);
        return out;
    }

    CFakeDevice mDevice;
    CFakeSurface mPrimary{EPlatSurfaceKind::Primary, 640, 480, Plat_FormatRGB565(), 1};
    CFakeSurface mBack{EPlatSurfaceKind::BackBuffer, 640, 480, Plat_FormatRGB565(), 2};
    SDXSoftRasteriser mSavedSoft{};
    SDXPolyFailure mSavedFailure{};
    uint8_t mSavedSoftMode = 0;
};

// The frame's polygon buffer and ordering table: the scene bracket, the bucket of each polygon, and the
// walk that draws the table on the device (far to near) or hands it to the software rasteriser (near to
// far).
#include <algorithm>
#include <cstring>

#include "D3d/dxerror.h"
#include "D3d/dxinit.h"
#include "D3d/dxpoly.h"
#include "core/config/cfg.h"
#include "core/math/fixed.h"
#include "core/system/sys.h"
#include "platform/startup.h"
#include "render/softrend.h"

SDXPoly DXPolyBuffer[MAX_DXPOLYS];
int32_t DXPolyCount = 0;
SDXPoly* OrderingTable[OT_BUCKETS];

namespace {
bool SoftLocked = false;  // the back buffer is locked for the software frame

uint32_t FanCount(const SDXPoly& poly) { return std::min(poly.mVertexCount, DXPOLY_MAX_VERTICES); }

void PushOnBucket(SDXPoly* pPoly, int32_t bucket) {
    pPoly->mpNext = OrderingTable[bucket];
    OrderingTable[bucket] = pPoly;
}

void StageStateCached(EPlatTextureStageState state, uint32_t value, uint32_t& cache) {
    if (value == cache) return;
    DXDevice->SetTextureStageState(0, state, value);
    cache = value;
}

// Texture, blend mode, addressing and alpha operation of one polygon; the caller adds the filter.
void ApplyPolyStates(const SDXPoly& poly) {
    uint32_t flags = poly.StateFlags();
    DXPOLY_SetTexture(poly.mpTexture);
    DXPOLY_SetBlendMode(poly.BlendMode());
    StageStateCached(EPlatTextureStageState::AddressU,
                     flags & DXPOLYFLAG_WRAPU ? PLATTADDRESS_WRAP : PLATTADDRESS_CLAMP, DXPolyCache.mAddressU);
    StageStateCached(EPlatTextureStageState::AddressV,
                     flags & DXPOLYFLAG_WRAPV ? PLATTADDRESS_WRAP : PLATTADDRESS_CLAMP, DXPolyCache.mAddressV);
    StageStateCached(EPlatTextureStageState::AlphaOp,
                     flags & DXPOLYFLAG_TEXALPHA ? PLATTOP_MODULATE : PLATTOP_SELECTARG2, DXPolyCache.mAlphaOp);
}

void DrawFan(const SDXPoly& poly) {
    DXDevice->DrawPrimitive(EPlatPrimitive::TriangleFan, poly.mVertices, FanCount(poly), 0);
}

void DrawTableSoftware() {
    const SDXSoftRasteriser& soft = DXPolySoftRasteriser;
    for (int32_t bucket = 0; bucket < OT_BUCKETS; bucket++) {
        for (SDXPoly* p = OrderingTable[bucket]; p; p = p->mpNext) {
            if (p->mState & SOFTSTATE_TEXTURED)
                soft.mpDrawTextured(p->mVertices, FanCount(*p), 0, p->mState, p->mTextureHandle);
            else
                soft.mpDrawUntextured(p->mVertices, FanCount(*p), 0, p->mState);
            if (soft.mpScreenCovered()) return;
        }
    }
}

void DrawTableHardware() {
    bool switchDepth = ZBufferOn && BaseBucket > 0;
    for (int32_t bucket = OT_LAST_BUCKET; bucket >= 0; bucket--) {
        // The base bucket and the layers below it (overlays, text) go over everything.
        if (switchDepth && bucket == BaseBucket) DXDevice->SetRenderState(EPlatRenderState::ZEnable, 0);
        for (SDXPoly* p = OrderingTable[bucket]; p; p = p->mpNext) {
            ApplyPolyStates(*p);
            DXPOLY_SetFilter(p->StateFlags() & DXPOLYFLAG_POINT ? 0 : 1);
            DrawFan(*p);
        }
    }
    if (switchDepth) DXDevice->SetRenderState(EPlatRenderState::ZEnable, 1);
}
}  // namespace

int32_t DXPOLY_BucketOf(float depth, int32_t zOffset) {
    double scaled = 4096.0 * static_cast<double>(DepthScale) * static_cast<double>(depth);
    int64_t bucket = int64_t{BaseBucket} + Fixed_FloatToInt(scaled) + zOffset;
    return static_cast<int32_t>(std::clamp<int64_t>(bucket, 0, OT_LAST_BUCKET));
}

bool DXPOLY_FacesViewer(const SDXPoly& poly) {
    uint32_t count = FanCount(poly);
    if (SoftCullMode == CULL_NONE || count < 3) return true;
    const SDXVertex* v = poly.mVertices;
    auto visible = [](float c) { return SoftCullMode == CULL_CW ? c <= 0.0f : c >= 0.0f; };
    const SDXVertex& p0 = v[0];
    const SDXVertex& p1 = v[1];
    const SDXVertex& pl = v[count - 1];
    float c1 = (p1.x - p0.x) * (pl.y - p0.y) - (p1.y - p0.y) * (pl.x - p0.x);
    if (!visible(c1)) return false;
    if (count == 3) return true;
    const SDXVertex& p2 = v[2];
    const SDXVertex& p3 = v[3];
    float c2 = (p3.x - p2.x) * (p1.y - p2.y) - (p3.y - p2.y) * (p1.x - p2.x);
    return visible(c2);
}

void DXPOLY_BeginScene() {
    if (SceneOpen) Sys_Assert("nested BeginScene() calls!");
    std::fill(std::begin(OrderingTable), std::end(OrderingTable), nullptr);
    SceneOpen = true;
    if (SoftRenderMode) {
        SoftLocked = false;
        if (!DXBackBuffer) return;
        SPlatLock lock;
        if (!DXPOLY_CheckResult(DXPOLY_LockSurface(DXBackBuffer, lock, false), __LINE__) || !lock.mpPixels) return;
        SoftLocked = true;
        uint32_t c = SceneClearColour;
        auto clear565 = static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
        // Never more than the lock gives, whatever the display settings say.
        auto width = static_cast<int32_t>(std::min(DisplayWidth, lock.mWidth));
        auto height = static_cast<int32_t>(std::min(DisplayHeight, lock.mHeight));
        DXPolySoftRasteriser.mpBeginFrame(reinterpret_cast<uint16_t*>(lock.mpPixels), width, height, lock.mPitch,
                                          clear565);
        return;
    }
    if (!DXDevice) return;
    if (!DXPOLY_CheckResult(DXDevice->BeginScene(), __LINE__)) return;
    uint32_t flags = PLATCLEAR_TARGET | (ZBufferOn ? PLATCLEAR_ZBUFFER : 0);
    DXPOLY_CheckResult(DXDevice->Clear(flags, SceneClearColour, SceneClearDepth, 0), __LINE__);
}

void DXPOLY_SubmitPoly(SDXPoly* pPoly, int32_t forcedBucket, int32_t zOffset, float depth) {
    if (!SceneOpen) Sys_Assert("drawing outside scene\r\n");
    if (SoftRenderMode && !DXPOLY_FacesViewer(*pPoly)) return;
    if (forcedBucket >= 0) {
        // Past the last bucket would be past the table: refused.
        if (forcedBucket > OT_LAST_BUCKET) {
            Sys_Assert("Invalid forced slot number!");
            return;
        }
        PushOnBucket(pPoly, forcedBucket);
        return;
    }
    if (ZBufferOn && pPoly->BlendMode() == 0) {
        // The depth buffer orders opaque polygons: drawn at once, keeping the filter last applied.
        if (!DXDevice) return;
        ApplyPolyStates(*pPoly);
        DrawFan(*pPoly);
        return;
    }
    PushOnBucket(pPoly, DXPOLY_BucketOf(depth, zOffset));
}

void DXPOLY_EndFrame(bool present) {
    if (!SceneOpen) return;
    SceneOpen = false;
    if (SoftRenderMode) {
        if (SoftLocked) {
            DrawTableSoftware();
            DXPolySoftRasteriser.mpEndFrame();
            SoftLocked = false;
            if (DXBackBuffer && !DXPOLY_CheckResult(DXBackBuffer->Unlock(), __LINE__)) return;
        }
    } else if (DXDevice) {
        DrawTableHardware();
        if (!DXPOLY_CheckResult(DXDevice->EndScene(), __LINE__)) return;
    }
    if (!present) return;
    DXPOLY_Flip();
}

// Every picture the game shows comes through here, the level's, the front end's and the movies' alike:
// the one place a frame is counted and shot.
void DXPOLY_Flip() {
    Plat_WaitForVerticalBlank();
    if (DXPrimary) DXPOLY_CheckResult(DXPrimary->Flip(true), __LINE__);
    if (Plat_ScreenshotDue()) DXPOLY_SaveScreenshot();
    Plat_FrameDone();
}

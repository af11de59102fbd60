// What the 3D devices share: the classic device's states and their answers, the viewport and the
// texture checks, so that the reference and the OpenGL device take and refuse the same calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/device3d.h"
#include "platform/plat_display_internal.h"

class CPlatDeviceBase : public IPlatDevice3D {
public:
    // Power-on states as far as drawing reads them; the viewport is the whole target.
    CPlatDeviceBase(EPlatDevice3DKind kind, std::shared_ptr<SPlatSurfaceCore> pTarget);

    PlatResult GetCaps(SPlatDeviceCaps& out) override;
    PlatResult EnumTextureFormats(std::vector<SPlatPixelFormat>& out) override;
    PlatResult SetViewport(const SPlatViewport& vp) override;
    PlatResult SetRenderState(EPlatRenderState state, uint32_t value) override;
    PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) override;
    PlatResult CreateTexture(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                             std::unique_ptr<IPlatSurface>& pOut) override;
    PlatResult SetTexture(uint32_t stage, IPlatSurface* pTexture) override;

protected:
    static constexpr size_t STATES = static_cast<size_t>(EPlatRenderState::Count);
    static constexpr size_t STAGE_STATES = static_cast<size_t>(EPlatTextureStageState::Count);

    uint32_t& Rs(EPlatRenderState s) { return mStates[static_cast<size_t>(s)]; }
    uint32_t& Ts(EPlatTextureStageState s) { return mStage[static_cast<size_t>(s)]; }
    uint32_t Rs(EPlatRenderState s) const { return mStates[static_cast<size_t>(s)]; }
    uint32_t Ts(EPlatTextureStageState s) const { return mStage[static_cast<size_t>(s)]; }

    EPlatDevice3DKind mKind;
    std::shared_ptr<SPlatSurfaceCore> mpTarget;
    std::shared_ptr<SPlatSurfaceCore> mpDepth;
    std::shared_ptr<SPlatSurfaceCore> mpTexture;
    std::array<uint32_t, STATES> mStates{};
    std::array<uint32_t, STAGE_STATES> mStage{};
    SPlatViewport mViewport;
    bool mInScene = false;
    uint32_t mMaxTexture = UINT32_MAX;  // the largest texture side the device itself takes
};

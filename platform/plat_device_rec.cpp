// The recording 3D device: logs every call with its arguments and result (Plat_CallLog), then lets the
// reference device draw, so tests can assert on the calls and still look at the picture.
#include <cstring>

#include "platform/plat_display_internal.h"

namespace {
std::string StateValue(EPlatRenderState state, uint32_t value) {
    switch (state) {
        case EPlatRenderState::FogStart:
        case EPlatRenderState::FogEnd:
        case EPlatRenderState::FogDensity: {
            float f;
            std::memcpy(&f, &value, 4);
            return PlatDisp_Float(f);
        }
        case EPlatRenderState::FogColour:
        case EPlatRenderState::TextureFactor:
        case EPlatRenderState::Ambient:
        case EPlatRenderState::StencilMask:
        case EPlatRenderState::StencilWriteMask: return PlatDisp_Hex(value);
        default: return std::to_string(value);
    }
}

std::string Vertex(const SPlatTLVertex& v) {
    return PlatDisp_Float(v.x) + " " + PlatDisp_Float(v.y) + " " + PlatDisp_Float(v.z) + " " + PlatDisp_Float(v.rhw) +
           " " + PlatDisp_Hex(v.mColour) + " " + PlatDisp_Float(v.u) + " " + PlatDisp_Float(v.v);
}

class CRecordingDevice final : public IPlatDevice3D {
public:
    explicit CRecordingDevice(std::unique_ptr<IPlatDevice3D> pInner) : mpInner(std::move(pInner)) {}
    ~CRecordingDevice() override { PlatDisp_Log("ReleaseDevice3D"); }

    PlatResult GetCaps(SPlatDeviceCaps& out) override { return PlatDisp_Logged(mpInner->GetCaps(out), "GetCaps", ""); }
    PlatResult EnumTextureFormats(std::vector<SPlatPixelFormat>& out) override {
        return PlatDisp_Logged(mpInner->EnumTextureFormats(out), "EnumTextureFormats", "");
    }
    PlatResult SetViewport(const SPlatViewport& v) override {
        return PlatDisp_Logged(mpInner->SetViewport(v), "SetViewport",
                               std::to_string(v.mX) + " " + std::to_string(v.mY) + " " + std::to_string(v.mWidth) +
                                   " " + std::to_string(v.mHeight) + " " + PlatDisp_Float(v.mMinZ) + " " +
                                   PlatDisp_Float(v.mMaxZ));
    }
    PlatResult BeginScene() override { return PlatDisp_Logged(mpInner->BeginScene(), "BeginScene", ""); }
    PlatResult EndScene() override { return PlatDisp_Logged(mpInner->EndScene(), "EndScene", ""); }
    PlatResult Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) override {
        std::string what;
        if (flags & PLATCLEAR_TARGET) what += "TARGET";
        if (flags & PLATCLEAR_ZBUFFER) what += what.empty() ? "ZBUFFER" : "|ZBUFFER";
        if (flags & PLATCLEAR_STENCIL) what += what.empty() ? "STENCIL" : "|STENCIL";
        if (what.empty()) what = "0";
        return PlatDisp_Logged(
            mpInner->Clear(flags, argb, depth, stencil), "Clear",
            what + " " + PlatDisp_Hex(argb) + " " + PlatDisp_Float(depth) + " " + std::to_string(stencil));
    }
    PlatResult SetRenderState(EPlatRenderState state, uint32_t value) override {
        return PlatDisp_Logged(mpInner->SetRenderState(state, value), "SetRenderState",
                               std::string(Plat_RenderStateName(state)) + " " + StateValue(state, value));
    }
    PlatResult SetTextureStageState(uint32_t stage, EPlatTextureStageState state, uint32_t value) override {
        return PlatDisp_Logged(
            mpInner->SetTextureStageState(stage, state, value), "SetTextureStageState",
            std::to_string(stage) + " " + Plat_TextureStageStateName(state) + " " + std::to_string(value));
    }
    PlatResult CreateTexture(uint32_t width, uint32_t height, const SPlatPixelFormat& format,
                             std::unique_ptr<IPlatSurface>& pOut) override {
        PlatResult r = mpInner->CreateTexture(width, height, format, pOut);
        return PlatDisp_Logged(r, "CreateTexture",
                               std::to_string(width) + "x" + std::to_string(height) + " " +
                                   PlatDisp_FormatText(format) + (pOut ? " #" + std::to_string(pOut->Id()) : ""));
    }
    PlatResult SetTexture(uint32_t stage, IPlatSurface* pTexture) override {
        return PlatDisp_Logged(
            mpInner->SetTexture(stage, pTexture), "SetTexture",
            std::to_string(stage) + " " + (pTexture ? "#" + std::to_string(pTexture->Id()) : "null"));
    }
    PlatResult DrawPrimitive(EPlatPrimitive type, const SPlatTLVertex* pVertices, uint32_t count,
                             uint32_t flags) override {
        PlatResult r = mpInner->DrawPrimitive(type, pVertices, count, flags);
        std::string args = "FAN " + std::to_string(count) + " " + std::to_string(flags);
        for (uint32_t i = 0; pVertices && i < count; ++i)
            args += " | " + Vertex(pVertices[i]);
        return PlatDisp_Logged(r, "DrawPrimitive", args);
    }

private:
    std::unique_ptr<IPlatDevice3D> mpInner;
};
}  // namespace

std::unique_ptr<IPlatDevice3D> PlatRec_MakeDevice(std::unique_ptr<IPlatDevice3D> pInner) {
    return std::make_unique<CRecordingDevice>(std::move(pInner));
}

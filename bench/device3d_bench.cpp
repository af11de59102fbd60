// The 3D devices drawing the benchmark frame (bench_scene.h) at 640 x 480 in 5-6-5 with a 16-bit depth
// buffer: one iteration is one whole frame, clear to end of scene (on the OpenGL device until the GPU
// has finished it). The reference device beside the OpenGL device (llvmpipe on a machine without a
// GPU).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_gl_internal.h"

namespace {
// Sets up a full-screen display with a 3D device, uploads the scene's textures and draws the
// scene, so that different driver profiles can be timed on equal work. Make has to succeed before
// Draw, which relies on the textures and fixed states left by it and changes only texture,
// blending and depth writes. DeviceFrame runs both for each benchmark, with one untimed frame
// before the loop, and turns the scene's area and polygon count into rates.
struct SBenchRig {
    std::unique_ptr<IPlatDisplay> mpDisplay;
    std::unique_ptr<IPlatSurface> mpPrimary, mpDepth;
    // Not owned: it is obtained from the primary and must not be used once mpPrimary is reset.
    IPlatSurface* mpBack = nullptr;
    std::unique_ptr<IPlatDevice3D> mpDevice;
    std::vector<std::unique_ptr<IPlatSurface>> mTextures;

    // Releases children before the display that made them. The resets are explicit because members
    // would otherwise die after this body, and so after the default profile is put back. It also
    // runs after a failed Make, when some pointers are still null.
    ~SBenchRig() {
        mTextures.clear();
        mpDevice.reset();
        mpDepth.reset();
        mpPrimary.reset();
        mpDisplay.reset();
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    }

    // The bits argument sets only the display's depth; the depth buffer stays at 16 bits and the
    // textures at 4-4-4-4. The chain stops at the first failure, as later calls use the objects
    // that earlier ones filled in.
    bool Make(uint32_t bits, const SBenchScene& scene, const SPlatDriverProfile& profile) {
        Plat_SetDriverProfile(profile);
        if (Plat_CreateDisplay(SPlatGuid{}, mpDisplay) < 0 ||
            mpDisplay->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) < 0 ||
            mpDisplay->SetDisplayMode(BENCH_WIDTH, BENCH_HEIGHT, bits, 0) < 0 ||
            mpDisplay->CreateFlippingPrimary(mpPrimary) < 0 || mpPrimary->GetBackBuffer(mpBack) < 0 ||
            mpDisplay->CreateDepthBuffer(BENCH_WIDTH, BENCH_HEIGHT, Plat_FormatDepth(16, 0), mpDepth) < 0 ||
            mpBack->AttachDepthBuffer(mpDepth.get()) < 0 ||
            mpDisplay->CreateDevice3D(EPlatDevice3DKind::Hal, mpBack, mpDevice) < 0)
            return false;
        for (const auto& texels : scene.mTextures) {
            std::unique_ptr<IPlatSurface> t;
            if (mpDevice->CreateTexture(BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, Plat_FormatARGB4444(), t) < 0)
                return false;
            SPlatLock lock;
            if (t->Lock(lock, false, true) < 0) return false;
            for (uint32_t y = 0; y < BENCH_TEXTURE_SIZE; ++y)
                for (uint32_t x = 0; x < BENCH_TEXTURE_SIZE; ++x) {
                    const uint32_t c = texels[y * BENCH_TEXTURE_SIZE + x];
                    // Keeps the top four bits of each channel: 0x80E0C040 becomes 0x8EC4.
                    const uint16_t p = static_cast<uint16_t>((c >> 16 & 0xF000) | (c >> 12 & 0x0F00) |
                                                             (c >> 8 & 0x00F0) | (c >> 4 & 0x000F));
                    reinterpret_cast<uint16_t*>(lock.mpPixels + y * lock.mPitch)[x] = p;
                }
            t->Unlock();
            mTextures.push_back(std::move(t));
        }
        using RS = EPlatRenderState;
        using TS = EPlatTextureStageState;
        IPlatDevice3D& d = *mpDevice;
        d.SetRenderState(RS::CullMode, PLATCULL_NONE);
        d.SetRenderState(RS::ZEnable, 1);
        d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
        // Modulating by the diffuse alpha makes the 0x80 on the first corner of an Alpha polygon
        // count along with the texture's own alpha.
        d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_MODULATE);
        d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::MagFilter, PLATTFG_LINEAR);
        d.SetTextureStageState(0, TS::MinFilter, PLATTFN_LINEAR);
        d.SetTextureStageState(0, TS::AddressU, PLATTADDRESS_CLAMP);
        d.SetTextureStageState(0, TS::AddressV, PLATTADDRESS_CLAMP);
        return true;
    }

    // The frame as the game's draw layer would send it: states only when they change.
    void Draw(const SBenchScene& scene) {
        using RS = EPlatRenderState;
        IPlatDevice3D& d = *mpDevice;
        d.BeginScene();
        d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // Matches no texture index, so the first polygon always binds its texture.
        uint32_t texture = ~0u;
        EBenchBlend blend = EBenchBlend::Opaque;
        // The previous frame may have ended on a blended polygon. Without this reset the device
        // would disagree with the tracked Opaque value, and leading opaque polygons would be drawn
        // blended.
        d.SetRenderState(RS::AlphaBlendEnable, 0);
        d.SetRenderState(RS::ZWriteEnable, 1);
        for (const SBenchPoly& p : scene.mPolys) {
            if (p.mTexture != texture) d.SetTexture(0, mTextures[texture = p.mTexture].get());
            if (p.mBlend != blend) {
                blend = p.mBlend;
                d.SetRenderState(RS::AlphaBlendEnable, blend != EBenchBlend::Opaque);
                // Blended polygons are still tested against depth but leave it unchanged, so they
                // do not hide what is drawn after them.
                d.SetRenderState(RS::ZWriteEnable, blend == EBenchBlend::Opaque);
                d.SetRenderState(RS::SrcBlend, blend == EBenchBlend::Opaque ? PLATBLEND_ONE : PLATBLEND_SRCALPHA);
                // Both blended kinds scale the source by its alpha; Alpha then keeps 1 - alpha of
                // the target, while Additive keeps all of it.
                d.SetRenderState(RS::DestBlend, blend == EBenchBlend::Opaque  ? PLATBLEND_ZERO
                                                : blend == EBenchBlend::Alpha ? PLATBLEND_INVSRCALPHA
                                                                              : PLATBLEND_ONE);
            }
            d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mCount, 0);
        }
        d.EndScene();
    }
};

void DeviceFrame(benchmark::State& state, const SPlatDriverProfile& profile, bool gl = false) {
    const SBenchScene scene = Bench_MakeScene();
    SBenchRig rig;
    if (!rig.Make(static_cast<uint32_t>(state.range(0)), scene, profile)) {
        state.SkipWithError("display set-up failed");
        return;
    }
    rig.Draw(scene);  // a GL device makes its programs on first use
    uint32_t calls = 0;
    for (auto _ : state) {
        // The difference isolates this frame's draw calls from a running count; the counter
        // reports the last iteration's value.
        const uint32_t before = PlatGl_DrawCalls();
        rig.Draw(scene);
        calls = PlatGl_DrawCalls() - before;
        // Without the wait, the time would cover little more than queuing commands for the GPU.
        if (gl) {
            CPlatGlScope scope;
            glFinish();
        }
        benchmark::ClobberMemory();
    }
    if (gl) state.counters["draw_calls"] = calls;
    // The area is geometric, so overlapped pixels and those rejected by the depth test count too.
    state.counters["pixels_per_s"] =
        benchmark::Counter(scene.mPixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polys_per_s"] = benchmark::Counter(
        static_cast<double>(BENCH_POLYGONS) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixels_per_frame"] = scene.mPixels;
}

void BM_ReferenceDeviceFrame(benchmark::State& state) { DeviceFrame(state, Plat_DefaultDriverProfile()); }
BENCHMARK(BM_ReferenceDeviceFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_GlDeviceFrame(benchmark::State& state) {
    SPlatDriverProfile profile;
    if (!Plat_GlDriverProfile(profile)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    DeviceFrame(state, profile, true);
}
// Real time is used because the default CPU time of the calling thread would miss work done by the
// GPU or by other threads while glFinish waits.
BENCHMARK(BM_GlDeviceFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

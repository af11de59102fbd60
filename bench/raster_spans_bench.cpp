// The reference rasteriser's span loops side by side in one run: the benchmark frame (bench_scene.h)
// drawn on one thread at 640 x 480 in 5-6-5 with a 16-bit depth buffer, by the portable loop, the
// four-pixel SSE2 one and the eight-pixel AVX2 one. One iteration is one whole frame, clear to end of
// scene; per_pixel is its time over the polygons' covered pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_pctex_rig.h"
#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_ref_internal.h"
#include "platform/plat_raster.h"

namespace {
using RS = EPlatRenderState;
using TS = EPlatTextureStageState;

// Owns a display, its surfaces, a device and the scene's textures, and replays the scene on them.
// Make builds everything once and must succeed before Draw, which issues one complete frame.
// BM_RefSpanLoops picks the span loop and a single thread around the timed draws, then sets both
// back for whatever runs next.
struct SSpanRig {
    std::unique_ptr<IPlatDisplay> mpDisplay;
    std::unique_ptr<IPlatSurface> mpPrimary, mpDepth;
    // Borrowed from the flipping primary, so it is never freed here and is of use only while
    // mpPrimary lives.
    IPlatSurface* mpBack = nullptr;
    std::unique_ptr<IPlatDevice3D> mpDevice;
    std::vector<std::unique_ptr<IPlatSurface>> mTextures;

    ~SSpanRig() {
        // Members would be destroyed in this same order anyway, but only after the destructor's
        // body. Releasing them by hand makes sure that everything is gone before the driver
        // profile is set back.
        mTextures.clear();
        mpDevice.reset();
        mpDepth.reset();
        mpPrimary.reset();
        mpDisplay.reset();
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    }

    bool Make(const SBenchScene& scene) {
        // Drops the rig that earlier benchmarks may have kept before this one creates its own
        // display.
        BenchRig_DropInUse();
        Plat_SetDriverProfile(Plat_DefaultDriverProfile());
        // The chain stops at the first negative result, and its order matters: the back buffer
        // must be fetched before the depth buffer can be attached to it and the device created on
        // it. Whatever was made before a failure is released by the destructor.
        if (Plat_CreateDisplay(SPlatGuid{}, mpDisplay) < 0 ||
            mpDisplay->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) < 0 ||
            mpDisplay->SetDisplayMode(BENCH_WIDTH, BENCH_HEIGHT, 16, 0) < 0 ||
            mpDisplay->CreateFlippingPrimary(mpPrimary) < 0 || mpPrimary->GetBackBuffer(mpBack) < 0 ||
            mpDisplay->CreateDepthBuffer(BENCH_WIDTH, BENCH_HEIGHT, Plat_FormatDepth(16, 0), mpDepth) < 0 ||
            mpBack->AttachDepthBuffer(mpDepth.get()) < 0 ||
            mpDisplay->CreateDevice3D(EPlatDevice3DKind::Rgb, mpBack, mpDevice) < 0)
            return false;
        for (const auto& texels : scene.mTextures) {
            std::unique_ptr<IPlatSurface> t;
            if (mpDevice->CreateTexture(BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, Plat_FormatARGB8888(), t) < 0)
                return false;
            SPlatLock lock;
            if (t->Lock(lock, false, true) < 0) return false;
            // The source texels are packed tightly, but rows of the locked surface start mPitch
            // apart, so the row address is worked out before the cast to 32-bit texels.
            for (uint32_t y = 0; y < BENCH_TEXTURE_SIZE; ++y)
                for (uint32_t x = 0; x < BENCH_TEXTURE_SIZE; ++x)
                    reinterpret_cast<uint32_t*>(lock.mpPixels + y * lock.mPitch)[x] = texels[y * BENCH_TEXTURE_SIZE + x];
            t->Unlock();
            mTextures.push_back(std::move(t));
        }
        IPlatDevice3D& d = *mpDevice;
        // These states hold for the whole scene and are set once; Draw changes only what differs
        // between polygons. With culling off, fans of either winding are drawn.
        d.SetRenderState(RS::CullMode, PLATCULL_NONE);
        d.SetRenderState(RS::ZEnable, 1);
        d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_MODULATE);
        d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::MagFilter, PLATTFG_LINEAR);
        d.SetTextureStageState(0, TS::MinFilter, PLATTFN_LINEAR);
        d.SetTextureStageState(0, TS::AddressU, PLATTADDRESS_CLAMP);
        d.SetTextureStageState(0, TS::AddressV, PLATTADDRESS_CLAMP);
        return true;
    }

    void Draw(const SBenchScene& scene) {
        IPlatDevice3D& d = *mpDevice;
        d.BeginScene();
        d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // Matches no texture index, so the first polygon always binds its texture.
        uint32_t texture = ~0u;
        EBenchBlend blend = EBenchBlend::Opaque;
        // The previous frame may have ended on a blended polygon, so the device is brought back in
        // line with the tracked Opaque value. The blend factors can stay stale: they have no
        // effect while blending is off, and any change of mode sets them.
        d.SetRenderState(RS::AlphaBlendEnable, 0);
        d.SetRenderState(RS::ZWriteEnable, 1);
        for (const SBenchPoly& p : scene.mPolys) {
            if (p.mTexture != texture) d.SetTexture(0, mTextures[texture = p.mTexture].get());
            if (p.mBlend != blend) {
                blend = p.mBlend;
                d.SetRenderState(RS::AlphaBlendEnable, blend != EBenchBlend::Opaque);
                // Blended polygons are still tested against depth but do not write it, so they
                // cannot hide what is drawn after them.
                d.SetRenderState(RS::ZWriteEnable, blend == EBenchBlend::Opaque);
                d.SetRenderState(RS::SrcBlend, blend == EBenchBlend::Opaque ? PLATBLEND_ONE : PLATBLEND_SRCALPHA);
                // With a source alpha of 0.25, Alpha keeps 0.75 of the destination, while the
                // remaining mode keeps all of it and so only brightens.
                d.SetRenderState(RS::DestBlend, blend == EBenchBlend::Opaque  ? PLATBLEND_ZERO
                                                : blend == EBenchBlend::Alpha ? PLATBLEND_INVSRCALPHA
                                                                              : PLATBLEND_ONE);
            }
            d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mCount, 0);
        }
        d.EndScene();
    }
};

// Argument: the widest loop (EPlatRasterSpans).
void BM_RefSpanLoops(benchmark::State& state) {
    const auto spans = static_cast<EPlatRasterSpans>(state.range(0));
    static const char* const NAMES[] = {"portable", "sse2", "avx2"};
    // Relies on the enumerators running from narrowest to widest loop; NAMES is indexed in the
    // same order. The check comes before any global setting is touched.
    if (PlatRaster_BestSpans() < spans) {
        state.SkipWithError("the processor lacks this loop");
        return;
    }
    const SBenchScene scene = Bench_MakeScene();
    SSpanRig rig;
    if (!rig.Make(scene)) {
        state.SkipWithError("display set-up failed");
        return;
    }
    const uint32_t threads = PlatRef_ThreadSetting();
    // One thread keeps the figure a cost of the loop itself, without the sharing out of work.
    PlatRef_SetThreads(1);
    PlatRaster_SetSpans(spans);
    for (auto _ : state) {
        rig.Draw(scene);
        benchmark::ClobberMemory();
    }
    // Nothing returns early between the two settings and this point, so they are always put back:
    // the thread count from its saved value, the loop choice by allowing vector spans again.
    PlatRaster_SetVectorSpans(true);
    PlatRef_SetThreads(threads);
    state.SetLabel(NAMES[static_cast<int>(spans)]);
    // Seconds a covered pixel, shown with its prefix (n for ns).
    state.counters["per_pixel"] = benchmark::Counter(scene.mPixels * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The divisor behind per_pixel: a frame of 3 ms over 1,000,000 covered pixels would show as 3
    // ns.
    state.counters["pixels_per_frame"] = scene.mPixels;
}
BENCHMARK(BM_RefSpanLoops)
    ->Arg(static_cast<int64_t>(EPlatRasterSpans::Portable))
    ->Arg(static_cast<int64_t>(EPlatRasterSpans::Sse2))
    ->Arg(static_cast<int64_t>(EPlatRasterSpans::Avx2))
    ->Unit(benchmark::kMillisecond);
}  // namespace

// The reference device on one thread and on all of them, side by side: the benchmark frame, the level
// frame and the demo room, each at 640 x 480 and 1920 x 1080 in 5-6-5 with a 16-bit depth buffer. The
// level and the room are the polygons one frame of them sends to the draw back end at 640 x 480,
// stretched to the larger screen. One iteration is one whole frame, clear to end of scene; its time is
// the wall clock's, its CPU that of all the process's threads. The OpenGL device draws the same scenes
// beside it, each iteration waiting for the GPU to finish, and so does Mesa's own floor for each scene,
// the same polygons in two draw calls; Mesa's threads are LP_NUM_THREADS's, read when the context is
// made, so one run of the process has one count.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_gl_two_call.h"
#include "bench/bench_level_rig.h"
#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_gl_internal.h"
#include "platform/plat_device_ref_internal.h"
#include "platform/plat_raster.h"
#include "tests/fixtures/demo_psx.h"

namespace {
using RS = EPlatRenderState;
using TS = EPlatTextureStageState;

struct SScenePoly {
    SPlatTLVertex mVertices[DXPOLY_MAX_VERTICES];
    uint32_t mCount = 0;
    int32_t mTexture = -1;
    EBenchBlend mBlend = EBenchBlend::Opaque;
    bool mTextureAlpha = true;  // false: the alpha is the diffuse one alone, as the game draws most polygons
};

struct SSceneTexture {
    uint32_t mWidth = 0, mHeight = 0;
    std::vector<uint32_t> mTexels;  // ARGB8888
};

struct SScene {
    std::vector<SScenePoly> mPolys;
    std::vector<SSceneTexture> mTextures;
};

SScene BenchFrame() {
    const SBenchScene b = Bench_MakeScene();
    SScene s;
    for (const auto& t : b.mTextures)
        s.mTextures.push_back({BENCH_TEXTURE_SIZE, BENCH_TEXTURE_SIZE, t});
    for (const SBenchPoly& p : b.mPolys) {
        SScenePoly q;
        std::copy(p.mVertices, p.mVertices + p.mCount, q.mVertices);
        q.mCount = p.mCount;
        q.mTexture = static_cast<int32_t>(p.mTexture);
        q.mBlend = p.mBlend;
        s.mPolys.push_back(q);
    }
    return s;
}

// The captured polygons with copies of their textures, so that the scene outlives the rig.
SScene Captured(const std::vector<SDXPoly>& polys) {
    SScene s;
    std::vector<IPlatSurface*> seen;
    for (const SDXPoly& p : polys) {
        SScenePoly q;
        q.mCount = std::min(p.mVertexCount, DXPOLY_MAX_VERTICES);
        std::copy(p.mVertices, p.mVertices + q.mCount, q.mVertices);
        q.mBlend = p.BlendMode() == 0 ? EBenchBlend::Opaque : EBenchBlend::Alpha;
        q.mTextureAlpha = (p.StateFlags() & DXPOLYFLAG_TEXALPHA) != 0;
        if (p.mpTexture) {
            auto it = std::find(seen.begin(), seen.end(), p.mpTexture);
            if (it == seen.end()) {
                SPlatLock lock;
                SSceneTexture t;
                if (p.mpTexture->Lock(lock, true, true) >= 0) {
                    t.mWidth = lock.mWidth;
                    t.mHeight = lock.mHeight;
                    const uint32_t bytes = lock.mFormat.mBitCount / 8;
                    for (uint32_t y = 0; y < lock.mHeight; ++y)
                        for (uint32_t x = 0; x < lock.mWidth; ++x) {
                            uint32_t texel = 0;
                            std::memcpy(&texel, lock.mpPixels + y * lock.mPitch + x * bytes, std::min(bytes, 4u));
                            t.mTexels.push_back(PlatRaster_Expand(texel, lock.mFormat));
                        }
                    p.mpTexture->Unlock();
                }
                seen.push_back(p.mpTexture);
                s.mTextures.push_back(std::move(t));
                it = seen.end() - 1;
            }
            q.mTexture = static_cast<int32_t>(it - seen.begin());
        }
        s.mPolys.push_back(q);
    }
    return s;
}

SScene LevelFrame() {
    bench_level::SLevelRig& rig = BenchRig_Use<bench_level::SLevelRig>();
    if (!rig.mOk) return {};
    rig.RenderFrame();
    return Captured(bench_level::Frame);
}

// The demo room from where the game's camera stands: behind the room's middle, at head height, looking
// across the floor to the far wall.
struct SRoomRig {
    CBenchRenderKeep mKeep;
    CBenchSpoolRig mRig{"demoroom", Demo_RoomFile(), 32u << 20};
    bool mOk = false;

    SRoomRig() {
        if (!mRig.ok()) return;
        Math_BuildSinCosTable();
        Wibble_InitRender();
        PCRender_Init();
        mOk = Spool_PSX("demoroom", 1) >= 0 && EnviroList;
        // 15 degrees down, looking along -z.
        ViewPoint.mPosition = CVector(0, -700, 1700);
        ViewPoint.mOrientation = SMatrix{{{-4096, 0, 0}, {0, 3956, 1060}, {0, 1060, -3956}}, 0, ViewPoint.mPosition};
    }
    ~SRoomRig() { bench_level::Frame.clear(); }
};

SScene RoomFrame() {
    SRoomRig& rig = BenchRig_Use<SRoomRig>();
    if (!rig.mOk) return {};
    bench_level::Frame.clear();
    PCRenderSubmit = bench_level::Keep;
    DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
    DCRender_DrawItemList(EnviroList);
    PCRender_EndFrame(0);
    PCRenderSubmit = DXPOLY_SubmitPoly;
    return Captured(bench_level::Frame);
}

// A display of its own at the size asked for, drawing a scene stretched from 640 x 480.
struct STarget {
    std::unique_ptr<IPlatDisplay> mpDisplay;
    std::unique_ptr<IPlatSurface> mpPrimary, mpDepth;
    IPlatSurface* mpBack = nullptr;
    std::unique_ptr<IPlatDevice3D> mpDevice;
    std::vector<std::unique_ptr<IPlatSurface>> mTextures;
    std::vector<SScenePoly> mPolys;

    bool Make(uint32_t width, uint32_t height, const SScene& scene, bool gl = false) {
        BenchRig_DropInUse();
        SPlatDriverProfile profile = Plat_DefaultDriverProfile();
        if (gl && !Plat_GlDriverProfile(profile)) return false;
        // The large screen as a mode of the same 16-bit format as the listed ones.
        for (const SPlatDisplayMode& m : Plat_DefaultDriverProfile().mModes)
            if (m.mFormat.mBitCount == 16) {
                SPlatDisplayMode big = m;
                big.mWidth = width;
                big.mHeight = height;
                profile.mModes.push_back(big);
                break;
            }
        Plat_SetDriverProfile(profile);
        if (Plat_CreateDisplay(SPlatGuid{}, mpDisplay) < 0 ||
            mpDisplay->SetCooperativeLevel(0, PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE) < 0 ||
            mpDisplay->SetDisplayMode(width, height, 16, 0) < 0 || mpDisplay->CreateFlippingPrimary(mpPrimary) < 0 ||
            mpPrimary->GetBackBuffer(mpBack) < 0 ||
            mpDisplay->CreateDepthBuffer(width, height, Plat_FormatDepth(16, 0), mpDepth) < 0 ||
            mpBack->AttachDepthBuffer(mpDepth.get()) < 0 ||
            mpDisplay->CreateDevice3D(gl ? EPlatDevice3DKind::Hal : EPlatDevice3DKind::Rgb, mpBack, mpDevice) < 0)
            return false;
        for (const SSceneTexture& t : scene.mTextures) {
            std::unique_ptr<IPlatSurface> s;
            if (t.mWidth == 0 || mpDevice->CreateTexture(t.mWidth, t.mHeight, Plat_FormatARGB8888(), s) < 0)
                return false;
            SPlatLock lock;
            if (s->Lock(lock, false, true) < 0) return false;
            for (uint32_t y = 0; y < t.mHeight; ++y)
                std::memcpy(lock.mpPixels + y * lock.mPitch, t.mTexels.data() + y * t.mWidth, t.mWidth * 4);
            s->Unlock();
            mTextures.push_back(std::move(s));
        }
        const float sx = static_cast<float>(width) / 640.0f, sy = static_cast<float>(height) / 480.0f;
        mPolys = scene.mPolys;
        for (SScenePoly& p : mPolys)
            for (uint32_t i = 0; i < p.mCount; ++i)
                p.mVertices[i].x *= sx, p.mVertices[i].y *= sy;
        IPlatDevice3D& d = *mpDevice;
        d.SetRenderState(RS::CullMode, PLATCULL_NONE);
        d.SetRenderState(RS::ZEnable, 1);
        d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::AlphaOp, PLATTOP_MODULATE);
        d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::MagFilter, PLATTFG_LINEAR);
        d.SetTextureStageState(0, TS::MinFilter, PLATTFN_LINEAR);
        return true;
    }

    void Draw() {
        IPlatDevice3D& d = *mpDevice;
        // As the game's frame: the scene begins with its clear, so the clear is drawn with it.
        d.BeginScene();
        d.Clear(PLATCLEAR_TARGET | PLATCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        int32_t texture = -2;
        EBenchBlend blend = EBenchBlend::Additive;
        int textureAlpha = -1;
        for (const SScenePoly& p : mPolys) {
            if (int{p.mTextureAlpha} != textureAlpha)
                d.SetTextureStageState(0, TS::AlphaOp,
                                       (textureAlpha = p.mTextureAlpha) ? PLATTOP_MODULATE : PLATTOP_SELECTARG2);
            if (p.mTexture != texture)
                d.SetTexture(0, (texture = p.mTexture) < 0 ? nullptr : mTextures[static_cast<size_t>(texture)].get());
            if (p.mBlend != blend) {
                blend = p.mBlend;
                d.SetRenderState(RS::AlphaBlendEnable, blend != EBenchBlend::Opaque);
                d.SetRenderState(RS::ZWriteEnable, blend == EBenchBlend::Opaque);
                d.SetRenderState(RS::SrcBlend, blend == EBenchBlend::Opaque ? PLATBLEND_ONE : PLATBLEND_SRCALPHA);
                d.SetRenderState(RS::DestBlend, blend == EBenchBlend::Opaque  ? PLATBLEND_ZERO
                                                : blend == EBenchBlend::Alpha ? PLATBLEND_INVSRCALPHA
                                                                              : PLATBLEND_ONE);
            }
            d.DrawPrimitive(EPlatPrimitive::TriangleFan, p.mVertices, p.mCount, 0);
        }
        d.EndScene();
    }
};

enum EScene : int64_t { BENCH_FRAME, LEVEL_FRAME, DEMO_ROOM };

// Arguments: the scene, the screen's width (640 or 1920) and the threads (0: all the machine's).
void BM_RefDeviceThreads(benchmark::State& state) {
    const auto scene = static_cast<EScene>(state.range(0));
    const bool large = state.range(1) == 1920;
    const SScene s = scene == BENCH_FRAME ? BenchFrame() : scene == LEVEL_FRAME ? LevelFrame() : RoomFrame();
    STarget target;
    if (s.mPolys.empty() || !target.Make(large ? 1920 : 640, large ? 1080 : 480, s)) {
        state.SkipWithError("the scene or its display could not be made");
        return;
    }
    const uint32_t before = PlatRef_ThreadSetting();
    PlatRef_SetThreads(static_cast<uint32_t>(state.range(2)));
    const uint32_t threads = PlatRef_Threads();
    for (auto _ : state) {
        target.Draw();
        benchmark::ClobberMemory();
    }
    PlatRef_SetThreads(before);
    static const char* const NAMES[] = {"bench_frame", "level_frame", "demo_room"};
    state.SetLabel(std::string(NAMES[scene]) + (large ? " 1920x1080 " : " 640x480 ") + std::to_string(threads) +
                   (threads == 1 ? " thread" : " threads"));
    state.counters["threads"] = threads;
    state.counters["polygons"] = static_cast<double>(s.mPolys.size());
}
BENCHMARK(BM_RefDeviceThreads)
    ->ArgsProduct({{BENCH_FRAME, LEVEL_FRAME, DEMO_ROOM}, {640, 1920}, {1, 8, 0}})
    ->MeasureProcessCPUTime()  // CPU: every drawing thread's time a frame, beside the frame's wall time
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Arguments: the scene and the screen's width; the counters give the draw calls of one scene and the
// pieces they were sent in.
void BM_GlDeviceScenes(benchmark::State& state) {
    const auto scene = static_cast<EScene>(state.range(0));
    const bool large = state.range(1) == 1920;
    const SScene s = scene == BENCH_FRAME ? BenchFrame() : scene == LEVEL_FRAME ? LevelFrame() : RoomFrame();
    STarget target;
    if (s.mPolys.empty() || !target.Make(large ? 1920 : 640, large ? 1080 : 480, s, true)) {
        state.SkipWithError("the scene, its display or an OpenGL context could not be made");
        return;
    }
    target.Draw();  // the programs, and Mesa's code for their states, are made on first use
    uint32_t calls = 0, pieces = 0;
    for (auto _ : state) {
        const uint32_t before = PlatGl_DrawCalls(), piecesBefore = PlatGl_DrawPieces();
        target.Draw();
        calls = PlatGl_DrawCalls() - before;
        pieces = PlatGl_DrawPieces() - piecesBefore;
        CPlatGlScope gl;
        glFinish();
    }
    static const char* const NAMES[] = {"bench_frame", "level_frame", "demo_room"};
    const char* pThreads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string(NAMES[scene]) + (large ? " 1920x1080" : " 640x480") + " LP_NUM_THREADS=" +
                   (pThreads ? pThreads : "default"));
    state.counters["draw_calls"] = calls;
    state.counters["pieces"] = pieces;
    state.counters["polygons"] = static_cast<double>(s.mPolys.size());
}
BENCHMARK(BM_GlDeviceScenes)
    ->ArgsProduct({{BENCH_FRAME, LEVEL_FRAME, DEMO_ROOM}, {640, 1920}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Mesa's floor for the same scenes at the same sizes: their polygons in two draw calls, the opaque ones
// and then the blended ones (bench_gl_two_call.h). The textures go in one array, so they must be of one
// size.
void BM_GlTwoCallScenes(benchmark::State& state) {
    const auto scene = static_cast<EScene>(state.range(0));
    const bool large = state.range(1) == 1920;
    const GLsizei w = large ? 1920 : 640, h = large ? 1080 : 480;
    const SScene s = scene == BENCH_FRAME ? BenchFrame() : scene == LEVEL_FRAME ? LevelFrame() : RoomFrame();
    BenchRig_DropInUse();
    if (s.mPolys.empty() || !PlatGl_Acquire()) {
        state.SkipWithError("the scene or an OpenGL context could not be made");
        return;
    }
    uint32_t width = 0, height = 0;
    for (const SSceneTexture& t : s.mTextures) {
        if (width == 0) width = t.mWidth, height = t.mHeight;
        if (t.mWidth != width || t.mHeight != height || t.mWidth == 0) {
            state.SkipWithError("the scene's textures are not of one size");
            return;
        }
    }
    if (width == 0) width = height = 1;
    // The untextured polygons read a white layer after the scene's own.
    const std::vector<uint32_t> white(size_t{width} * height, 0xFFFFFFFFu);
    std::vector<const uint32_t*> layers;
    for (const SSceneTexture& t : s.mTextures)
        layers.push_back(t.mTexels.data());
    layers.push_back(white.data());
    std::vector<bench_gl::STwoCallPoly> polys;
    for (const SScenePoly& p : s.mPolys)
        polys.push_back({p.mVertices, p.mCount, p.mTexture < 0 ? static_cast<uint32_t>(s.mTextures.size())
                                                               : static_cast<uint32_t>(p.mTexture),
                         p.mBlend != EBenchBlend::Opaque});
    CPlatGlScope gl;
    bench_gl::CTwoCall bound;
    if (!bound.Make(w, h, static_cast<float>(w) / 640.0f, static_cast<float>(h) / 480.0f, polys, layers,
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    scene == BENCH_FRAME ? GL_CLAMP_TO_EDGE : GL_REPEAT)) {
        state.SkipWithError("the program or the framebuffer could not be made");
        return;
    }
    bound.Frame();  // Mesa compiles its code for the states on their first draw
    for (auto _ : state)
        bound.Frame();
    static const char* const NAMES[] = {"bench_frame", "level_frame", "demo_room"};
    const char* pThreads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string(NAMES[scene]) + (large ? " 1920x1080" : " 640x480") + " LP_NUM_THREADS=" +
                   (pThreads ? pThreads : "default"));
    state.counters["draw_calls"] = bound.Calls();
    state.counters["polygons"] = static_cast<double>(s.mPolys.size());
}
BENCHMARK(BM_GlTwoCallScenes)
    ->ArgsProduct({{BENCH_FRAME, LEVEL_FRAME, DEMO_ROOM}, {640, 1920}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace

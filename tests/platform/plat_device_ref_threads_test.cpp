// The reference device on several threads: seeded random frames give the same colour and depth bytes
// at every thread count, commands stay in submission order across the bands, and the thread count
// read from the environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/plat_device_ref_internal.h"
#include "tests/fixtures/display_rig.h"
#include "tests/platform/plat_ref_threads.h"

namespace {
using RS = EPlatRenderState;
using TS = EPlatTextureStageState;

// The state goes in by reference, so each draw continues one sequence. A frame is therefore fixed
// by its seed and by the order of these calls: adding, dropping or swapping one changes whatever
// is drawn after it.
uint32_t Next(uint32_t& s) { return Bench_Next(s); }
float Range(uint32_t& s, float lo, float hi) { return Bench_Range(s, lo, hi); }

// Rows are copied one at a time because mPitch may be larger than the pixel bytes of a row. The
// result has no padding, so a 32-bit pixel is found at (y * width + x) * 4. The checks here are
// EXPECT and not ASSERT because gtest's ASSERT macros can't be used in a function that returns a
// value.
std::vector<uint8_t> Bytes(IPlatSurface& surface) {
    SPlatLock lock;
    EXPECT_EQ(surface.Lock(lock, true, true), PLAT_OK);
    const uint32_t bytes = lock.mFormat.mBitCount / 8;
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < lock.mHeight; ++y)
        out.insert(out.end(), lock.mpPixels + y * lock.mPitch, lock.mpPixels + y * lock.mPitch + lock.mWidth * bytes);
    surface.Unlock();
    return out;
}

// mDepth stays empty when the rig has no depth buffer, and two empty vectors compare equal, so the
// same comparison serves both kinds of row.
struct SFrame {
    std::vector<uint8_t> mColour, mDepth;
};

// mSeed also becomes the name of the test instance, so two rows must not share a seed: gtest needs
// unique names within a suite.
struct SRandomRow {
    uint32_t mSeed;
    uint32_t mWidth, mHeight;
    uint32_t mBits;
    bool mDepth;
};

// The sizes include odd ones and very low targets. The row with seed 6 is a single line, so nearly
// all of the higher thread counts have more threads than lines to draw.
const SRandomRow RANDOM_ROWS[] = {
    {1, 64, 48, 16, true}, {2, 61, 37, 32, true}, {3, 17, 5, 16, false}, {4, 96, 71, 32, false},
    {5, 33, 90, 16, true}, {6, 8, 1, 32, true},   {7, 128, 9, 16, true},
};

// A frame of random fans in random states: blends, depth functions and writes, shading, alpha tests,
// filters and addressing, viewports, textures, clears inside the scene and a texture rewritten between
// two of its fans.
SFrame RandomFrame(const SRandomRow& row, uint32_t threads) {
    // The thread count is set before the rig is made. As locals die in reverse order, the rig is
    // gone before the former count comes back.
    CRefThreads use(threads);
    CDisplayRig rig(row.mWidth, row.mHeight, row.mBits, row.mDepth);
    SFrame frame;
    EXPECT_TRUE(rig.Ok());
    if (!rig.Ok()) return frame;
    IPlatDevice3D& d = rig.Device();
    // The state comes from the row alone, never from the thread count, so two runs of one row
    // issue the same commands. The product is unsigned and may wrap without harm; seed 2 gives
    // 15838.
    uint32_t s = row.mSeed * 7919u;
    std::vector<std::unique_ptr<IPlatSurface>> textures;
    // Holds the texels of each texture in step with textures, index for index, and is refilled
    // when a texture is rewritten during the scene.
    std::vector<std::vector<uint32_t>> texels;
    const uint32_t sizes[] = {1, 4, 8, 12, 16};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t size = sizes[Next(s) % 5];
        std::vector<uint32_t> t(size * size);
        for (uint32_t& texel : t)
            texel = Next(s);
        textures.push_back(rig.MakeTexture(size, size, Plat_FormatARGB8888(), t.data()));
        texels.push_back(std::move(t));
    }
    // Each pair is source factor, then destination factor. Apart from ONE with ZERO, these pairs
    // read what the target already holds, so fans blended in a different order would generally
    // leave different bytes.
    static const uint32_t BLENDS[][2] = {{PLATBLEND_ONE, PLATBLEND_ZERO},      {PLATBLEND_SRCALPHA, PLATBLEND_INVSRCALPHA},
                                         {PLATBLEND_SRCALPHA, PLATBLEND_ONE},  {PLATBLEND_DESTCOLOR, PLATBLEND_ZERO},
                                         {PLATBLEND_ZERO, PLATBLEND_SRCCOLOR}, {PLATBLEND_INVDESTCOLOR, PLATBLEND_ONE}};
    static const uint32_t OPS[] = {PLATTOP_MODULATE, PLATTOP_SELECTARG1, PLATTOP_SELECTARG2};
    d.SetRenderState(RS::ZEnable, row.mDepth);
    // Depth starts at 0.8 while vertex depths run from -0.1 to 1.1, so depth tests can go either
    // way. The depth flag is passed only when the rig has a depth buffer.
    d.Clear(PLATCLEAR_TARGET | (row.mDepth ? PLATCLEAR_ZBUFFER : 0), Next(s), 0.8f, 0);
    EXPECT_EQ(d.BeginScene(), PLAT_OK);
    for (uint32_t fan = 0; fan < 220; ++fan) {
        const uint32_t* b = BLENDS[Next(s) % 6];
        d.SetRenderState(RS::AlphaBlendEnable, Next(s) % 3 != 0);
        d.SetRenderState(RS::SrcBlend, b[0]);
        d.SetRenderState(RS::DestBlend, b[1]);
        // A remainder of 0 to 7 plus one gives 1 to 8, so zero is never passed as a function.
        // CullMode, AlphaFunc and the address mode are drawn the same way.
        d.SetRenderState(RS::ZFunc, 1 + Next(s) % 8);
        d.SetRenderState(RS::ZWriteEnable, Next(s) % 4 != 0);
        d.SetRenderState(RS::CullMode, 1 + Next(s) % 3);
        d.SetRenderState(RS::ShadeMode, Next(s) % 4 == 0 ? PLATSHADE_FLAT : PLATSHADE_GOURAUD);
        d.SetRenderState(RS::TexturePerspective, Next(s) % 5 != 0);
        d.SetRenderState(RS::AlphaTestEnable, Next(s) % 4 == 0);
        d.SetRenderState(RS::AlphaFunc, 1 + Next(s) % 8);
        d.SetRenderState(RS::AlphaRef, Next(s) & 0xFF);
        d.SetTextureStageState(0, TS::ColourOp, OPS[Next(s) % 3]);
        d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
        d.SetTextureStageState(0, TS::AlphaOp, OPS[Next(s) % 3]);
        d.SetTextureStageState(0, TS::AlphaArg2, PLATTA_DIFFUSE);
        const uint32_t address = 1 + Next(s) % 3;
        d.SetTextureStageState(0, TS::AddressU, address);
        d.SetTextureStageState(0, TS::AddressV, address);
        const bool linear = Next(s) % 2 != 0;
        d.SetTextureStageState(0, TS::MagFilter, linear ? PLATTFG_LINEAR : PLATTFG_POINT);
        d.SetTextureStageState(0, TS::MinFilter, linear ? PLATTFN_LINEAR : PLATTFN_POINT);
        // Values 0 to 2 pick a texture and 3 means none, so about a quarter of the fans are
        // untextured. Each later use of textures[t] or texels[t] must keep the t < 3 guard.
        const uint32_t t = Next(s) % 4;
        d.SetTexture(0, t < 3 ? textures[t].get() : nullptr);
        // The size is drawn from what is left beyond the corner, so the viewport is never empty
        // and never leaves the target. With a width of 64 and mX of 63, mWidth is 1 + n % 1 = 1. A
        // viewport stays in force for later fans until another one is set.
        if (Next(s) % 16 == 0) {
            SPlatViewport vp;
            vp.mX = Next(s) % row.mWidth;
            vp.mY = Next(s) % row.mHeight;
            vp.mWidth = 1 + Next(s) % (row.mWidth - vp.mX);
            vp.mHeight = 1 + Next(s) % (row.mHeight - vp.mY);
            EXPECT_EQ(d.SetViewport(vp), PLAT_OK);
        }
        if (Next(s) % 40 == 0) {
            // The condition is (mDepth && Next(s) % 2), since && binds tighter than ?:. Rows
            // without depth skip that draw, which does no harm because runs are compared only
            // within one row.
            const uint32_t flags = PLATCLEAR_TARGET | (row.mDepth && Next(s) % 2 ? PLATCLEAR_ZBUFFER : 0);
            // The colour is drawn in a statement of its own because C++ does not fix the order in
            // which function arguments are evaluated. With both draws inside the call, the
            // sequence could differ between compilers.
            const uint32_t argb = Next(s);
            EXPECT_EQ(d.Clear(flags, argb, Range(s, 0, 1), 0), PLAT_OK);
        }
        // The rewrite comes after SetTexture and before this fan's draw. Earlier fans of the same
        // scene that used the texture must keep the old texels, while this one must get the new.
        if (t < 3 && Next(s) % 30 == 0) {
            for (uint32_t& texel : texels[t])
                texel = Next(s);
            SPlatLock lock;
            EXPECT_EQ(textures[t]->Lock(lock, false, true), PLAT_OK);
            if (!lock.mpPixels) return frame;
            // The textures are square, so the width serves as the number of rows too. Rows are
            // copied separately because the source is packed and the locked surface has its own
            // pitch.
            const uint32_t size = lock.mWidth;
            for (uint32_t y = 0; y < size; ++y)
                std::memcpy(lock.mpPixels + y * lock.mPitch, texels[t].data() + y * size, size * 4);
            textures[t]->Unlock();
        }
        const float w = static_cast<float>(row.mWidth), h = static_cast<float>(row.mHeight);
        // Gives 3 to 6 vertices, which is 1 to 4 triangles in a fan.
        std::vector<SPlatTLVertex> v(3 + Next(s) % 4);
        // Values inside braces are evaluated from left to right, so the draws have a fixed order
        // here, unlike function arguments. Positions reach 30% past each edge, -19.2 to 83.2 for a
        // width of 64, which brings in clipping. The fourth value stays above zero.
        for (SPlatTLVertex& p : v)
            p = SPlatTLVertex{Range(s, -0.3f * w, 1.3f * w),
                              Range(s, -0.3f * h, 1.3f * h),
                              Range(s, -0.1f, 1.1f),
                              Range(s, 0.05f, 2.0f),
                              Next(s),
                              Range(s, -1.5f, 2.5f),
                              Range(s, -1.5f, 2.5f)};
        EXPECT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, v.data(), static_cast<uint32_t>(v.size()), 0),
                  PLAT_OK);
        // The caller's vertices are its own again once the call returns.
        for (SPlatTLVertex& p : v)
            p.x = p.y = 0;
    }
    // The pixels are read after the scene has ended, so every fan and clear submitted above has to
    // be in the target by then.
    EXPECT_EQ(d.EndScene(), PLAT_OK);
    frame.mColour = Bytes(rig.Back());
    if (rig.Depth()) frame.mDepth = Bytes(*rig.Depth());
    return frame;
}

class RefThreadsRandom : public ::testing::TestWithParam<SRandomRow> {};

// The frame drawn with one thread is the reference for the others. The vectors are compared inside
// EXPECT_TRUE so that a mismatch prints the thread count and not a dump of both buffers.
TEST_P(RefThreadsRandom, EveryThreadCountDrawsTheBytesOfOne) {
    const SRandomRow& row = GetParam();
    const SFrame one = RandomFrame(row, 1);
    for (uint32_t threads : {2u, 3u, 8u, 16u, PLATREF_MAX_THREADS}) {
        const SFrame many = RandomFrame(row, threads);
        EXPECT_TRUE(many.mColour == one.mColour) << threads << " threads";
        EXPECT_TRUE(many.mDepth == one.mDepth) << threads << " threads";
    }
}

// The generator names the instances seed1 to seed7, so a failing row can be picked out with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Reference, RefThreadsRandom, ::testing::ValuesIn(RANDOM_ROWS), [](const auto& info) {
    return "seed" + std::to_string(info.param.mSeed);
});

// Depth and the fourth value are the same for each vertex, so fans built from this helper lie flat
// at depth 0.5.
SPlatTLVertex V(float x, float y, uint32_t colour, float u = 0, float v = 0) {
    return SPlatTLVertex{x, y, 0.5f, 1, colour, u, v};
}

// A texture rewritten between two fans of one scene: the first fan keeps the texels it was drawn with.
TEST(RefThreads, AFanDrawnBeforeATextureChangesKeepsTheOldTexels) {
    CRefThreads use(4);
    CDisplayRig rig(8, 8, 32, false);
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    std::vector<uint32_t> red(4, 0xFFFF0000);
    auto texture = rig.MakeTexture(2, 2, Plat_FormatARGB8888(), red.data());
    d.SetRenderState(RS::CullMode, PLATCULL_NONE);
    d.SetTexture(0, texture.get());
    d.Clear(PLATCLEAR_TARGET, 0, 1, 0);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    // White vertices leave a texel unchanged when the two are multiplied. u and v stay 0, which is
    // enough because the four texels always share one colour.
    const SPlatTLVertex top[] = {V(0, 0, ~0u), V(8, 0, ~0u), V(8, 4, ~0u), V(0, 4, ~0u)};
    ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, top, 4, 0), PLAT_OK);
    SPlatLock lock;
    ASSERT_EQ(texture->Lock(lock, false, true), PLAT_OK);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            const uint32_t green = 0xFF00FF00;
            std::memcpy(lock.mpPixels + y * lock.mPitch + x * 4, &green, 4);
        }
    texture->Unlock();
    const SPlatTLVertex bottom[] = {V(0, 4, ~0u), V(8, 4, ~0u), V(8, 8, ~0u), V(0, 8, ~0u)};
    ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, bottom, 4, 0), PLAT_OK);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    const std::vector<uint8_t> bytes = Bytes(rig.Back());
    uint32_t upper, lower;
    // Samples column 3 of row 1, inside the first fan, and of row 6, inside the second. The byte
    // offsets are (8 + 3) * 4 = 44 and (48 + 3) * 4 = 204. The mask drops the top byte, which is
    // not under test.
    std::memcpy(&upper, bytes.data() + (1 * 8 + 3) * 4, 4);
    std::memcpy(&lower, bytes.data() + (6 * 8 + 3) * 4, 4);
    EXPECT_EQ(upper & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(lower & 0xFFFFFF, 0x00FF00u);
}

// Column-wide fans whose tops and bottoms fall on, just above and just below pixel centres, in a target
// of two-row bands at eight threads: every row the fill rule gives a fan (its snapped top <= y + 0.5 <
// its snapped bottom, vertices snapped to 1/16) is drawn, whichever band it lies in, and no other.
TEST(RefThreads, FansEndingBesidePixelCentresReachEveryBandTheyCover) {
    constexpr uint32_t WIDTH = 48, HEIGHT = 48;
    // In sixteenths these are 8, 7.5, 8.5, about 7.48, about 8.52 and 0. Snapping by floor(v +
    // 0.5) turns them into 8, 8, 9, 7, 9 and 0. So 1/32 below a centre still lands on it, while
    // 1/31 below falls just short of it.
    const float OFFSETS[] = {0.5f, 0.5f - 1 / 32.0f, 0.5f + 1 / 32.0f, 0.5f - 1 / 31.0f, 0.5f + 1 / 31.0f, 0.0f};
    for (uint32_t threads : {1u, 8u}) {
        CRefThreads use(threads);
        CDisplayRig rig(WIDTH, HEIGHT, 32, false);
        ASSERT_TRUE(rig.Ok());
        IPlatDevice3D& d = rig.Device();
        // Columns whose bottom lies above their top wind the other way, so culling has to be off
        // for them to be drawn.
        d.SetRenderState(RS::CullMode, PLATCULL_NONE);
        // Taking the second argument, the vertex colour, keeps textures out of the result: a drawn
        // pixel is white and the rest stay black.
        d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
        d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
        ASSERT_EQ(d.BeginScene(), PLAT_OK);
        ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0, 1, 0), PLAT_OK);
        float top[WIDTH], bottom[WIDTH];
        for (uint32_t c = 0; c < WIDTH; ++c) {
            // The top offset changes with each column and the bottom offset every six, so columns
            // 0 to 35 meet all 36 pairs of offsets. The bottom is at most 44 plus an offset, which
            // stays inside the 48 rows.
            top[c] = static_cast<float>(1 + c % 7) + OFFSETS[c % 6];
            bottom[c] = static_cast<float>(2 + (c * 5) % 43) + OFFSETS[(c / 6) % 6];
            const float x = static_cast<float>(c);
            // The fan spans x to x + 1, so in each row it contains a single pixel centre, at x +
            // 0.5, and cannot colour its neighbours.
            const SPlatTLVertex fan[] = {V(x, top[c], 0xFFFFFFFF), V(x + 1, top[c], 0xFFFFFFFF),
                                         V(x + 1, bottom[c], 0xFFFFFFFF), V(x, bottom[c], 0xFFFFFFFF)};
            ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, fan, 4, 0), PLAT_OK);
        }
        ASSERT_EQ(d.EndScene(), PLAT_OK);
        const std::vector<uint8_t> bytes = Bytes(rig.Back());
        for (uint32_t c = 0; c < WIDTH; ++c) {
            // Some columns run upwards: the fill rule is the shape's, whatever the order of its vertices.
            const float t = std::floor(std::min(top[c], bottom[c]) * 16 + 0.5f) / 16;
            const float b = std::floor(std::max(top[c], bottom[c]) * 16 + 0.5f) / 16;
            for (uint32_t y = 0; y < HEIGHT; ++y) {
                uint32_t p;
                std::memcpy(&p, bytes.data() + (y * WIDTH + c) * 4, 4);
                // The top edge is included and the bottom edge is not. Column 0 runs from 1.5 to
                // 2.5: row 1 has its centre at 1.5 and is drawn, row 2 has its centre at 2.5 and
                // is not. Column 43 has both ends at 2.46875, which snap to 2.5, so it covers no
                // row.
                const bool covered = t <= static_cast<float>(y) + 0.5f && static_cast<float>(y) + 0.5f < b;
                EXPECT_EQ(p & 0xFFFFFF, covered ? 0xFFFFFFu : 0u)
                    << threads << " threads, column " << c << " (" << top[c] << " to " << bottom[c] << "), row " << y;
            }
        }
    }
}

// A clear outside a scene is in the target when the call returns; one inside a scene lands between the
// fans before and after it.
TEST(RefThreads, ClearsKeepTheirPlaceAmongTheFans) {
    CRefThreads use(3);
    CDisplayRig rig(8, 8, 32, false);
    ASSERT_TRUE(rig.Ok());
    IPlatDevice3D& d = rig.Device();
    d.SetRenderState(RS::CullMode, PLATCULL_NONE);
    d.SetTextureStageState(0, TS::ColourOp, PLATTOP_SELECTARG2);
    d.SetTextureStageState(0, TS::ColourArg2, PLATTA_DIFFUSE);
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF112233, 1, 0), PLAT_OK);
    uint32_t p;
    // The temporary vector lives until the end of the full statement, so the pointer is valid
    // during the copy. No scene has begun yet, so nothing but the call to Clear itself can have
    // put the colour there.
    std::memcpy(&p, Bytes(rig.Back()).data(), 4);
    EXPECT_EQ(p & 0xFFFFFF, 0x112233u);
    ASSERT_EQ(d.BeginScene(), PLAT_OK);
    const SPlatTLVertex left[] = {V(0, 0, 0xFFFF0000), V(4, 0, 0xFFFF0000), V(4, 8, 0xFFFF0000), V(0, 8, 0xFFFF0000)};
    const SPlatTLVertex right[] = {V(4, 0, 0xFF0000FF), V(8, 0, 0xFF0000FF), V(8, 8, 0xFF0000FF), V(4, 8, 0xFF0000FF)};
    ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, left, 4, 0), PLAT_OK);
    // This clear must wipe the red fan and leave the blue one alone. Run too early, it would leave
    // red on the left; run too late, it would cover the blue on the right.
    ASSERT_EQ(d.Clear(PLATCLEAR_TARGET, 0xFF445566, 1, 0), PLAT_OK);
    ASSERT_EQ(d.DrawPrimitive(EPlatPrimitive::TriangleFan, right, 4, 0), PLAT_OK);
    ASSERT_EQ(d.EndScene(), PLAT_OK);
    const std::vector<uint8_t> bytes = Bytes(rig.Back());
    for (uint32_t y = 0; y < 8; ++y) {
        uint32_t l, r;
        std::memcpy(&l, bytes.data() + (y * 8 + 1) * 4, 4);
        std::memcpy(&r, bytes.data() + (y * 8 + 6) * 4, 4);
        EXPECT_EQ(l & 0xFFFFFF, 0x445566u) << "row " << y;
        EXPECT_EQ(r & 0xFFFFFF, 0x0000FFu) << "row " << y;
    }
}

struct SThreadText {
    const char* mText;
    uint32_t mThreads;
};

TEST(RefThreads, TheEnvironmentNamesAWholeNumberOfThreads) {
    // The fallback 12 appears in none of the texts, so a 12 in the result can only come from the
    // fallback. Zero, signs, blanks and trailing letters lead to it. Numbers above 64 are held at
    // 64, even the twenty-digit one that does not fit in 64 bits.
    const SThreadText rows[] = {
        {nullptr, 12}, {"", 12},    {"1", 1},     {"8", 8},  {"64", 64},   {"65", 64}, {"99999999999999999999", 64},
        {"0", 12},     {"-2", 12},  {"+2", 12},   {"2x", 12}, {" 2", 12},  {"x", 12},
    };
    for (const SThreadText& r : rows)
        EXPECT_EQ(PlatRef_ThreadsFromText(r.mText, 12), r.mThreads) << (r.mText ? r.mText : "(none)");
}

TEST(RefThreads, ASettingOverridesTheDefaultUntilCleared) {
    const uint32_t before = PlatRef_Threads();
    {
        // The inner block ends the life of use, which must bring back the count from before it,
        // even though PlatRef_SetThreads changed the setting again in between.
        CRefThreads use(5);
        EXPECT_EQ(PlatRef_Threads(), 5u);
        PlatRef_SetThreads(1000);
        EXPECT_EQ(PlatRef_Threads(), PLATREF_MAX_THREADS);
    }
    EXPECT_EQ(PlatRef_Threads(), before);
}
// Every band of a job is drawn once, whatever the split of bands among threads and however often the
// pool is reused with other counts.
TEST(RefThreads, EveryBandIsDrawnOnceAtAnyCount) {
    // One counter per band, starting at zero. Atomics can't be copied or moved, so the vector gets
    // its full size in the constructor and is never resized.
    struct SJob {
        std::vector<std::atomic<uint32_t>> mDrawn;
        explicit SJob(uint32_t bands) : mDrawn(bands) {}
    };
    // The lambda captures nothing; the job reaches it through pContext. Relaxed order is enough
    // since just the totals matter, and they are read after the calls to PlatRef_RunBands have
    // returned.
    const auto draw = [](void* pContext, uint32_t band) {
        static_cast<SJob*>(pContext)->mDrawn[band].fetch_add(1, std::memory_order_relaxed);
    };
    // The pairs include more threads than bands, as with 8 threads for 1 band, and uneven splits,
    // as with 13 threads for 100 bands.
    for (uint32_t threads : {1u, 2u, 3u, 8u, 13u, PLATREF_MAX_THREADS})
        for (uint32_t bands : {1u, 2u, 5u, 24u, 100u}) {
            SJob job(bands);
            // Three runs add to the same counters, so each band must end at exactly 3. A skipped
            // band ends lower and one drawn twice ends higher.
            for (int repeat = 0; repeat < 3; ++repeat)
                PlatRef_RunBands(bands, threads, draw, &job);
            for (uint32_t b = 0; b < bands; ++b)
                EXPECT_EQ(job.mDrawn[b].load(), 3u) << threads << " threads, band " << b << " of " << bands;
        }
}
}  // namespace

// The software rasteriser's frame: coverage between polygons, overlays, the early stop, the background
// fill, bad polygons inside a guarded frame, and a golden scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "D3d/pctex.h"
#include "platform/startup.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/render/softrend_testkit.h"

namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
constexpr uint16_t HALF_RED = 16 << 11, HALF_GREEN = 16 << 6, HALF_WHITE = 0x8410;

class SoftRendFrame : public ::testing::Test {
protected:
    void TearDown() override { SoftRend_Release(); }
    CGuardedFrame mFrame{64, 48};
};

TEST_F(SoftRendFrame, NothingIsWrittenBeforeTheFrameEnds) {
    mFrame.Begin(0xFFFF);
    DrawUntextured(Rect(2, 2, 30, 30, RED));
    DrawUntextured(Rect(0, 0, 64, 48, GREEN), SOFTSTATE_BLENDED);
    EXPECT_TRUE(mFrame.Untouched());
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(10, 10), HALF_RED);
    EXPECT_TRUE(mFrame.GuardsIntact());
}

TEST_F(SoftRendFrame, PolygonsMeetingAtOneXShareNoPixel) {
    mFrame.Begin(0);
    DrawUntextured(Rect(0, 0, 10.5f, 4, RED));  // nearer: pixels 0..9
    DrawUntextured(Rect(10.5f, 0, 20, 4, GREEN));
    const auto spans = Spans(SoftLineTable[0].mpOpaque);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1]->mX, 0);
    EXPECT_EQ(spans[1]->mCount, 10);
    EXPECT_EQ(spans[0]->mX, 10);
    EXPECT_EQ(spans[0]->mCount, 10);
    SoftRend_EndFrame();
    for (int y = 0; y < 4; ++y) {
        std::vector<uint16_t> expected(22, 0);
        std::fill(expected.begin(), expected.begin() + 10, HALF_RED);
        std::fill(expected.begin() + 10, expected.begin() + 20, HALF_GREEN);
        EXPECT_EQ(mFrame.Row(y, 0, 22), expected) << y;
    }
}

TEST_F(SoftRendFrame, SpanEndingWithinTheToleranceTouchesTheCoveredInterval) {
    mFrame.Begin(0);
    DrawUntextured(Rect(10.03f, 0, 20, 1, RED));
    DrawUntextured(Rect(0, 0, 10.01f, 1, GREEN));  // 0.02 short of the red start
    ASSERT_EQ(SoftLineTable[0].mCoverCount, 1);
    const SSoftCover* n = SoftLineTable[0].mpCover;
    EXPECT_EQ(n[0].mX0, 0.0f);
    EXPECT_EQ(n[0].mX1, 20.0f);
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(9, 0), HALF_GREEN);
    EXPECT_EQ(mFrame.At(10, 0), HALF_RED);

    // 0.1 short is a gap: a second interval.
    mFrame.Begin(0);
    DrawUntextured(Rect(10.1f, 0, 20, 1, RED));
    DrawUntextured(Rect(0, 0, 10.0f, 1, GREEN));
    ASSERT_EQ(SoftLineTable[0].mCoverCount, 2);
    n = SoftLineTable[0].mpCover;
    EXPECT_EQ(n[0].mX1, 10.0f);
    EXPECT_EQ(n[1].mX0, 10.1f);
}

// Pixels a span can never write (every routine but the flat one leaves green's lowest bit 0), so one
// left in the frame was never written.
constexpr uint16_t STALE_PIXEL = 0x0020;

TEST_F(SoftRendFrame, SpansJoinedWithinTheToleranceLeaveNoPixelUnwritten) {
    struct SRow {
        const char* mWhat;
        std::vector<std::pair<float, float>> mSpans;  // near to far
        int32_t mPixel;
        uint16_t mShown;
    };
    const SRow rows[] = {
        // 9.97 touches 10: the second span writes pixel 9 again, which must not count twice.
        {"after an interval, over its last pixel", {{0, 10}, {9.97f, 20}, {21, 64}, {20, 21}}, 20, HALF_WHITE},
        {"before an interval, over its first pixel", {{9.99f, 20}, {0, 10.02f}, {21, 64}, {20, 21}}, 20, HALF_WHITE},
        // 9.97 and 10.01 touch, so the interval hides pixel 9, which neither span writes.
        {"after an interval, short of the next pixel", {{0, 9.97f}, {10.01f, 20}, {20, 64}}, 9, 0xFFFF},
        {"before an interval, short of its first pixel", {{10.02f, 20}, {0, 9.99f}, {20, 64}}, 9, 0xFFFF},
    };
    for (const SRow& row : rows) {
        CGuardedFrame line(64, 1);
        for (int32_t x = 0; x < 64; ++x)
            line.At(x, 0) = STALE_PIXEL;
        line.Begin(0xFFFF);
        for (size_t i = 0; i < row.mSpans.size(); ++i) {
            const uint32_t colour = i == 0 ? RED : i == 1 ? GREEN : i == 2 ? BLUE : WHITE;
            DrawUntextured(Rect(row.mSpans[i].first, 0, row.mSpans[i].second, 1, colour));
        }
        SoftRend_EndFrame();
        EXPECT_EQ(line.At(row.mPixel, 0), row.mShown) << row.mWhat;
        for (int32_t x = 0; x < 64; ++x)
            EXPECT_NE(line.At(x, 0), STALE_PIXEL) << row.mWhat << ": pixel " << x;
    }
}

// Per pixel of line y: how many of the line's opaque spans write it, and how many of those are the
// background's (the only flat ones, as every polygon here is smooth).
struct SLineWrites {
    std::vector<int32_t> mSpans, mBackground;
};
SLineWrites WritesOfLine(int32_t y, int32_t width) {
    SLineWrites w{std::vector<int32_t>(size_t(width)), std::vector<int32_t>(size_t(width))};
    for (const SSoftSpan* p : Spans(SoftLineTable[y].mpOpaque))
        for (int32_t x = p->mX; x < p->mX + p->mCount; ++x) {
            ++w.mSpans[size_t(x)];
            if (p->mFill == ESoftFill::Flat) ++w.mBackground[size_t(x)];
        }
    return w;
}

// Dense frames of meshes whose neighbouring quads share edges (so spans meet within the tolerance, on
// either side of a pixel boundary) and of loose triangles, some cells left open for the background.
TEST_F(SoftRendFrame, DenseFramesWriteEveryPixel) {
    constexpr int32_t W = 64, H = 32, COLUMNS = 6, ROWS = 4;
    SFixRandom random(0x6A09E667u);
    int32_t framesWithOpenPixels = 0;
    for (int frame = 0; frame < 300; ++frame) {
        CGuardedFrame f(W, H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                f.At(x, y) = STALE_PIXEL;
        f.Begin(0xFFFF);
        for (int k = 0; k < 6; ++k) {
            const std::vector<SDXVertex> tri = {Vtx(random.Range(-4, 68), random.Range(-4, 36), RED),
                                                Vtx(random.Range(-4, 68), random.Range(-4, 36), GREEN),
                                                Vtx(random.Range(-4, 68), random.Range(-4, 36), BLUE)};
            DrawUntextured(tri, (random.Next() & 3) == 0 ? uint32_t(SOFTSTATE_BLENDED) : 0u);
        }
        SDXVertex grid[ROWS + 1][COLUMNS + 1];
        for (int32_t r = 0; r <= ROWS; ++r)
            for (int32_t c = 0; c <= COLUMNS; ++c) {
                const float x = c == 0 ? -1.0f : c == COLUMNS ? 65.0f : float(c * W / COLUMNS) + random.Range(-4, 4);
                const float y = r == 0 ? -1.0f : r == ROWS ? 33.0f : float(r * H / ROWS) + random.Range(-3, 3);
                grid[r][c] = Vtx(x, y, 0xFF000000 | (random.Next() & 0xFFFFFF));
            }
        std::vector<int32_t> cells(COLUMNS * ROWS);
        for (int32_t i = 0; i < COLUMNS * ROWS; ++i)
            cells[size_t(i)] = i;
        for (size_t i = cells.size() - 1; i > 0; --i)
            std::swap(cells[i], cells[random.Next() % (i + 1)]);
        for (int32_t cell : cells) {
            if (random.Next() % 16 == 0) continue;
            const int32_t r = cell / COLUMNS, c = cell % COLUMNS;
            const std::vector<SDXVertex> quad = {grid[r][c], grid[r][c + 1], grid[r + 1][c + 1], grid[r + 1][c]};
            DrawUntextured(quad);
        }
        int32_t uncovered = W * H;
        for (int32_t y = 0; y < H; ++y) {
            const SLineWrites w = WritesOfLine(y, W);
            const int32_t written =
                int32_t(std::count_if(w.mSpans.begin(), w.mSpans.end(), [](int32_t n) { return n > 0; }));
            EXPECT_EQ(SoftLineTable[y].mCovered, written) << "frame " << frame << " line " << y;
            uncovered -= written;
        }
        EXPECT_EQ(SoftUncoveredPixels, uncovered) << "frame " << frame;
        framesWithOpenPixels += uncovered > 0;
        SoftRend_EndFrame();
        for (int32_t y = 0; y < H; ++y) {
            const SLineWrites w = WritesOfLine(y, W);
            for (int32_t x = 0; x < W; ++x) {
                EXPECT_NE(f.At(x, y), STALE_PIXEL) << "frame " << frame << " pixel " << x << ", " << y;
                // The background writes exactly the pixels no span wrote.
                EXPECT_TRUE(w.mSpans[size_t(x)] > 0 && (w.mBackground[size_t(x)] == 0 || w.mSpans[size_t(x)] == 1))
                    << "frame " << frame << " pixel " << x << ", " << y;
            }
        }
        ASSERT_TRUE(f.GuardsIntact());
        if (HasFailure()) break;
    }
    EXPECT_GT(framesWithOpenPixels, 50);  // the background had pixels to fill
}

TEST_F(SoftRendFrame, HiddenPartsProduceNoSpans) {
    mFrame.Begin(0);
    DrawUntextured(Rect(0, 0, 40, 2, RED));
    DrawUntextured(Rect(10, 0, 30, 2, GREEN));  // wholly behind
    DrawUntextured(Rect(30, 0, 50, 2, BLUE));   // partly behind: 40..49 visible
    const auto spans = Spans(SoftLineTable[0].mpOpaque);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0]->mX, 40);
    EXPECT_EQ(spans[0]->mCount, 10);
    EXPECT_EQ(SoftLineTable[0].mCovered, 50);
    // Overlapping intervals merged into one.
    EXPECT_EQ(SoftLineTable[0].mCoverCount, 1);
}

TEST_F(SoftRendFrame, BlendedPolygonInFrontIsComposedOverTheOpaqueOne) {
    mFrame.Begin(0);
    DrawUntextured(Rect(0, 0, 8, 1, 0x80FFFFFF), SOFTSTATE_BLENDED);  // alpha 128 / 255, nearer
    DrawUntextured(Rect(0, 0, 8, 1, RED));
    const SSoftLine& line = SoftLineTable[0];
    EXPECT_EQ(line.mFlags & SOFTLINE_BLENDED, SOFTLINE_BLENDED);
    EXPECT_EQ(Spans(line.mpOverlay).size(), 1u);
    EXPECT_EQ(Spans(line.mpOpaque).size(), 1u);
    EXPECT_EQ(line.mCovered, 8);  // the blended span covers nothing
    SoftRend_EndFrame();
    // Opaque red 16 first; then A = 0.50196: source 8224 >> 7 = 64, red (128 x 8159 >> 16) x 4 = 60:
    // red (64 + 60) >> 3 = 15, green and blue 64 >> 3 = 8.
    EXPECT_EQ(mFrame.At(0, 0), uint16_t(8 | 8 << 6 | 15 << 11));
    EXPECT_EQ(mFrame.At(7, 0), uint16_t(8 | 8 << 6 | 15 << 11));
    EXPECT_EQ(mFrame.At(8, 0), 0);
    EXPECT_TRUE(mFrame.GuardsIntact());
}

TEST_F(SoftRendFrame, OverlaysAreWrittenFarthestFirst) {
    mFrame.Begin(0);
    // Two opaque-alpha overlays: the nearer, green, is written last and wins.
    DrawUntextured(Rect(0, 0, 4, 1, GREEN), SOFTSTATE_BLENDED);
    DrawUntextured(Rect(0, 0, 4, 1, RED), SOFTSTATE_BLENDED);
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(0, 0), HALF_GREEN);
    // Two additive ones add: 0x40 / 255 x 16384 >> 7 = 32 -> 4 in red and in blue, over black.
    mFrame.Begin(0);
    DrawUntextured(Rect(0, 0, 4, 1, 0xFF400000), SOFTSTATE_BLENDED | 0x10);
    DrawUntextured(Rect(0, 0, 4, 1, 0xFF000040), SOFTSTATE_BLENDED | 0x10);
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(0, 0), uint16_t(4 << 11 | 4));
}

TEST_F(SoftRendFrame, CoveredScreenStopsDrawingAndSkipsTheBackground) {
    mFrame.Begin(0xFFFF);
    EXPECT_FALSE(SoftRend_ScreenCovered());
    DrawUntextured(Rect(0, 0, 64, 48, RED));
    EXPECT_TRUE(SoftRend_ScreenCovered());
    EXPECT_EQ(SoftUncoveredPixels, 0);
    DrawUntextured(Rect(0, 0, 10, 10, GREEN));
    SoftRend_EndFrame();
    for (int y = 0; y < 48; ++y)
        EXPECT_EQ(Spans(SoftLineTable[y].mpOpaque).size(), 1u) << y;
    EXPECT_EQ(mFrame.At(0, 0), HALF_RED);
    EXPECT_EQ(mFrame.At(63, 47), HALF_RED);
}

TEST_F(SoftRendFrame, BackgroundFillsExactlyTheUncoveredPixels) {
    struct SRow {
        uint16_t mClear, mShown;
    };
    // The clear colour goes through 8 bits and 1/255 with truncation: red 16 comes back as 15.
    const SRow rows[] = {{Rgb565(16, 0, 0), Rgb565(15, 0, 0)},
                         {Rgb565(16, 32, 16), Rgb565(15, 31, 15)},
                         {0xFFFF, 0xFFFF},
                         {0x0000, 0x0000},
                         {Rgb565(31, 1, 1), Rgb565(31, 0, 0)}};
    for (const SRow& row : rows) {
        mFrame.Begin(row.mClear);
        DrawUntextured(Rect(8, 8, 16, 16, RED));
        SoftRend_EndFrame();
        EXPECT_EQ(mFrame.At(0, 0), row.mShown) << row.mClear;
        EXPECT_EQ(mFrame.At(7, 8), row.mShown) << row.mClear;
        EXPECT_EQ(mFrame.At(8, 8), HALF_RED) << row.mClear;
        EXPECT_EQ(mFrame.At(16, 8), row.mShown) << row.mClear;
        EXPECT_EQ(mFrame.At(63, 47), row.mShown) << row.mClear;
    }
    EXPECT_TRUE(mFrame.GuardsIntact());
}

TEST_F(SoftRendFrame, HorizontalTopEdgeIsReplacedBeforeTheFirstLine) {
    mFrame.Begin(0);
    const std::vector<SDXVertex> tri = {Vtx(0, 0, WHITE), Vtx(16, 0, WHITE), Vtx(0, 16, WHITE)};
    DrawUntextured(tri);
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(15, 0), HALF_WHITE);
    EXPECT_EQ(mFrame.At(16, 0), 0);
    EXPECT_EQ(mFrame.At(7, 8), HALF_WHITE);
    EXPECT_EQ(mFrame.At(8, 8), 0);
}

TEST_F(SoftRendFrame, GouraudColoursAcrossASpan) {
    mFrame.Begin(0);
    // Blue 0 at the left to 1.0 at x = 16: 16 pixels stepping 1024 (one unit of 16) each.
    const std::vector<SDXVertex> quad = {Vtx(0, 0, 0xFF000000), Vtx(16, 0, BLUE), Vtx(16, 1, BLUE),
                                         Vtx(0, 1, 0xFF000000)};
    DrawUntextured(quad);
    SoftRend_EndFrame();
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(mFrame.At(x, 0), x) << x;
}

// Textured spans fetch the right texels; a keyed texture leaves what is behind.
TEST_F(SoftRendFrame, KeyedTextureShowsTheFartherPolygonThroughItsHoles) {
    uint16_t texels[4] = {Texel1555(31, 0, 0), Texel1555(0, 0, 0, false), Texel1555(0, 31, 0),
                          Texel1555(0, 0, 0, false)};
    CTestTextures textures{{5, texels, 4, 1, true}};
    mFrame.Begin(0);
    const SDXVertex quad[4] = {Vtx(0, 0, WHITE, 0, 0), Vtx(4, 0, WHITE, 1, 0), Vtx(4, 1, WHITE, 1, 0),
                               Vtx(0, 1, WHITE, 0, 0)};
    SoftRend_DrawTexturedPoly(quad, 4, 0, 0, 5);
    DrawUntextured(Rect(0, 0, 4, 1, BLUE));
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.Row(0, 0, 4), (std::vector<uint16_t>{0xF800, 16, 31 << 6, 16}));
    EXPECT_EQ(SoftLineTable[0].mFlags & SOFTLINE_BLENDED, 0);  // keyed alone writes straight to the frame
}

// The rasteriser reads a texture slot's software texels, keyed by the upload's alpha.
TEST_F(SoftRendFrame, TexelsComeFromTheTextureSlots) {
    CPCTexRig slots(true);
    const uint16_t texels[4] = {Texel1555(31, 0, 0), Texel1555(0, 0, 0, false), Texel1555(0, 31, 0),
                                Texel1555(0, 0, 0, false)};
    ASSERT_EQ(PCTEX_Upload(8, 4, 1, 0x0900, texels, 0, "keyed", 0), 1);
    mFrame.Begin(0);
    const SDXVertex quad[4] = {Vtx(0, 0, WHITE, 0, 0), Vtx(4, 0, WHITE, 1, 0), Vtx(4, 1, WHITE, 1, 0),
                               Vtx(0, 1, WHITE, 0, 0)};
    SoftRend_DrawTexturedPoly(quad, 4, 0, 0, 8);
    DrawUntextured(Rect(0, 0, 4, 1, BLUE));
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.Row(0, 0, 4), (std::vector<uint16_t>{0xF800, 16, 31 << 6, 16}));
}

TEST_F(SoftRendFrame, TextureWithoutTexelsIsDrawnWithItsColours) {
    mFrame.Begin(0);
    const SDXVertex quad[4] = {Vtx(0, 0, RED), Vtx(4, 0, RED), Vtx(4, 1, RED), Vtx(0, 1, RED)};
    SoftRend_DrawTexturedPoly(quad, 4, 0, 0, 77);  // no such slot
    SoftRend_EndFrame();
    EXPECT_EQ(mFrame.At(0, 0), HALF_RED);
}

TEST_F(SoftRendFrame, BadPolygonsAreDrawnOrDroppedInsideTheFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 3.0e38f;
    const std::vector<std::vector<SDXVertex>> polys = {
        {Vtx(nan, 0), Vtx(10, 0), Vtx(10, 10)},
        {Vtx(0, nan), Vtx(10, 0), Vtx(10, 10)},
        {Vtx(inf, 0), Vtx(10, 0), Vtx(10, 10)},
        {Vtx(-inf, -inf), Vtx(inf, 0), Vtx(0, inf)},
        {Vtx(-big, -big), Vtx(big, -big), Vtx(big, big), Vtx(-big, big)},
        {Vtx(-big, 5), Vtx(big, 6), Vtx(3, big)},
        {Vtx(1e30f, 1e-30f), Vtx(-1e30f, 20), Vtx(30, -1e30f)},
        {Vtx(5, 5), Vtx(5, 5), Vtx(5, 5)},                     // a point
        {Vtx(0, 0), Vtx(20, 20), Vtx(40, 40)},                 // collinear
        {Vtx(0, 0), Vtx(0, 0), Vtx(30, 0), Vtx(30, 0)},        // flat
        {Vtx(0, 0), Vtx(60, 40), Vtx(60, 0), Vtx(0, 40)},      // bow tie
        {Vtx(10, 10), Vtx(10, 30), Vtx(40, 30), Vtx(40, 10)},  // the other winding
        {Vtx(0.2f, 0.3f), Vtx(0.7f, 0.4f), Vtx(0.5f, 0.9f)},   // within one pixel
        {Vtx(-1, 63.99f), Vtx(65, 47.99f), Vtx(64, 48.01f), Vtx(63.97f, 47.2f), Vtx(-0.01f, 48), Vtx(2, 47),
         Vtx(70, -3), Vtx(-5, 50)},
        {Vtx(10, 10, WHITE, nan, nan, nan), Vtx(40, 10, WHITE, inf, -inf, 0.0f), Vtx(40, 40, WHITE, 1e30f, 0, -1)},
        {Vtx(10, 10, WHITE, 0, 0, 0.0f), Vtx(50, 10, WHITE, 1, 0, 0.0f), Vtx(50, 12, WHITE, 1, 1, 0.0f)},
        {Vtx(-1e-7f, -1e-7f), Vtx(64.00001f, 0), Vtx(64.00001f, 48.00001f), Vtx(0, 48.00001f)},
    };
    uint16_t texels[32] = {};  // 3 x 5 is stored padded to 4 x 8
    for (uint16_t& t : texels)
        t = 0xFFFF;
    CTestTextures textures{{3, texels, 4, 4, true}, {4, texels, 3, 5, false}};
    const uint32_t states[] = {0, SOFTSTATE_PERSPECTIVE, SOFTSTATE_BLENDED, SOFTSTATE_BLENDED | 0x20 | 0x04};
    for (uint32_t state : states) {
        for (int32_t texture : {-1, 3, 4}) {
            mFrame.Begin(0x1234);
            for (const auto& p : polys) {
                if (texture < 0)
                    SoftRend_DrawUntexturedPoly(p.data(), uint32_t(p.size()), 0, state);
                else
                    SoftRend_DrawTexturedPoly(p.data(), uint32_t(p.size()), 0, state, texture);
            }
            // Counts the polygon record cannot hold, and no vertices.
            SDXVertex many[12];
            for (int i = 0; i < 12; ++i)
                many[i] = Vtx(float(i * 5), float(i * i % 40));
            SoftRend_DrawUntexturedPoly(many, 12, 0, state);
            SoftRend_DrawUntexturedPoly(many, 2, 0, state);
            SoftRend_DrawUntexturedPoly(many, 0, 0, state);
            SoftRend_DrawUntexturedPoly(nullptr, 3, 0, state);
            SoftRend_EndFrame();
            EXPECT_TRUE(mFrame.GuardsIntact()) << state << " " << texture;
        }
    }
}

TEST_F(SoftRendFrame, OddFrameSizes) {
    // Wider than the scratch line: cut to its 2048 pixels.
    CGuardedFrame wide(2050, 2);
    wide.Begin(0xFFFF);
    DrawUntextured(Rect(0, 0, 2050, 2, 0x80FFFFFF), SOFTSTATE_BLENDED);
    SoftRend_EndFrame();
    // White at alpha 128 / 255 over white: 64 + (248 x 8159 >> 16) x 4 = 184 -> 23.
    EXPECT_EQ(wide.At(2047, 1), uint16_t(23 | 23 << 6 | 23 << 11));
    EXPECT_EQ(wide.At(2048, 1), UNTOUCHED_PIXEL);
    EXPECT_TRUE(wide.GuardsIntact());

    // Negative sizes: nothing is drawn.
    SoftRend_BeginFrame(mFrame.Pixels(), -64, 48, mFrame.PitchBytes(), 0);
    EXPECT_TRUE(SoftRend_ScreenCovered());
    DrawUntextured(Rect(0, 0, 10, 10, RED));
    SoftRend_EndFrame();
    SoftRend_BeginFrame(mFrame.Pixels(), -64, -48, mFrame.PitchBytes(), 0);
    DrawUntextured(Rect(0, 0, 10, 10, RED));
    SoftRend_EndFrame();
    EXPECT_TRUE(mFrame.Untouched());

    // A height change and a reset make a new line table; a release frees it.
    CGuardedFrame small(32, 8);
    small.Begin(0);
    SoftRend_ResetFrame();
    EXPECT_EQ(SoftLineTable, nullptr);
    small.Begin(0);
    DrawUntextured(Rect(0, 0, 32, 8, RED));
    SoftRend_EndFrame();
    EXPECT_EQ(small.At(31, 7), HALF_RED);
    SoftRend_Release();
    EXPECT_EQ(SoftLineTable, nullptr);
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(SoftRend, MmxTestIsTheProcessorTest) {
    PlatFaults.mCpuHasMMX = 0;
    EXPECT_FALSE(SoftRend_HasMMX());
    PlatFaults.mCpuHasMMX = 1;
    EXPECT_TRUE(SoftRend_HasMMX());
    PlatFaults.mCpuHasMMX = -1;
}

// The scene: textured (perspective and affine), keyed, Gouraud, alpha, additive and subtractive
// polygons over a clear colour, handed over near to far as the ordering table does.
TEST(SoftRendGolden, SceneIn565) {
    uint16_t checker[8 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[y * 8 + x] = ((x ^ y) & 2) ? Texel1555(31, 28, 4) : Texel1555(3, 10, 24);
    uint16_t ring[4 * 4];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ring[y * 4 + x] =
                (x == 0 || x == 3 || y == 0 || y == 3) ? Texel1555(31, 31, 31) : Texel1555(0, 0, 0, false);
    CTestTextures textures{{10, checker, 8, 8, false}, {11, ring, 4, 4, true}};
    CGuardedFrame frame(64, 48);
    frame.Begin(Rgb565(4, 8, 12));

    // Nearest: a subtractive band, a keyed ring sprite, an alpha quad and an additive triangle.
    DrawUntextured(Rect(4, 40, 60, 46, 0xFF808080), SOFTSTATE_BLENDED | 0x20);
    const SDXVertex sprite[4] = {Vtx(40, 4, WHITE, 0, 0), Vtx(56, 4, WHITE, 1, 0), Vtx(56, 20, WHITE, 1, 1),
                                 Vtx(40, 20, WHITE, 0, 1)};
    SoftRend_DrawTexturedPoly(sprite, 4, 0, 0, 11);
    DrawUntextured(Rect(20, 14, 44, 30, 0x80FF2020), SOFTSTATE_BLENDED);
    const std::vector<SDXVertex> glow = {Vtx(8, 30, 0xC0FFFF00), Vtx(30, 26, 0xC000FFFF), Vtx(14, 44, 0xC0FF00FF)};
    DrawUntextured(glow, SOFTSTATE_BLENDED | 0x10);
    // A Gouraud triangle, then a perspective-textured floor behind everything, partly off-screen.
    const std::vector<SDXVertex> tri = {Vtx(2, 2, RED), Vtx(30, 6, GREEN), Vtx(10, 26.5f, BLUE)};
    DrawUntextured(tri);
    const float nearW = 1.0f, farW = 0.25f;
    const SDXVertex floor[4] = {Vtx(-20, 48, WHITE, 0, 4 * nearW, nearW),
                                Vtx(84, 48, WHITE, 4 * nearW, 4 * nearW, nearW), Vtx(44, 16, WHITE, 4 * farW, 0, farW),
                                Vtx(20, 16, WHITE, 0, 0, farW)};
    SoftRend_DrawTexturedPoly(floor, 4, 0, SOFTSTATE_PERSPECTIVE, 10);
    SoftRend_EndFrame();
    EXPECT_TRUE(frame.GuardsIntact());

    const SGoldenImage shot = Golden_From565(frame.Pixels(), 64, 48, frame.PitchPixels());
    const std::string problem = Golden_Compare("softrend_scene.bmp", shot);
    EXPECT_EQ(problem, "");
    // The ring sprite's border texels (31, 31, 31) in white: 5-bit green 31 is 62 of 6 bits (251 widened).
    // Its keyed middle lets the background through, as at the frame's top corners, which nothing covers.
    EXPECT_EQ(Golden_Pixel(shot, 41, 5), 0xFFFBFFu);
    EXPECT_EQ(Golden_Pixel(shot, 54, 18), 0xFFFBFFu);
    EXPECT_EQ(Golden_Pixel(shot, 48, 12), Golden_Pixel(shot, 0, 0));
    EXPECT_EQ(Golden_Pixel(shot, 63, 0), Golden_Pixel(shot, 0, 0));
    SoftRend_Release();
}

}  // namespace

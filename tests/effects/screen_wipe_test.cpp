// The box wipe: its tape at the level start's speed, the frame's quads, the emblem's mapping and table,
// and golden pictures of two of its frames.
#include <algorithm>

#include "tests/effects/screen_fixture.h"

namespace {
struct SBox {
    float x0, y0, x1, y1;  // console units
    bool operator==(const SBox&) const = default;
};
SBox BoxOf(const SSubmission& s) {
    SBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; i < s.mPoly.mVertexCount; ++i) {
        const SDXVertex& v = s.mPoly.mVertices[i];
        b = {std::min(b.x0, v.x / 1.25f), std::min(b.y0, v.y / 2.0f), std::max(b.x1, v.x / 1.25f),
             std::max(b.y1, v.y / 2.0f)};
    }
    return b;
}
}  // namespace

class ScreenWipeTest : public CScreenTest {
protected:
    // The wipe's picture at an update: the frames before it drawn and thrown away.
    SGoldenImage WipeFrame(int32_t update) {
        Screen_StartBoxWipe(8);
        for (int32_t i = 1; i < update; ++i) {
            Screen_DrawBoxWipe();
            PCRender_EndFrame(0);
        }
        PrimCursor = PolyBufferEnd - 1200;
        return DrawOnReference(Screen_DrawBoxWipe);
    }
};

TEST_F(ScreenWipeTest, AtSpeed8TheQuadsShowFor18FramesAndTheWipeEndsOnUpdate33) {
    Screen_StartBoxWipe(8);
    std::vector<size_t> polyTape;
    std::vector<int32_t> extentTape;  // -1 once stopped
    for (int32_t update = 1; update <= 35; ++update) {
        Submitted().clear();
        PrimCursor = mPrims.data();
        Screen_DrawBoxWipe();
        polyTape.push_back(Submitted().size());
        extentTape.push_back(ScreenWipe.mRunning ? ScreenWipe.mExtent : -1);
    }
    for (int32_t update = 1; update <= 35; ++update) {
        SCOPED_TRACE(update);
        // Eight quads (four, in both windings) and both halves of the emblem, then the emblem alone.
        EXPECT_EQ(polyTape[size_t(update - 1)], update <= 18 ? 50u : update <= 32 ? 42u : 0u);
        EXPECT_EQ(extentTape[size_t(update - 1)] >= 0, update < 33);
    }
    const std::vector<int32_t> firstExtents = {8, 16, 25, 35, 46, 57, 69, 82};
    EXPECT_TRUE(std::equal(firstExtents.begin(), firstExtents.end(), extentTape.begin()));
    EXPECT_EQ(extentTape[17], 252);  // 252 x 16 < 4096: the last frame with the quads
    EXPECT_EQ(extentTape[18], 273);
    EXPECT_EQ(extentTape[31], 616);
}

TEST_F(ScreenWipeTest, TheFourQuadsCoverAllButTheWindowInBothWindings) {
    Screen_StartBoxWipe(8);
    for (int32_t update = 1; update <= 5; ++update) {  // extent 46, window height 2 x 21
        Submitted().clear();
        Screen_DrawBoxWipe();
    }
    ASSERT_EQ(Submitted().size(), 50u);
    const SBox boxes[4] = {{0, 0, 210, 240}, {302, 0, 512, 240}, {210, 0, 302, 99}, {210, 141, 302, 240}};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const SSubmission& s = Submitted()[i];
        EXPECT_EQ(BoxOf(s), boxes[i / 2]);
        EXPECT_EQ(s.mPoly.mVertexCount, 4u);
    }
    // The second of each pair runs the other way round: its first two corners are swapped.
    EXPECT_EQ(Submitted()[1].mPoly.mVertices[0].x, Submitted()[0].mPoly.mVertices[1].x);
    EXPECT_EQ(Submitted()[1].mPoly.mVertices[1].x, Submitted()[0].mPoly.mVertices[0].x);
    for (const SSubmission& s : Submitted()) {
        EXPECT_EQ(s.mPoly.BlendMode(), 0u);
        EXPECT_EQ(s.mForced, 0);
        for (uint32_t i = 0; i < s.mPoly.mVertexCount; ++i)
            EXPECT_EQ(s.mPoly.mVertices[i].mColour, 0xFF000000u);
    }
}

TEST_F(ScreenWipeTest, TheEmblemIsDrawnMirroredThenAsStoredScaledByTheExtent) {
    ScreenWipe = {248, 8 << 12, 1};  // the next step makes the extent 256: the emblem at its stored size
    Screen_DrawBoxWipe();
    ASSERT_EQ(Submitted().size(), size_t(2 * WIPE_EMBLEM_FACES));
    // The first face, a quad of points 0 to 3, in fan order: 0, 1, 3, 2.
    // The mirrored one has its corners the other way round: 1, 0, 2, 3.
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        const int order[2][4] = {{1, 0, 2, 3}, {0, 1, 3, 2}};
        const SSubmission& s = Submitted()[side < 0 ? 0 : WIPE_EMBLEM_FACES];
        ASSERT_EQ(s.mPoly.mVertexCount, 4u);
        for (int i = 0; i < 4; ++i) {
            const SWipePoint& p = WipeEmblemPoints[order[side > 0][i]];
            EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].x, float(256 + side * p.x) * 1.25f) << i;
            EXPECT_FLOAT_EQ(s.mPoly.mVertices[i].y, float(p.y) * 2.0f) << i;
        }
    }
    size_t triangles = 0;
    for (const SSubmission& s : Submitted())
        triangles += s.mPoly.mVertexCount == 3;
    EXPECT_EQ(triangles, 2u);
}

// The device drops polygons that face away; a mirror turns a face round, so the mirrored half is drawn
// with its corners the other way.
TEST_F(ScreenWipeTest, BothHalvesOfTheEmblemFaceTheViewer) {
    const uint32_t cull = SoftCullMode;
    SoftCullMode = CULL_CCW;  // as the device culls
    for (int32_t extent : {46, 256, 600}) {
        SCOPED_TRACE(extent);
        ScreenWipe = {extent, 0, 1};
        Submitted().clear();
        PrimCursor = mPrims.data();
        Screen_DrawBoxWipe();
        ASSERT_GE(Submitted().size(), size_t(2 * WIPE_EMBLEM_FACES));
        const size_t first = Submitted().size() - size_t(2 * WIPE_EMBLEM_FACES);
        for (size_t i = first; i < Submitted().size(); ++i)
            EXPECT_TRUE(DXPOLY_FacesViewer(Submitted()[i].mPoly))
                << (i - first < WIPE_EMBLEM_FACES ? "mirrored " : "") << (i - first) % WIPE_EMBLEM_FACES;
        // Of each pair of frame quads, one faces the viewer.
        for (size_t i = 0; i < first; i += 2)
            EXPECT_NE(DXPOLY_FacesViewer(Submitted()[i].mPoly), DXPOLY_FacesViewer(Submitted()[i + 1].mPoly)) << i;
    }
    SoftCullMode = cull;
}

TEST_F(ScreenWipeTest, TheEmblemTableHoldsOneTriangleAndTwentyQuadsOfItsPoints) {
    for (int32_t i = 0; i < WIPE_EMBLEM_POINTS; ++i) {
        EXPECT_GE(WipeEmblemPoints[i].x, 0) << i;
        EXPECT_LE(WipeEmblemPoints[i].x, 256) << i;
        EXPECT_GE(WipeEmblemPoints[i].y, 0) << i;
        EXPECT_LE(WipeEmblemPoints[i].y, 240) << i;
    }
    size_t at = 0, triangles = 0, quads = 0;
    for (int32_t f = 0; f < WIPE_EMBLEM_FACES; ++f) {
        SCOPED_TRACE(f);
        ASSERT_LT(at + 1, size_t(WIPE_EMBLEM_FACE_BYTES));
        const uint8_t corners = WipeEmblemFaces[at];
        ASSERT_TRUE(corners == 3 || corners == 4);
        EXPECT_EQ(WipeEmblemFaces[at + 1], 0);
        ASSERT_LE(at + 2 + corners, size_t(WIPE_EMBLEM_FACE_BYTES));
        for (uint8_t c = 0; c < corners; ++c)
            EXPECT_LT(WipeEmblemFaces[at + 2 + c], WIPE_EMBLEM_POINTS);
        (corners == 3 ? triangles : quads) += 1;
        at += 2 + corners;
    }
    EXPECT_EQ(at, size_t(WIPE_EMBLEM_FACE_BYTES));
    EXPECT_EQ(triangles, 1u);
    EXPECT_EQ(quads, 20u);
}

TEST_F(ScreenWipeTest, WithoutRoomAFrameDrawsNothingButTheWipeStillMoves) {
    Screen_StartBoxWipe(8);
    LeaveRoom(100);
    Screen_DrawBoxWipe();
    EXPECT_TRUE(Submitted().empty());
    EXPECT_EQ(ScreenWipe.mExtent, 8);
    EXPECT_EQ(ScreenWipe.mRunning, 1);
}

TEST_F(ScreenWipeTest, GoldenFrames5And20) {
    struct SRow {
        int32_t mUpdate;
        const char* mGolden;
    };
    for (const SRow& row : {SRow{5, "screen_wipe_5.bmp"}, SRow{20, "screen_wipe_20.bmp"}}) {
        SCOPED_TRACE(row.mGolden);
        const SGoldenImage image = WipeFrame(row.mUpdate);
        ASSERT_EQ(image.mWidth, 640);
        EXPECT_EQ(Golden_Compare(row.mGolden, Sample(image, 0, 0, 640, 480, 8)), "");
        if (row.mUpdate == 5) {
            // Extent 46 (8, 8, 9, 10, 11): the window is 210..302 by 99..141 on the console screen, and
            // the four black quads cover the rest: left, right, top and bottom bands (display pixels at
            // 1.25 and 2 per console unit).
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{100, 240}, std::pair{560, 240},
                                       std::pair{320, 100}, std::pair{320, 400}, std::pair{250, 190},
                                       std::pair{390, 290}})
                EXPECT_EQ(Golden_Pixel(image, x, y), 0u) << x << ", " << y;
        }
    }
}

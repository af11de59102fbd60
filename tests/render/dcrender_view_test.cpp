// The model renderer's frame set-up, the culling of items against the view planes, and the letterbox.
#include "tests/render/dcrender_fixture.h"

TEST_F(CDCRenderTest, DefaultViewGivesTheProjectionDistanceAndPlanes) {
    SetupFrame();
    EXPECT_EQ(RenderView.mProjectionDistance, 276);
    EXPECT_EQ(RenderView.mCentreX, 256);
    EXPECT_EQ(RenderView.mCentreY, 120);
    EXPECT_EQ(RenderView.mFar, 1000);  // the fog end
    // hw = 256, H = 276: the vertical planes use the half width; H' = 276 x 6553 >> 12 = 441.
    const int32_t lv = Math_Sqrt(256 * 256 + 276 * 276), lh = Math_Sqrt(256 * 256 + 441 * 441);
    // A length of 4096 stands for one. Each product is divided last, in integers, and truncation
    // toward zero makes the two normals of a pair exact mirror images. The lengths come from
    // Math_Sqrt so that the expected values share its rounding.
    const CSVector expected[6] = {{0, 0, -4096},
                                  {0, 0, 4096},
                                  {0, 276 * 4096 / lv, 256 * 4096 / lv},
                                  {0, -276 * 4096 / lv, 256 * 4096 / lv},
                                  {441 * 4096 / lh, 0, 256 * 4096 / lh},
                                  {-441 * 4096 / lh, 0, 256 * 4096 / lh}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ViewPlaneNormals[i].x, expected[i].x) << i;
        EXPECT_EQ(ViewPlaneNormals[i].y, expected[i].y) << i;
        EXPECT_EQ(ViewPlaneNormals[i].z, expected[i].z) << i;
    }
    // The 320 is half the 640-pixel width, since this matrix leads straight to pixels. The depth
    // term below is far / (far - near), with far 1000 and near 10.
    EXPECT_FLOAT_EQ(ProjectionFloatMatrix.m[0][0], 320.0f * 4096.0f / 2365.0f);
    EXPECT_FLOAT_EQ(ProjectionFloatMatrix.m[2][2], 1000.0f / 990.0f);
    EXPECT_FLOAT_EQ(PCViewH, 276.0f);
    EXPECT_FLOAT_EQ(PCViewFar, 1000.0f);
}

TEST_F(CDCRenderTest, ViewProjectionPutsAPointAheadOnTheCentre) {
    // The viewer at (100, 0, 0) turned a quarter round: camera z is world +x.
    ViewPoint.mOrientation = SMatrix{{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}, 0, CVector(100, 0, 0)};
    ViewPoint.mPosition = CVector(100, 0, 0);
    SetupFrame();
    // The transform helper works on this global, so the copy has to follow SetupFrame, which
    // builds the combined matrix from ViewPoint.
    CurrentFloatMatrix = ViewProjFloatMatrix;
    float out[4];
    Math_TransformByCurrentFloatMatrix(out, 600.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(out[3], 500.0f);  // the camera-space depth
    EXPECT_FLOAT_EQ(out[0] / out[3], 320.0f);
    EXPECT_FLOAT_EQ(out[1] / out[3], 240.0f);
    // World-to-camera is the transpose; the projection rotation scales its first row by 1.6.
    EXPECT_EQ(ViewPoint.mWorldToCamera.m[2][0], 4096);
    // Row 0 of the transpose is (0, 0, -4096), and -4096 x 6553 >> 12 = -6553.
    EXPECT_EQ(ViewPoint.mProjection.m[0][2], -6553);
    // Camera x is world -z: a point one unit along it lands s / depth pixels right of the centre.
    Math_TransformByCurrentFloatMatrix(out, 600.0f, 0.0f, -1.0f, 1.0f);
    // The shift is about 554.2 / 500 = 1.108 pixels, so the tolerance is far smaller than the
    // effect it checks.
    EXPECT_NEAR(out[0] / out[3], 320.0f + 320.0f * 4096.0f / 2365.0f / 500.0f, 1e-3f);
}

TEST_F(CDCRenderTest, FarBeyond32767AndZoomZeroStaySound) {
    // A fog end of 40000 does not fit a signed 16-bit value, so far stops at 32767. The zero zoom
    // is replaced by the default, which brings the projection distance back to 276.
    Wibble_SetFog(0, 40000, 1024);
    RenderView.mZoom = 0;
    CTraceCapture capture;
    SetupFrame();
    EXPECT_EQ(RenderView.mFar, 32767);
    EXPECT_EQ(RenderView.mZoom, DCRENDER_DEFAULT_ZOOM);
    EXPECT_EQ(RenderView.mProjectionDistance, 276);
    DCRender_LoadCullRegisters();
    // The extents are half distances: 32767 >> 1 = 16383, and the near distance 10 becomes -5.
    EXPECT_EQ(GteRegs.ViewExtent.x, 16383);  // positive: far items are still judged
    EXPECT_EQ(GteRegs.ViewExtent.y, -5);
}

TEST_F(CDCRenderTest, ItemCullingTable) {
    // A model of radius 100 (half radius 50) with bounds of +-10.
    SPsxModel m = Quad(10);
    // The radius carries 12 fraction bits, like the positions. Distances are compared in halves: z
    // 1100 gives 500 - 550 = -50, just equal to minus the half radius, while 1102 gives -51 and is
    // culled. 1101 would halve to 550 too, hence the step of two.
    m.radius = 100 << 12;
    MakeRegion({Psx_WriteModel(m)});
    SetupFrame();  // far 1000, near 10
    struct SRow {
        const char* mpWhat;
        int32_t x, y, z;
        uint16_t mFlags;
        // Yaw 0 lets the bounding box be tested as well: at z 1080 the sphere reaches back to 980,
        // but the box only to 1070, beyond far. With yaw 1 the sphere alone decides, so z 1100
        // stays.
        int16_t mYaw;
        bool mCulled;
    } rows[] = {
        {"ahead", 0, 0, 500, 0, 1, false},
        {"behind", 0, 0, -500, 0, 1, true},
        {"hidden", 0, 0, 500, 0x0001, 1, true},
        {"never drawn", 0, 0, 500, 0x1000, 1, true},
        {"beyond far", 0, 0, 1200, 0, 1, true},
        {"beyond far, never far-culled", 0, 0, 1200, 0x2000, 1, false},
        {"z beyond 32767, never far-culled", 0, 0, 40000, 0x2000, 1, false},
        {"x beyond 32767, never far-culled", 40000, 0, 40000, 0x2000, 1, true},
        {"sphere equal to -r x 4096 stays", 0, 0, 1100, 0, 1, false},
        {"sphere one step beyond", 0, 0, 1102, 0, 1, true},
        {"box beyond far though the sphere is not", 0, 0, 1080, 0, 0, true},
        {"left of the view", -2000, 0, 500, 0, 1, true},
        {"superitems count eight radii", 0, 0, 1300, 0x0002, 1, false},
    };
    // A new body for each row keeps one row's cull flag from leaking into the next. The superitem
    // at 1300 stays because eight radii, 800, reach back to 500.
    for (const SRow& row : rows) {
        CBody item;
        item.mPos = CVector(row.x << 12, row.y << 12, row.z << 12);
        item.mFlags = row.mFlags;
        item.mAngles.y = row.mYaw;
        item.mRegion = REGION;
        DCRender_LoadCullRegisters();
        DCRender_CullItems(&item);
        EXPECT_EQ((item.mFlags & 0x8000) != 0, row.mCulled) << row.mpWhat;
    }
}

TEST_F(CDCRenderTest, CullingSetsAndClearsTheFlagAlongAList) {
    MakeRegion({Psx_WriteModel(Quad(10))});
    SetupFrame();
    CBody items[3];
    const int32_t z[3] = {500, -500, 300};
    for (int i = 0; i < 3; ++i) {
        items[i].mPos = CVector(0, 0, z[i] << 12);
        items[i].mRegion = REGION;
        // Starting with the flag set shows that visible items have it cleared. The visible third
        // item also proves that a culled one does not end the walk.
        items[i].mFlags = 0x8000;
        items[i].mpNext = i < 2 ? &items[i + 1] : nullptr;
    }
    DCRender_LoadCullRegisters();
    DCRender_CullItems(items);
    EXPECT_EQ(items[0].mFlags, 0);
    EXPECT_EQ(items[1].mFlags, 0x8000);
    EXPECT_EQ(items[2].mFlags, 0);
}

TEST_F(CDCRenderTest, LetterboxBars) {
    LetterboxSize = 0;
    DCRender_DrawLetterbox();
    EXPECT_TRUE(Submitted().empty());
    LetterboxSize = 20;
    DCRender_DrawLetterbox();
    ASSERT_EQ(Submitted().size(), 2u);
    const SDXPoly& top = Submitted()[0].mPoly;
    const SDXPoly& bottom = Submitted()[1].mPoly;
    EXPECT_EQ(Submitted()[0].mForced, 0);
    EXPECT_FLOAT_EQ(top.mVertices[0].y, 0.0f);
    // Sizes are in lines of a 240-line screen, so 20 becomes 40 of the 480 pixels, and the lower
    // bar starts at 480 - 40 = 440.
    EXPECT_FLOAT_EQ(top.mVertices[2].y, 40.0f);
    EXPECT_FLOAT_EQ(top.mVertices[2].x, 640.0f);
    EXPECT_FLOAT_EQ(bottom.mVertices[0].y, 440.0f);
    EXPECT_FLOAT_EQ(bottom.mVertices[2].y, 480.0f);
    EXPECT_EQ(top.mVertices[0].mColour & 0xFF000000u, 0xFF000000u);
    // Submitted polygons accumulate, so without this the next count would be four.
    Submitted().clear();
    LetterboxSize = 120;  // the whole screen
    DCRender_DrawLetterbox();
    ASSERT_EQ(Submitted().size(), 2u);
    // At 120 lines the bars meet at pixel 240 and leave no gap or overlap.
    EXPECT_FLOAT_EQ(Submitted()[0].mPoly.mVertices[2].y, 240.0f);
    EXPECT_FLOAT_EQ(Submitted()[1].mPoly.mVertices[0].y, 240.0f);
}

// The target marker: where its arrowheads land for a target seen from the camera, when it draws, and a
// golden picture of it.
#include "tests/effects/screen_fixture.h"

namespace {
struct SPoint {
    float x, y;  // console units
};
SPoint Corner(const SSubmission& s, int i) { return {s.mPoly.mVertices[i].x / 1.25f, s.mPoly.mVertices[i].y / 2.0f}; }
}  // namespace

class ScreenMarkerTest : public CScreenTest {
protected:
    void SetUp() override {
        CScreenTest::SetUp();
        ViewPoint = SViewPoint{};
        for (int i = 0; i < 3; ++i)
            ViewPoint.mProjection.m[i][i] = 4096;
    }
};

TEST_F(ScreenMarkerTest, AMarkerOfSize12HasItsTipsOnTheTargetsScreenPoint) {
    struct SRow {
        const char* mName;
        CVector mCamera;  // whole units
        CVector mTarget;
        int32_t mAngle;
        SPoint mScreen;
    };
    const SRow rows[] = {
        {"straight ahead", CVector(0, 0, 0), CVector(0, 0, 1000), 0, {256, 120}},
        {"turned", CVector(0, 0, 0), CVector(0, 0, 1000), 300, {256, 120}},
        // 276 x 100 / 1000 and 276 x -50 / 1000, toward zero, from the screen's centre.
        {"off centre", CVector(0, 0, 0), CVector(100, -50, 1000), 0, {283, 107}},
        {"from a camera elsewhere", CVector(50, 0, -500), CVector(150, -50, 500), 0, {283, 107}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        ViewPoint.mPosition = row.mCamera;
        Screen_SetTargetMarker(CVector(row.mTarget.x << 12, row.mTarget.y << 12, row.mTarget.z << 12), 12, row.mAngle);
        Screen_ShowTargetMarker(1);
        Submitted().clear();
        PrimCursor = mPrims.data();
        Screen_DrawTargetMarker();
        ASSERT_EQ(Submitted().size(), 4u);
        for (const SSubmission& s : Submitted()) {
            EXPECT_FLOAT_EQ(Corner(s, 0).x, row.mScreen.x);
            EXPECT_FLOAT_EQ(Corner(s, 0).y, row.mScreen.y);
        }
    }
}

TEST_F(ScreenMarkerTest, EachArrowheadPointsInFromItsQuarter) {
    Screen_SetTargetMarker(CVector(0, 0, 1000 << 12), 40, 0);
    Screen_ShowTargetMarker(1);
    Screen_DrawTargetMarker();
    ASSERT_EQ(Submitted().size(), 4u);
    // Tip at radius 28, base corners at radius 40, 128 either side; heights times 320 / 512. The corners
    // in fan order: tip, the base corner at h, the one at h - 256 doubled.
    struct SRow {
        int mArrow;
        SPoint mTip, mAfter, mBefore;
    };
    const SRow rows[] = {
        {0, {256, 137}, {263, 144}, {248, 144}},  // below, (40 x -799) >> 12 = -8
        {1, {283, 120}, {295, 115}, {295, 124}},  // right: sine 4095 at a quarter turn; -8 x 320 / 512 = -5
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mArrow);
        const SSubmission& s = Submitted()[size_t(row.mArrow)];
        ASSERT_EQ(s.mPoly.mVertexCount, 4u);
        const SPoint expected[4] = {row.mTip, row.mAfter, row.mBefore, row.mBefore};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(Corner(s, i).x, expected[i].x) << i;
            EXPECT_FLOAT_EQ(Corner(s, i).y, expected[i].y) << i;
        }
    }
    for (const SSubmission& s : Submitted()) {
        EXPECT_EQ(s.mPoly.BlendMode(), 0u);
        EXPECT_EQ(s.mForced, 5);
        EXPECT_EQ(s.mPoly.mVertices[0].mColour, Shown(0xFFA0A000u));
    }
}

// The device drops polygons that face away.
TEST_F(ScreenMarkerTest, TheArrowheadsFaceTheViewer) {
    const uint32_t cull = SoftCullMode;
    SoftCullMode = CULL_CCW;  // as the device culls
    for (int32_t angle : {0, 100, 1500, -700}) {
        SCOPED_TRACE(angle);
        Screen_SetTargetMarker(CVector(0, 0, 1000 << 12), 40, angle);
        Screen_ShowTargetMarker(1);
        Submitted().clear();
        PrimCursor = mPrims.data();
        Screen_DrawTargetMarker();
        ASSERT_EQ(Submitted().size(), 4u);
        for (const SSubmission& s : Submitted())
            EXPECT_TRUE(DXPOLY_FacesViewer(s.mPoly));
    }
    SoftCullMode = cull;
}

TEST_F(ScreenMarkerTest, OnlyAShownMarkerDraws) {
    Screen_SetTargetMarker(CVector(0, 0, 1000 << 12), 40, 0);
    Screen_DrawTargetMarker();
    EXPECT_TRUE(Submitted().empty());
    Screen_ShowTargetMarker(1);
    Screen_ShowTargetMarker(0);
    Screen_DrawTargetMarker();
    Screen_DrawWorldMarker();
    EXPECT_TRUE(Submitted().empty());
    EXPECT_EQ(PrimCursor, mPrims.data());
}

TEST_F(ScreenMarkerTest, GoldenMarker) {
    Screen_SetTargetMarker(CVector(0, 0, 1000 << 12), 40, 100);
    Screen_ShowTargetMarker(1);
    const SGoldenImage image = DrawOnReference(Screen_DrawTargetMarker);
    ASSERT_EQ(image.mWidth, 640);
    const SGoldenImage sample = Sample(image, 256, 176, 128, 128, 2);
    EXPECT_EQ(Golden_Compare("screen_marker.bmp", sample), "");
    // The target lies at the screen's centre (sample 32, 32), inside the tips (radius 28): the clear
    // colour. The first arrowhead points in from angle 100 and the second from 1124, about 35 units out
    // (y scaled by 320 / 512): (160, 160, 0) through the gamma ramp (x 2, at most 255) is (255, 255, 0).
    EXPECT_EQ(Golden_Pixel(sample, 32, 32), Golden_As565(0x3060A0));
    EXPECT_EQ(Golden_Pixel(sample, 0, 0), Golden_As565(0x3060A0));
    EXPECT_EQ(Golden_Pixel(sample, 35, 53), Golden_As565(0xFFFF00));
    EXPECT_EQ(Golden_Pixel(sample, 53, 28), Golden_As565(0xFFFF00));
}

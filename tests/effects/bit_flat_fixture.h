// The drawn bits under test: the bit lists over loaded texture groups, a camera at the origin looking
// along +z (the float path's w is the depth, its x and y the world's), the display at 640 x 480, the
// rectangles and lines of the draws recorded, a manual clock, a fixed seed and a primitive buffer whose
// room a test can shrink. Everything set is put back.
#pragma once

#include <vector>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "render/dcrender.h"
#include "tests/effects/bit_spool_fixture.h"
#include "world/camera.h"

struct SRecordedRect {
    float mX, mY, mWidth, mHeight;
    uint32_t mColour;
    float mLayer;
    int32_t mTrans;
};
struct SRecordedLine {
    float mX0, mY0, mR0;
    uint32_t mColour0;
    float mX1, mY1, mR1;
    uint32_t mColour1;
    float mWidth;
    int32_t mTrans;
};

class CBitFlatTest : public CBitSpoolTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t SMOKE_FRAMES = 3;

    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        mOldView = ViewPoint;
        mOldViewProj = ViewProjFloatMatrix;
        mOldRenderView = RenderView;
        mOldWidth = DisplayWidth;
        mOldHeight = DisplayHeight;
        mOldTicks = GameTicks;
        mOldSpark = SparkSettings;
        mOldCursor = PrimCursor;
        mOldEnd = PolyBufferEnd;
        mOldCamera = CameraMatrix;
        ViewPoint = SViewPoint{};
        CameraMatrix = SMatrix{};
        for (int32_t i = 0; i < 3; ++i)
            CameraMatrix.m[i][i] = 4096;
        ViewProjFloatMatrix = SFloatMatrix{};
        ViewProjFloatMatrix.m[0][0] = ViewProjFloatMatrix.m[1][1] = 1.0f;
        ViewProjFloatMatrix.m[2][3] = 1.0f;  // w: the depth
        RenderView = SRenderView{};
        DisplayWidth = 640;
        DisplayHeight = 480;
        GameTicks = 1000;
        Rand_Seed(7);
        PrimCursor = PolyBufferEnd = nullptr;
        BitDrawRect = RecordRect;
        BitDrawLine = RecordLine;
        RigTexture = BitSetTexture;
        BitSetTexture = RecordTexture;
        Rects().clear();
        Lines().clear();
        Mount({{"fx.psx", Psx_WriteSequencerFile({{Group(1), SMOKE_FRAMES}, {Group(2), 1}, {Group(8), 1}}, 0x900)}});
        ASSERT_EQ(Spool_PSX("fx", 0), 0);
    }
    void TearDown() override {
        BitSetTexture = RigTexture;
        BitDrawRect = PCRender_DrawRect;
        BitDrawLine = PCRender_DrawLine;
        ViewPoint = mOldView;
        ViewProjFloatMatrix = mOldViewProj;
        RenderView = mOldRenderView;
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        GameTicks = mOldTicks;
        SparkSettings = mOldSpark;
        PrimCursor = mOldCursor;
        PolyBufferEnd = mOldEnd;
        CameraMatrix = mOldCamera;
        CBitSpoolTest::TearDown();
    }

    // Room for bytes more in a primitive buffer of the test's own.
    void LeaveRoom(size_t bytes) {
        mPrims.assign(4096, 0);
        PolyBufferEnd = mPrims.data() + mPrims.size();
        PrimCursor = PolyBufferEnd - bytes;
    }
    // One unpaused frame's bit passes, as the level loop runs them.
    static void Frame() {
        Bit_UpdateAll();
        Bit_Reap();
    }
    static void Draw() {
        Quads().clear();
        Rects().clear();
        Lines().clear();
        Bit_Display();
    }
    static std::vector<SRecordedRect>& Rects() {
        static std::vector<SRecordedRect> rects;
        return rects;
    }
    static std::vector<SRecordedLine>& Lines() {
        static std::vector<SRecordedLine> lines;
        return lines;
    }
    // The screen point of a world point (whole units) in display pixels.
    static std::pair<float, float> OnDisplay(const CVector& p) {
        const SBitProjection at = Bit_Project(p);
        return {float(at.mX) * 1.25f, float(at.mY) * 2.0f};
    }
    static const STextureEntry* GroupTexture(int32_t group) { return Bit_FrameTexture(BitTextureGroups[group]); }

private:
    static inline int32_t Trans = -1;
    static inline BitSetTextureFn RigTexture = nullptr;
    // The quads' recorder still sees every selection.
    static void RecordTexture(int32_t handle, int32_t trans) {
        Trans = trans;
        RigTexture(handle, trans);
    }
    static void RecordRect(float x, float y, float w, float h, float, float, float, float, uint32_t colour, float layer,
                           int32_t) {
        Rects().push_back({x, y, w, h, colour, layer, Trans});
    }
    static void RecordLine(float x0, float y0, float r0, uint32_t c0, float x1, float y1, float r1, uint32_t c1,
                           float width) {
        Lines().push_back({x0, y0, r0, c0, x1, y1, r1, c1, width, Trans});
    }

protected:
    SViewPoint mOldView;
    SFloatMatrix mOldViewProj;
    SRenderView mOldRenderView;
    uint32_t mOldWidth = 0, mOldHeight = 0;
    uint32_t mOldTicks = 0;
    SSparkSettings mOldSpark{};
    uint8_t *mOldCursor = nullptr, *mOldEnd = nullptr;
    SMatrix mOldCamera{};
    std::vector<uint8_t> mPrims;
};

// The self-drawn effects under test: the bit lists fresh, an identity camera at the origin looking down +z,
// a float view whose w is the depth, a primitive buffer of its own, every back-end draw recorded, and an item
// that keeps the hits it is sent.
#pragma once

#include <vector>

#include "D3d/dxinit.h"
#include "core/math/floatmatrix.h"
#include "core/system/sys.h"
#include "effects/fx_internal.h"
#include "render/dcrender.h"
#include "tests/effects/bit_fixture.h"
#include "world/camera.h"
#include "world/base/item.h"

struct SRecordedTriangle {
    SPCPerspVertex mV[3];
    int32_t mTexture;
};
struct SRecordedScreenQuad {
    SPCScreenVertex mV[4];
    float mLayer;
};

// An item that keeps the hits it is sent.
class CHitSpy : public CItem {
public:
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    std::vector<HITINFO> mHits;
};

class CFxTest : public CBitTest {
protected:
    static constexpr int32_t U = 4096;
    void SetUp() override {
        CBitTest::SetUp();
        Math_BuildSinCosTable();
        mOldView = ViewPoint;
        mOldViewProj = ViewProjFloatMatrix;
        mOldCurrent = CurrentFloatMatrix;
        mOldRenderView = RenderView;
        mOldWidth = DisplayWidth;
        mOldHeight = DisplayHeight;
        mOldCursor = PrimCursor;
        mOldEnd = PolyBufferEnd;
        ViewPoint = SViewPoint{};
        RenderView = SRenderView{};
        for (int32_t i = 0; i < 3; ++i)
            CameraMatrix.m[i][i] = 4096;
        ViewProjFloatMatrix = SFloatMatrix{};
        for (int32_t i = 0; i < 3; ++i)
            ViewProjFloatMatrix.m[i][i] = 1.0f;
        ViewProjFloatMatrix.m[2][3] = 1.0f;  // w: the depth
        DisplayWidth = 640;
        DisplayHeight = 480;
        SetPrimRoom(1 << 16);
        BitSetTexture = RecordTexture;
        BitDrawTexQuad = RecordQuad;
        FxDrawTexTriangle = RecordTriangle;
        FxDrawQuad = RecordScreenQuad;
        Texture = Trans = -1;
        Triangles().clear();
        ScreenQuads().clear();
    }
    void TearDown() override {
        FxDrawTexTriangle = PCRender_DrawTexTriangle;
        FxDrawQuad = PCRender_DrawQuad;
        ViewPoint = mOldView;
        ViewProjFloatMatrix = mOldViewProj;
        CurrentFloatMatrix = mOldCurrent;
        RenderView = mOldRenderView;
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        PrimCursor = mOldCursor;
        PolyBufferEnd = mOldEnd;
        CBitTest::TearDown();
    }
    // A primitive buffer with room for this many bytes.
    void SetPrimRoom(size_t bytes) {
        mPrims.assign(bytes, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + bytes;
    }
    static std::vector<SRecordedTriangle>& Triangles() {
        static std::vector<SRecordedTriangle> t;
        return t;
    }
    static std::vector<SRecordedScreenQuad>& ScreenQuads() {
        static std::vector<SRecordedScreenQuad> q;
        return q;
    }

    static inline int32_t Texture = -1, Trans = -1;  // the last selection

private:
    static void RecordTexture(int32_t handle, int32_t trans) {
        Texture = handle;
        Trans = trans;
    }
    static void RecordQuad(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                           const SPCPerspVertex& d) {
        Quads().push_back({{a, b, c, d}, Texture, Trans});
    }
    static void RecordTriangle(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c) {
        Triangles().push_back({{a, b, c}, Texture});
    }
    static void RecordScreenQuad(const SPCScreenVertex& a, const SPCScreenVertex& b, const SPCScreenVertex& c,
                                 const SPCScreenVertex& d, float layer) {
        ScreenQuads().push_back({{a, b, c, d}, layer});
    }
    SViewPoint mOldView;
    SFloatMatrix mOldViewProj, mOldCurrent;
    SRenderView mOldRenderView;
    uint32_t mOldWidth = 0, mOldHeight = 0;
    uint8_t* mOldCursor = nullptr;
    uint8_t* mOldEnd = nullptr;
    std::vector<uint8_t> mPrims;
};

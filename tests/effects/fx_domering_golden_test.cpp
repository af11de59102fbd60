// The dome ring's golden picture: a flat ring model of eight quads, tinted grey by its colour word,
// pushed out by its updates and drawn through the model renderer onto the reference device.
#include <cmath>

#include "D3d/dxinit.h"
#include "effects/fx.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/render/dcrender_fixture.h"

namespace {
constexpr int32_t CHECKER = 9;

class FxDomeRingGoldenTest : public CDCRenderTest {
protected:
    void SetUp() override {
        CDCRenderTest::SetUp();
        PCRenderSubmit = DXPOLY_SubmitPoly;
        mpTextures.reset();
        mpTextures = std::make_unique<CPCTexRig>();
        mOldMisc = MiscList;
        MiscList = nullptr;
        mOldCursor = PrimCursor;
        mOldEnd = PolyBufferEnd;
        mPrims.assign(1 << 16, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + mPrims.size();
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF101018);
        Wibble_SetFog(0, 2488, 512);  // far 3000: the whole ring clear of the fog
    }
    void TearDown() override {
        delete CurrentDomeRing;
        MiscList = mOldMisc;
        PrimCursor = mOldCursor;
        PolyBufferEnd = mOldEnd;
        CDCRenderTest::TearDown();
    }

    // Eight segments between radii 150 and 250 on the plane y = 0, white, seen from either side.
    static SPsxModel Ring() {
        SPsxModel m;
        m.flags = 0x08;
        const double pi = 3.14159265358979;
        for (int32_t i = 0; i < 8; ++i) {
            const double a = 2 * pi * i / 8;
            for (int32_t r : {150, 250})
                m.vertices.push_back({int16_t(r * std::cos(a)), 0, int16_t(r * std::sin(a)), 0});
        }
        m.normals.assign(m.vertices.size(), SPsxVertex{0, -4096, 0, 0});
        for (uint8_t i = 0; i < 8; ++i) {
            SPsxFace f;
            f.flags = 0x80 | 0x03 | 0x04;  // textured
            f.uv = {0, 0, 15, 0, 0, 15, 15, 15};
            const auto j = uint8_t((i + 1) % 8);
            f.v = {uint8_t(2 * j + 1), uint8_t(2 * i + 1), uint8_t(2 * j), uint8_t(2 * i)};
            f.colour = 0x00FFFFFF;
            m.faces.push_back(f);
        }
        m.radius = 600 << 12;
        m.bounds = {uint32_t(-250) << 16 | 250u, 0, uint32_t(-250) << 16 | 250u};
        m.word24 = 6000;
        m.word26 = -1;
        return m;
    }

    // The region as the item code reads it: named "ring", with its table of model offsets.
    void MakeRingRegion() {
        MakeRegion({Psx_WriteModel(Ring())});
        SPSXRegion& r = PSXRegions[REGION];
        std::snprintf(r.mName, sizeof r.mName, "ring");
        const uint32_t table = r.mImageSize - 64;
        std::memcpy(mImage.data() + table, &r.mModelOffsets[0], 4);
        r.mModelTable = table;
        for (SDCFace* f = Converted(0)->mpFaces; f < Converted(0)->mpFaces + Converted(0)->mFaceCount; ++f)
            f->mHandle = CHECKER;
    }

    std::string Shoot(const char* pGolden) {
        ViewPoint.mPosition = CVector(0, -800, -1400);
        ViewPoint.mOrientation = SMatrix{{{4096, 0, 0}, {0, 3547, 2048}, {0, -2048, 3547}}, 0, ViewPoint.mPosition};
        SetupFrame();
        PCRender_BeginFrame(1, -1);
        DCRender_DrawItemList(MiscList);
        PCRender_EndFrame(0);
        SPlatLock lock;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return "no back buffer";
        const SGoldenImage image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels),
                                                  int32_t(lock.mWidth), int32_t(lock.mHeight),
                                                  int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        SGoldenImage small;
        small.mWidth = image.mWidth / 8;
        small.mHeight = image.mHeight / 8;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    small.mBgr.push_back(image.mBgr[size_t((8 * y * image.mWidth + 8 * x) * 3 + c)]);
        return Golden_Compare(pGolden, small);
    }

    CItem* mOldMisc = nullptr;
    uint8_t* mOldCursor = nullptr;
    uint8_t* mOldEnd = nullptr;
    std::vector<uint8_t> mPrims;
};

TEST_F(FxDomeRingGoldenTest, TheRingWidenedByTwoUpdatesAndFaded) {
    MakeRingRegion();
    auto* p = new CDomeRing(CVector(0, 90 << 12, 0), 0);
    ASSERT_EQ(p->mVertexCount, 16u);
    for (int32_t i = 0; i < 2; ++i)
        p->Update();
    EXPECT_EQ(p->mColour, 0x7A7A7Au);
    EXPECT_EQ(Shoot("fx_domering.bmp"), "");
}
}  // namespace

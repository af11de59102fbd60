// The dome ring's golden picture: a flat ring model of eight quads, tinted grey by its colour word,
// pushed out by its updates and drawn through the model renderer onto the reference device.
#include <cmath>

#include "effects/fx.h"
#include "tests/effects/effect_golden_rig.h"

namespace {
class FxDomeRingGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        mOldMisc = MiscList;
        MiscList = nullptr;
        SetDeviceStates(0xFF101018);
        Wibble_SetFog(0, 2488, 512);  // far 3000: the whole ring clear of the fog
    }
    void TearDown() override {
        delete CurrentDomeRing;
        MiscList = mOldMisc;
        CEffectGoldenTest::TearDown();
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

    // The ring's items drawn from above and behind it.
    std::string Shoot(const char* pGolden) {
        ViewPoint.mPosition = CVector(0, -800, -1400);
        ViewPoint.mOrientation = SMatrix{{{4096, 0, 0}, {0, 3547, 2048}, {0, -2048, 3547}}, 0, ViewPoint.mPosition};
        mPicture = Frame([] { DCRender_DrawItemList(MiscList); });
        return Golden_Compare(pGolden, mPicture);
    }
    SGoldenImage mPicture;

    CItem* mOldMisc = nullptr;
};

TEST_F(FxDomeRingGoldenTest, TheRingWidenedByTwoUpdatesAndFaded) {
    MakeRingRegion();
    auto* p = new CDomeRing(CVector(0, 90 << 12, 0), 0);
    ASSERT_EQ(p->mVertexCount, 16u);
    for (int32_t i = 0; i < 2; ++i)
        p->Update();
    EXPECT_EQ(p->mColour, 0x7A7A7Au);
    EXPECT_EQ(Shoot("fx_domering.bmp"), "");
    // Seen from above and behind, the ring's far side, near side and both flanks lie on the middle row
    // and column around its empty centre; outside it the clear colour.
    for (const auto& [x, y] : {std::pair{40, 22}, std::pair{40, 40}, std::pair{23, 30}, std::pair{57, 30}})
        ExpectDrawnAt(mPicture, 0x101018, x, y);
    ExpectClearAt(mPicture, 0x101018, {{40, 30}, {40, 5}, {40, 55}, {5, 30}, {75, 30}});
}
}  // namespace

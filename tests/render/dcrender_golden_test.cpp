// The golden frame: a small textured, lit environment model and a two-part animated model drawn through
// the renderer onto the reference device, and the same scene through the software rasteriser.
#include "D3d/dxinit.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/render/dcrender_fixture.h"

namespace {
constexpr int32_t CHECKER = 9;

class CDCRenderGoldenTest : public CDCRenderTest {
protected:
    void SetUp() override {
        CDCRenderTest::SetUp();
        PCRenderSubmit = DXPOLY_SubmitPoly;
    }

    SGoldenImage DrawScene(bool software, const SPlatDriverProfile& profile = Plat_DefaultDriverProfile()) {
        mpTextures.reset();
        mpTextures = std::make_unique<CPCTexRig>(software, profile);
        std::vector<uint16_t> texels(16 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texels[size_t(y * 16 + x)] = ((x / 4 + y / 4) & 1) ? 0xFFE0 : 0x801F;
        EXPECT_EQ(PCTEX_Upload(CHECKER, 16, 16, 0x0900, texels.data(), 0, "checker", 0), 1);
        SoftRenderMode = software;
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF202040);

        // The environment: a lit, textured floor quad; the animated model: two box parts, the second
        // turned and set beside the first.
        SPsxModel floor = Quad(300, 0x80 | 0x03 | 0x04);
        floor.vertices = {{-300, 0, -300, 0}, {300, 0, -300, 0}, {-300, 0, 300, 0}, {300, 0, 300, 0}};
        floor.faces[0].v = {2, 3, 0, 1};
        floor.faces[0].uv = {0, 0, 15, 0, 0, 15, 15, 15};
        floor.normals.assign(5, SPsxVertex{0, -4096, 0, 0});
        SPsxModel part = Quad(800, 0x80, 0x0040C0);
        MakeRegion({Psx_WriteModel(part), Psx_WriteModel(part), Psx_WriteModel(floor)});
        STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
        entry = STextureEntry{};
        entry.mHandle = CHECKER;
        for (SDCFace* f = Converted(2)->mpFaces; f < Converted(2)->mpFaces + 1; ++f)
            f->mHandle = CHECKER;
        PSXRegions[REGION].mPartCount = 2;
        Model(2)[0] |= 0x04;  // lit

        // The viewer above the floor's near edge, looking along +z and down.
        ViewPoint.mPosition = CVector(0, -400, -700);
        ViewPoint.mOrientation = SMatrix{{{4096, 0, 0}, {0, 3547, 2048}, {0, -2048, 3547}}, 0, ViewPoint.mPosition};
        SetupFrame();
        PCRender_BeginFrame(1, -1);
        CBody env;
        env.mRegion = REGION;
        env.mModel = 2;
        DCRender_DrawItemList(&env);
        SShortMatrix transforms[2] = {};
        for (SShortMatrix& t : transforms)
            for (int i = 0; i < 3; ++i)
                t.m[i][i] = 4096;
        transforms[1].m[0][0] = transforms[1].m[2][2] = 2896;
        transforms[1].m[0][2] = -2896;
        transforms[1].m[2][0] = 2896;
        transforms[1].t = CSVector(1600, 0, 0);
        CSuper* pSuper = new CSuper;
        pSuper->mFlags |= CBody::BODYFLAG_POSED;
        pSuper->mpTransforms = transforms;
        pSuper->mRegion = REGION;
        pSuper->mPos = CVector(-100 << 12, -120 << 12, 100 << 12);
        DCRender_SetItemMatrix(pSuper);
        CTraceCapture capture;
        DCRender_DrawItemList(pSuper);
        PCRender_EndFrame(0);
        pSuper->mpTransforms = nullptr;
        delete pSuper;
        entry = STextureEntry{};

        SPlatLock lock;
        SGoldenImage image;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return image;
        image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels), int32_t(lock.mWidth),
                               int32_t(lock.mHeight), int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        // Every fourth pixel of every fourth row: a 160 x 120 golden.
        SGoldenImage small;
        small.mWidth = image.mWidth / 4;
        small.mHeight = image.mHeight / 4;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    small.mBgr.push_back(image.mBgr[size_t((4 * y * image.mWidth + 4 * x) * 3 + c)]);
        return small;
    }
};
}  // namespace

TEST_F(CDCRenderGoldenTest, ReferenceDeviceFrame) {
    const SGoldenImage image = DrawScene(false);
    EXPECT_EQ(Golden_Compare("dcrender_scene_ref.bmp", image), "");
    // Above the floor's far edge and beside the model nothing is drawn: the clear colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119},
                               std::pair{80, 0}})
        EXPECT_EQ(Golden_Pixel(image, x, y), Golden_As565(0x202040)) << x << ", " << y;
}

TEST_F(CDCRenderGoldenTest, SoftwareRasteriserFrame) {
    const SGoldenImage image = DrawScene(true);
    EXPECT_EQ(Golden_Compare("dcrender_scene_soft.bmp", image), "");
    // Nothing is drawn at the corners: one background colour, within a 5-6-5 step of the clear colour.
    const uint32_t corner = Golden_Pixel(image, 0, 0);
    for (const auto& [x, y] : {std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119}, std::pair{80, 0}})
        EXPECT_EQ(Golden_Pixel(image, x, y), corner) << x << ", " << y;
    EXPECT_LE(Golden_ChannelDistance(corner, Golden_As565(0x202040)), 9);
}

// The same frame on the OpenGL device: every sampled pixel within a few 8-bit steps of the reference
// device's, but for a few on triangle edges.
TEST_F(CDCRenderGoldenTest, OpenGLDeviceFrameIsTheReferenceFrameWithinTheTolerance) {
    SPlatDriverProfile gl;
    ASSERT_TRUE(Plat_GlDriverProfile(gl)) << "no OpenGL context (EGL surfaceless, Mesa)";
    const SGoldenImage image = DrawScene(false, gl);
    const size_t beyond = Golden_PixelsBeyond(image, Golden_Load("dcrender_scene_ref.bmp"), 10);
    EXPECT_LE(beyond, size_t(image.mWidth * image.mHeight) / 1000) << beyond << " pixels differ by more than 10";
}

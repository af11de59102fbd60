// The pictures of the fight: the hero's second punch striking a stub baddy with a box model, its sparks
// and the fist's trail, and target mode's reticle on a baddy, each drawn through the frame set-up and the
// back end onto the reference device after the real move engine and target mode ran on scripted presses.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "D3d/dxinit.h"
#include "D3d/pctex.h"
#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "hero/hero.h"
#include "hero/move.h"
#include "hero/player_internal.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/pcrender.h"
#include "render/softrend.h"
#include "render/wibble.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/bmp_golden.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/hero/hero_fixture.h"
#include "tests/hero/stub_baddy.h"
#include "world/camera.h"
#include "world/base/object_types.h"

namespace {
constexpr uint32_t PUNCH = 1u << BTN_PUNCH, TARGET = 1u << BTN_TARGET;
constexpr int32_t BADDY_REGION = 12;
constexpr uint32_t HERO_PARTS = 11;  // up to the hands the moves strike with
constexpr int32_t TEXTURES = 3, FIRST_HANDLE = 9;
constexpr uint32_t FIRST_ENTRY = MAXTEXTUREENTRIES - TEXTURES;
constexpr int32_t FIST = 5;          // the part the second punch strikes with, and the right hand's hook

// A box of the given half sizes (whole units; parts are modelled at 16 to the unit) in a flat colour.
SPsxModel Box(int16_t hx, int16_t hy, int16_t hz, uint32_t colour) {
    const int16_t sx = int16_t(hx * 16), sy = int16_t(hy * 16), sz = int16_t(hz * 16);
    SPsxModel m;
    m.flags = 0x08;
    for (int32_t i = 0; i < 8; ++i)
        m.vertices.push_back({int16_t(i & 1 ? sx : -sx), int16_t(i & 2 ? sy : -sy), int16_t(i & 4 ? sz : -sz), 0});
    m.normals.assign(8, SPsxVertex{0, -4096, 0, 0});
    // Each face's corners in the order the quads take them: 0 1 2 3 as a Z.
    const uint8_t faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {4, 5, 0, 1}, {2, 3, 6, 7}};
    // Unlit: each side a shade of its own, so that the box reads as one.
    const int32_t shades[6] = {10, 7, 8, 9, 12, 5};  // tenths: -z, +z, -x, +x, top, bottom
    for (int32_t i = 0; i < 6; ++i) {
        SPsxFace f;
        f.flags = 0x80;
        f.v = {faces[i][0], faces[i][1], faces[i][2], faces[i][3]};
        for (int32_t c = 0; c < 3; ++c)
            f.colour |= uint32_t(std::min(255, int32_t(colour >> (8 * c) & 0xFF) * shades[i] / 10)) << (8 * c);
        m.faces.push_back(f);
    }
    const int16_t r = std::max({sx, sy, sz});
    m.radius = int32_t(r) * 2 << 12;
    // The box the strikes are tested against is read in whole units.
    m.bounds = {uint32_t(-hx) << 16 | uint16_t(hx), uint32_t(-hy) << 16 | uint16_t(hy),
                uint32_t(-hz) << 16 | uint16_t(hz)};
    m.word24 = 6000;
    m.word26 = -1;
    return m;
}

SPsxAnimTransform At(int32_t x, int32_t y, int32_t z) {
    SPsxAnimTransform t;
    t.trans = {int16_t(x * 16), int16_t(y * 16), int16_t(z * 16)};
    return t;
}

// A baddy whose model is a box on an unseen root part; every hit is kept.
class CBoxBaddy : public CStrikeStub {
public:
    explicit CBoxBaddy(const CVector& pos) : CStrikeStub(pos) {
        mRegion = BADDY_REGION;
        mItemFlags |= ITEMFLAG_TARGETABLE;
        DCRender_SetItemMatrix(this);
    }
};

// What the draw back end and the model renderer need from the platform, put back when it goes.
class CFrameRig {
public:
    CFrameRig() {
        mSavedHandedOn = ClearColourHandedOn;
        mSavedPickup = ClearColourPickup;
        mSavedClearColour = PCClearColour;
        mSavedSceneClear = SceneClearColour;
        mSavedWidth = DisplayWidth;
        mSavedHeight = DisplayHeight;
        SoftRenderMode = 0;
        BrightnessLevel = 4;
        PCRenderSubmit = DXPOLY_SubmitPoly;
        PCRender_EndFrame(0);
        mpTextures = std::make_unique<CPCTexRig>();
        MaxTextureWidth = MaxTextureHeight = 256;
        PCScreenWidth = DisplayWidth = 640;
        PCScreenHeight = DisplayHeight = 480;
        PCClipLeft = PCClipTop = 0;
        PCClipRight = 640;
        PCClipBottom = 480;
        PCRender_SetViewDepth(10.0f, 8048.0f, 276.0f);
        PCRender_SetFog(8048.0f, 8048.0f, 0);
        PCFogSetting = true;
        PCDepthLayer = 0;
        PCSoftState = 0;
        PCRender_Init();
        Model_BuildColourTable(1.0f);
        RenderView = SRenderView{};
        FogColour = 0;
        Wibble_SetFog(0, 488, 512);
        ViewScaleX = 6553;
        ViewScaleY = 4096;
        FaceModeMask = 0xFFFF0000u;
        DCRenderLit = DCRenderTinted = DCRenderFaded = DCRenderSuperPass = DCRenderHidden = DCRenderMirrored = 0;
        DCRender_ResetStitches();
        DXPOLY_SetDefaultStates(0);
        DXPOLY_SetBaseBucket(7);
        DXPOLY_SetClearColour(0xFF101018);
        mSavedCursor = PrimCursor;
        mSavedEnd = PolyBufferEnd;
        mPrims.assign(1 << 16, 0);
        PrimCursor = mPrims.data();
        PolyBufferEnd = mPrims.data() + mPrims.size();
    }
    ~CFrameRig() {
        PCRender_EndFrame(0);
        PrimCursor = mSavedCursor;
        PolyBufferEnd = mSavedEnd;
        DCRenderEmit = DCRender_Emit;
        FogColour = 0;
        FogWhiteFade = 0;
        LetterboxSize = 0;
        mpTextures.reset();
        ClearColourHandedOn = mSavedHandedOn;
        ClearColourPickup = mSavedPickup;
        PCClearColour = mSavedClearColour;
        SceneClearColour = mSavedSceneClear;
        DisplayWidth = mSavedWidth;
        DisplayHeight = mSavedHeight;
    }
    CFrameRig(const CFrameRig&) = delete;
    CFrameRig& operator=(const CFrameRig&) = delete;

private:
    std::unique_ptr<CPCTexRig> mpTextures;
    int32_t mSavedHandedOn = -1;
    uint8_t mSavedPickup = 0;
    uint32_t mSavedClearColour = 0, mSavedSceneClear = 0;
    uint32_t mSavedWidth = 0, mSavedHeight = 0;
    std::vector<uint8_t> mPrims;  // the frame's primitive buffer
    uint8_t* mSavedCursor = nullptr;
    uint8_t* mSavedEnd = nullptr;
};

class CFightGoldenTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetLevel();
        mFrame.emplace();
        mBits.emplace();
        BitDrawTexQuad = PCRender_DrawTexQuad;
        BitSetTexture = PCRender_SetTexture;
        mSavedRand = RandState;
        Rand_Seed(0x5eed);
        Move_InitTables();
        mSavedHeroRegion = HeroRegion;
        SetRigs();
        SetTextures();
    }
    void TearDown() override {
        Fix_DeleteAllItems();  // the hero's bits go with him, before the rig clears the lists
        mBits.reset();
        for (uint32_t k = 0; k < TEXTURES; ++k)
            TextureEntries[FIRST_ENTRY + k] = STextureEntry{};
        for (int32_t region : {int32_t(HERO_REGION), BADDY_REGION})
            Wibble_FreeRegion(region);
        PSXRegions[BADDY_REGION] = SPSXRegion{};
        mFrame.reset();
        RandState = mSavedRand;
        HeroRegion = mSavedHeroRegion;
        Screen_ShowTargetMarker(0);
        CHeroTest::TearDown();
    }

    // A region of models (each converted for the renderer) with animations of `parts` transforms a frame.
    void SetRegion(int32_t index, const char* pName, const std::vector<SPsxModel>& models,
                   const std::vector<SPsxTransformAnim>& anims, ByteVec& image, ByteVec& animBytes) {
        std::vector<ByteVec> bytes;
        for (const SPsxModel& m : models)
            bytes.push_back(Psx_WriteModel(m));
        SPSXRegion& r = PSXRegions[index];
        r = SPSXRegion{};
        std::snprintf(r.mName, sizeof r.mName, "%s", pName);
        image.assign(16 + 4 * bytes.size(), 0);
        Fix_Patch32(image, 0, 0x20004);
        for (size_t m = 0; m < bytes.size(); ++m) {
            Fix_Patch32(image, 16 + 4 * m, uint32_t(image.size()));
            r.mModelOffsets.push_back(uint32_t(image.size()));
            r.mModelSizes.push_back(uint32_t(bytes[m].size()));
            image.insert(image.end(), bytes[m].begin(), bytes[m].end());
        }
        image.resize(image.size() + 64);
        r.mpImage = image.data();
        r.mImageSize = uint32_t(image.size());
        r.mModelTable = 16;
        r.mModelCount = uint32_t(bytes.size());
        r.mUsable = 1;
        r.mPartCount = uint16_t(bytes.size());
        r.mItemCount = int32_t(bytes.size());
        animBytes = PsxAnim_WriteTransformTable(anims);
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(animBytes);
        r.mAnimType = 42;
        Wibble_FreeRegion(index);
        SConvertedModels& c = ConvertedModels[index];
        c.mpModels = static_cast<DCModel*>(Sys_Malloc(sizeof(DCModel) * bytes.size()));
        c.mCount = uint32_t(bytes.size());
        for (uint32_t i = 0; i < c.mCount; ++i) {
            new (&c.mpModels[i]) DCModel();
            Model_Convert(&c.mpModels[i], {Spool_GetModelData(index, i), r.mModelSizes[i]}, 0, PulseColourList,
                          int32_t(i));
        }
    }

    // The hero: a body box and small boxes for his other parts inside it, but for both fists (the renderer
    // takes the hero's hands in swapped order) held in front of him; in the second punch (animation 104)
    // the fists swing round from his right side to straight ahead. The baddy: a box on a root part.
    void SetRigs() {
        std::vector<SPsxModel> hero(HERO_PARTS, Box(8, 8, 8, 0xF0C060));
        hero[0] = Box(24, 60, 16, 0xB04020);
        std::vector<SPsxTransformAnim> anims(MAX_ANIMS);
        for (int32_t a = 0; a < MAX_ANIMS; ++a) {
            SPsxTransformAnim& anim = anims[size_t(a)];
            anim.frameWord = ANIM_FRAMES;
            for (uint32_t f = 0; f < ANIM_FRAMES; ++f) {
                // The fist 90 units from the chest, at an angle from the front toward the right side.
                const double turn = a == 104 ? 1.6 * std::max(0.0, 1.0 - double(f) / 6) : 0.0;
                const int32_t x = int32_t(std::lround(90 * std::sin(turn)));
                const int32_t z = int32_t(std::lround(-90 * std::cos(turn)));
                for (uint32_t part = 0; part < HERO_PARTS; ++part)
                    anim.transforms.push_back(part == FIST || part == FIST + 1 ? At(x, -40, z) : At(0, 0, 0));
            }
        }
        SetRegion(HERO_REGION, "vantor", hero, anims, mHeroImage, mHeroAnims);
        HeroRegion = HERO_REGION;
        // The hands' hooks on the fist, the rest (feet, eyes, anchors) at the body's centre.
        std::vector<SPsxHook> hooks(12, SPsxHook{0, 0, 0, 0});
        hooks[0].part = hooks[1].part = FIST;
        SetHeroHooks(hooks);
        SPsxTransformAnim still{1, {At(0, 0, 0), At(0, 0, 0)}};
        SetRegion(BADDY_REGION, "box", {Box(4, 4, 4, 0x202020), Box(30, 90, 30, 0x30A030)}, {still}, mBaddyImage,
                  mBaddyAnims);
    }

    // Three 16 x 16 textures, each with a one-frame animation that names its entry: a soft white spot for
    // the flashes and the shadow (texture groups 8 and 0), plain white for the trails' ribbons (group 2),
    // and a ring with a cross for the reticle.
    void SetTextures() {
        std::vector<uint16_t> texels[TEXTURES];
        for (std::vector<uint16_t>& t : texels)
            t.resize(16 * 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const size_t i = size_t(y * 16 + x);
                const double d = std::hypot(x - 7.5, y - 7.5);
                const int32_t grey = d < 8 ? int32_t(31 * (1 - d / 8)) : 0;
                texels[0][i] = uint16_t(grey ? 0x8000 | grey << 10 | grey << 5 | grey : 0);
                texels[1][i] = 0xFFFF;
                const bool inked = (d > 5.5 && d < 7.5) || ((x == 7 || x == 8) && (y < 5 || y > 10)) ||
                                   ((y == 7 || y == 8) && (x < 5 || x > 10));
                texels[2][i] = inked ? 0xFFFF : 0;
            }
        for (int32_t k = 0; k < TEXTURES; ++k) {
            EXPECT_EQ(PCTEX_Upload(FIRST_HANDLE + k, 16, 16, 0x0900, texels[k].data(), 0, "fight", 0), 1);
            STextureEntry& entry = TextureEntries[FIRST_ENTRY + uint32_t(k)];
            entry = STextureEntry{};
            entry.mHandle = uint16_t(FIRST_HANDLE + k);
            entry.mX1 = entry.mX3 = entry.mY2 = entry.mY3 = 15;
            const uint32_t word = FIRST_ENTRY + uint32_t(k);
            mFrames[k] = {1, 0, 0, 0, uint8_t(-8), uint8_t(-8), 16, 16, uint8_t(word), uint8_t(word >> 8),
                          uint8_t(word >> 16), uint8_t(word >> 24)};
        }
        BitTextureGroups[0] = BitTextureGroups[8] = mFrames[0].data() + 4;
        BitTextureGroups[2] = mFrames[1].data() + 4;
    }

    // The view from the eye toward the point: camera x right, y down, z ahead, in whole units.
    static void LookAt(const CVector& eye, const CVector& at) {
        double f[3] = {double(at.x - eye.x), double(at.y - eye.y), double(at.z - eye.z)};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (double& v : f)
            v /= fl;
        // right = down x ahead, down = ahead x right, the world's down being +y.
        double r[3] = {f[2], 0, -f[0]};
        const double rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
        r[0] /= rl;
        r[2] /= rl;
        const double d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
        ViewPoint = SViewPoint{};
        ViewPoint.mPosition = eye;
        for (int32_t i = 0; i < 3; ++i) {
            ViewPoint.mOrientation.m[i][0] = int16_t(std::lround(r[i] * 4096));
            ViewPoint.mOrientation.m[i][1] = int16_t(std::lround(d[i] * 4096));
            ViewPoint.mOrientation.m[i][2] = int16_t(std::lround(f[i] * 4096));
        }
        ViewPoint.mOrientation.t = eye;
    }

    // The frame as the main loop draws it: the hero, the reticle, the baddies, then the bits; sampled to
    // a quarter size, each pixel the brightest of its block so that thin lines stay in the picture.
    SGoldenImage Draw() {
        GameTicks = 0;
        DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
        PCRender_BeginFrame(1, -1);
        Screen_DrawTargetMarker();
        DCRender_DrawItemList(MechList);
        if (CPlayer* pHero = Hero_Get()) pHero->DrawTargetReticle();
        DCRender_DrawItemList(BaddyList);
        Bit_Display();
        PCRender_EndFrame(0);
        SPlatLock lock;
        if (DXBackBuffer->Lock(lock, true, true) < 0) return {};
        const SGoldenImage image = Golden_From565(reinterpret_cast<const uint16_t*>(lock.mpPixels),
                                                  int32_t(lock.mWidth), int32_t(lock.mHeight),
                                                  int32_t(lock.mPitch / 2));
        DXBackBuffer->Unlock();
        SGoldenImage small;
        small.mWidth = image.mWidth / 4;
        small.mHeight = image.mHeight / 4;
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    uint8_t v = 0;
                    for (int32_t dy = 0; dy < 4; ++dy)
                        for (int32_t dx = 0; dx < 4; ++dx)
                            v = std::max(v, image.mBgr[size_t(((4 * y + dy) * image.mWidth + 4 * x + dx) * 3 + c)]);
                    small.mBgr.push_back(v);
                }
        return small;
    }

    CPlayer* Hero() {
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        p->SetOrientation(true, CVector(0, 0, 4096));  // facing -z
        return p;
    }
    // One frame of one tick, and the bits' update as the main loop runs it.
    void Tick(CPlayer* p, uint32_t held) {
        p->mAge += 1;
        Frame(p, {{0, held, 0, 0}}, 0, 1);
        Bit_UpdateAll();
    }

    // Punch, and punch again in the opening punch's link window: the second punch (move 8) swings the fist
    // round into the baddy. The tick it was struck on, -1 for none.
    int32_t PunchTwice(CPlayer* p, CBoxBaddy* pBaddy) {
        bool second = false;
        for (int32_t t = 0; t < 80; ++t) {
            Tick(p, t == 0 || t == 4 ? PUNCH : 0);
            second |= p->mMoveRunning && p->mMoveId == 8;
            if (!pBaddy->mHits.empty()) return second ? t : -1;
        }
        return -1;
    }

    std::optional<CFrameRig> mFrame;
    std::optional<CBitRig> mBits;
    SRandState mSavedRand{};
    uint8_t mSavedHeroRegion = 0;
    ByteVec mHeroImage, mBaddyImage, mBaddyAnims;
    ByteVec mFrames[TEXTURES];  // each texture's animation: the frame count, then the frame
};
}  // namespace

TEST_F(CFightGoldenTest, TheSparksOfAStrikeLieOnTheStruckBox) {
    CPlayer* p = Hero();
    auto* pBaddy = new CBoxBaddy(p->mPos + CVector(0, 0, -70 * U));
    ASSERT_GE(PunchTwice(p, pBaddy), 0);
    ASSERT_EQ(pBaddy->mHits.size(), 1u);
    EXPECT_EQ(pBaddy->mHits[0].mPart, 1);
    // Both flashes where the fist entered the box the strikes test (half sizes 30, 90, 30 by one and a
    // half): on its surface in the world, not at the hook's offset taken as a world point.
    int32_t flashes = 0;
    for (CBit* b = FlatBitList; b; b = b->mpNext, ++flashes) {
        const CVector d = (b->mPos - pBaddy->mPos) >> 12;
        const int32_t beyond = std::max({std::abs(d.x) - 45, std::abs(d.y) - 135, std::abs(d.z) - 45});
        EXPECT_LE(beyond, 1) << d.x << ", " << d.y << ", " << d.z;
        EXPECT_GE(beyond, -1) << d.x << ", " << d.y << ", " << d.z;
    }
    EXPECT_EQ(flashes, 2);
    p->FinishTrails();
    delete pBaddy;
    delete p;
}

TEST_F(CFightGoldenTest, TheSecondPunchStrikesTheBaddyWithSparksAndATrail) {
    CPlayer* p = Hero();
    auto* pBaddy = new CBoxBaddy(p->mPos + CVector(0, 0, -175 * U));
    ASSERT_GE(PunchTwice(p, pBaddy), 0);
    ASSERT_NE(p->mpPunchTrail[0], nullptr);
    // Two ticks on, the sparks have spread a little.
    for (int32_t t = 0; t < 2; ++t)
        Tick(p, 0);
    // From above at his right: the fist's arc and the sparks beside the baddy, on the dark ground.
    LookAt(CVector(-445, -430, -60), CVector(-465, -136, -110));
    const SGoldenImage image = Draw();
    EXPECT_EQ(Golden_Compare("fight_punch.bmp", image), "");
    // Away from the hero and the baddy the dark ground's clear colour.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119},
                               std::pair{20, 20}, std::pair{80, 110}})
        EXPECT_EQ(Golden_Pixel(image, x, y), Golden_As565(0x101018)) << x << ", " << y;
    p->FinishTrails();
    delete pBaddy;
    delete p;
}

TEST_F(CFightGoldenTest, TargetModeShowsTheReticleOnTheBaddyInView) {
    CPlayer* p = Hero();
    auto* pCam = new CCamera(p);
    p->mpReticleTexture = mFrames[2].data() + 4;
    // At the eye's height, 300 units in front of him (against mForward), where target mode looks: the aim
    // ray finds it with open floor beyond.
    auto* pBaddy = new CBoxBaddy(p->mPos + CVector(0, -128 * U, -300 * U));
    // The button held, as the state machine counts it, until the blend has brought the camera to the eye;
    // the cameras move in the draw pass, after the hero.
    for (int32_t t = 0; t < 60; ++t) {
        Tick(p, TARGET);
        Item_UpdateList(&CameraList);
    }
    ASSERT_EQ(p->mInTargetMode, 1);
    EXPECT_EQ(p->mReticleVisible, 1);
    EXPECT_EQ(Mem_GetHandlePtr(p->mhTarget), pBaddy);
    EXPECT_EQ(p->mAimPoint, pBaddy->mPos);
    const SGoldenImage image = Draw();
    EXPECT_EQ(Golden_Compare("fight_target.bmp", image), "");
    // The camera looks at the baddy from the eye: the target marker's arrowheads, (160, 160, 0) through
    // the gamma ramp (x 2, at most 255), lie within its size of 24 console units (30 display pixels, 8 of
    // these) of the picture's centre, and nowhere else.
    int32_t yellow = 0;
    for (int32_t y = 0; y < image.mHeight; ++y)
        for (int32_t x = 0; x < image.mWidth; ++x)
            if (Golden_Pixel(image, x, y) == Golden_As565(0xFFFF00)) {
                ++yellow;
                EXPECT_LE(std::abs(x - 80), 8) << x << ", " << y;
                EXPECT_LE(std::abs(y - 60), 8) << x << ", " << y;
            }
    EXPECT_GE(yellow, 4);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119}})
        EXPECT_EQ(Golden_Pixel(image, x, y), Golden_As565(0x101018)) << x << ", " << y;
    p->LeaveTargetMode();
    delete pCam;
    delete pBaddy;
    delete p;
}

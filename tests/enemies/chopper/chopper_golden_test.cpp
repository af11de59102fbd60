// The picture of the module's draws in one frame: a searchlight's pool on the floor ahead, a missile's
// marker above it and a tracer crossing the view, through the frame set-up and the back end onto the
// reference device.
#include <algorithm>

#include "core/math/gte.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "enemies/chopper/chopper.h"
#include "enemies/chopper/chopper_internal.h"
#include "tests/effects/effect_golden_rig.h"
#include "tests/fixtures/script_asm.h"
#include "world/coll.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr uint32_t CLEAR = 0x101018;
constexpr int32_t FLOOR_Y = 200, AHEAD = 1500;

CScriptAsm MarkerNode;
CSearchlight* Light = nullptr;
CChopperTarget* Missile = nullptr;

void DrawScene() {
    Bit_Display();
    Chopper_Render(Light);
    Chopper_Render(Missile);
}

class ChopperGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        mSavedServices = WorldServices;
        mSavedTicks = GameTicks.load();
        GameTicks = 0;  // the marker's green is the sine of 0: pure red
        WorldServices.mpPlayPositional = [](uint16_t, const CVector&, int32_t) { return 0u; };
        WorldServices.mpPlay = [](uint16_t, int32_t, int32_t) { return 0u; };
        // Every line check meets the floor ahead, at the point below the light.
        WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
            pCheck->mHitPoint = CVector(0, FLOOR_Y * U, AHEAD * U);
            pCheck->mHitNormal = CSVector(0, -4096, 0);
            return 1;
        };
        MarkerNode = CScriptAsm();
        MarkerNode.Word(NODE_IDSCRIPTPOINT).Word(0).Word(0).Long(0).Long(uint32_t(-100)).Long(uint32_t(AHEAD));
        WorldServices.mpNodeData = [](int32_t) { return MarkerNode.Data(); };
        SetDeviceStates(0xFF000000u | CLEAR);
        Rand_Seed(0x12a6cc58);
    }
    void TearDown() override {
        Light = nullptr;
        Missile = nullptr;
        GameTicks = mSavedTicks;
        WorldServices = mSavedServices;
        CEffectGoldenTest::TearDown();
    }
    // The frame with each pixel the brightest of its 4 x 4 block, so that thin lines stay in the picture.
    SGoldenImage Draw() {
        const SGoldenImage image = Frame(DrawScene, 1);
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
    // Where a world point (in front of the view at the origin) lands in the picture of every 4th pixel.
    static std::pair<int32_t, int32_t> At(const CVector& p) {
        const double sx = double(GteProjection.H) * (p.x >> 12) / (p.z >> 12) + GteProjection.Width / 2.0;
        const double sy = double(GteProjection.H) * (p.y >> 12) / (p.z >> 12) + GteProjection.Height / 2.0;
        return {int32_t(sx * 640 / GteProjection.Width / 4), int32_t(sy * 480 / GteProjection.Height / 4)};
    }
    SWorldServices mSavedServices{};
    uint32_t mSavedTicks = 0;
};

TEST_F(ChopperGoldenTest, APoolAMarkerAndATracer) {
    Light = new CSearchlight(0);  // node 0's "path" is the marker node, which has no links: dark
    ASSERT_NE(Light, nullptr);
    Light->mHasPath = 1;
    Light->mPos = CVector(0, -1000 * U, AHEAD * U);
    Light->BuildFootprint(CSVector(1024, 0, 0));  // straight down
    Missile = new CChopperTarget(CVector(-600 * U, -400 * U, 900 * U), 0);
    ASSERT_NE(Missile, nullptr);
    STextureEntry& marker = Checker();
    marker.mX1 = 64;
    marker.mY2 = 64;
    Missile->mpMarkerTexture = &marker;
    Missile->mMarkerNode = 0;
    Missile->mDelay = 0;
    const CVector muzzle(-400 * U, -150 * U, 600 * U);
    auto* pTracer = Chopper_FireTracer(muzzle, CVector(400 * U, -150 * U, 700 * U), nullptr, 15);
    ASSERT_NE(pTracer, nullptr);
    for (int32_t i = 0; i < 2; ++i)
        pTracer->Update();
    const CVector head = pTracer->mEnd1, tail = pTracer->mEnd0;
    ViewPoint.mPosition = CVector(0, 0, 0);
    const SGoldenImage image = Draw();
    EXPECT_EQ(Golden_Compare("chopper_scene.bmp", image), "");

    const uint32_t back = Golden_As565(CLEAR);
    // The pool lies on the floor: drawn at its centre and inside its inner ring, clear past its outer edge.
    const auto [cx, cy] = At(CVector(0, FLOOR_Y * U, AHEAD * U));
    EXPECT_NE(Golden_Pixel(image, cx, cy), back);
    const auto [ix, iy] = At(CVector(200 * U, FLOOR_Y * U, AHEAD * U));
    EXPECT_NE(Golden_Pixel(image, ix, iy), back);
    const auto [ox, oy] = At(CVector(420 * U, FLOOR_Y * U, AHEAD * U));
    EXPECT_EQ(Golden_Pixel(image, ox, oy), back);
    // The marker above the node is red: its green is the sine of tick 0.
    const auto [mx, my] = At(CVector(0, -100 * U, AHEAD * U));
    const uint32_t m = Golden_Pixel(image, mx, my - 3);
    EXPECT_NE(m, back);
    EXPECT_EQ(m >> 8 & 0xFF, 0u);
    // The streak runs from its black tail to its white head: drawn near the head, nothing behind the tail.
    const auto [hx, hy] = At(tail + (head - tail) * 7 / 8);
    bool drawn = false;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            drawn |= Golden_Pixel(image, hx + dx, hy + dy) != back;
    EXPECT_TRUE(drawn) << "at " << hx << ", " << hy;
    const auto [bx, by] = At(muzzle + (tail - muzzle) / 4);
    EXPECT_EQ(Golden_Pixel(image, bx, by), back);
    ExpectClearAt(image, CLEAR);
    delete Missile;
    delete Light;
    Bit_DeleteAll();
}
}  // namespace

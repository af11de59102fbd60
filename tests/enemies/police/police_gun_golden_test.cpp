// The picture of a police bullet two frames after the shot: its tracer, dark at the muzzle end, and the
// ricochet streaks off the floor it struck, drawn through the frame set-up and the back end onto the
// reference device.
#include <algorithm>

#include "core/math/gte.h"
#include "core/util/rand.h"
#include "enemies/police/police_gun_internal.h"
#include "tests/effects/effect_golden_rig.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
constexpr uint32_t CLEAR = 0x101018;

class CopGunGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        mSavedServices = WorldServices;
        WorldServices.mpPlayPositional = [](uint16_t, const CVector&, int32_t) { return 0u; };
        SetDeviceStates(0xFF000000u | CLEAR);
        Rand_Seed(0x12a6cc58);
    }
    void TearDown() override {
        WorldServices = mSavedServices;
        CEffectGoldenTest::TearDown();
    }
    // Each pixel the brightest of its 4 x 4 block, so that thin strips stay in the picture.
    SGoldenImage Draw() {
        const SGoldenImage image = Shoot(1);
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
    // Where a world point (in front of the view at the origin) lands in the small picture.
    static std::pair<int32_t, int32_t> At(const CVector& p) {
        const double sx = double(GteProjection.H) * (p.x >> 12) / (p.z >> 12) + GteProjection.Width / 2.0;
        const double sy = double(GteProjection.H) * (p.y >> 12) / (p.z >> 12) + GteProjection.Height / 2.0;
        return {int32_t(sx * 640 / GteProjection.Width / 4), int32_t(sy * 480 / GteProjection.Height / 4)};
    }

    SWorldServices mSavedServices{};
};

TEST_F(CopGunGoldenTest, ATracerAndItsRicochet) {
    const CVector muzzle(-250 * U, 60 * U, 700 * U), struck(150 * U, 40 * U, 600 * U);
    // A floor struck by a shot coming down from behind and above it (back along the shot: up and away).
    CBody floor;
    SLineCheck line{};
    line.mStart = struck + CVector(0, -400 * U, -300 * U);
    line.mEnd = struck;
    line.mpHitItem = &floor;
    line.mHitPoint = struck;
    line.mHitNormal = CSVector(0, -4096, 0);
    auto* pTracer = new CCopBulletTracer(muzzle, struck, nullptr, &line, 100, 100, 255);
    ASSERT_NE(pTracer, nullptr);
    for (int32_t frame = 0; frame < 2; ++frame) {
        Bit_UpdateAll();
        Bit_Reap();
    }
    const SGoldenImage image = Draw();
    EXPECT_EQ(Golden_Compare("cop_tracer.bmp", image), "");

    const uint32_t back = Golden_As565(CLEAR);
    // The tracer's far half keeps its colour (blue over red, added to the ground); its muzzle end is black
    // after two frames, and black adds nothing.
    const auto [fx, fy] = At(muzzle + (struck - muzzle) * 3 / 4);
    const uint32_t far = Golden_Pixel(image, fx, fy);
    EXPECT_NE(far, back);
    EXPECT_GE(far & 0xFF, far >> 16 & 0xFF);
    for (int32_t shift = 0; shift < 24; shift += 8)
        EXPECT_GE(far >> shift & 0xFF, back >> shift & 0xFF) << shift;
    const auto [mx, my] = At(muzzle + (struck - muzzle) / 8);
    EXPECT_EQ(Golden_Pixel(image, mx, my), back);
    // The streaks, 16 units along after two updates, rise out of the floor along the reflected shot
    // (2 (n . d) n - d = (0, -3276, 2457)): 10 units up their middle they are drawn, 60 units below the
    // floor the ground shows.
    const auto [rx, ry] = At(struck + CVector(0, -10 * U, 8 * U));
    EXPECT_NE(Golden_Pixel(image, rx, ry), back);
    const auto [bx, by] = At(struck + CVector(0, 60 * U, 0));
    EXPECT_EQ(Golden_Pixel(image, bx, by), back);
    ExpectClearAt(image, CLEAR);
    Bit_DeleteAll();
}
}  // namespace

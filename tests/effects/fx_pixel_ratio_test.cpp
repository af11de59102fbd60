// Effects drawn in the world sit where the world's models are drawn: the effects' projection and the
// models' float projection give the same display pixel for one point, on the console's wide pixels.
#include <cmath>

#include "core/math/floatmatrix.h"
#include "core/math/gte.h"
#include "D3d/dxinit.h"
#include "effects/fx_internal.h"
#include "tests/render/dcrender_fixture.h"
#include "world/camera.h"

namespace {
class CFxAspectTest : public CDCRenderTest {
protected:
    void SetUp() override {
        CDCRenderTest::SetUp();
        mOldProjection = GteProjection;
        mOldCurrent = CurrentFloatMatrix;
        mOldWidth = DisplayWidth;
        mOldHeight = DisplayHeight;
        DisplayWidth = 640;
        DisplayHeight = 480;
    }
    void TearDown() override {
        GteProjection = mOldProjection;
        CurrentFloatMatrix = mOldCurrent;
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        CDCRenderTest::TearDown();
    }
    SGteProjection mOldProjection{};
    SFloatMatrix mOldCurrent{};
    uint32_t mOldWidth = 0, mOldHeight = 0;
};

TEST_F(CFxAspectTest, AnEffectPointLandsOnTheModelsPixelForThatPoint) {
    // The default view (512 x 240 window, zoom 2365) from (100, 20, -30), turned a quarter round so that
    // camera z is world +x, and straight ahead.
    const SMatrix turned{{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}, 0, CVector(100, 20, -30)};
    const SMatrix ahead{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, CVector(100, 20, -30)};
    for (const SMatrix& orientation : {turned, ahead}) {
        ViewPoint.mOrientation = orientation;
        ViewPoint.mPosition = orientation.t;
        SetupFrame();
        for (const CVector& offset : {CVector(300, -40, 500), CVector(-250, 90, 700), CVector(0, 0, 400)}) {
            // The offset in camera space, placed in the world through the orientation.
            const CVector world = orientation.t + CVector((orientation.m[0][0] * offset.x + orientation.m[0][1] * offset.y +
                                                           orientation.m[0][2] * offset.z) >> 12,
                                                          (orientation.m[1][0] * offset.x + orientation.m[1][1] * offset.y +
                                                           orientation.m[1][2] * offset.z) >> 12,
                                                          (orientation.m[2][0] * offset.x + orientation.m[2][1] * offset.y +
                                                           orientation.m[2][2] * offset.z) >> 12);
            CurrentFloatMatrix = ViewProjFloatMatrix;
            float out[4];
            Math_TransformByCurrentFloatMatrix(out, float(world.x), float(world.y), float(world.z), 1.0f);
            const float modelX = out[0] / out[3], modelY = out[1] / out[3];

            Fx_LoadViewMatrix();
            Fx_LoadCameraRotation();
            const SFxProjected p = Fx_Project(world << 12);
            // The engine's whole-unit projection distance (276 for 277.2) leaves under 1 % from the centre.
            EXPECT_NEAR(float(p.mX) * Fx_ScaleX(), modelX, 1.0f + std::fabs(modelX - 320.0f) / 100.0f)
                << offset.x << "," << offset.y;
            EXPECT_NEAR(float(p.mY) * Fx_ScaleY(), modelY, 1.0f + std::fabs(modelY - 240.0f) / 100.0f)
                << offset.x << "," << offset.y;
            EXPECT_EQ(p.mZ, offset.z);
        }
    }
}

TEST_F(CFxAspectTest, ATranslationLeftByAnotherDrawDoesNotMoveAnEffect) {
    const SMatrix ahead{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, CVector(100, 20, -30)};
    ViewPoint.mOrientation = ahead;
    ViewPoint.mPosition = ahead.t;
    SetupFrame();
    for (const CVector& offset : {CVector(300, -40, 500), CVector(0, 0, 400)}) {
        const CVector world = ahead.t + offset;
        Fx_LoadViewMatrix();
        Fx_LoadCameraRotation();
        const SFxProjected clean = Fx_Project(world << 12);
        // A chunk or a shatter piece leaves its own position loaded as the engine's translation.
        const CVector left(700, -300, 1200);
        Gte_SetTransVector(&left);
        Fx_LoadViewMatrix();
        Fx_LoadCameraRotation();
        const SFxProjected p = Fx_Project(world << 12);
        EXPECT_EQ(p.mZ, offset.z) << "the depth is the camera-space z";
        EXPECT_EQ(p.mX, clean.mX);
        EXPECT_EQ(p.mY, clean.mY);
    }
    Gte_ClearTransVector();
}
}  // namespace

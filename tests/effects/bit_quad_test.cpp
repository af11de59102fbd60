// Quads as recorded draws: both windings with inset texture coordinates, corners nearer than the near
// depth, the untextured handle, the group textures, and the corners of the placings by a normal and by angles.
#include "core/math/matrix.h"
#include "D3d/dxinit.h"
#include "render/dcrender.h"
#include "tests/effects/bit_spool_fixture.h"
#include "world/camera.h"

namespace {
constexpr int32_t U = 4096;

class BitQuadTest : public CBitSpoolTest {
protected:
    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        mOldView = ViewPoint;
        mOldViewProj = ViewProjFloatMatrix;
        mOldWidth = DisplayWidth;
        mOldHeight = DisplayHeight;
        ViewPoint = SViewPoint{};
        for (int32_t i = 0; i < 3; ++i)
            CameraMatrix.m[i][i] = 4096;
        ViewProjFloatMatrix = SFloatMatrix{};
        ViewProjFloatMatrix.m[2][3] = 1.0f;  // w: the depth
        DisplayWidth = 640;
        DisplayHeight = 480;
    }
    void TearDown() override {
        ViewPoint = mOldView;
        ViewProjFloatMatrix = mOldViewProj;
        DisplayWidth = mOldWidth;
        DisplayHeight = mOldHeight;
        CBitSpoolTest::TearDown();
    }
    // A quad 200 units across at depth z, corner 3 at depth z3.
    static CQuadBit* Quad(int32_t z, int32_t z3) {
        CQuadBit* p = new CQuadBit;
        p->SetCorners(CVector(-100 * U, -100 * U, z * U), CVector(100 * U, -100 * U, z * U),
                      CVector(-100 * U, 100 * U, z * U), CVector(100 * U, 100 * U, z3 * U));
        return p;
    }
    SViewPoint mOldView;
    SFloatMatrix mOldViewProj;
    uint32_t mOldWidth = 0, mOldHeight = 0;
};

TEST_F(BitQuadTest, AQuadIsDrawnInBothWindingsWithInsetTextureCoordinates) {
    CQuadBit* p = Quad(500, 50);
    EXPECT_EQ(p->mColour, 0x808080u);
    p->SetRGB(0x10, 0x20, 0x30);
    Bit_Display();
    ASSERT_EQ(Quads().size(), 2u);
    // GTE: 276 * -100 / 500 + 256 = 201 (x 640 / 512), -55 + 120 = 65 (x 480 / 240).
    const float rhw = 1.0f / 500.0f * 1.03f;
    struct SCorner {
        float x, y, rhw, u, v;
    };
    const SCorner corners[4] = {{201 * 1.25f, 65 * 2.0f, rhw, 0.01f, 0.01f},
                                {311 * 1.25f, 65 * 2.0f, rhw, 0.99f, 0.01f},
                                {201 * 1.25f, 175 * 2.0f, rhw, 0.01f, 0.99f},
                                {0, 0, -1.0f * 1.03f, 0.99f, 0.99f}};  // nearer than 100: behind the plane
    const int32_t orders[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};
    for (int32_t q = 0; q < 2; ++q)
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "quad " << q << " vertex " << i);
            const SPCPerspVertex& v = Quads()[size_t(q)].mV[i];
            const SCorner& c = corners[orders[q][i]];
            if (orders[q][i] != 3) {
                EXPECT_FLOAT_EQ(v.x, c.x);
                EXPECT_FLOAT_EQ(v.y, c.y);
            }
            EXPECT_FLOAT_EQ(v.rhw, c.rhw);
            EXPECT_FLOAT_EQ(v.u, c.u);
            EXPECT_FLOAT_EQ(v.v, c.v);
            EXPECT_EQ(v.mColour, 0xFF102030u);
        }
}

TEST_F(BitQuadTest, TheBlendAndTheTextureChooseTheHandleAndTheTransparency) {
    const std::string names = Psx_WriteTexList({{0x802, "effects\\Shadow2"}});
    Mount({{"fx.psx", Psx_WriteSequencerFile({{Group(0), 2}, {"shadtex", 1}}, 0x800)},
           {"fx.tex", ByteVec(names.begin(), names.end())}});
    ASSERT_EQ(Spool_PSX("fx", 0), 0);
    CQuadBit* p = Quad(500, 500);
    struct SRow {
        const char* what;
        void (*set)(CQuadBit*);
        int32_t texture, trans;
        uint32_t alpha;
    };
    const int32_t shadow2 = Spool_FindTexture(0x802)->mHandle, second = Spool_FindTexture(0x801)->mHandle;
    const SRow rows[] = {
        {"untextured", [](CQuadBit*) {}, 1, 0, 0xFF},
        {"semi-transparent", [](CQuadBit* q) { q->SetSemiTransparent(); }, 1, 1, 0xFF},
        {"additive", [](CQuadBit* q) { q->SetAdditive(); }, 1, 2, 0x80},
        {"opaque", [](CQuadBit* q) { q->SetOpaque(); }, 1, 0, 0xFF},
        {"group 0 frame 0", [](CQuadBit* q) { q->SetTexture(0, 0); }, shadow2, 0, 0xFF},
        {"group 0 frame 1", [](CQuadBit* q) { q->SetTexture(0, 1); }, second, 0, 0xFF},
        {"frame 2 of 2", [](CQuadBit* q) { q->SetTexture(0, 2); }, 1, 0, 0xFF},
        {"unloaded group", [](CQuadBit* q) { q->SetTexture(5, 0); }, 1, 0, 0xFF},
        {"named animation", [](CQuadBit* q) { q->SetTexture("shadow  ", 1); }, second, 0, 0xFF},
        {"missing animation", [](CQuadBit* q) { q->SetTexture("nothing", 0); }, 1, 0, 0xFF},
        {"by checksum", [](CQuadBit* q) { q->SetTextureByChecksum(0x802); }, shadow2, 0, 0xFF},
        {"by name", [](CQuadBit* q) { q->SetTextureByName("shadow2"); }, shadow2, 0, 0xFF},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.set(p);
        Quads().clear();
        Bit_Display();
        ASSERT_EQ(Quads().size(), 2u);
        EXPECT_EQ(Quads()[0].mTexture, row.texture);
        EXPECT_EQ(Quads()[0].mTrans, row.trans);
        EXPECT_EQ(Quads()[0].mV[0].mColour >> 24, row.alpha);
    }
    EXPECT_TRUE(Traced("Bad frame sent to CQuadBit::SetTexture"));
}

TEST_F(BitQuadTest, PlacingByANormalSpansTheTwoPerpendicularAxes) {
    CQuadBit* p = new CQuadBit;
    const CVector centre(10 * U, 20 * U, 30 * U);
    // Normal straight up: P = (0, -z, y) = (0, 0, -4096) and Q = normal x P >> 12 = (4096, 0, 0).
    p->SetFromNormal(centre, CSVector(0, -4096, 0), 3, 2);
    const CVector a(0, 0, -3 * 4096), b(2 * 4096, 0, 0);
    EXPECT_EQ(p->mPos, centre - a - b);
    EXPECT_EQ(p->mCorner[0], centre + a - b);
    EXPECT_EQ(p->mCorner[1], centre - a + b);
    EXPECT_EQ(p->mCorner[2], centre + a + b);
    // Rolled by an eighth of a turn: A' = (P c + Q s) >> 12, B' = (Q c - P s) >> 12 from the table.
    p->SetFromNormalAndRoll(centre, CSVector(0, -4096, 0), 3, 2, 512);
    const int32_t sn = Math_Sin(512), cs = Math_Cos(512);
    const CVector P(0, 0, -4096), Q(4096, 0, 0);
    const CVector ra = ((P * cs + Q * sn) >> 12) * 3, rb = ((Q * cs - P * sn) >> 12) * 2;
    EXPECT_EQ(ra, CVector(sn * 3, 0, -cs * 3));
    EXPECT_EQ(p->mPos, centre - ra - rb);
    EXPECT_EQ(p->mCorner[0], centre + ra - rb);
    EXPECT_EQ(p->mCorner[1], centre - ra + rb);
    EXPECT_EQ(p->mCorner[2], centre + ra + rb);
}
// The corners of a quad laid on the axes a and b about a centre, in the order of the texture corners.
void ExpectCorners(const CQuadBit& q, const CVector& centre, const CVector& a, const CVector& b) {
    EXPECT_EQ(q.mPos, centre - a - b);
    EXPECT_EQ(q.mCorner[0], centre + a - b);
    EXPECT_EQ(q.mCorner[1], centre - a + b);
    EXPECT_EQ(q.mCorner[2], centre + a + b);
}

TEST_F(BitQuadTest, PlacingByAnglesTurnsAFlatQuadOfTheHalfSizes) {
    CQuadBit* p = new CQuadBit;
    const CVector centre(10 * U, 20 * U, 30 * U);
    struct SRow {
        const char* what;
        CSVector angles;
        CVector a, b;  // the half-width along the turned x axis, the half-height along the turned z axis
    };
    const SRow rows[] = {
        // Unturned the quad lies on the floor: 3 units each way along x, 2 along z.
        {"no turn", CSVector(0, 0, 0), CVector(3 * U, 0, 0), CVector(0, 0, 2 * U)},
        // The items' shadow angles: a whole turn of yaw is no turn at all.
        {"a whole turn", CSVector(0, int16_t(0xF000), 0), CVector(3 * U, 0, 0), CVector(0, 0, 2 * U)},
        // A quarter turn of yaw: the rotation of (0, 1024, 0) has m00 = m22 = -8, m02 = 4095, m20 = -4095.
        {"a quarter of yaw", CSVector(0, 1024, 0), CVector(-8 * 3, 0, -4095 * 3), CVector(4095 * 2, 0, -8 * 2)},
        {"a quarter of yaw less a turn", CSVector(0, 1024 - 4096, 0), CVector(-8 * 3, 0, -4095 * 3),
         CVector(4095 * 2, 0, -8 * 2)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        p->SetFromAngles(centre, row.angles, 3, 2);
        ExpectCorners(*p, centre, row.a, row.b);
    }
    // Pitched a quarter turn the quad stands up: the third column is (sy cx, -sx, cy cx) = (0, -4095, -8).
    p->SetFromAngles(centre, CSVector(1024, 0, 0), 3, 2);
    ExpectCorners(*p, centre, CVector(3 * U, 0, 0), CVector(0, -4095 * 2, -8 * 2));
    EXPECT_LT(p->mCorner[1].y, centre.y);  // the +z edge went up (y grows downward)
}

TEST_F(BitQuadTest, APlacingByAnglesFacesUpAsThePlacingByTheUpNormalDoes) {
    // The first triangle (0, 1, 2) of both placings has a normal with negative y: it faces up, so the
    // quads wind alike and show alike under the back end's culling.
    const auto facing = [](const CQuadBit& q) {
        const CVector e1 = (q.mCorner[0] - q.mPos) >> 12, e2 = (q.mCorner[1] - q.mPos) >> 12;
        return CVector(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    };
    CQuadBit* byNormal = new CQuadBit;
    CQuadBit* byAngles = new CQuadBit;
    const CVector centre(0, 0, 0);
    byNormal->SetFromNormal(centre, CSVector(0, -4096, 0), 3, 2);
    byAngles->SetFromAngles(centre, CSVector(0, int16_t(0xF000), 0), 3, 2);
    EXPECT_EQ(facing(*byNormal), CVector(0, -24, 0));
    EXPECT_EQ(facing(*byAngles), CVector(0, -24, 0));
    // Corner 3 lies across from corner 0 in both, so the back end's two triangles (0, 1, 3) and (0, 3, 2)
    // cover the quad.
    EXPECT_EQ(byAngles->mPos + byAngles->mCorner[2], centre + centre);
    EXPECT_EQ(byNormal->mPos + byNormal->mCorner[2], centre + centre);
}

TEST_F(BitQuadTest, TheRollTurnsTheAxesWithinThePlane) {
    CQuadBit* p = new CQuadBit;
    const CVector centre(10 * U, 20 * U, 30 * U);
    // With the x and z axes P = (4096, 0, 0) and Q = (0, 0, 4096): A' = (P c + Q s) >> 12 = (c, 0, s) and
    // B' = (Q c - P s) >> 12 = (-s, 0, c), from the table.
    struct SRow {
        int32_t roll;
    };
    for (const SRow row : {SRow{0}, SRow{512}, SRow{1024}, SRow{3000}, SRow{4096 + 512}}) {
        SCOPED_TRACE(row.roll);
        const int32_t sn = Math_Sin(row.roll), cs = Math_Cos(row.roll);
        p->SetFromAnglesAndRoll(centre, CSVector(0, int16_t(0xF000), 0), 3, 2, row.roll);
        ExpectCorners(*p, centre, CVector(cs * 3, 0, sn * 3), CVector(-sn * 2, 0, cs * 2));
    }
    // A roll of 0 is the placing without one.
    CQuadBit* q = new CQuadBit;
    q->SetFromAngles(centre, CSVector(0, 1024, 0), 5, 7);
    p->SetFromAnglesAndRoll(centre, CSVector(0, 1024, 0), 5, 7, 0);
    EXPECT_EQ(p->mPos, q->mPos);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->mCorner[i], q->mCorner[i]);
}
}  // namespace

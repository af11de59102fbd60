// The helpers that look into the world: the camera-facing side of a strip, the line probes over an
// empty world and the positional volume.
#include <gtest/gtest.h>

#include "core/math/gte.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"
#include "world/camera.h"
#include "world/coll.h"
#include "world/base/item.h"

namespace {

constexpr int32_t U = 4096;  // one world unit

class UtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Math_BuildSinCosTable(); }
    void SetUp() override {
        CameraPosition = CVector(0, 0, 0);
        Math_SetIdentityMatrix(CameraMatrix);
    }
    CTraceCapture mCapture;
};

TEST_F(UtilsTest, CameraFacingSide) {
    struct SRow {
        CVector b, camera, out;
    };
    const SRow rows[] = {
        {CVector(100 * U, 0, 0), CVector(0, 0, 100), CVector(0, -4000, 0)},
        {CVector(1000 * U, 0, 0), CVector(0, 0, 1000), CVector(0, -4080, 0)},  // long strips are shortened
        {CVector(10 * U, 0, 0), CVector(0, 0, 10), CVector(0, 0, 0)},          // too small to normalise
        {CVector(100 * U, 0, 0), CVector(50, 0, 0), CVector(0, 0, 0)},         // camera on the line
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.b.x);
        CameraPosition = row.camera;
        CVector out(1, 1, 1);
        Vec_CameraFacingSide(CVector(0, 0, 0), row.b, out);
        EXPECT_EQ(out, row.out);
    }
}

TEST_F(UtilsTest, CameraFacingSideShortensLongNegativeSpans) {
    // The mirror of a long positive span: shortened the same way, so the side comes out mirrored.
    // 10000 units overflow the square of the length unless the span is shortened.
    for (int32_t span : {1000, 10000}) {
        SCOPED_TRACE(span);
        CameraPosition = CVector(0, 0, span);
        CVector pos, neg;
        Vec_CameraFacingSide(CVector(0, 0, 0), CVector(span * U, 0, 0), pos);
        Vec_CameraFacingSide(CVector(0, 0, 0), CVector(-span * U, 0, 0), neg);
        EXPECT_NEAR(neg.y, -pos.y, 16);
        EXPECT_EQ(neg.x, 0);
        EXPECT_EQ(neg.z, 0);
    }
}

TEST_F(UtilsTest, ProbesInAnEmptyWorld) {
    CVector hit(1, 2, 3);
    EXPECT_EQ(Utils_LineOfSight(CVector(0, 0, 0), CVector(100 * U, 0, 0), &hit, 0), 1);
    EXPECT_EQ(hit, CVector(1, 2, 3));
    EXPECT_EQ(Utils_LineOfSight(CVector(0, 0, 0), CVector(100 * U, 0, 0), nullptr, 1), 1);

    // Nothing found is a separate result: -1 is a valid height too.
    int32_t height = 12345;
    CItem dummy;
    CItem* pItem = &dummy;
    EXPECT_FALSE(Utils_GetFloorHeight(CVector(0, -U, 0), 10, 1000, &height, &pItem));
    EXPECT_EQ(height, UTILS_NO_FLOOR);
    EXPECT_EQ(pItem, nullptr);
    EXPECT_FALSE(Utils_GetFloorHeight(CVector(0, -U, 0), 10, 1000, &height, nullptr));

    CollCheckingObjects = 0;
    EXPECT_EQ(Utils_LineCheckItems(CVector(0, 0, 0), CVector(100 * U, 0, 0), nullptr, nullptr), nullptr);
    EXPECT_EQ(CollCheckingObjects, 0);
}

TEST_F(UtilsTest, PositionalVolume) {
    struct SRow {
        const char* pName;
        CVector position;
        int32_t nearDist, farDist;
        uint32_t packed;
    };
    const SRow rows[] = {
        {"at the camera", CVector(0, 0, 0), 0, 1000, 0x0fff0fffu},
        {"within near", CVector(5 * U, 0, 0), 10, 1000, 0x0fff0fffu},
        {"beyond far", CVector(1000 * U, 0, 0), 10, 1000, 0},
        // v = 900·4095 / 1000 = 3685; straight ahead the sine at 2048 is -17: k = -8.
        {"ahead", CVector(0, 0, -100 * U), 10, 1000, (3677u << 16) | 3685u},
        // to +x: the sine at 1024 is 4095, k = 1841 off the second volume.
        {"to +x", CVector(100 * U, 0, 0), 10, 1000, (3685u << 16) | 1844u},
        // to -x: the sine at 3075 is -4095, k = -1842 off the first volume.
        {"to -x", CVector(-100 * U, 0, 0), 10, 1000, (1843u << 16) | 3685u},
        // v = 4090 and the table's drift (sine -11 at 2047) would lift the second above full.
        {"clamped", CVector(-1 * U, 0, -500 * U), 10, 500000, (4090u << 16) | 4095u},
        // A negative near lets the sound at the camera reach the formula: still in range.
        {"negative near", CVector(0, 0, 0), -1, 1000, 0x0fff0fffu},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        const uint32_t packed = static_cast<uint32_t>(Utils_PositionalVolume(row.position, row.nearDist, row.farDist));
        EXPECT_EQ(packed, row.packed);
        EXPECT_LE(packed & 0xffff, 4095u);
        EXPECT_LE(packed >> 16, 4095u);
    }

    // The camera's position and rotation count: turned half a turn about Y, +x is heard as -x.
    CameraPosition = CVector(1000, 0, 0);
    CameraMatrix.m[0][0] = CameraMatrix.m[2][2] = -4096;
    EXPECT_EQ(static_cast<uint32_t>(Utils_PositionalVolume(CVector(1100 * U, 0, 0), 10, 1000)), (1843u << 16) | 3685u);
}

TEST_F(UtilsTest, InViewCone) {
    struct SRow {
        const char* pName;
        CSVector viewer;
        CVector target;
        int32_t yawLimit, pitchLimit, range, result;
    };
    const SRow rows[] = {
        {"straight ahead", CSVector(0, 0, 0), CVector(0, 0, -10 * U), 100, 100, 50, 10},
        {"out of range", CSVector(0, 0, 0), CVector(0, 0, -10 * U), 100, 100, 9, 0},
        {"at the range", CSVector(0, 0, 0), CVector(0, 0, -10 * U), 100, 100, 10, 10},
        {"to the right, narrow cone", CSVector(0, 0, 0), CVector(10 * U, 0, 0), 512, 100, 50, 0},
        {"to the right, wide cone", CSVector(0, 0, 0), CVector(10 * U, 0, 0), 1024, 100, 50, 10},
        {"turned toward it", CSVector(0, 3072, 0), CVector(10 * U, 0, 0), 10, 10, 50, 10},
        {"yaw wraps across 0", CSVector(0, 4090, 0), CVector(0, 0, -10 * U), 10, 10, 50, 10},
        {"too high", CSVector(0, 0, 0), CVector(0, -10 * U, -10 * U), 100, 100, 50, 0},
        {"own position, within limits", CSVector(0, 0, 0), CVector(0, 0, 0), 2048, 2048, 50, 1},
        {"own position, outside", CSVector(0, 0, 0), CVector(0, 0, 0), 100, 100, 50, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        CItem viewer, target;
        viewer.mPos = CVector(3 * U, 0, 4 * U);
        viewer.mAngles = row.viewer;
        target.mPos = viewer.mPos + row.target;
        EXPECT_EQ(Utils_InViewCone(&viewer, &target, row.yawLimit, row.pitchLimit, row.range), row.result);
    }
}

TEST_F(UtilsTest, ToObjectSpace) {
    CItem item;
    item.mPos = CVector(77 * U, 0, 0);  // only the rotation counts
    CVector out;
    Vec_ToObjectSpace(&item, CVector(10 * U + 100, -3 * U, 5 * U), out);
    EXPECT_EQ(out, CVector(10 * U, -3 * U, 5 * U));  // whole-unit precision
    // A quarter turn of yaw: the transpose maps +X to about +Z.
    item.mAngles = CSVector(0, 1024, 0);
    Vec_ToObjectSpace(&item, CVector(10 * U, 0, 0), out);
    EXPECT_EQ(out, CVector(-1 * U, 0, 9 * U));
    // Whole units are 16 bits on the way through.
    item.mAngles = CSVector(0, 0, 0);
    Vec_ToObjectSpace(&item, CVector(40000 * U, 0, 0), out);
    EXPECT_EQ(out, CVector(-25536 * U, 0, 0));
}

TEST_F(UtilsTest, ApplyItemScale) {
    SMatrix m{{{4096, 1000, -8}, {2, 4096, 3}, {0, 0, 4096}}, 0, CVector(1, 2, 3)};
    CBody body;
    body.mScale = CSVector(4096, 2048, 8192);
    Math_ApplyItemScale(&body, m);
    // Column j scaled by scale[j] >> 12.
    const int16_t expected[3][3] = {{4096, 500, -16}, {2, 2048, 6}, {0, 0, 8192}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.m[i][j], expected[i][j]) << i << "," << j;
}

}  // namespace

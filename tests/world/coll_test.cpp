// Environment line checks against models built in memory: distances, normals, the halves of a quad,
// the depth window, faces that never stop a line, trigger zones, the sphere test and the ground.
#include "core/util/stublog.h"
#include "effects/bit.h"
#include "tests/world/coll_fixture.h"
#include "world/trig.h"

namespace {
CVector At(int32_t x, int32_t y, int32_t z) { return CVector(x * U, y * U, z * U); }
}  // namespace

class CollTest : public CCollTest {};

TEST_F(CollTest, InitLineTurnsTheSegmentOntoZ) {
    struct SRow {
        CVector a, b;
        int32_t length;
        uint8_t verticalUp;
    };
    const SRow rows[] = {
        {At(0, 0, 0), At(300, 0, 400), 500, 0}, {At(10, 20, 30), At(10, 20, -970), 1000, 0},
        {At(0, 0, 0), At(30, 40, 120), 130, 0}, {At(0, 0, 0), At(0, 250, 0), 250, 1},  // toward +Y (down)
        {At(0, 0, 0), At(0, -250, 0), 250, 0},                                         // up
    };
    for (const SRow& row : rows) {
        SLineCheck c = Line(row.a, row.b);
        EXPECT_EQ(c.mLength, row.length);
        EXPECT_EQ(c.mVerticalUp, row.verticalUp);
        EXPECT_EQ(c.mBest, INT_MAX);
        EXPECT_EQ(c.mHitModel, -1);
        // The direction turns onto +Z at (almost) its length.
        const CVector d = (row.b - row.a) >> 12;
        const auto& m = c.mLineSpace.m;
        EXPECT_NEAR((m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z) >> 12, 0, 1);
        EXPECT_NEAR((m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z) >> 12, 0, 1);
        EXPECT_NEAR((m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z) >> 12, row.length, 1);
    }
    const uint16_t stamp = CheckStamp;
    EXPECT_EQ(Line(At(0, 0, 0), At(1, 0, 0)).mStamp, uint16_t(stamp + 1));
}

TEST_F(CollTest, ModelsAreHitAtTheRightDistanceAndNormal) {
    // A wall at z = 0 facing +Z, a triangle at z = -100 and a rotated wall, each of the environment.
    SetEnviro(
        {WallModel(100), FaceModel({{{-50, -50, 0}, {-50, 50, 0}, {50, -50, 0}, {50, -50, 0}}}, {0, 0, 4096}, 0, true)},
        {At(0, 0, 0), At(300, 0, -100)});
    struct SRow {
        const char* what;
        CVector a, b;
        int32_t hit;  // 1 hit, 0 miss
        int32_t best;
        CVector point;
        CSVector normal;
        int32_t body;
    };
    const SRow rows[] = {
        {"a quad head on", At(0, 0, 500), At(0, 0, -500), 1, 500, At(0, 0, 0), {0, 0, 4096}, 0},
        {"a quad through its second half", At(50, 50, 500), At(50, 50, -500), 1, 500, At(50, 50, 0), {0, 0, 4096}, 0},
        {"a quad through its first half",
         At(-50, -50, 500),
         At(-50, -50, -500),
         1,
         500,
         At(-50, -50, 0),
         {0, 0, 4096},
         0},
        {"a quad at a slant", At(0, 0, 300), At(80, 0, -100), 1, 0, At(60, 0, 0), {0, 0, 4096}, 0},
        {"a quad from behind", At(0, 0, -500), At(0, 0, 500), 0, 0, {}, {}, 0},
        {"beside the quad", At(150, 0, 500), At(150, 0, -500), 0, 0, {}, {}, 0},
        {"a triangle", At(280, 0, 400), At(280, 0, -400), 1, 500, At(280, 0, -100), {0, 0, 4096}, 1},
        {"beside the triangle's edge", At(320, 20, 400), At(320, 20, -400), 0, 0, {}, {}, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SLineCheck c = Line(row.a, row.b);
        EXPECT_EQ(Coll_CheckLine(&c, 0), row.hit);
        if (!row.hit) {
            EXPECT_EQ(c.mpHitItem, nullptr);
            continue;
        }
        if (row.best) {
            EXPECT_EQ(c.mBest, row.best);
        }
        EXPECT_EQ(c.mpHitItem, &mBodies[size_t(row.body)]);
        EXPECT_EQ(c.mHitModel, row.body);
        EXPECT_NEAR(c.mHitPoint.x, row.point.x, 2 * U);
        EXPECT_NEAR(c.mHitPoint.y, row.point.y, 2 * U);
        EXPECT_NEAR(c.mHitPoint.z, row.point.z, 2 * U);
        EXPECT_EQ(c.mHitNormal, row.normal);
        EXPECT_EQ(Coll_GetHitListItem(c), nullptr);  // a body of the environment
        SLineCheck again = c;
        Coll_GetHitPoint(&again);
        EXPECT_NEAR(again.mHitPoint.z, c.mHitPoint.z, U);
    }
}

TEST_F(CollTest, ASegmentEndingOnAFaceStillHits) {
    SetEnviro({WallModel(100)}, {At(0, 0, 0)});
    struct SRow {
        int32_t endZ;
        int32_t hit;
    };
    // A face wholly beyond the end is dropped by the clip codes before the depth window is asked.
    const SRow rows[] = {{0, 1}, {1, 0}, {-10, 1}, {100, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.endZ);
        SLineCheck c = Line(At(0, 0, 500), At(0, 0, row.endZ));
        EXPECT_EQ(Coll_CheckLine(&c, 0), row.hit);
    }
    // A segment shorter than a unit hits nothing.
    SLineCheck c = Line(CVector(0, 0, 10), CVector(0, 0, 3000));
    EXPECT_EQ(c.mLength, 0);
    EXPECT_EQ(Coll_CheckLine(&c, 0), 0);
}

TEST_F(CollTest, FaceClassesAndSwitches) {
    struct SRow {
        const char* what;
        uint32_t classes;
        int32_t cameraOnly, include21, checkingObjects, bit17Only;
        int32_t hit;
    };
    const SRow rows[] = {
        {"a plain face", 0, 0, 0, 0, 0, 1},
        {"never collides", COLL_NEVER, 0, 0, 0, 0, 0},
        {"bits 16 and 17 together still collide", COLL_NEVER | COLL_BIT17, 0, 0, 0, 0, 1},
        {"camera only, plain face", 0, 1, 0, 0, 0, 0},
        {"camera only, camera face", COLL_CAMERA, 1, 0, 0, 0, 1},
        {"bit 21 left out", COLL_BIT21, 0, 0, 0, 0, 0},
        {"bit 21 asked for", COLL_BIT21, 0, 1, 0, 0, 1},
        {"object faces while checking objects", COLL_OBJECTS, 0, 0, 1, 0, 0},
        {"bit 17 only, plain face", 0, 0, 0, 0, 1, 0},
        {"bit 17 only, bit 17 face", COLL_BIT17, 0, 0, 0, 1, 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        SetEnviro({WallModel(100, row.classes)}, {At(0, 0, 0)});
        CollCameraFacesOnly = row.cameraOnly;
        CollIncludeBit21Faces = row.include21;
        CollCheckingObjects = row.checkingObjects;
        CollBit17FacesOnly = row.bit17Only;
        SLineCheck c = Line(At(0, 0, 500), At(0, 0, -500));
        EXPECT_EQ(Coll_CheckLine(&c, 0), row.hit);
        CollCameraFacesOnly = CollIncludeBit21Faces = CollCheckingObjects = CollBit17FacesOnly = 0;
    }
}

TEST_F(CollTest, TriggerZoneFacesFireTheirCommandPoint) {
    SetEnviro({WallModel(100, 0, true), WallModel(100)}, {At(0, 0, 0), At(0, 0, -200)});
    // The zone model's checksum names the command point it fires.
    const uint32_t id = Spool_GetModelChecksumAt(REGION, 0);
    SCommandPoint point{};
    point.mTriggerId = id;
    point.mTriggered = 1;  // already queued this frame: a touch only marks it
    SCommandPoint* const pPoint = &point;
    SCommandPoint*& slot = CommandPointHash[id & 0xFF];
    SCommandPoint* const saved = slot;
    slot = pPoint;
    SLineCheck c = Line(At(0, 0, 500), At(0, 0, -500));
    c.mReportZones = 1;
    // The zone does not stop the line: the wall behind it is hit.
    EXPECT_EQ(Coll_CheckLine(&c, 0), 1);
    EXPECT_EQ(c.mpHitItem, &mBodies[1]);
    EXPECT_EQ(pPoint->mTouched, 1);
    // A check that does not report zones passes through quietly.
    pPoint->mTouched = 0;
    SLineCheck quiet = Line(At(0, 0, 500), At(0, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&quiet, 0), 1);
    EXPECT_EQ(pPoint->mTouched, 0);
    // A zone face of an object outside the environment is reported and fires nothing.
    EnvironmentalObjectList = nullptr;
    CItem* pObject = AddObject(At(600, 0, 0));
    pObject->mRegion = REGION + 1;
    PSXRegions[REGION + 1] = PSXRegions[REGION];
    SLineCheck side = Line(At(600, 0, 500), At(600, 0, -500));
    side.mReportZones = 1;
    Coll_CheckLine(&side, 1);
    EXPECT_TRUE(mCapture->Saw("Found a trigger\tzone not\tin\tthe environment"));
    EXPECT_EQ(pPoint->mTouched, 0);
    PSXRegions[REGION + 1] = SPSXRegion{};
    slot = saved;
}

TEST_F(CollTest, ObjectsAreTestedWhenAskedAndOncePerCheck) {
    SetEnviro({WallModel(100)}, {At(1500, 0, 1500)});
    CItem* pNear = AddObject(At(0, 0, 100));
    CItem* pFar = AddObject(At(0, 0, -100));
    SLineCheck without = Line(At(0, 0, 500), At(0, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&without, 0), 0);
    SLineCheck with = Line(At(0, 0, 500), At(0, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&with, 1), 1);
    EXPECT_EQ(with.mpHitItem, pNear);
    EXPECT_EQ(Coll_GetHitListItem(with), pNear);
    EXPECT_EQ(with.mBest, 400);
    EXPECT_EQ(pFar->mCheckStamp, with.mStamp);
    // A rotated object: the wall turned a quarter turn faces +X.
    pNear->mAngles = CSVector(0, 1024, 0);
    pFar->mFlags |= CBody::BODYFLAG_NO_COLLIDE;
    SLineCheck across = Line(At(500, 0, 100), At(-500, 0, 100));
    EXPECT_EQ(Coll_CheckLine(&across, 1), 1);
    EXPECT_EQ(across.mpHitItem, pNear);
    EXPECT_NEAR(across.mBest, 500, 1);
    EXPECT_NEAR(across.mHitNormal.x, 4096, 2);
    // A scaled object: twice as wide.
    pNear->mAngles = CSVector(0, 0, 0);
    pNear->mFlags |= CBody::BODYFLAG_SCALED;
    pNear->mScale = CSVector(8192, 8192, 4096);
    SLineCheck wide = Line(At(150, 0, 500), At(150, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&wide, 1), 1);
    EXPECT_EQ(wide.mBest, 400);
}

TEST_F(CollTest, LargeModelsUseTheStartUpScratchArea) {
    // 200 vertices: the wall's four, then copies of them.
    SPsxModel m;
    for (int i = 0; i < 50; ++i)
        for (SCorner c : {SCorner{-100, -100, 0}, SCorner{-100, 100, 0}, SCorner{100, -100, 0}, SCorner{100, 100, 0}})
            m.vertices.push_back({c.x, c.y, c.z, 0});
    m.normals.assign(m.vertices.size(), {0, 0, 4096, 0});
    m.bounds = {uint32_t(uint16_t(-100)) << 16 | 100, uint32_t(uint16_t(-100)) << 16 | 100, 0};
    SPsxFace f;
    f.v = {196, 197, 198, 199};
    m.faces = {f};
    SetEnviro({Psx_WriteModel(m)}, {At(0, 0, 0)});
    void* pSaved[2] = {BitScratchAreas[0], BitScratchAreas[1]};
    Bit_SetScratchAreas(nullptr, nullptr);
    SLineCheck none = Line(At(0, 0, 500), At(0, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&none, 0), 0);
    EXPECT_TRUE(mCapture->Saw("no room for them"));
    std::vector<uint8_t> area(BIT_SCRATCH_SIZE), other(BIT_SCRATCH_SIZE);
    Bit_SetScratchAreas(area.data(), other.data());
    SLineCheck c = Line(At(0, 0, 500), At(0, 0, -500));
    EXPECT_EQ(Coll_CheckLine(&c, 0), 1);
    EXPECT_EQ(c.mBest, 500);
    Bit_SetScratchAreas(pSaved[0], pSaved[1]);
}

TEST_F(CollTest, FindItemOnLine) {
    auto make = [](const CVector& pos, uint16_t radius) {
        auto* p = new CItem;
        p->mPos = pos;
        p->mRadius = radius;
        p->AddToList(&BaddyList);
        return p;
    };
    CItem* pFar = make(At(0, 0, 800), 50);
    CItem* pNear = make(At(30, 0, 300), 50);
    CItem* pOff = make(At(200, 0, 200), 50);
    CItem* pBehind = make(At(0, 0, -30), 50);
    CVector hit;
    EXPECT_EQ(Coll_FindItemOnLine(At(0, 0, 0), At(0, 0, 1000), &hit, BaddyList, nullptr, 4096), pBehind);
    EXPECT_LT(hit.z, 0);  // the start lies inside it: the point is before the start
    pBehind->Kill();
    EXPECT_EQ(Coll_FindItemOnLine(At(0, 0, 0), At(0, 0, 1000), &hit, BaddyList, nullptr, 4096), pNear);
    EXPECT_EQ(hit, At(0, 0, 300));
    EXPECT_EQ(Coll_FindItemOnLine(At(0, 0, 0), At(0, 0, 1000), &hit, BaddyList, pNear, 4096), pFar);
    // Half the radius no longer reaches the line.
    EXPECT_EQ(Coll_FindItemOnLine(At(0, 0, 0), At(0, 0, 1000), &hit, BaddyList, pFar, 2048), nullptr);
    EXPECT_EQ(Coll_FindItemOnLine(At(0, 0, 0), At(0, 0, 0), &hit, BaddyList, nullptr, 4096), nullptr);
    (void)pOff;
}

TEST_F(CollTest, GroundHeightWithin5000Units) {
    // A floor facing up (-Y), 100 units below the probe.
    SetEnviro({FaceModel({{{-100, 0, 100}, {100, 0, 100}, {-100, 0, -100}, {100, 0, -100}}}, {0, -4096, 0})},
              {At(0, 100, 0)});
    // The hit point comes from a 4.12 fraction of the 5000 units: within about a unit and a quarter.
    EXPECT_NEAR(Coll_GetGroundHeight(At(0, 0, 0)), 100 * U, 5 * U / 4);
    EXPECT_EQ(Coll_GetGroundHeight(At(500, 0, 0)), 5000 * U);  // nothing below
    EXPECT_EQ(Coll_GetGroundHeight(At(0, -6000, 0)), -1000 * U);
    // The probe's own record shows the check.
    int32_t height = 0;
    EXPECT_TRUE(Utils_GetFloorHeight(At(0, 0, 0), 10, 1000, &height, nullptr));
    EXPECT_NEAR(height, 100 * U, U / 4);
}

// A zone cell's bodies are pre-filtered by their model box as it stands at the body's position, not
// turned or scaled with the body; the object list's pre-filter turns and scales it.
TEST_F(CollTest, TheCellPreFilterUsesTheBoxUnrotatedAndUnscaled) {
    struct SRow {
        const char* pWhat;
        CSVector angles;
        bool scaled;
        CVector a, b;
    };
    const SRow rows[] = {
        // A quarter turn: the wall faces +X across z -100..100; the box as stored spans z -2..2 only.
        {"a body turned a quarter", {0, 1024, 0}, false, At(500, 0, 50), At(-500, 0, 50)},
        // Twice as wide: the wall reaches x = 150; the box as stored ends at x = 102.
        {"a body scaled twice as wide", {0, 0, 0}, true, At(150, 0, 500), At(150, 0, -500)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        Zone_ClearAll();
        SetEnviro({WallModel(100)}, {At(0, 0, 0)});
        mBodies[0].mAngles = row.angles;
        if (row.scaled) {
            mBodies[0].mFlags |= CBody::BODYFLAG_SCALED;
            mBodies[0].mScale = CSVector(8192, 8192, 4096);
        }
        SLineCheck cell = Line(row.a, row.b);
        EXPECT_EQ(Coll_CheckLine(&cell, 0), 0);
        EXPECT_EQ(mBodies[0].mCheckStamp, cell.mStamp);  // stamped by the pre-filter
        // The same body as an environmental object is turned or scaled by its pre-filter and hit.
        EnviroRegion = -1;
        CItem* pObject = AddObject(At(0, 0, 0));
        pObject->mAngles = mBodies[0].mAngles;
        pObject->mFlags |= mBodies[0].mFlags & CBody::BODYFLAG_SCALED;
        pObject->mScale = mBodies[0].mScale;
        SLineCheck listed = Line(row.a, row.b);
        Coll_CheckItemList(EnvironmentalObjectList, &listed);
        EXPECT_EQ(listed.mpHitItem, pObject);
        delete pObject;
    }
}

// A quad whose fourth corner index is at or past the vertex count is never hit, on either half.
TEST_F(CollTest, AQuadWithAFourthCornerPastTheVerticesIsNeverHit) {
    SPsxModel m;
    for (SCorner c : {SCorner{-100, -100, 0}, SCorner{-100, 100, 0}, SCorner{100, -100, 0}, SCorner{100, 100, 0}})
        m.vertices.push_back({c.x, c.y, c.z, 0});
    m.normals.assign(4, {0, 0, 4096, 0});
    m.bounds = {uint32_t(uint16_t(-100)) << 16 | 100, uint32_t(uint16_t(-100)) << 16 | 100, 0};
    struct SRow {
        uint8_t fourth;
        CVector a, b;
        int32_t hit;
    };
    const SRow rows[] = {
        {3, At(-50, -50, 500), At(-50, -50, -500), 1}, {3, At(50, 50, 500), At(50, 50, -500), 1},
        {4, At(-50, -50, 500), At(-50, -50, -500), 0}, {4, At(50, 50, 500), At(50, 50, -500), 0},
        {255, At(-50, -50, 500), At(-50, -50, -500), 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.fourth));
        SPsxFace f;
        f.v = {0, 1, 2, row.fourth};
        m.faces = {f};
        Zone_ClearAll();
        SetEnviro({Psx_WriteModel(m)}, {At(0, 0, 0)});
        SLineCheck c = Line(row.a, row.b);
        EXPECT_EQ(Coll_CheckLine(&c, 0), row.hit);
    }
}

// When the stamp wraps, the stamps of the environment are cleared: a body last tested on stamp 1 is
// tested again by the check that takes stamp 1 once more.
TEST_F(CollTest, ABodyIsStillTestedWhenTheStampWraps) {
    const uint16_t saved = CheckStamp;
    SetEnviro({WallModel(100)}, {At(0, 0, 0)});
    CheckStamp = 0;
    SLineCheck first = Line(At(0, 0, 500), At(0, 0, -500));
    ASSERT_EQ(first.mStamp, 1);
    EXPECT_EQ(Coll_CheckLine(&first, 0), 1);
    EXPECT_EQ(mBodies[0].mCheckStamp, 1);
    SLineCheck other = {};
    for (int i = 0; i < 65534; ++i)
        Coll_InitLine(&other);
    SLineCheck wrapped = Line(At(0, 0, 500), At(0, 0, -500));  // the 65535th
    ASSERT_EQ(wrapped.mStamp, 1);
    EXPECT_EQ(Coll_CheckLine(&wrapped, 0), 1);
    EXPECT_EQ(wrapped.mpHitItem, &mBodies[0]);
    CheckStamp = saved;
}

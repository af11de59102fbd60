// The camera on a fake tripod: following with the default distances and weights, the timed setters, the
// modes, the shake, the published view; the placement against walls, see-through and camera nodes.
#include <cmath>
#include <cstring>

#include "hero/player.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/world/coll_fixture.h"
#include "world/camera.h"
#include "world/trig.h"

namespace {
CVector At(int32_t x, int32_t y, int32_t z) { return CVector(x * U, y * U, z * U); }
bool SameQuat(const SQuat& a, const SQuat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
}  // namespace

class CameraTest : public CCollTest {
protected:
    void SetUp() override {
        CCollTest::SetUp();
        delete mpHero;
        mpPlayer = new CPlayer;  // links itself into MechList
        mpHero = mpPlayer;
        FollowDistXZ = {288};
        FollowDistY = {-36};
        FollowOffsetX = {0};
        FollowOffsetY = {-6};
        FollowOffsetZ = {0};
        FollowYaw = {0};
        BossCamTarget = nullptr;
        mpCam = new CCamera(mpHero);
        Step();  // the first update starts the camera's timing
    }
    void TearDown() override {
        Trig_FreeTriggerFile();
        CCollTest::TearDown();
    }
    // One frame of two ticks for the camera.
    void Step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i)
            Frame(&CameraList, 1);
    }

    CPlayer* mpPlayer = nullptr;
    CCamera* mpCam = nullptr;
};

TEST_F(CameraTest, FollowsTheTripodWithTheDefaultDistancesAndWeights) {
    EXPECT_EQ(CameraList, mpCam);
    EXPECT_EQ(mpCam->mType, 99);
    EXPECT_EQ(mpCam->GetTripodItem(), mpHero);
    EXPECT_EQ(FollowDistance, 290);  // sqrt(288^2 + 36^2)
    EXPECT_EQ(FollowElevation, ratan2(36, 288));
    // A tripod that jumps by 16 units moves 4 in x and z and 8 in y on the next frame.
    const CVector before = mpCam->mTripod;
    mpHero->mPos = mpHero->mPos + At(16, 16, 16);
    Step();
    EXPECT_EQ(mpCam->mTripod - before, At(4, 8, 4));
    // Settled: the eye is 290 units behind (yaw 0 looks along -Z) and above the tripod, and published.
    Step(120);
    const CVector d = (mpCam->mPos - mpCam->mTripod - FocusOffset) >> 12;
    // An eighth of the way a frame, truncated: it settles within 8 units of the distance.
    EXPECT_NEAR((mpCam->mPos - mpCam->mTripod - FocusOffset).Length(), 290, 10);
    EXPECT_GT(d.z, 250);
    EXPECT_LT(d.y, 0);
    EXPECT_EQ(CameraPosition, mpCam->mPos >> 12);
    EXPECT_EQ(CameraMatrix.t, CameraPosition);
    EXPECT_NEAR(CameraMatrix.m[2][2], -4096, 64);  // looking along -Z
    EXPECT_FALSE(mpHero->mFlags & CBody::BODYFLAG_SEMITRANS);
    // A deleted tripod item leaves the last tripod point.
    auto* pBox = new CItem;
    pBox->mPos = mpCam->mTripod;
    pBox->AddToList(&MiscList);
    mpCam->SetTripodItem(pBox);
    Step();
    const CVector last = mpCam->mTripod;
    delete pBox;
    Step();
    EXPECT_EQ(mpCam->mTripod, last);
    EXPECT_TRUE(mCapture->Saw("No valid tripod"));
}

TEST_F(CameraTest, TimedSetters) {
    mpCam->SetAngle(4000, 0);
    mpCam->SetAngle(100, 4);
    EXPECT_EQ(FollowYaw.mStep, 49);  // through 0: 196 the short way
    Step(2);
    EXPECT_EQ(FollowYaw.mValue, (4000 + 98) & 0xfff);
    Step(2);
    EXPECT_EQ(FollowYaw.mValue, 100);
    mpCam->SetDistXZ(400, 4);
    Step();
    EXPECT_EQ(mpCam->GetDistXZ(), 288 + 28);
    mpCam->SetDistXZ(500, 0);  // cancels the change
    Step(5);
    EXPECT_EQ(mpCam->GetDistXZ(), 500);
    mpCam->SetOffsetY(-10, 2);
    Step(2);
    EXPECT_EQ(mpCam->GetOffsetY(), -10);
    mpCam->SetZoom(3000, 0);
    EXPECT_EQ(mpCam->GetZoom(), 3000);
    mpCam->SetTripodInterpolation(17, 0, 0);
    EXPECT_TRUE(mCapture->Saw("Bad tripod interpolation value"));
    mpCam->SetTripodMotion(At(0, 0, 0), 0);
    EXPECT_TRUE(mCapture->Saw("bad time value in SetTripodMotion"));
    EXPECT_EQ(mpCam->SetMode(CAMMODE_BOSSSEE), CAMMODE_FOLLOW);
    mpCam->SetAngle(1000, 0);  // ignored in the boss modes
    EXPECT_EQ(FollowYaw.mValue, 100);
}

TEST_F(CameraTest, ShakesByKind) {
    struct SRow {
        int32_t kind;
        CSVector amplitude;
        int32_t frames;  // until still
    };
    const SRow rows[] = {{0, {25, 0, 50}, 17}, {1, {0, 0, 30}, 10}, {2, {0, 0, 25}, 9}, {3, {0, 0, 16}, 6}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.kind);
        mpCam->Shake(row.kind);
        EXPECT_EQ(mpCam->mShakeAmplitude, row.amplitude);
        Step();
        EXPECT_EQ(mpCam->mShakeAmplitude.z, row.amplitude.z - 3);
        Step(row.frames - 2);
        EXPECT_NE(mpCam->mShakeAmplitude.z, 0);
        Step();
        EXPECT_EQ(mpCam->mShakeAmplitude, CSVector(0, 0, 0));
    }
    mpCam->Shake(4);
    EXPECT_TRUE(mCapture->Saw("Unknown EShakeType!"));
}

// The shake's phase is the level's frame count, not the camera's own count of updates.
TEST_F(CameraTest, TheShakePhaseIsTheLevelFrameCount) {
    uint32_t frame = 0;
    const uint32_t* const pSaved = CamLevelFrameCount;
    CamLevelFrameCount = &frame;
    mpCam->SetMode(CAMMODE_HOLD);
    Step();
    mpCam->Shake(SHAKE_BIG);
    // Frame 0: every sine is 0, so the view is the orientation however often the camera updates.
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_NE(mpCam->mShakeAmplitude.z, 0);
        EXPECT_TRUE(SameQuat(mpCam->mView, mpCam->mOrientation)) << i;
    }
    // Frame 7: 600 x 7 = 4200, angle 104: the roll shakes.
    frame = 7;
    Step();
    EXPECT_FALSE(SameQuat(mpCam->mView, mpCam->mOrientation));
    CamLevelFrameCount = pSaved;
}

// A fixed camera looking along +X publishes a matrix whose forward column is +X.
TEST_F(CameraTest, AFixedViewAlongXPublishesItsForward) {
    mpHero->mPos = At(1000, 0, 0);
    Step();
    mpCam->SetFixedPos(At(0, -6, 0), 0);  // level with the look point: the focus plus (0, -6, 0)
    Step();
    EXPECT_EQ(mpCam->mPos, At(0, -6, 0));
    EXPECT_NEAR(CameraMatrix.m[0][2], 4096, 8);
    EXPECT_NEAR(CameraMatrix.m[1][2], 0, 8);
    EXPECT_NEAR(CameraMatrix.m[2][2], 0, 8);
    EXPECT_EQ(CameraPosition, CVector(0, -6, 0));
}

TEST_F(CameraTest, Modes) {
    Step(30);
    // Mode 7 holds the camera exactly still.
    mpCam->SetMode(CAMMODE_HOLD);
    Step();  // the view takes the goal
    const CVector eye = mpCam->mPos;
    const SMatrix view = CameraMatrix;
    mpHero->mPos = At(100, 0, 0);
    Step(10);
    EXPECT_EQ(mpCam->mPos, eye);
    EXPECT_EQ(std::memcmp(&view, &CameraMatrix, sizeof view), 0);
    // Mode 4 moves the eye to a point in the frames given, looking at the focus.
    mpCam->SetFixedPos(At(0, -100, 500), 4);
    Step(2);
    EXPECT_NE(mpCam->mPos, At(0, -100, 500));
    Step(2);
    EXPECT_EQ(mpCam->mPos, At(0, -100, 500));
    // Mode 5 from angles, at once.
    mpCam->SetFixedAngles(At(0, 0, 1000), CSVector(0, 0, 0), 0);
    Step();
    EXPECT_EQ(mpCam->mPos, At(0, 0, 1000));
    EXPECT_EQ(mpCam->mOrientation.w, mpCam->mGoal.w);
    // PushMode and PopMode keep a fixed mode's eye.
    mpCam->PushMode();
    mpCam->SetMode(CAMMODE_FOLLOW);
    mpCam->PopMode();
    EXPECT_EQ(mpCam->mMode, CAMMODE_FIXEDORIENT);
    // Mode 13 has no handler: reported, and the eye stays.
    mpCam->SetMode(CAMMODE_FREE);
    Step();
    EXPECT_TRUE(mCapture->Saw("Unknown camera mode in switch!"));
    EXPECT_EQ(mpCam->mPos, At(0, 0, 1000));
}

TEST_F(CameraTest, PushedInAtAWallAndTheHeroHiddenClose) {
    // A camera wall 150 units behind the hero, facing him.
    SetEnviro({WallModel(1000, COLL_CAMERA)}, {At(0, 0, 150)});
    mBodies[0].mAngles = CSVector(0, 2048, 0);
    Step(40);
    EXPECT_EQ(mpCam->mPushedIn, 1);
    // Head on: 32 units in front of the wall.
    EXPECT_NEAR(mpCam->mPos.z >> 12, 150 - 32, 4);
    EXPECT_LT(mpCam->mSmoothedDistance, 200);
    EXPECT_TRUE(mpHero->mFlags & CBody::BODYFLAG_SEMITRANS);
    // A wall that is not for the camera does not stop it.
    Zone_ClearAll();
    SetEnviro({WallModel(1000)}, {At(0, 0, 150)});
    mBodies[0].mAngles = CSVector(0, 2048, 0);
    Step(60);
    EXPECT_EQ(mpCam->mPushedIn, 0);
    EXPECT_GT(mpCam->mSmoothedDistance, 200);
    EXPECT_FALSE(mpHero->mFlags & CBody::BODYFLAG_SEMITRANS);
    // The hero's own request keeps him see-through.
    mpPlayer->mHideRequest = 1;
    Step();
    EXPECT_TRUE(mpHero->mFlags & CBody::BODYFLAG_SEMITRANS);
}

// The corner swing: pushed in by a wall behind the hero (the camera looks along +Z, the eye behind at
// -Z), a second wall met on the way back from the desired eye, and the hero running: the follow yaw
// turns to the hero's heading (0: the eye behind at +Z) when that view is clear.
TEST_F(CameraTest, SwingsRoundACornerToTheHerosHeading) {
    struct SRow {
        const char* what;
        int32_t cornerDegrees;  // the second wall's normal against the first
        bool moving, onWall, headingBlocked;
        bool swings;
    };
    const SRow rows[] = {
        {"a corner of 70 degrees", 70, true, false, false, true},
        {"the hero standing still", 70, false, false, false, false},
        {"the hero on a wall", 70, true, true, false, false},
        {"a corner of 30 degrees", 30, true, false, false, false},
        {"the heading's view blocked", 70, true, false, true, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Zone_ClearAll();
        // The second wall crosses the eye's line 220 units behind the hero, turned about y so that its
        // normal (sin a, 0, -cos a) faces a line running toward +Z.
        const double a = row.cornerDegrees * 3.14159265358979 / 180.0;
        const double mx = std::sin(a), mz = -std::cos(a);
        const double tx = mz, tz = -mx;  // along the wall: t x (0, 1, 0) = m
        auto corner = [&](double along, int16_t y) {
            return SCorner{int16_t(std::lround(along * tx)), y, int16_t(std::lround(-220 + along * tz))};
        };
        std::vector<ByteVec> models = {
            WallModel(1000, COLL_CAMERA),
            FaceModel({corner(-100, -200), corner(-100, 200), corner(100, -200), corner(100, 200)},
                      {int16_t(std::lround(4096 * mx)), 0, int16_t(std::lround(4096 * mz))}, COLL_CAMERA)};
        std::vector<CVector> at = {At(0, 0, -150), At(0, 0, 0)};
        if (row.headingBlocked) {
            models.push_back(WallModel(1000, COLL_CAMERA));
            at.push_back(At(0, 0, 150));
        }
        SetEnviro(models, at);
        if (row.headingBlocked) mBodies[2].mAngles = CSVector(0, 2048, 0);  // facing the hero
        mpPlayer->mVel = CVector();
        mpPlayer->mForward = CVector(0, 0, 4096);  // heading 0
        mpPlayer->mOnWall = 0;
        mpCam->SetAngle(2048, 0);
        Step(60);
        ASSERT_EQ(mpCam->mPushedIn, 1);
        ASSERT_EQ(FollowYaw.mValue, 2048);
        mpPlayer->mVel = row.moving ? At(8, 0, 0) : CVector();
        mpPlayer->mOnWall = row.onWall ? 1 : 0;
        Step();
        EXPECT_EQ(FollowYaw.mValue, row.swings ? 0 : 2048);
        EXPECT_EQ(mpCam->mPushedIn, row.swings ? 0 : 1);
    }
}

TEST_F(CameraTest, SeeThroughHidesAtMostEightItems) {
    SetModels({WallModel(50)});
    Step(60);
    // Ten walls between the eye and the tripod.
    std::vector<CItem*> walls;
    for (int i = 0; i < 10; ++i)
        walls.push_back(AddObject(At(0, -3, 20 + 20 * i)));
    mpCam->mSeeThrough = 1;
    Step();
    int hidden = 0;
    for (CItem* p : walls)
        hidden += (p->mFlags & CBody::BODYFLAG_SEMITRANS) != 0;
    EXPECT_EQ(hidden, 8);
    EXPECT_EQ(mpCam->mHiddenCount, 8);
    // A deleted hidden item is forgotten safely; moved out of the way, the rest show again.
    delete walls[9];
    walls.pop_back();
    for (CItem* p : walls)
        p->mPos.x += 1000 * U;
    Step();
    for (CItem* p : walls)
        EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_EQ(mpCam->mHiddenCount, 0);
}

// Leaving see-through shows every hidden item again but the one the hero carries, which stays listed.
TEST_F(CameraTest, ReleasingTheHiddenItemsKeepsTheCarriedOneHidden) {
    SetModels({WallModel(50)});
    Step(60);
    std::vector<CItem*> walls;
    for (int i = 0; i < 3; ++i)
        walls.push_back(AddObject(At(0, -3, 20 + 20 * i)));
    mpCam->mSeeThrough = 1;
    Step();
    ASSERT_EQ(mpCam->mHiddenCount, 3);
    mpCam->mSeeThrough = 0;
    mpCam->ReleaseHiddenItems(walls[1]);
    EXPECT_FALSE(walls[0]->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_TRUE(walls[1]->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_FALSE(walls[2]->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_EQ(mpCam->mHiddenCount, 1);
    mpCam->ReleaseHiddenItems();
    EXPECT_FALSE(walls[1]->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_EQ(mpCam->mHiddenCount, 0);
}

TEST_F(CameraTest, ChoosesACameraNodeFromTheTriggerNodes) {
    // Node 0 a point, 1 a camera node 1000 units in front, 2 one too near, 3 one farther out.
    auto load = [](uint16_t kind1, int32_t z3) {
        STrgFile f;
        f.mNodes = {Trg_Point({}, {0, 0, 0}), Trg_Point({}, {0, -200, 1000}, kind1),
                    Trg_Point({}, {0, 0, 300}, NODE_CAMERAPOINT), Trg_Point({}, {0, 0, z3}, NODE_CAMERAPOINT)};
        Trig_FreeTriggerFile();
        return Trig_LoadTriggerImage("camera.trg", Trg_WriteFile(f));
    };
    ASSERT_TRUE(load(NODE_CAMERAPOINT, 6000));
    EXPECT_EQ(Cam_FindBestCameraNode(2, At(-50, 0, 0), At(50, 0, 0)), 1);
    EXPECT_EQ(mpCam->mMode, CAMMODE_FIXEDORIENT);
    EXPECT_EQ(mpCam->mDesiredEye, At(0, -200, 1000));

    // Each point's yaw from the node, less the yaw to their midpoint, must be at most 341: a point any
    // way off on the negative side passes.
    struct SRow {
        const char* pWhat;
        int32_t z3;
        CVector p0, p1;
        int32_t node;
    };
    const SRow rows[] = {
        {"348 off on the negative side, 258 on the positive", 2000, At(400, 0, 0), At(-1800, 0, 0), 3},
        {"the positive side within 341", 2000, At(300, 0, 0), At(-1800, 0, 0), 3},
        {"mirrored: 348 off on the positive side", 2000, At(-400, 0, 0), At(1800, 0, 0), 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        ASSERT_TRUE(load(NODE_POINT, row.z3));
        EXPECT_EQ(Cam_FindBestCameraNode(2, row.p0, row.p1), row.node);
    }
    // One camera node at the origin: -471 to the first point, +40 to the second, 1650 units away.
    STrgFile one;
    one.mNodes = {Trg_Point({}, {0, 0, 5000}), Trg_Point({}, {0, 0, 0}, NODE_CAMERAPOINT)};
    Trig_FreeTriggerFile();
    ASSERT_TRUE(Trig_LoadTriggerImage("one.trg", Trg_WriteFile(one)));
    mpCam->SetMode(CAMMODE_FOLLOW);
    EXPECT_EQ(Cam_FindBestCameraNode(2, At(200, 0, -200), At(0, 0, -3000)), 1);
    EXPECT_EQ(mpCam->mMode, CAMMODE_FIXEDORIENT);
    EXPECT_EQ(mpCam->mDesiredEye, At(0, 0, 0));
    // With no node in range the camera stays as it is.
    mpCam->SetMode(CAMMODE_FOLLOW);
    EXPECT_EQ(Cam_FindBestCameraNode(1, At(5000, 0, 5000), At(0, 0, 0)), 0);
    EXPECT_EQ(mpCam->mMode, CAMMODE_FOLLOW);
    // A camera node cut off before its position, at the file's end, is passed over.
    STrgFile cut;
    cut.mNodes = {Trg_Point({}, {0, 0, 0}), Trg_Raw({uint8_t(NODE_CAMERAPOINT), 0, 0, 0})};
    Trig_FreeTriggerFile();
    ASSERT_TRUE(Trig_LoadTriggerImage("cut.trg", Trg_WriteFile(cut)));
    EXPECT_EQ(Cam_FindBestCameraNode(1, At(0, 0, 1000), At(0, 0, 0)), 0);
    Trig_FreeTriggerFile();
}

// The hero's target mode on the synthetic level: when the held button enters it, the camera blend in
// and back out, the aim ray's reticle, and what happens without room or without the reticle texture.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/quat.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "effects/screen_internal.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/fixtures/trace_capture.h"
#include "tests/hero/hero_fixture.h"
#include "world/camera.h"
#include "world/base/object_types.h"

namespace {
constexpr uint32_t TARGET = 1u << BTN_TARGET;

class CTargetTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetLevel();
    }
    void TearDown() override {
        delete mpCam;
        Screen_ShowTargetMarker(0);
        Bit_DeleteAll();
        CHeroTest::TearDown();
    }
    CPlayer* Hero(const CVector& pos = CVector(-500 * U, -96 * U, 0)) {
        CPlayer* p = MakeHero(pos);
        mpCam = new CCamera(p);
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        return p;
    }
    void Tick(CPlayer* p, uint32_t held, int32_t ticks = 1) { Frame(p, {{0, held, 0, 0}}, 0, ticks); }
    // The blend entry the camera shows, -1 when it is none of them.
    int32_t Entry(const CPlayer* p) const {
        if (!p->mpTargetBlend) return -1;
        for (int32_t i = 0; i < CPlayer::TARGET_BLEND_FRAMES; ++i) {
            const SQuat& q = p->mpTargetBlend[i];
            const SQuat& g = mpCam->mGoal;
            if (q.x == g.x && q.y == g.y && q.z == g.z && q.w == g.w) return i;
        }
        return -1;
    }
    CCamera* mpCam = nullptr;
};

class CStubBaddy : public CSuper {
public:
    explicit CStubBaddy(const CVector& pos) {
        mPos = pos;
        mType = THUG;
        mRadius = 60;
        AddToList(&BaddyList);
    }
};
}  // namespace

TEST_F(CTargetTest, TheButtonHeldSixteenTicksEntersOutsideTheFixedCameraModes) {
    struct SRow {
        int32_t mode;
        bool enters;
    } rows[] = {{CAMMODE_FOLLOW, true},
                {0, false},
                {CAMMODE_FIXEDPOS, false},
                {CAMMODE_FIXEDORIENT, false},
                {CAMMODE_FIXEDFOCUS, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mode);
        CPlayer* p = Hero();
        mpCam->mMode = row.mode;
        // The press itself realigns the camera and restarts the count; the holding counts from there.
        std::vector<int32_t> tape(20, -1);  // in target mode, by ticks held
        for (int32_t t = 0; t < 20 && !p->mInTargetMode; ++t) {
            Tick(p, TARGET);
            tape[size_t(std::min(p->mTargetHoldTicks, 19))] = p->mInTargetMode;
        }
        EXPECT_EQ(tape[15], 0);
        EXPECT_EQ(tape[16], row.enters ? 1 : 0);
        p->LeaveTargetMode();
        delete p;
        delete mpCam;
        mpCam = nullptr;
    }
}

TEST_F(CTargetTest, ReleasedMidBlendTheExitStartsFromTheSameEntry) {
    CPlayer* p = Hero();
    for (int32_t t = 0; t < 17; ++t)
        Tick(p, TARGET);
    ASSERT_EQ(p->mInTargetMode, 1);
    std::vector<int32_t> in, out;
    for (int32_t t = 0; t < 8; ++t) {
        Tick(p, TARGET);
        in.push_back(Entry(p));
    }
    // The entering frame showed entry 1.
    EXPECT_EQ(in, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    for (int32_t t = 0; t < 12 && p->mInTargetMode; ++t) {
        Tick(p, 0);
        if (p->mInTargetMode) out.push_back(Entry(p));
    }
    // Back from where the camera was, one entry a tick.
    EXPECT_EQ(out, (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(p->mInTargetMode, 0);
    EXPECT_EQ(p->mpTargetBlend, nullptr);
    EXPECT_EQ(mpCam->mMode, CAMMODE_FOLLOW);
    delete p;
}

TEST_F(CTargetTest, LongFramesEndTheBlendOnItsLastEntry) {
    CPlayer* p = Hero();
    p->EnterTargetMode();
    ASSERT_EQ(p->mInTargetMode, 1);
    std::vector<int32_t> tape;
    for (int32_t t = 0; t < 4; ++t) {
        p->mFrames = 6;
        p->UpdateTargetMode();
        tape.push_back(Entry(p));
    }
    EXPECT_EQ(tape, (std::vector<int32_t>{6, 12, 18, 23}));
    p->LeaveTargetMode();
    delete p;
}

TEST_F(CTargetTest, NoRoomForTheBlendMeansNoTargetMode) {
    CPlayer* p = Hero();
    std::vector<void*> blocks;
    for (size_t size = 1 << 20; size >= 8; size /= 2)
        while (void* b = Mem_NewAligned(size, 1, 0, 0, 0))
            blocks.push_back(b);
    p->EnterTargetMode();
    EXPECT_EQ(p->mInTargetMode, 0);
    EXPECT_EQ(mpCam->mMode, CAMMODE_FOLLOW);
    for (void* b : blocks)
        Mem_Delete(b);
    delete p;
}

TEST_F(CTargetTest, AReticleOnABaddyBeyondAWallStaysRed) {
    // The aim ray runs -z to the wall at z = -1500, too far to take a web; the baddy beyond it.
    CPlayer* p = Hero(CVector(-500 * U, -96 * U, 800 * U));
    p->SetOrientation(true, CVector(0, 0, 4096));  // facing -z
    auto* pBaddy = new CStubBaddy(CVector(-500 * U, -96 * U - 128 * U, -1700 * U));
    p->EnterTargetMode();
    for (int32_t t = 0; t < 30; ++t) {
        p->mFrames = 1;
        p->UpdateTargetMode();
    }
    EXPECT_EQ(p->mReticleVisible, 1);
    EXPECT_EQ(p->mReticleRGB, 0x202080u);
    EXPECT_EQ(TargetMarker.mShown, 0);
    EXPECT_EQ(p->GetTarget(), pBaddy);  // found first along the ray
    EXPECT_NEAR(p->mAimPoint.z / U, -1500, 2);  // on the wall, not at the baddy
    p->LeaveTargetMode();
    delete pBaddy;
    delete p;
}

TEST_F(CTargetTest, WithoutItsTextureTheReticleIsReportedAndNotDrawn) {
    CTraceCapture capture;
    CPlayer* p = Hero();
    p->mpReticleTexture = nullptr;
    p->DrawReticle(100, 100, 4096);
    EXPECT_TRUE(capture.Saw("No Texture data for DrawReticle"));
    delete p;
}

TEST_F(CTargetTest, AfterTheBlendTheCameraLooksTheWayTheHeroFacesFromBehindHim) {
    // By his forward vector, which points from his face to his back.
    const CVector forwards[] = {CVector(0, 0, 4096), CVector(4096, 0, 0), CVector(0, 0, -4096), CVector(-4096, 0, 0)};
    for (const CVector& forward : forwards) {
        SCOPED_TRACE(forward.x + 2 * forward.z);
        CPlayer* p = Hero();
        p->SetOrientation(true, forward);
        p->EnterTargetMode();
        for (int32_t t = 0; t < 30; ++t) {
            p->mFrames = 1;
            p->UpdateTargetMode();
        }
        const CVector facing = forward * -1;
        SMatrix m{};
        Math_QuatToMatrix(mpCam->mGoal, m);
        const int64_t look = (int64_t(m.m[0][2]) * facing.x + int64_t(m.m[1][2]) * facing.y +
                              int64_t(m.m[2][2]) * facing.z) >> 12;
        EXPECT_GT(look, 4000);  // the camera's z column
        const CVector toCamera = (mpCam->mPos - p->mPos) >> 12, toAim = (p->mAimPoint - p->mPos) >> 12;
        EXPECT_LT(toCamera.x * facing.x + toCamera.z * facing.z, 0);  // behind him
        EXPECT_GT(toAim.x * facing.x + toAim.z * facing.z, 0);        // ahead of him
        p->LeaveTargetMode();
        delete p;
        delete mpCam;
        mpCam = nullptr;
    }
}

// The hero in the whole game on the demo data, headless on the fixed tick, played from a recorded pad
// trace: he runs where the stick points, jumps when the button says, lands, and the follow camera and his
// shadow go with him.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/input/pad.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "platform/input.h"
#include "platform/replay.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"
#include "world/camera.h"

namespace {
// The logo movies and the front end's screens take the trace's first frames: the level's frame n is the
// run's n + 449.
constexpr uint64_t FRAMES = 90 + 449;
constexpr int32_t SEED = 0x5eed;

struct SHeroTapes {
    CTape<int32_t> mX{"hero x"}, mY{"hero y"}, mCameraX{"camera x"}, mShadowY{"shadow y"};
    CTape<uint32_t> mState{"hero state"};
    CTape<int32_t> mShadow{"shadow shown"};
    CTape<int32_t> mShadowSpreadX{"shadow spread x"}, mShadowSpreadZ{"shadow spread z"};
    int mExitCode = -1;

    // The first frame at or after `from` in the state; 0 when there is none.
    uint64_t FirstIn(uint32_t state, uint64_t from = 0) const {
        for (size_t i = 0; i < mState.size(); ++i)
            if (mState.frames()[i] >= from && mState.values()[i] == state) return mState.frames()[i];
        return 0;
    }
};

SHeroTapes* Recording = nullptr;

// At the end of each frame's drawing: everything has moved, the camera too.
void SampleFrame(const char* pName) {
    CSpineTest::NoteCleanup(pName);
    if (!Recording || std::strcmp(pName, "Pause_DrawMenus") != 0) return;
    const uint64_t frame = Plat_FramesDone() + 1;
    if (MechList && MechList->mType == PLAYER_OBJECT_TYPE) {
        const auto* p = static_cast<const CPlayer*>(MechList);
        Recording->mX.Record(frame, p->mPos.x >> 12);
        Recording->mY.Record(frame, p->mPos.y >> 12);
        Recording->mState.Record(frame, p->mState);
        Recording->mShadow.Record(frame, p->mpShadowQuad != nullptr);
        Recording->mShadowY.Record(frame, p->mpShadowQuad ? p->mpShadowQuad->mPos.y >> 12 : INT32_MIN);
        if (const CQuadBit* q = p->mpShadowQuad) {
            int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
            for (const CVector& v : {q->mPos, q->mCorner[0], q->mCorner[1], q->mCorner[2]}) {
                minX = std::min(minX, v.x >> 12);
                maxX = std::max(maxX, v.x >> 12);
                minZ = std::min(minZ, v.z >> 12);
                maxZ = std::max(maxZ, v.z >> 12);
            }
            Recording->mShadowSpreadX.Record(frame, maxX - minX);
            Recording->mShadowSpreadZ.Record(frame, maxZ - minZ);
        }
    }
    if (CameraList) Recording->mCameraX.Record(frame, CameraList->mPos.x >> 12);
}
}  // namespace

class HeroReplayTest : public CSpineTest {
protected:
    void TearDown() override {
        Recording = nullptr;
        Stub_SetHook(nullptr);
        Plat_SetFixedTick(false);
        Plat_ResetInputScript();
        CSpineTest::TearDown();
    }

    void Run(const std::filesystem::path& trace, SHeroTapes& out) {
        const std::filesystem::path dir = mDir.path() / "run";
        std::string make = "'" VANTOR_MAKE_DEMO "' '";
        make.append(dir.string()).append("' > /dev/null");
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        std::filesystem::current_path(dir);
        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetFrameLimit(FRAMES);
        std::string error;
        ASSERT_TRUE(Plat_StartReplay(trace.c_str(), error)) << error;
        Rand_Seed(SEED);
        Recording = &out;
        Stub_SetHook(SampleFrame);
        out.mExitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        Stub_SetHook(NoteCleanup);
        std::filesystem::current_path(mDir.path());
    }

    CTempDir mDir;
};

TEST_F(HeroReplayTest, HeRunsAndJumpsWithTheCameraAndHisShadow) {
    SHeroTapes tapes;
    Run(std::filesystem::path(VANTOR_REPLAY_DIR) / "hero.trace", tapes);
    ASSERT_EQ(tapes.mExitCode, 0);
    ASSERT_FALSE(tapes.mState.empty());
    // Standing, then running once the stick goes right (frame 35), a jump from frame 50, a fall and a
    // landing, and back to standing when the stick lets go (frame 75).
    const uint64_t ran = tapes.FirstIn(PS_MOVE), tookOff = tapes.FirstIn(PS_TAKEOFF, ran);
    const uint64_t rose = tapes.FirstIn(PS_JUMP, tookOff), fell = tapes.FirstIn(PS_FALL, rose);
    const uint64_t landed = tapes.FirstIn(PS_LAND, fell), stood = tapes.FirstIn(PS_STAND, landed);
    EXPECT_EQ(tapes.mState.first(), PS_STAND) << tapes.mState;
    for (uint64_t frame : {ran, tookOff, rose, fell, landed, stood})
        EXPECT_NE(frame, 0u) << tapes.mState;
    EXPECT_GE(ran, 35u);
    EXPECT_GE(tookOff, 50u);
    EXPECT_GE(stood, 75u);
    // He runs right (the level's platform pushes him too, so only the direction is his), rises well off the
    // floor and comes down on it again.
    EXPECT_GT(tapes.mX.delta(ran, tookOff), 0) << tapes.mX;
    EXPECT_EQ(tapes.mY.at(ran), -96);
    EXPECT_LT(tapes.mY.at(fell), -96 - 200) << tapes.mY;
    EXPECT_EQ(tapes.mY.last(), -96) << tapes.mY;
    // The camera follows him right while he runs, and back as he drifts left in the air.
    // (The level starts once the save question before it is answered, so the camera is still settling.)
    EXPECT_GT(tapes.mCameraX.delta(ran, rose + 5), 100) << tapes.mCameraX;
    EXPECT_LT(tapes.mX.delta(rose + 5, landed), 0) << tapes.mX;
    EXPECT_LT(tapes.mCameraX.delta(rose + 5, landed), 0) << tapes.mCameraX;
    // His shadow lies on the floor from the first frame he stands on it, in the air too.
    const uint64_t shown = tapes.mShadow.firstChange();
    EXPECT_LE(shown, ran);
    for (uint64_t frame = std::max<uint64_t>(shown, 1); frame <= tapes.mShadowY.lastFrame(); ++frame) {
        EXPECT_EQ(tapes.mShadow.at(frame), 1) << "frame " << frame;
        EXPECT_NEAR(tapes.mShadowY.at(frame), 0, 1) << "frame " << frame;
    }
    // It covers his hands and feet as his posed model holds them (the demo data's hooks put them 40 and
    // 30 units out), not the least shadow of 16 units each way.
    ASSERT_FALSE(tapes.mShadowSpreadX.empty());
    for (size_t i = 0; i < tapes.mShadowSpreadX.size(); ++i) {
        EXPECT_GE(tapes.mShadowSpreadX.values()[i], 48) << tapes.mShadowSpreadX;
        EXPECT_LE(tapes.mShadowSpreadX.values()[i], 104) << tapes.mShadowSpreadX;
        EXPECT_GE(tapes.mShadowSpreadZ.values()[i], 48) << tapes.mShadowSpreadZ;
        EXPECT_LE(tapes.mShadowSpreadZ.values()[i], 104) << tapes.mShadowSpreadZ;
    }
}

// Superitem animations: play once, loop, the step per update, and choosing a model by file name.
#include "tests/world/world_fixture.h"

namespace {

// Checks how a superitem picks, steps and wraps its animation frames, along with a failed model
// lookup and the reading of placement data. SetUp gives REGION three animations of 10, 4 and 1
// frames and points one CSuper at it, and the expected frames follow from those counts. RunAnim
// and CycleAnim choose the range, mode and direction; StepAnim then moves mFrame by mAnimSpeed and
// the ticks in mFrames. One test reaches the same step through the list update.
class ItemAnimTest : public CWorldTest {
protected:
    void SetUp() override {
        CWorldTest::SetUp();
        SetAnimRegion({10, 4, 1});
        mpSuper = new CSuper;
        mpSuper->mRegion = REGION;
    }
    void TearDown() override {
        delete mpSuper;
        CWorldTest::TearDown();
    }
    CSuper* mpSuper = nullptr;
};

TEST_F(ItemAnimTest, RunAnim) {
    struct SRow {
        int32_t anim, first, last;
        int16_t frame, end;
        int8_t dir;
        uint8_t done;
    };
    // An end given as -1 stands for the last frame: 9 in animation 0, 3 in animation 1. The
    // direction comes from comparing the two resolved ends, and equal ends give direction 0 with
    // the animation done at once.
    const SRow rows[] = {
        {0, 2, 7, 2, 7, 1, 0},  {0, 7, 2, 7, 2, -1, 0}, {0, -1, -1, 9, 9, 0, 1},  // plays nothing
        {0, 0, -1, 0, 9, 1, 0}, {0, 12, 5, 0, 5, 1, 0}, {0, 3, -4, 3, 0, -1, 0},  // out of range: 0
        {1, 0, -1, 0, 3, 1, 0}, {2, 0, 0, 0, 0, 0, 1},
    };
    // One item serves all the rows, so a call must also overwrite what the row before left, such
    // as mAnimDone = 1 after the third.
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.anim << ": " << row.first << ".." << row.last);
        mpSuper->RunAnim(row.anim, row.first, row.last);
        EXPECT_EQ(mpSuper->mAnim, row.anim);
        EXPECT_EQ(mpSuper->mFrame, row.frame);
        EXPECT_EQ(mpSuper->mEndFrame, row.end);
        EXPECT_EQ(mpSuper->mAnimDir, row.dir);
        EXPECT_EQ(mpSuper->mAnimDone, row.done);
        EXPECT_EQ(mpSuper->mAnimMode, CSuper::ANIM_ONCE);
        EXPECT_EQ(mpSuper->mFrameFrac, 0);
    }
    // An animation the region does not have changes nothing.
    mpSuper->RunAnim(3, 0, 1);
    // The last row left animation 2. The region has 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(mpSuper->mAnim, 2);
    EXPECT_TRUE(mCapture->Saw("Bad anim sent to RunAnim"));
}

TEST_F(ItemAnimTest, CycleAnimKeepsTheFrameOfTheCurrentAnimation) {
    mpSuper->CycleAnim(1, 1);
    EXPECT_EQ(mpSuper->mNumFrames, 4);
    EXPECT_EQ(mpSuper->mAnimMode, CSuper::ANIM_LOOP);
    EXPECT_EQ(mpSuper->mAnimDone, 0);
    mpSuper->mFrame = 2;
    // Asking again for the current animation keeps its place and its direction: the -1 is ignored.
    // The switch to animation 0 below starts at frame 0 and takes the new direction.
    mpSuper->CycleAnim(1, -1);
    EXPECT_EQ(mpSuper->mFrame, 2);
    EXPECT_EQ(mpSuper->mAnimDir, 1);
    mpSuper->CycleAnim(0, -1);
    EXPECT_EQ(mpSuper->mFrame, 0);
    EXPECT_EQ(mpSuper->mAnimDir, -1);
    EXPECT_EQ(mpSuper->mNumFrames, 10);
    mpSuper->CycleAnim(9, 1);
    EXPECT_EQ(mpSuper->mAnim, 0);
    EXPECT_TRUE(mCapture->Saw("Bad anim sent to CycleAnim"));
}

TEST_F(ItemAnimTest, StepAnim) {
    struct SRow {
        const char* pName;
        int32_t anim;
        bool loop;
        int16_t frame, end;
        int8_t dir;
        int32_t speed, ticks;
        int16_t outFrame;
        uint16_t outFrac;
        uint8_t done;
    };
    // The step is speed * ticks / 2 in 16.16 fixed point: 0x30000 with 6 ticks is 9 frames. A
    // single play stops at its end frame, so 5 + 9 gives 7. A loop wraps by the frame count,
    // however long the step: in 4 frames 3 + 9 = 12 gives 0, and 0 - 9 gives 3. Loop rows do not
    // use the end column.
    const SRow rows[] = {
        {"one frame per two ticks", 0, false, 0, 9, 1, 0x10000, 2, 1, 0, 0},
        {"half a frame", 0, false, 0, 9, 1, 0x10000, 1, 0, 0x8000, 0},
        {"no ticks counts as two", 0, false, 0, 9, 1, 0x10000, 0, 1, 0, 0},
        {"speed 3, six ticks: nine frames", 0, true, 0, 0, 1, 0x30000, 6, 9, 0, 0},
        {"reaches the end frame", 0, false, 5, 7, 1, 0x30000, 6, 7, 0, 1},
        {"backward to the end frame", 0, false, 5, 2, -1, 0x30000, 6, 2, 0, 1},
        {"loop wraps once", 1, true, 3, 0, 1, 0x10000, 4, 1, 0, 0},
        {"loop backward", 1, true, 0, 0, -1, 0x10000, 2, 3, 0, 0},
        {"a long step in a short loop", 1, true, 3, 0, 1, 0x30000, 6, 0, 0, 0},
        {"a long step backward", 1, true, 0, 0, -1, 0x30000, 6, 3, 0, 0},
        {"still", 0, false, 4, 4, 0, 0x10000, 6, 4, 0, 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        if (row.loop) {
            // Switches to another animation first, because CycleAnim on the current one would keep
            // the old direction instead of taking row.dir.
            mpSuper->CycleAnim(row.anim == 0 ? 1 : 0, 1);
            mpSuper->CycleAnim(row.anim, row.dir);
        } else {
            mpSuper->RunAnim(row.anim, row.frame, row.end);
        }
        mpSuper->mFrame = row.frame;
        mpSuper->mFrameFrac = 0;
        mpSuper->mAnimSpeed = row.speed;
        // StepAnim reads the tick count from here; in the list update the item's timing fills it.
        mpSuper->mFrames = row.ticks;
        mpSuper->StepAnim();
        EXPECT_EQ(mpSuper->mFrame, row.outFrame);
        EXPECT_EQ(mpSuper->mFrameFrac, row.outFrac);
        EXPECT_EQ(mpSuper->mAnimDone, row.done);
        EXPECT_GE(mpSuper->mFrame, 0);
        EXPECT_LT(mpSuper->mFrame, int16_t(mpSuper->mNumFrames));
    }
}

TEST_F(ItemAnimTest, TheListUpdateStepsSuperitems) {
    mpSuper->AddToList(&MiscList);
    mpSuper->CycleAnim(1, 1);
    Frame(&MiscList, 5);  // the first update sees 2 ticks
    EXPECT_EQ(mpSuper->mFrame, 1);
    Frame(&MiscList, 6);
    EXPECT_EQ(mpSuper->mFrame, 0);  // 1 + 3 frames, wrapped in 4
    mpSuper->RemoveFromList(&MiscList);
}

TEST_F(ItemAnimTest, SetModelOfAFileNotLoadedLeavesTheModel) {
    mpSuper->mRegion = 7;
    mpSuper->mModel = 3;
    mpSuper->SetModel("nofile");
    EXPECT_EQ(mpSuper->mRegion, 7);
    EXPECT_EQ(mpSuper->mModel, 3);
}

TEST_F(ItemAnimTest, ReadPositionAndRotation) {
    // 12 bytes of position, 6 of rotation and 2 spare. The 4-byte alignment is what keeps
    // ReadPosition from reporting "Bad alignment".
    alignas(4) uint8_t data[20] = {};
    const int32_t pos[3] = {10, -20, 30};
    const int16_t rot[3] = {100, 2048, -5};
    std::memcpy(data, pos, 12);
    std::memcpy(data + 12, rot, 6);
    const uint8_t* p = mpSuper->ReadPosition(data);
    EXPECT_EQ(p, data + 12);
    EXPECT_EQ(mpSuper->mPos, CVector(10 * U, -20 * U, 30 * U));
    // Each reader returns the address just past what it read, so the calls chain. Positions are
    // scaled by U, angles are taken as they are.
    EXPECT_EQ(mpSuper->ReadRotation(p), data + 18);
    EXPECT_EQ(mpSuper->mAngles, CSVector(100, 2048, -5));
    EXPECT_FALSE(mCapture->Saw("Bad alignment"));
}

}  // namespace

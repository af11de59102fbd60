// Inputs of the trigger fuzz target replayed through the target's own run: every seed leaves the heap as
// it found it, and a file whose pickups multiply at every death makes a bounded number of objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/trace_capture.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/trig_fuzz_run.h"

namespace {
size_t Length(const CItem* p) {
    size_t n = 0;
    for (; p; p = p->Next())
        ++n;
    return n;
}
size_t Objects() {
    size_t n = 0;
    for (CItem* p : {MechList, CameraList, BaddyList, ControlBaddyList, BackgroundList, EnvironmentalObjectList,
                     PowerUpList, BulletList, SuspendedList, MiscList})
        n += Length(p);
    return n;
}

class TrigFuzzTest : public ::testing::Test {
protected:
    CFixHeap mHeap{16 << 20};
    CTraceCapture mCapture;
    CTrigFuzzWorld mWorld;
};
}  // namespace

TEST_F(TrigFuzzTest, EverySeedLeavesTheHeapAsItFoundIt) {
    int32_t seeds = 0;
    for (const SFuzzSeed& seed : Fuzz_Seeds()) {
        if (seed.mTarget != "trig_fuzz") continue;
        SCOPED_TRACE(seed.mName);
        ++seeds;
        const uint32_t used = MemHeap[1].mUsed;
        mWorld.Run(seed.mBytes);
        EXPECT_EQ(MemHeap[1].mUsed, used);
        mWorld.Run(seed.mBytes);  // and again the same
        EXPECT_EQ(MemHeap[1].mUsed, used);
    }
    EXPECT_GE(seeds, 4);
}

TEST_F(TrigFuzzTest, PickupsThatMultiplyAtEveryDeathMakeABoundedShareEachFrame) {
    // Every frame's pulses make at most their share, however many pickups die: the loader's, the fuzz
    // run's own pulses and the restart's come on top of the frames'.
    size_t most = 0;
    mWorld.mOnFrame = [&](int32_t) { most = std::max(most, Objects()); };
    mWorld.Run(Trg_WriteFile(Trg_MultiplyingPickups()));
    EXPECT_GT(most, size_t(MAXPULSEOBJECTS));  // the file does multiply
    EXPECT_LE(most, size_t(CTrigFuzzWorld::FRAMES + 2) * MAXPULSEOBJECTS + 8);
    EXPECT_TRUE(mCapture.Saw("Too many objects made in one frame: pulse to node 1 ignored") ||
                mCapture.Saw("Too many objects made in one frame: pulse to node 0 ignored"));
    EXPECT_EQ(Objects(), 0u);
}

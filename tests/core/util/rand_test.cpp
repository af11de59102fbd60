// The random generator's steps after a seed, the range of Rand_Int and the shuffle.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/system/sys.h"
#include "core/util/rand.h"
#include "tests/fixtures/trace_capture.h"

namespace {

bool SameState(const SRandState& a, const SRandState& b) { return a.A == b.A && a.B == b.B && a.C == b.C; }

TEST(RandTest, StepsAfterASeed) {
    struct SRow {
        int32_t seed;
        int32_t n;
        std::vector<int32_t> draws;
    };
    const SRow rows[] = {
        {0, 32768, {32159, 1858, 513, 25953, 24303}}, {0x12a6cc58, 100, {99, 63, 81, 0, 79}},  // the demo seed
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.seed);
        Rand_Seed(row.seed);
        for (int32_t expected : row.draws)
            EXPECT_EQ(Rand_Int(row.n), expected);
    }
}

TEST(RandTest, FirstStepAfterSeedZeroLeavesTheState) {
    Rand_Seed(0);
    EXPECT_EQ(RandState.A, 0x12b9b0a1);
    EXPECT_EQ(RandState.B, 0x0aa2fb3f);
    EXPECT_EQ(RandState.C, 0);
    EXPECT_EQ(Rand_Int(32768), 32159);
    EXPECT_EQ(static_cast<uint32_t>(RandState.A), 0x18c57b51u);
    EXPECT_EQ(static_cast<uint32_t>(RandState.B), 0xfbe74a96u);
    EXPECT_EQ(static_cast<uint32_t>(RandState.C), 0x0aa2fb3fu);
    // Four more steps, with the products and sums wrapping in 32 bits.
    for (int i = 0; i < 4; ++i)
        Rand_Int(1);
    EXPECT_EQ(static_cast<uint32_t>(RandState.A), 0x3d9ae513u);
    EXPECT_EQ(static_cast<uint32_t>(RandState.B), 0xbe633db9u);
    EXPECT_EQ(static_cast<uint32_t>(RandState.C), 0xe353bddeu);
}

TEST(RandTest, StaysInRange) {
    Rand_Seed(12345);
    for (int32_t n : {1, 2, 3, 7, 100, 4096, 32767, 32768})
        for (int i = 0; i < 2000; ++i) {
            const int32_t r = Rand_Int(n);
            ASSERT_GE(r, 0) << n;
            ASSERT_LT(r, n) << n;
        }
}

TEST(RandTest, ShuffleOfOneValueTakesEightSteps) {
    Rand_Seed(99);
    for (int i = 0; i < 8; ++i)
        Rand_Int(1);
    const SRandState after = RandState;

    Rand_Seed(99);
    int32_t one[1] = {42};
    Rand_Shuffle(one, 1);
    EXPECT_EQ(one[0], 42);
    EXPECT_TRUE(SameState(RandState, after));
}

TEST(RandTest, ShuffleOfNothingReadsNothing) {
    CTraceCapture capture;
    Rand_Seed(5);
    const SRandState before = RandState;
    Rand_Shuffle(nullptr, 0);
    Rand_Shuffle(nullptr, -3);
    EXPECT_TRUE(SameState(RandState, before));
    EXPECT_TRUE(capture.Traces().empty());

    // More values than the generator can index: refused rather than indexed out of bounds.
    std::vector<int32_t> big(RAND_MAX_RANGE + 1, 7);
    big.back() = 8;
    Rand_Shuffle(big.data(), static_cast<int32_t>(big.size()));
    EXPECT_EQ(big.back(), 8);
    EXPECT_TRUE(SameState(RandState, before));
    EXPECT_EQ(capture.Traces().size(), 1u);
}

TEST(RandTest, ShuffleIsAPermutationThatDoesNotStartWithTheOldLast) {
    Rand_Seed(7);
    std::vector<int32_t> v(10);
    std::iota(v.begin(), v.end(), 0);
    Rand_Shuffle(v.data(), 10);
    EXPECT_EQ(v, (std::vector<int32_t>{8, 1, 0, 2, 6, 9, 3, 5, 7, 4}));

    for (int32_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        Rand_Seed(seed);
        std::vector<int32_t> w(2 + seed % 9);
        std::iota(w.begin(), w.end(), 100);
        const int32_t last = w.back();
        Rand_Shuffle(w.data(), static_cast<int32_t>(w.size()));
        EXPECT_NE(w[0], last);
        std::vector<int32_t> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i], static_cast<int32_t>(100 + i));
    }
}

}  // namespace

// The fill routines the spans name (eight pixels a pass with SSE2) against the portable ones, on spans
// of every length and start with random colours, steps, texels, coordinates and blend factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/fixtures/fixtures.h"
#include "tests/render/softrend_testkit.h"

namespace {

struct SPair {
    const char* mName;
    SoftFillRoutine mFill, mPortable;
};

struct SRandom : SFixRandom {
    SRandom() : SFixRandom(0x9E3779B9u) {}
    int16_t Any16() { return int16_t(Next()); }
    // Mostly sane 2.14 values, sometimes any 16 bits.
    int16_t Colour() { return (Next() & 7) == 0 ? Any16() : int16_t(Next() % 40000 - 20000); }
    int16_t Step() { return (Next() & 7) == 0 ? Any16() : int16_t(int32_t(Next() % 4001) - 2000); }
};

TEST(SoftRendFillSse2, EveryRoutineWritesWhatThePortableOneWrites) {
    const SPair pairs[] = {
        {"smooth", SoftRend_FillSmooth, SoftRend_FillSmoothPortable},
        {"tex", SoftRend_FillTex, SoftRend_FillTexPortable},
        {"tex keyed", SoftRend_FillTexKeyed, SoftRend_FillTexKeyedPortable},
        {"blend", SoftRend_FillBlend, SoftRend_FillBlendPortable},
        {"blend tex", SoftRend_FillBlendTex, SoftRend_FillBlendTexPortable},
        {"blend tex keyed", SoftRend_FillBlendTexKeyed, SoftRend_FillBlendTexKeyedPortable},
    };
    SRandom random;
    // 16 x 8 texels (S = 4), bit 15 random.
    std::vector<uint16_t> texels(16 * 8);
    for (uint16_t& t : texels)
        t = uint16_t(random.Next());
    constexpr int32_t LINE = 96, GUARD = 16;
    for (int32_t count = 1; count <= 64; ++count) {
        for (int32_t start = 0; start < 8; ++start) {
            for (int round = 0; round < 4; ++round) {
                SSoftSpan s{};
                for (int i = 0; i < 3; ++i) {
                    s.mColour[i] = round == 0 ? int16_t(16384) : random.Colour();
                    s.mColourStep[i] = round < 2 ? int16_t(0) : random.Step();
                }
                s.mCount = uint16_t(count);
                s.mpTexels = texels.data();
                s.mColumnMask = 15;
                s.mRowMask = 7u << 4;
                s.mU = int32_t(random.Next() % 100000) - 50000;
                s.mV = (int32_t(random.Next() % 100000) - 50000) * 16;
                s.mUStep = int32_t(random.Next() % 1024) - 512;
                s.mVStep = (int32_t(random.Next() % 1024) - 512) * 16;
                s.mDestFactor = (random.Next() & 3) == 0 ? uint16_t(random.Next()) : uint16_t(random.Next() % 16385);
                std::vector<uint16_t> before(LINE);
                for (uint16_t& p : before)
                    p = uint16_t(random.Next());
                for (const SPair& pair : pairs) {
                    std::vector<uint16_t> a = before, b = before;
                    pair.mFill(&s, a.data() + GUARD + start);
                    pair.mPortable(&s, b.data() + GUARD + start);
                    ASSERT_EQ(a, b) << pair.mName << " count " << count << " start " << start << " round " << round;
                    // In the scratch line the last pixels take another road: at its start and ending
                    // at its last pixel, with the line's spare room after it.
                    constexpr int32_t LAST_WINDOW = SOFT_MAX_LINE_PIXELS + SOFT_SCRATCH_SPARE - LINE;
                    const int32_t places[2][2] = {{0, GUARD + start},
                                                  {LAST_WINDOW, SOFT_MAX_LINE_PIXELS - count - LAST_WINDOW}};
                    for (const auto& place : places) {
                        std::vector<uint16_t> expected = before;
                        pair.mPortable(&s, expected.data() + place[1]);
                        std::copy(before.begin(), before.end(), SoftLineScratch + place[0]);
                        pair.mFill(&s, SoftLineScratch + place[0] + place[1]);
                        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), SoftLineScratch + place[0]))
                            << pair.mName << " in the scratch line at " << place[0] + place[1] << " count " << count;
                    }
                }
            }
        }
    }
}

}  // namespace

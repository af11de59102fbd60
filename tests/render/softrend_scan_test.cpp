// The software rasteriser's coverage of a line: random opaque spans on a 2048-pixel line against a
// plain model of the interval list (walked node by node from the first, with no skipping), for the
// intervals left behind and the pieces emitted.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <list>
#include <vector>

#include "tests/fixtures/fixtures.h"
#include "tests/render/softrend_testkit.h"

namespace {

struct SPiece {
    int32_t mX, mCount;
    bool operator==(const SPiece&) const = default;
};

class CCoverModel {
public:
    explicit CCoverModel(int32_t width) : mWritten(size_t(width)), mWidth(width) {}

    void Insert(float xl, float xr) {
        if (mCovered >= mWidth) return;
        if (xl < 0.0f) xl = 0.0f;
        if (xr > float(mWidth)) xr = float(mWidth);
        if (mNodes.empty()) {
            Emit(xl, xr, mNodes.end(), false);
            return;
        }
        auto n = mNodes.begin();
        for (;;) {
            if (mCovered >= mWidth) return;
            if (Near(xr, n->mX0) || xr < n->mX0) {
                Emit(xl, xr, n, true);
                return;
            }
            if (xl < n->mX0 && !Near(xl, n->mX0)) {
                const float x1 = n->mX1;
                Emit(xl, n->mX0, n, true);
                if (!(xr > x1 && !Near(xr, x1))) return;
                xl = x1;
            }
            for (auto next = std::next(n); next != mNodes.end() && Near(next->mX0, n->mX1); next = std::next(n)) {
                n->mX1 = next->mX1;
                mNodes.erase(next);
            }
            if (xl < n->mX1 && !Near(xl, n->mX1)) {
                if (Near(xr, n->mX1) || xr < n->mX1) return;
                xl = n->mX1;
            }
            if (std::next(n) == mNodes.end()) {
                Emit(xl, xr, n, false);
                return;
            }
            ++n;
        }
    }

    std::list<SSoftCover> mNodes;
    std::vector<SPiece> mPieces;
    int32_t mCovered = 0;  // pixels some piece writes, each once
    std::vector<bool> mWritten;

private:
    static bool Near(float a, float b) { return std::fabs(a - b) < SOFT_X_TOLERANCE; }

    void Emit(float xl, float xr, std::list<SSoftCover>::iterator n, bool before) {
        if (n == mNodes.end())
            mNodes.push_front({xl, xr});
        else if (before) {
            if (Near(xr, n->mX0) || xr > n->mX0)
                n->mX0 = xl;
            else
                mNodes.insert(n, {xl, xr});
        } else {
            if (xl > n->mX1 && !Near(xl, n->mX1))
                mNodes.insert(std::next(n), {xl, xr});
            else
                n->mX1 = xr;
        }
        const int32_t x = int32_t(xl);
        const uint16_t count = uint16_t(int32_t(xr) - x);
        if (count == 0 || count > mWidth - x) return;
        mPieces.push_back({x, count});
        for (int32_t p = x; p < x + count; ++p) {
            mCovered += !mWritten[size_t(p)];
            mWritten[size_t(p)] = true;
        }
    }

    int32_t mWidth;
};

void ExpectLineAsModel(const CCoverModel& model, const char* pWhat) {
    const SSoftLine& line = SoftLineTable[0];
    ASSERT_EQ(line.mCoverCount, int32_t(model.mNodes.size())) << pWhat;
    int32_t i = 0;
    for (const SSoftCover& node : model.mNodes) {
        EXPECT_EQ(line.mpCover[i].mX0, node.mX0) << pWhat << " interval " << i;
        EXPECT_EQ(line.mpCover[i].mX1, node.mX1) << pWhat << " interval " << i;
        ++i;
    }
    std::vector<SPiece> pieces;
    for (const SSoftSpan* p : Spans(line.mpOpaque))
        pieces.insert(pieces.begin(), SPiece{p->mX, p->mCount});
    EXPECT_EQ(pieces, model.mPieces) << pWhat;
    EXPECT_EQ(line.mCovered, model.mCovered) << pWhat;
}

TEST(SoftRendScan, CoverageOfAWideLineFollowsTheIntervalModel) {
    constexpr int32_t WIDTH = 2048;
    CGuardedFrame frame(WIDTH, 1);
    SFixRandom random(0x2545F491u);
    for (int round = 0; round < 6; ++round) {
        frame.Begin(0);
        CCoverModel model(WIDTH);
        std::vector<float> ends;  // interval ends so far, to land new spans on or near them
        for (int k = 0; k < 700; ++k) {
            float x0 = random.Range(-8.0f, float(WIDTH) + 8.0f);
            float x1 = x0 + random.Range(0.2f, round < 3 ? 12.0f : 60.0f);
            if (!ends.empty() && (random.Next() & 1)) {
                // On an earlier end, or within, at or just beyond the tolerance of one.
                static const float OFFSETS[] = {0.0f, 0.01f, -0.01f, 0.04f, -0.04f, 0.05f, -0.05f, 0.06f, -0.06f, 0.5f};
                const float at = ends[random.Next() % ends.size()] + OFFSETS[random.Next() % 10];
                if (random.Next() & 1) {
                    x1 = at;
                    x0 = at - random.Range(0.3f, 20.0f);
                } else {
                    x0 = at;
                    x1 = at + random.Range(0.3f, 20.0f);
                }
            }
            ends.push_back(x0);
            ends.push_back(x1);
            DrawUntextured(Rect(x0, 0, x1, 1, 0xFFFF0000));
            // Wholly beyond a side the polygon is dropped; otherwise it is clipped to the line.
            if (x1 >= 0.0f && x0 <= float(WIDTH))
                model.Insert(x0 < 0.0f ? 0.0f : x0, x1 > float(WIDTH) ? float(WIDTH) : x1);
            if (k == 150) {
                ExpectLineAsModel(model, "early spans");
                EXPECT_GT(SoftLineTable[0].mCoverCount, SOFT_COVER_FIRST) << "the array grew";
            }
        }
        ExpectLineAsModel(model, "random spans");
        // A span over the whole line fills exactly the gaps.
        DrawUntextured(Rect(0, 0, float(WIDTH), 1, 0xFF00FF00));
        model.Insert(0.0f, float(WIDTH));
        ExpectLineAsModel(model, "whole line");
        SoftRend_EndFrame();
        EXPECT_TRUE(frame.GuardsIntact());
    }
    SoftRend_Release();
}

TEST(SoftRendScan, SpanOverAWholeEmptyLineIsOneInterval) {
    CGuardedFrame frame(2048, 2);
    frame.Begin(0);
    DrawUntextured(Rect(0, 0, 2048, 1, 0xFFFF0000));
    ASSERT_EQ(SoftLineTable[0].mCoverCount, 1);
    EXPECT_EQ(SoftLineTable[0].mpCover[0].mX0, 0.0f);
    EXPECT_EQ(SoftLineTable[0].mpCover[0].mX1, 2048.0f);
    EXPECT_EQ(SoftLineTable[0].mCovered, 2048);
    // The covered line takes nothing more; the other line is untouched.
    DrawUntextured(Rect(100, 0, 200, 2, 0xFF00FF00));
    EXPECT_EQ(Spans(SoftLineTable[0].mpOpaque).size(), 1u);
    EXPECT_EQ(SoftLineTable[1].mCovered, 100);
    SoftRend_EndFrame();
    EXPECT_EQ(frame.At(2047, 0), uint16_t(16 << 11));
    EXPECT_TRUE(frame.GuardsIntact());
    SoftRend_Release();
}

}  // namespace

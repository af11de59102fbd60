// A small game heap and model-file regions filled by hand for the animation codec and part-utility
// tests: the chunks live in the fixture, the region only spans them, and every region is reset after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/util/reader.h"
#include "render/decomp.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trace_capture.h"
#include "world/base/item.h"

class CAnimTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 1024 * 1024;
    static constexpr int REGION = 3;

    static void SetUpTestSuite() { Math_BuildSinCosTable(); }

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        for (SPSXRegion& region : PSXRegions)
            region = SPSXRegion{};
        mCapture.emplace();
    }
    void TearDown() override {
        // Every superitem of the test is gone by now: whatever it held went back to the heap.
        EXPECT_EQ(MemHeap[1].mUsed, 0u);
        EXPECT_FALSE(mCapture->Saw("sent to Mem_Delete"));
        mCapture.reset();
        for (SPSXRegion& region : PSXRegions)
            region = SPSXRegion{};
        mHeap.reset();
    }

    // Region REGION as a usable file of `parts` parts with the given animation chunk and hierarchy.
    SPSXRegion& SetRegion(uint32_t type, ByteVec anims, uint32_t parts, ByteVec hierarchy = {}) {
        mAnims = std::move(anims);
        mHierarchy = std::move(hierarchy);
        SPSXRegion& region = PSXRegions[REGION];
        std::strcpy(region.mName, "animtest");
        region.mUsable = 1;
        region.mHasAnims = 1;
        region.mAnims = std::span<uint8_t>(mAnims);
        region.mAnimType = type;
        region.mHierarchy = std::span<uint8_t>(mHierarchy);
        region.mItemCount = static_cast<int32_t>(parts);
        region.mModelCount = parts;
        region.mPartCount = static_cast<uint16_t>(parts);
        region.mModelTable = 16;
        return region;
    }

    static void Place(CSuper& super, uint16_t anim, int16_t frame) {
        super.mRegion = REGION;
        super.mAnim = anim;
        super.mFrame = frame;
    }

    static SShortMatrix Transform(std::array<int16_t, 9> rot, CSVector t) {
        SShortMatrix m{};
        for (int i = 0; i < 9; ++i)
            m.m[i / 3][i % 3] = rot[i];
        m.t = t;
        return m;
    }
    static SShortMatrix Identity(CSVector t = {}) { return Transform({4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, t); }

    static ::testing::AssertionResult Same(const SShortMatrix& actual, const SShortMatrix& expected) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (actual.m[i][j] != expected.m[i][j])
                    return ::testing::AssertionFailure()
                           << "m[" << i << "][" << j << "] " << actual.m[i][j] << " != " << expected.m[i][j];
        if (actual.t.x != expected.t.x || actual.t.y != expected.t.y || actual.t.z != expected.t.z)
            return ::testing::AssertionFailure()
                   << "t (" << actual.t.x << ", " << actual.t.y << ", " << actual.t.z << ") != (" << expected.t.x
                   << ", " << expected.t.y << ", " << expected.t.z << ")";
        return ::testing::AssertionSuccess();
    }

public:
    std::optional<CFixHeap> mHeap;
    std::optional<CTraceCapture> mCapture;
    ByteVec mAnims;
    ByteVec mHierarchy;
};

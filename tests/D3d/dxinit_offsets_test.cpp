// Model offset files: .off texts against the offsets each model of the file receives when it is
// converted, including texts that end early, carry huge counts or unusual separators.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "D3d/dxinit.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "render/model.h"
#include "render/spool.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trace_capture.h"

namespace {

constexpr const char* NON_DIGIT = "found non-digit when reading a decimal number!";

struct SOffsetRow {
    const char* mName;  // the region name; its file is offsets\<name>.off
    const char* mText;  // null: no file
    size_t mLength;     // of the text, which may hold any byte
    int32_t mCount;
    std::array<std::pair<int32_t, int32_t>, 5> mModels;  // the offsets models 0 to 4 receive
    std::vector<std::string> mTraces;
};

#define TEXT(s) s, sizeof(s) - 1

const SOffsetRow OffsetRows[] = {
    {"example", TEXT("2 0 12 -4 3 0 8"), 2, {{{12, -4}, {0, 0}, {0, 0}, {0, 8}, {0, 0}}}, {NON_DIGIT}},
    {"zero", TEXT("0\r\n"), 0, {}, {}},
    {"twice", TEXT("2\n1 5 6\n1 7 8\n"), 2, {{{0, 0}, {7, 8}, {0, 0}, {0, 0}, {0, 0}}}, {}},
    {"wrap",
     TEXT("2 2 70000 -1 4 -70000 65535"),
     2,
     {{{0, 0}, {0, 0}, {4464, -1}, {0, 0}, {-4464, -1}}},
     {NON_DIGIT, NON_DIGIT}},
    {"seps",
     TEXT("2\x80"
          "0\xff"
          "12\t-4\r\n3\xa0"
          "0\x90"
          "8\x01"),
     2,
     {{{12, -4}, {0, 0}, {0, 0}, {0, 8}, {0, 0}}},
     {NON_DIGIT}},
    {"plus", TEXT("1 +1 +9 3x"), 1, {{{0, 0}, {9, 3}, {0, 0}, {0, 0}, {0, 0}}}, {NON_DIGIT, NON_DIGIT, NON_DIGIT}},
    {"early",
     TEXT("3 0 1 2 1 3"),
     1,
     {{{1, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
     {"offsets\\early.off ends after 1 of its 3 entries"}},
    {"huge",
     TEXT("99999999999 0 1 2"),
     1,
     {{{1, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
     {"offsets\\huge.off ends after 1 of its 2147483647 entries"}},
    // 536870913 x 8 wraps to 8 in 32 bits.
    {"wrap8",
     TEXT("536870913 0 1 2 3 4 5"),
     2,
     {{{1, 2}, {0, 0}, {0, 0}, {4, 5}, {0, 0}}},
     {"offsets\\wrap8.off ends after 2 of its 536870913 entries"}},
    {"negative", TEXT("-3 0 1 2"), 0, {}, {NON_DIGIT, "offsets\\negative.off: bad entry count -3"}},
    {"cut", TEXT("1 3 7 9"), 1, {{{0, 0}, {0, 0}, {0, 0}, {7, 9}, {0, 0}}}, {}},
    {"blank", TEXT(" \r\n\t"), 0, {}, {}},
    {"none", nullptr, 0, 0, {}, {}},
};

#undef TEXT

class CModelOffsetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPkrWriter w;
        w.Dir("data\\offsets\\");
        for (const SOffsetRow& row : OffsetRows)
            if (row.mText)
                w.Stored(std::string(row.mName) + ".off",
                         ByteVec(reinterpret_cast<const uint8_t*>(row.mText),
                                 reinterpret_cast<const uint8_t*>(row.mText) + row.mLength));
        ASSERT_TRUE(w.Write("data.pkr"));
        File_Init();
        SpoolLoadingRegion = 3;
        mCapture.Clear();
    }
    void TearDown() override {
        DXINIT_FreeOffsets();
        File_Exit();
        PkrFile_Unmount();
        PSXRegions[3] = {};
        SpoolLoadingRegion = -1;
    }
    void Load(const char* pName) {
        std::snprintf(PSXRegions[3].mName, sizeof PSXRegions[3].mName, "%s", pName);
        DXINIT_LoadOffsets();
    }
    // The offsets model `index` of the file receives: a model of no vertices, normals or faces.
    static std::pair<int32_t, int32_t> OffsetsOf(int32_t index) {
        ByteVec bytes(PSXMODEL_HEADER_SIZE, 0);
        DCModel model;
        Model_Convert(&model, bytes, 0, nullptr, index);
        return {model.mOffset1, model.mOffset2};
    }

    CTempDir mDir;
    CTraceCapture mCapture;
};

TEST_F(CModelOffsetsTest, TextsGiveEachModelItsOffsets) {
    for (const SOffsetRow& row : OffsetRows) {
        mCapture.Clear();
        Load(row.mName);
        EXPECT_EQ(ModelOffsetCount, row.mCount) << row.mName;
        EXPECT_EQ(ModelOffsets != nullptr, row.mCount > 0) << row.mName;
        for (int32_t m = 0; m < 5; ++m)
            EXPECT_EQ(OffsetsOf(m), row.mModels[size_t(m)]) << row.mName << " model " << m;
        if (row.mText) {
            EXPECT_EQ(mCapture.Traces(), row.mTraces) << row.mName;
        } else {
            EXPECT_TRUE(mCapture.Saw("unable to open file offsets\\none.off"));  // the file layer's report
        }
        DXINIT_FreeOffsets();
        EXPECT_EQ(ModelOffsets, nullptr);
        EXPECT_EQ(ModelOffsetCount, 0);
        EXPECT_EQ(OffsetsOf(0), (std::pair<int32_t, int32_t>{0, 0})) << row.mName;
    }
}

TEST_F(CModelOffsetsTest, TheTableHoldsTheEntriesInFileOrder) {
    Load("example");
    ASSERT_EQ(ModelOffsetCount, 2);
    EXPECT_EQ(ModelOffsets[0].mModel, 0u);
    EXPECT_EQ(ModelOffsets[0].mOffset1, 12);
    EXPECT_EQ(ModelOffsets[0].mOffset2, -4);
    EXPECT_EQ(ModelOffsets[1].mModel, 3u);
    EXPECT_EQ(ModelOffsets[1].mOffset1, 0);
    EXPECT_EQ(ModelOffsets[1].mOffset2, 8);
}

TEST_F(CModelOffsetsTest, ALoadReplacesTheTableOfTheFileBefore) {
    Load("twice");
    Load("example");  // the first table is freed (the leak check sees it)
    EXPECT_EQ(ModelOffsetCount, 2);
    EXPECT_EQ(OffsetsOf(1), (std::pair<int32_t, int32_t>{0, 0}));
    Load("none");
    EXPECT_EQ(ModelOffsets, nullptr);
    EXPECT_EQ(ModelOffsetCount, 0);
}

TEST_F(CModelOffsetsTest, NoLoadingRegionLoadsNothing) {
    SpoolLoadingRegion = -1;
    DXINIT_LoadOffsets();
    EXPECT_EQ(ModelOffsets, nullptr);
    EXPECT_TRUE(mCapture.Saw("DXINIT_LoadOffsets: no model file is being loaded"));
}

}  // namespace

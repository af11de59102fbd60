// The texture-page packer and the packed-texture records: areas, their checks, flags and the lists.
#include "render/pack.h"

#include <gtest/gtest.h>

#include "tests/render/pack_fixture.h"

namespace {

using CPackerTest = CPackTest;

size_t Length(const SPack* p) {
    size_t n = 0;
    for (; p; p = p->mpNext)
        ++n;
    return n;
}

TEST_F(CPackerTest, AreasGetTheirUnitsAndANewLineEach) {
    struct SRow {
        int32_t fixed, width, height, bits;
        int32_t units;  // 0: refused with the trace
        const char* trace;
    } rows[] = {
        {-1, 255, 1, 8, 127, nullptr},
        {-1, 256, 12, 16, 256, nullptr},
        {-1, 64, 64, 4, 16, nullptr},
        {-1, 1024, 512, 16, 1024, nullptr},
        {0, 512, 8, 8, 256, nullptr},
        {0, 513, 8, 16, 0, "width out of range"},
        {-1, 16, 513, 16, 0, "height out of range"},
        {-1, 16, 0, 16, 0, "height out of range"},
        {-1, 16, 16, 24, 0, "Bad BPP param in pack_pack()."},
        {-1, 3, 1, 4, 0, "width too small"},
        {-1, 1, 1, 8, 0, "width too small"},
        {-1, -16, 1, 16, 0, "width too small"},
    };
    int32_t line = PackLineCounter;
    size_t count = 0;
    for (const SRow& r : rows) {
        mCapture->Clear();
        int32_t x = -7, y = -7;
        SPack* pPack = pack_pack(r.fixed, r.width, r.height, &x, &y, r.bits);
        if (r.units == 0) {
            EXPECT_EQ(pPack, nullptr) << r.width;
            EXPECT_TRUE(mCapture->Saw(r.trace)) << r.width;
            EXPECT_EQ(x, -7);
            continue;
        }
        ASSERT_NE(pPack, nullptr) << r.width;
        line += PACK_LINES_PER_AREA;
        ++count;
        EXPECT_EQ(pPack->mWidth, r.units) << r.width;
        EXPECT_EQ(pPack->mHeight, r.height) << r.width;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, uint16_t(line));
        EXPECT_EQ(PackList, pPack);
    }
    EXPECT_EQ(PackLineCounter, line);
    EXPECT_EQ(Length(PackList), count);
    while (PackList)
        Pack_Free(PackList);
}

TEST_F(CPackerTest, FreeUnlinksAndReportsARecordNotInTheList) {
    SPack* pA = pack_pack(-1, 16, 16, nullptr, nullptr, 16);
    SPack* pB = pack_pack(-1, 16, 16, nullptr, nullptr, 16);
    ASSERT_TRUE(pA && pB);
    Pack_Free(pA);
    EXPECT_EQ(PackList, pB);
    EXPECT_EQ(pB->mpNext, nullptr);
    EXPECT_FALSE(mCapture->Saw("Couldn't find pack structure."));
    auto* pStray = static_cast<SPack*>(Mem_NewObject(sizeof(SPack)));
    Pack_Free(pStray);
    EXPECT_TRUE(mCapture->Saw("Couldn't find pack structure."));
    EXPECT_EQ(PackList, pB);
    Pack_Free(pB);
    EXPECT_EQ(PackList, nullptr);
}

TEST_F(CPackerTest, TextureRecordsCarryTheirFlagsAndArea) {
    struct SRow {
        int32_t fixed, width, height, bits;
        uint8_t callerBits, flags;
    } rows[] = {
        {-1, 64, 32, 8, 0x02, 0x0A},
        {0, 64, 32, 16, 0x00, 0x30},
        {-1, 64, 32, 4, 0x00, 0x04},
        {5, 128, 128, 4, 0x02, 0x26},
    };
    for (const SRow& r : rows) {
        int32_t x = -1, y = -1;
        SPackedTexture* pRecord = Pack_AddTextureRecord(r.fixed, r.width, r.height, &x, &y, r.bits, r.callerBits, 99);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->mFlags, r.flags);
        EXPECT_EQ(PackedTextureList, pRecord);
        ASSERT_EQ(PackList, pRecord->mpPack);
        EXPECT_EQ(y, pRecord->mpPack->mY);
        EXPECT_EQ(pRecord->mWord, 0u);
        EXPECT_EQ(pRecord->mByte, 0);
    }
    // A refused area keeps no record.
    SPackedTexture* pNewest = PackedTextureList;
    EXPECT_EQ(Pack_AddTextureRecord(-1, 64, 32, nullptr, nullptr, 12, 0, 0), nullptr);
    EXPECT_TRUE(mCapture->Saw("Bad BPP param in pack_pack()."));
    EXPECT_EQ(PackedTextureList, pNewest);

    SPackedTexture* pSecond = pNewest->mpNext;
    Pack_RemoveTextureRecord(pSecond);
    EXPECT_EQ(pNewest->mpNext->mFlags, 0x30);  // the third made, after the removed fourth
    EXPECT_EQ(Length(PackList), 3u);
    EXPECT_FALSE(mCapture->Saw("No packed texture matching specified coordinates."));
    SPackedTexture stray{};
    Pack_RemoveTextureRecord(&stray);
    Pack_RemoveTextureRecord(nullptr);
    EXPECT_TRUE(mCapture->Saw("No packed texture matching specified coordinates."));
    EXPECT_EQ(Length(PackList), 3u);
    while (PackedTextureList)
        Pack_RemoveTextureRecord(PackedTextureList);
    EXPECT_EQ(PackList, nullptr);
}

TEST_F(CPackerTest, ASecondInitOfAPackerInUseIsReportedAndKeepsItsRecords) {
    Pack_Init();
    EXPECT_FALSE(mCapture->Saw("Pack_Init called before cleanup"));
    SPack* pPack = pack_pack(-1, 16, 16, nullptr, nullptr, 16);
    Pack_Init();
    EXPECT_TRUE(mCapture->Saw("Pack_Init called before cleanup"));
    EXPECT_EQ(PackList, pPack);
    Pack_Free(pPack);
}

}  // namespace

// The archive format byte for byte: the empty archive and a one-member archive as literal bytes,
// read by the library and written by it.
#include <gtest/gtest.h>

#include <cstring>

#include "core/archive/pkr.h"
#include "tests/fixtures/pkr_writer.h"

namespace {

const ByteVec EmptyArchive = {
    0x50, 0x4B, 0x52, 0x33, 0x08, 0x00, 0x00, 0x00,                          // "PKR3", footer at 8
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // alignment 4, no records
};

// One directory "data\" holding "hello.txt", the ten bytes "0123456789" stored.
const ByteVec SmallArchive =
    {
        0x50, 0x4B, 0x52, 0x33, 0x14, 0x00, 0x00, 0x00,                                      // footer at 20
        '0',  '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  0x00, 0x00,              // data, padded to 4
        0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,              // footer
        'd',  'a',  't',  'a',  '\\', 0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0,  // PKR_DIRINFO
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                                      // first 0, count 1
        'h',  'e',  'l',  'l',  'o',  '.',  't',  'x',  't',  0,    0,    0,    0, 0, 0, 0,  // PKR_FILEINFO
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0,
        0xC6, 0xC7, 0x84, 0xA6,                          // CRC-32 of the ten bytes
        0xFE, 0xFF, 0xFF, 0xFF,                          // stored
        0x08, 0x00, 0x00, 0x00,                          // offset 8
        0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,  // 10 bytes, 10 stored
};

TEST(PkrFormat, CreateWritesTheEmptyArchive) {
    CTempDir dir;
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Create(&h, "new.pkr"));
    EXPECT_EQ(Fix_ReadFile("new.pkr"), EmptyArchive);
    EXPECT_TRUE(PKR_Close(h));
    EXPECT_EQ(Fix_ReadFile("new.pkr"), EmptyArchive);
    EXPECT_FALSE(std::filesystem::exists("new.pkr.flush~"));
}

TEST(PkrFormat, TheEmptyArchiveOpensWithNothingInIt) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("empty.pkr", EmptyArchive));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "empty.pkr", true));
    EXPECT_EQ(PKR_GetDirCount(h), 0u);
    EXPECT_EQ(PKR_GetFileCount(h), 0u);
    uint8_t* p = nullptr;
    uint32_t size = 1;
    EXPECT_FALSE(PKR_ReadFile(h, "data\\", "x", &p, &size));
    char text[PKR_ERROR_SIZE];
    PKR_GetLastError(text);
    EXPECT_STREQ(text, "PKR_ReadFile: There are no files");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(size, 0u);
    PKR_NAME_SLOT* pList = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(PKR_GetDirList(h, &pList, &count));
    PKR_GetLastError(text);
    EXPECT_STREQ(text, "PKR_GetDirList: There are no directories");
    EXPECT_TRUE(PKR_Close(h));
}

TEST(PkrFormat, TheSmallArchiveReads) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("small.pkr", SmallArchive));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "small.pkr", true));
    EXPECT_EQ(PKR_GetDirCount(h), 1u);
    EXPECT_EQ(PKR_GetFileCount(h), 1u);
    EXPECT_STREQ(PKR_GetPath(h), "small.pkr");
    uint8_t* p = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(PKR_ReadFile(h, "data\\", "hello.txt", &p, &size));
    EXPECT_EQ(ByteVec(p, p + size), (ByteVec{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    PKR_FreeBuffer(p);
    PKR_FILEINFO info;
    ASSERT_TRUE(PKR_GetFileInfo(h, "data\\", "hello.txt", &info));
    EXPECT_STREQ(info.name, "hello.txt");
    EXPECT_EQ(info.crc, 0xA684C7C6u);
    EXPECT_EQ(info.compression, PKR_COMP_STORED);
    EXPECT_EQ(info.offset, 8u);
    EXPECT_EQ(info.uncompressedSize, 10u);
    EXPECT_EQ(info.storedSize, 10u);
    EXPECT_TRUE(PKR_VerifyFile(h, "data\\", "hello.txt"));
    EXPECT_TRUE(PKR_Close(h));
    EXPECT_EQ(Fix_ReadFile("small.pkr"), SmallArchive);  // reading never writes
}

ByteVec Slice(const ByteVec& bytes, size_t from, size_t to) {
    return ByteVec(bytes.begin() + long(from), bytes.begin() + long(to));
}

ByteVec Cat(std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const ByteVec& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

ByteVec Header(uint32_t footer) {
    ByteVec out = {0x50, 0x4B, 0x52, 0x33};
    Fix_PutU32(out, footer);
    return out;
}

// Every flush appends behind the last byte and then points the header at its new footer: the footers
// and records left behind stay as they were, dead.
TEST(PkrFormat, AddingOneStoredFileAppendsBehindTheOldRecords) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("hello.txt", ByteVec{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Create(&h, "small.pkr"));
    ASSERT_TRUE(PKR_AddDir(h, "data\\"));
    ByteVec emptyDir = Cat({{0x04, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}, Slice(SmallArchive, 32, 72)});
    Fix_Patch32(emptyDir, 12 + 36, 0);  // the directory's count: no file yet
    EXPECT_EQ(Fix_ReadFile("small.pkr"), Cat({Header(20), Slice(EmptyArchive, 8, 20), emptyDir}));
    ASSERT_TRUE(PKR_AddFile(h, "hello.txt", "data\\"));
    EXPECT_TRUE(PKR_Close(h));
    ByteVec records = Slice(SmallArchive, 20, 124);
    Fix_Patch32(records, 12 + 40 + 40, 72);  // the member's offset
    EXPECT_EQ(Fix_ReadFile("small.pkr"),
              Cat({Header(84), Slice(EmptyArchive, 8, 20), emptyDir, Slice(SmallArchive, 8, 20), records}));
    ASSERT_TRUE(PKR_Open(&h, "small.pkr", true));
    uint8_t* p = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(PKR_ReadFile(h, "data\\", "hello.txt", &p, &size));
    EXPECT_EQ(ByteVec(p, p + size), Slice(SmallArchive, 8, 18));
    PKR_FreeBuffer(p);
    EXPECT_TRUE(PKR_Close(h));
}

TEST(PkrFormat, RewritingAnOpenedArchiveAppendsTheSameRecords) {
    CTempDir dir;
    ASSERT_TRUE(Fix_WriteFile("small.pkr", SmallArchive));
    PKR_HANDLE h = nullptr;
    ASSERT_TRUE(PKR_Open(&h, "small.pkr", false));
    // Same method again: the records are written again as they were, behind the old ones.
    ASSERT_TRUE(PKR_SetFileCompression(h, "DATA\\", "HELLO.TXT", PKR_COMP_STORED));
    EXPECT_TRUE(PKR_Close(h));
    EXPECT_EQ(Fix_ReadFile("small.pkr"), Cat({Header(124), Slice(SmallArchive, 8, 124), Slice(SmallArchive, 20, 124)}));
}

}  // namespace

// The bounds-checked byte reader every parser is built on.
#include "core/util/reader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
    const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
    CByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.s8(), -1);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, ReadingPastTheEndFailsAndLatches) {
    const uint8_t bytes[] = {1, 2, 3};
    CByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.pos(), 0u);  // a failed read does not move
    EXPECT_EQ(r.u8(), 1);    // later reads still work but ok() stays false
    EXPECT_FALSE(r.ok());
}

TEST(ByteReader, AtAndBytesAreBounded) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    CByteReader r(bytes, sizeof bytes);
    EXPECT_TRUE(r.at(4));
    EXPECT_TRUE(r.bytes(0).empty());
    EXPECT_FALSE(r.at(5));
    CByteReader r2(bytes, sizeof bytes);
    EXPECT_EQ(r2.bytes(5).size(), 0u);
    EXPECT_FALSE(r2.ok());
    uint8_t out[8] = {9, 9};
    CByteReader r3(bytes, sizeof bytes);
    EXPECT_FALSE(r3.copy(out, 8));
    EXPECT_EQ(out[0], 0);
}

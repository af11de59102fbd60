// The system layer's draw buffers and frame clear colour.
#include "tests/core/flow/spine_fixture.h"

class SysDisplayTest : public CSpineTest {};

TEST_F(SysDisplayTest, ClearColourRules) {
    struct SRow {
        int32_t colour;
        int32_t handedOn;
        uint8_t clearEnable;
    };
    const SRow rows[] = {
        {0x466973, 0x154070, 1},  // replaced, and stays replaced
        {-1, 0, 0},               // no clear: hands on 0
        {0x102030, 0x102030, 1},
    };
    for (const SRow& row : rows) {
        ClearColour = row.colour;
        Sys_SetClearColour();
        EXPECT_EQ(ClearColourHandedOn, row.handedOn) << std::hex << row.colour;
        EXPECT_EQ(DrawBuffer[0].mClearEnable, row.clearEnable);
        EXPECT_EQ(DrawBuffer[1].mClearEnable, row.clearEnable);
    }
    ClearColour = 0x466973;
    Sys_SetClearColour();
    EXPECT_EQ(ClearColour, 0x154070);
}

TEST_F(SysDisplayTest, SameColourTwiceRaisesPickUpOnce) {
    ClearColour = 0x010203;
    Sys_SetClearColour();
    EXPECT_EQ(ClearColourPickup, 1);
    ClearColourPickup = 0;
    Sys_SetClearColour();
    EXPECT_EQ(ClearColourPickup, 0);
}

TEST_F(SysDisplayTest, BuffersAlternateAndCursorRestarts) {
    Sys_InitDisplay();
    ASSERT_NE(DrawBuffer[0].mpPrimBuffer, nullptr);
    ASSERT_NE(DrawBuffer[1].mpPrimBuffer, nullptr);
    int32_t first = CurrentDrawBuffer;
    Sys_BeginDrawBuffer();
    int32_t second = CurrentDrawBuffer;
    EXPECT_NE(first, second);
    PrimCursor += 100;
    Sys_BeginDrawBuffer();
    EXPECT_EQ(CurrentDrawBuffer, first);
    EXPECT_EQ(PrimCursor, DrawBuffer[first].mpPrimBuffer);
    Main_SetPolyBufferLimit();
    EXPECT_EQ(PolyBufferEnd, DrawBuffer[first].mpPrimBuffer + 93952);
    Sys_FreeDrawBuffers();
    EXPECT_EQ(DrawBuffer[0].mpOrderingTable, nullptr);
    EXPECT_EQ(PrimCursor, nullptr);
}

TEST_F(SysDisplayTest, AllocatingTwiceTracesAndKeepsTheBuffers) {
    Sys_InitDisplay();
    uint8_t* pOt = DrawBuffer[0].mpOrderingTable;
    Sys_AllocDrawBuffers();
    EXPECT_TRUE(Traced("OrderingTable 0 not NULL"));
    EXPECT_TRUE(Traced("Poly buffer 1 not NULL"));
    EXPECT_EQ(DrawBuffer[0].mpOrderingTable, pOt);
    Sys_FreeDrawBuffers();
}

TEST_F(SysDisplayTest, PrintfTruncatesToItsBuffer) {
    std::string longText(1000, 'x');
    Sys_Printf("%s", longText.c_str());
    ASSERT_FALSE(Traces().empty());
    EXPECT_EQ(Traces().back().size(), 319u);
}

TEST_F(SysDisplayTest, AssertTracesOnlyOnFalse) {
    Sys_Assert(true, "never");
    Sys_Assert(false, "once %d", 1);
    const char* pName = "x";
    Sys_Assert("named %s", pName);  // a string argument is never taken for a condition
    EXPECT_FALSE(Traced("never"));
    EXPECT_TRUE(Traced("once 1"));
    EXPECT_TRUE(Traced("named x"));
}

// Trigger files: the header and node table checks, the shrink after the terminator, node kinds and
// accessors, restart points, start-up lists, the parse, and the level id.
#include <cstring>

#include "core/config/cfg.h"
#include "core/memory/mem.h"
#include "frontend/front.h"
#include "hero/costume.h"
#include "tests/world/trig_fixture.h"

namespace {
// Works on its own copy, since the image comes in by value, so one good image can serve several
// patched rows. The bounds-checked at() throws if a patch would run past the end instead of
// lengthening the image.
ByteVec Patched(ByteVec bytes, size_t at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values)
        bytes.at(at++) = v;
    return bytes;
}
}  // namespace

// Takes one file with many node kinds through load and parse, then reads it back through the
// accessors. Expected pointers are built from the writer's offsets plus the bytes that precede
// each field, so a change to a node's layout has to be matched in the sums below.
TEST_F(CTrigTest, AGoodFileLoadsWithItsNodesLinksAndRestartPoints) {
    STrgFile f;
    // The position in this list is the node's index, which links and the expectations below use.
    // The writer adds a terminator after the last entry, so these nine nodes load as ten and
    // offsets[9] is the terminator's.
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(147).W(1)),                                   // 0
        Trg_Point({0, 3}, {1, 2, 3}),                                            // 1
        Trg_RestartPoint({}, {10, -20, 30}, {0, 1024, 0}, "start", STrgList()),  // 2
        Trg_IdScriptPoint(77, {}, {4, 5, 6}),                                    // 3
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "ab", STrgList()),            // 4
        Trg_Crate({1}, 0xC0FFEE),                                                // 5
        Trg_CommandPoint({1}, 0x55, STrgList().Op(148).W(0).Op(149)),            // 6
        Trg_Object(304, {1}, {2, 4}, {7, 8, 9}),                                 // 7
        Trg_Light({1, 1, 1}),                                                    // 8
    };
    std::vector<uint32_t> offsets;
    // The load takes the costume's portrait afresh: the standard costume has none.
    static const uint8_t stalePortrait = 0;
    GameState.CurrentCostume = 0;
    // A non-null start value is what gives the check after the load its meaning: a null pointer
    // then shows that the load wrote it.
    CostumePortrait = &stalePortrait;
    ASSERT_TRUE(Load(f, &offsets));
    EXPECT_EQ(CostumePortrait, nullptr);
    CostumePortrait = nullptr;
    EXPECT_TRUE(Traced("Loading Trigger File: test.trg [10 Nodes]"));
    EXPECT_EQ(NumTrigNodes, 10);
    EXPECT_EQ(TrigNodes[5], TrigFile + offsets[5]);
    // The kept size ends after the terminator's two-byte kind, rounded up to a multiple of 4: a
    // terminator at 100 gives (100 + 2 + 3) & ~3 = 104. The min covers an image that ends before
    // the rounded size.
    EXPECT_EQ(TrigFileSize, std::min<uint32_t>((offsets[9] + 2 + 3) & ~3u, uint32_t(Trg_WriteFile(f).size())));
    const uint16_t kinds[] = {4, 3, 8, 1002, 8, 2, 6, 1, 500, 255};
    for (uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(Trig_GetNodeKind(i), kinds[i]) << i;
    // Links by kind, positions in 20.12, link copies with the script id.
    const uint8_t* pLinks = Trig_GetLinksPointer(1);
    // The link count follows directly on a point's two-byte kind. An object has two more 16-bit
    // words before its count, hence the 6 for node 7 below.
    ASSERT_EQ(pLinks, TrigFile + offsets[1] + 2);
    EXPECT_EQ(pLinks[0], 2);
    EXPECT_EQ(Trig_GetLinksPointer(7), TrigFile + offsets[7] + 6);
    CVector pos;
    // The returned pointer is just past the position. Kind, count and two links take 8 bytes, the
    // sum is rounded up to a multiple of 4 counted from the start of the file, and three 32-bit
    // coordinates add 12.
    EXPECT_EQ(Trig_GetPosition(&pos, 1), TrigFile + ((offsets[1] + 8 + 3) & ~3u) + 12);
    EXPECT_EQ(pos.x, 1 << 12);
    EXPECT_EQ(pos.z, 3 << 12);
    ASSERT_NE(Trig_GetPosition(&pos, 7), nullptr);
    EXPECT_EQ(pos.y, 8 << 12);
    ASSERT_NE(Trig_GetPosition(&pos, 8), nullptr);
    EXPECT_EQ(pos.x, 1 << 12);
    SNodeLinkInfo info[4];
    // The return value is the number of links copied. The later call with room for one returns 1
    // although the node has two, so the capacity limits the copy and the result doesn't tell how
    // many links exist.
    ASSERT_EQ(Trig_CopyLinks(1, info, 4), 2);
    EXPECT_EQ(info[0].mNode, 0);
    EXPECT_EQ(info[0].mKind, 4);
    EXPECT_EQ(info[1].mNode, 3);
    EXPECT_EQ(info[1].mKind, 1002);
    EXPECT_EQ(info[1].mScriptId, 77);
    EXPECT_EQ(Trig_CopyLinks(1, info, 1), 1);
    // Restart names in node order, for the menu and for the restarts.
    ASSERT_EQ(NumCheatRestarts, 2);
    ASSERT_EQ(NumRestartPoints, 2);
    EXPECT_STREQ(CheatRestart[0], "start");
    EXPECT_STREQ(RestartPoints[1], "ab");
    // The start-up list ran, the command points were made (newest first) and the light reported.
    EXPECT_TRUE(Traced("*** Executing AUTOEXEC Node 0 ***"));
    EXPECT_TRUE(Traced("SetGameLevel"));
    // The crate (node 5) and the command point (node 6) both end up in this chain. Node 6 is made
    // later and so stands at the head; the crate carries no list of its own and gets the default
    // one.
    ASSERT_NE(CommandPointList, nullptr);
    EXPECT_EQ(CommandPointList->mNode, 6);
    EXPECT_EQ(CommandPointList->mTriggerId, 0x55u);
    ASSERT_NE(CommandPointList->mpNext, nullptr);
    EXPECT_EQ(CommandPointList->mpNext->mTriggerId, 0xC0FFEEu);
    EXPECT_EQ(CommandPointList->mpNext->mpList, TrigDefaultCrateList);
    EXPECT_TRUE(Traced("No more lights"));
    // Flags {2, 4}: not created at load.
    EXPECT_FALSE(Traced("Creating THUG"));
    // Bad indices and kinds without links or position.
    EXPECT_EQ(Trig_GetLinksPointer(10), nullptr);
    EXPECT_TRUE(Traced("Bad node sent to Trig_GetLinksPointer"));
    EXPECT_EQ(Trig_GetLinksPointer(0), nullptr);
    EXPECT_TRUE(Traced("Unrecognized node type in\n Trig_GetLinksPointer"));
    // Values no node in this file has as its position, so a write by the failing call would show.
    pos = {5, 5, 5};
    EXPECT_EQ(Trig_GetPosition(&pos, 5), nullptr);
    EXPECT_EQ(pos.x, 5);  // left as it was
    EXPECT_TRUE(Traced("Unrecognized node type in\n Trig_GetPosition"));
}

// Each row breaks one thing in an otherwise good file, so the expected trace belongs to that check
// alone. A refused load must also leave no file, no nodes and no heap block behind.
TEST_F(CTrigTest, MalformedFilesAreRefusedWithATrace) {
    STrgFile good;
    good.mNodes = {Trg_Point({0}, {1, 2, 3})};
    const ByteVec bytes = Trg_WriteFile(good);
    STrgFile badLinks;
    // The count 0x40 asks for 128 bytes of links, far more than the file holds after it.
    badLinks.mNodes = {Trg_Raw({3, 0, 0x40, 0})};  // a POINT claiming 64 links
    STrgFile v3 = good;
    v3.mVersion = 3;
    STrgFile family = good;
    family.mFamily = 2;
    struct SRow {
        const char* pWhat;
        ByteVec bytes;
        const char* pTrace;
    };
    // The patch positions follow the header: magic at 0, node count at 8, offset table from 12.
    // The good file has two nodes, its point and the terminator, so the table fills bytes 12 to 19
    // and the first possible node offset is 20. Offset 12 therefore points into the table, 21 is
    // past it but odd, and an offset equal to the file size is already outside. A count of 0x7FFF
    // would need a table of 131068 bytes.
    const SRow rows[] = {
        {"magic", Patched(bytes, 0, {'_', 'T', 'R', 'X'}), "Not a _TRG file: test.trg"},
        {"short", ByteVec(bytes.begin(), bytes.begin() + 6), "Not a _TRG file: test.trg"},
        {"version", Trg_WriteFile(v3), "Wrong trigger file version.: test.trg"},
        {"family", Trg_WriteFile(family), "Not a Vantor trigger file: test.trg"},
        {"no nodes", Patched(bytes, 8, {0, 0}), "Trigger file node count does not fit"},
        {"too many nodes", Patched(bytes, 8, {0xFF, 0x7F}), "Trigger file node count does not fit"},
        {"offset past the end", Patched(bytes, 12, {0xF0, 0xFF, 0, 0}), "node 0 lies outside the file"},
        {"offset at the end", Patched(bytes, 12, {uint8_t(bytes.size()), uint8_t(bytes.size() >> 8), 0, 0}),
         "node 0 lies outside the file"},
        {"odd offset", Patched(bytes, 12, {21, 0, 0, 0}), "node 0 lies outside the file"},
        {"offset into the table", Patched(bytes, 12, {12, 0, 0, 0}), "node 0 lies outside the file"},
        {"links past the end", Trg_WriteFile(badLinks), "the links of node 0 run past the end"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pWhat);
        // Several rows expect the same text, so without clearing, a trace left by an earlier row
        // could satisfy a later one.
        mCapture->Clear();
        const uint32_t used = MemHeap[1].mUsed;
        EXPECT_FALSE(Trig_LoadTriggerImage("test.trg", row.bytes));
        EXPECT_TRUE(Traced(row.pTrace));
        EXPECT_EQ(TrigFile, nullptr);
        EXPECT_EQ(NumTrigNodes, 0);
        EXPECT_EQ(MemHeap[1].mUsed, used);  // the block was given back
    }
}

// The pause menu lists at most 20 restart points, the restarts keep at most 40.
TEST_F(CTrigTest, TwentyOneRestartPointsListTwentyInTheMenu) {
    STrgFile f;
    for (int i = 0; i < 21; ++i)
        f.mNodes.push_back(Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "r" + std::to_string(i), STrgList()));
    ASSERT_TRUE(Load(f));
    // 21 points are one more than the menu takes: "r19" is the last it lists, while "r20" is found
    // in the restart table only. Running over the menu's limit is traced but doesn't fail the
    // load.
    EXPECT_EQ(NumCheatRestarts, 20);
    EXPECT_STREQ(CheatRestart[19], "r19");
    EXPECT_TRUE(Traced("Too many restart points for restarts menu"));
    EXPECT_EQ(NumRestartPoints, 21);
    EXPECT_STREQ(RestartPoints[20], "r20");
}

TEST_F(CTrigTest, TheShrinkKeepsWhatLiesAfterTheTerminator) {
    // Trailing bytes after the terminator are cut; a missing terminator keeps the file whole; a node
    // placed after the terminator keeps it whole too.
    STrgFile trailing;
    trailing.mNodes = {Trg_Point({}, {1, 1, 1})};
    trailing.mTrailing = ByteVec(40, 0xEE);
    std::vector<uint32_t> offsets;
    ASSERT_TRUE(Load(trailing, &offsets));
    // Node 1 is the terminator, so the 40 trailing bytes don't count towards the size.
    EXPECT_EQ(TrigFileSize, (offsets[1] + 2 + 3) & ~3u);
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();

    STrgFile noEnd;
    noEnd.mNodes = {Trg_Point({}, {1, 1, 1})};
    noEnd.mTerminator = false;
    const ByteVec bytes = Trg_WriteFile(noEnd);
    ASSERT_TRUE(Trig_LoadTriggerImage("test.trg", bytes));
    EXPECT_TRUE(Traced("Trig file is missing a terminator node"));
    // With no terminator there is no place to cut, so the size stays that of the image and the
    // load still succeeds.
    EXPECT_EQ(TrigFileSize, bytes.size());
    Trig_FreeTriggerFile();

    // Node 0 at the end of the file, the terminator (node 1) before it.
    ByteVec swapped = {'_', 'T', 'R', 'G', 2, 0, 1, 0, 2, 0, 0, 0, 22, 0, 0, 0, 20, 0, 0, 0, 255, 0};
    // The point starts at 22, and its kind and count end at 26, so two pad bytes bring the
    // position to 28. The image is 40 bytes long; a cut after the terminator would leave 24 and
    // lose the position.
    const ByteVec point = {3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // POINT, no links, pos
    swapped.insert(swapped.end(), point.begin(), point.end());
    ASSERT_TRUE(Trig_LoadTriggerImage("test.trg", swapped));
    EXPECT_TRUE(Traced("nodes after the terminator"));
    CVector pos;
    ASSERT_NE(Trig_GetPosition(&pos, 0), nullptr);
    EXPECT_EQ(pos.z, 3 << 12);
}

TEST_F(CTrigTest, LayoutEdgeCases) {
    STrgFile f;
    f.mNodes = {
        Trg_Object(304, {}, {2, 4}, {1, 1, 1}),                                       // 0: not created at load
        Trg_Object(304, {}, {1}, {1, 1, 1}, {}, true),                                // 1: seed, not created
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "even", STrgList().Op(147).W(5)),  // 2: pad byte
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "odd", STrgList().Op(147).W(6)),   // 3: none
        Trg_Point({1, 2, 3}, {9, 9, 9}),             // 4: links end at 4k+2, the position at 4k+4
        Trg_Raw({1, 0, 0x30, 1, 0, 0, 0, 0, 2, 4}),  // 5: object flags never ended: runs to the file's end
    };
    // Node 5 has to be the last thing in the file, so that the search for the end of its flags
    // meets the end of the image and not a terminator node.
    f.mTerminator = false;
    std::vector<uint32_t> offsets;
    ASSERT_TRUE(Load(f, &offsets));
    EXPECT_FALSE(Traced("Creating"));
    EXPECT_EQ(ListLength(BaddyList), 0u);
    // The name pointer points into the loaded image, so the bytes behind the name can be read from
    // it. "even" with its NUL takes 5 bytes and needs a pad byte to put the list on an even
    // offset; "odd" takes 4 and its list follows at once.
    const uint8_t* pEven = reinterpret_cast<const uint8_t*>(RestartPoints[0]);
    EXPECT_EQ(pEven[4], 0);  // NUL, then the pad byte, then the list
    EXPECT_EQ((pEven + 6 - TrigFile) % 2, 0);
    EXPECT_EQ(pEven[6], 147);
    const uint8_t* pOdd = reinterpret_cast<const uint8_t*>(RestartPoints[1]);
    EXPECT_EQ(pOdd[4], 147);
    CVector pos;
    const uint8_t* pAfter = Trig_GetPosition(&pos, 4);
    ASSERT_NE(pAfter, nullptr);
    // The next check relies on this: the 10 bytes before the position leave a gap of two only if
    // the node itself starts on a multiple of 4.
    EXPECT_EQ(offsets[4] % 4, 0u);
    EXPECT_EQ(pAfter - 12 - TrigFile, ptrdiff_t(offsets[4] + 12));  // kind, count, 3 links: 10 bytes, then 2 pad
    // An object's position comes after its flags, so flags without an end leave no place to read
    // it from, and the object can't be created either.
    EXPECT_EQ(Trig_GetPosition(&pos, 5), nullptr);
    EXPECT_TRUE(Traced("Object flags of node 5 have no end"));
    EXPECT_EQ(Trig_CreateObject(5), nullptr);
}

// Command 302 stores its operand in EndLevelNode, so each list leaves its own number there and the
// last one to run can be told. The second argument of Trg_AutoExec makes the node an AUTOEXEC2.
TEST_F(CTrigTest, TheAlternativeStartRunsTheFirstAutoexec2Only) {
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(302).W(1)), Trg_AutoExec(STrgList().Op(302).W(2), true),
                Trg_AutoExec(STrgList().Op(302).W(3), true), Trg_AutoExec(STrgList().Op(302).W(4))};
    CheatAlternativeStart = 1;
    ASSERT_TRUE(Load(f));
    CheatAlternativeStart = 0;
    // Had node 2's list run as well, the value would be 3; had the plain lists run, node 3 would
    // have left 4.
    EXPECT_EQ(EndLevelNode, 2);
    EXPECT_TRUE(Traced("*** Executing AUTOEXEC2 Node 1 ***"));
    EXPECT_FALSE(Traced("AUTOEXEC Node 0"));
    Trig_RunAutoExec();  // both plain lists, in node order
    EXPECT_EQ(EndLevelNode, 4);
    EXPECT_TRUE(Traced("*** Executing AUTOEXEC Node 0 ***"));
}

TEST_F(CTrigTest, TheLevelFileIsReadThroughTheFileApiWithItsLowResolutionCopy) {
    STrgFile normal, low;
    normal.mNodes = {Trg_AutoExec(STrgList().Op(302).W(1))};
    low.mNodes = {Trg_AutoExec(STrgList().Op(302).W(2))};
    CPkrWriter w;
    // Both levels have a normal file, but only l1a1_t has a copy under lowres. The two copies
    // differ in the operand of 302, which shows which one was read.
    w.Dir("data\\").Stored("l1a1_t.trg", Trg_WriteFile(normal)).Stored("l1a2_t.trg", Trg_WriteFile(normal));
    w.Dir("data\\lowres\\").Stored("l1a1_t.trg", Trg_WriteFile(low));
    ASSERT_TRUE(w.Write("data.pkr"));
    File_Init();
    mMounted = true;
    struct SRow {
        const char* pLevel;
        uint8_t soft;
        uint16_t endNode;
        uint8_t lowRes;
    };
    // The low-resolution copy is taken only when software rendering is on and the copy exists;
    // l1a2_t falls back to its normal file with the flag at 0. Neighbouring rows expect different
    // end nodes, so a value left over from the row before can't pass.
    const SRow rows[] = {{"l1a1_t", 0, 1, 0}, {"l1a1_t", 1, 2, 1}, {"l1a2_t", 1, 1, 0}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(std::string(row.pLevel) + " soft " + std::to_string(row.soft));
        SoftRenderMode = row.soft;
        // The name is given without its extension. This call also runs the start-up list, as
        // EndLevelNode shows, so no separate parse is needed.
        Trig_LoadTriggerFile(row.pLevel);
        SoftRenderMode = 0;
        EXPECT_EQ(EndLevelNode, row.endNode);
        EXPECT_EQ(LowResTrigLoaded, row.lowRes);
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
    Trig_LoadTriggerFile("l9a9_t");
    EXPECT_TRUE(Traced("Cannot open trigger file l9a9_t.trg"));
    EXPECT_EQ(TrigFile, nullptr);
    // Parsing with no file loaded is allowed and only leaves a trace.
    Trig_ParseTriggerFile();
    EXPECT_TRUE(Traced("No trigger file to parse"));
}

TEST(TrigLevelId, FromTheLevelName) {
    struct SRow {
        const char* pName;
        int32_t id;
    };
    // The second character gives the high byte and the fourth the low one: "l1a1_t" is 0x01 and
    // 0x01. Letters go on from 0x10 in either case, so b is 0x11, and '#' keeps its character code
    // 0x23. A name that starts with d or D has 0x99 as its high byte whatever its second character
    // is.
    const SRow rows[] = {{"l1a1_t", 0x0101}, {"lba2_t", 0x1102}, {"LBA2_T", 0x1102}, {"d1a3", 0x9903},
                         {"Dxx5", 0x9905},   {"l8a6_t", 0x0806}, {"l#a1", 0x2301}};
    // The level name is part of the global game state and this test has no fixture to reset it, so
    // the whole state is saved here and put back at the end.
    const SSaveGame saved = GameState;
    for (const SRow& row : rows) {
        std::strcpy(GameState.LevelName, row.pName);
        EXPECT_EQ(Trig_GetLevelId(), row.id) << row.pName;
    }
    GameState = saved;
}

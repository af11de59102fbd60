// The table of command handlers that the hero and the characters fill: an installed handler reads its
// command's words, a missing one leaves the list in step, a handler that reads too little or too much
// still leaves the cursor where the command's form ends, and the world's calls on the hero with
// nothing installed do nothing.
#include <algorithm>
#include <iterator>
#include <vector>

#include "hero/player.h"
#include "tests/world/trig_fixture.h"
#include "world/base/hero_record.h"

namespace {
// What the test handlers saw.
struct SSeen {
    uint16_t mOp;
    uint16_t mNode;
    std::vector<uint16_t> mWords;
    size_t mCutSceneSize;
    bool mStopped;
};
std::vector<SSeen> Seen;
int WordsToRead = -1;  // -1: as many as the test's command has

void Record(uint16_t op, CTrigArgs& args, int words) {
    SSeen s{op, args.Node(), {}, 0, false};
    for (int i = 0; i < words; ++i)
        s.mWords.push_back(args.Word());
    s.mStopped = args.Stopped();
    Seen.push_back(s);
}
void TwoWords(uint16_t op, CTrigArgs& args) { Record(op, args, WordsToRead < 0 ? 2 : WordsToRead); }
void CutScene(uint16_t op, CTrigArgs& args) {
    const size_t size = args.CutScene().size();
    Record(op, args, 0);
    Seen.back().mCutSceneSize = size;
}

class CTrigHandlerTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        for (uint16_t op = 0; op < TRIG_OPCODES; ++op)
            mSaved[op] = Trig_GetCommandHandler(op);
        Seen.clear();
        WordsToRead = -1;
    }
    void TearDown() override {
        for (uint16_t op = 0; op < TRIG_OPCODES; ++op)
            if (Trig_GetCommandHandler(op) != mSaved[op]) Trig_SetCommandHandler(op, mSaved[op]);
        for (uint16_t op = 0; op < TRIG_OPCODES; ++op)
            EXPECT_EQ(Trig_GetCommandHandler(op), mSaved[op]) << op;
        CTrigTest::TearDown();
    }
    // Runs the list as a command point's (node 0).
    void Run(const STrgList& list) {
        STrgFile f;
        f.mNodes = {Trg_CommandPoint({}, 1, list)};
        ASSERT_TRUE(Load(f));
        Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    }
    TrigCommandHandler mSaved[TRIG_OPCODES] = {};
};
}  // namespace

// The start-up's installs: the hero's, the helicopter's and the bosses' commands have handlers, the
// world's own commands none.
TEST_F(CTrigHandlerTest, TheStartUpInstallsTheOwnersCommands) {
    for (uint16_t op : {152, 163, 174, 175, 177, 180, 182, 183, 184, 187, 196, 197, 199, 213, 215,
                        216, 222, 223, 203, 204, 205, 206, 207, 210, 211, 212, 220, 221, 303, 304, 131, 132, 171})
        EXPECT_NE(Trig_GetCommandHandler(op), nullptr) << op;
    for (uint16_t op : {3, 13, 105, 130, 140, 193, 302})
        EXPECT_EQ(Trig_GetCommandHandler(op), nullptr) << op;
}

TEST_F(CTrigHandlerTest, AnInstalledHandlerReadsItsCommandsWords) {
    const TrigCommandHandler old = Trig_SetCommandHandler(221, TwoWords);
    EXPECT_EQ(old, mSaved[221]);
    EXPECT_EQ(Trig_GetCommandHandler(221), TwoWords);
    Trig_SetCommandHandler(199, CutScene);
    Run(STrgList().Op(221).W(7).W(0xFFFF).Op(199).CS({1, 16, 0x00FF, 2}).Op(302).W(5));
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].mOp, 221);
    EXPECT_EQ(Seen[0].mNode, 0);
    EXPECT_EQ(Seen[0].mWords, (std::vector<uint16_t>{7, 0xFFFF}));
    EXPECT_FALSE(Seen[0].mStopped);
    // Four words, then the zero word and 0x00FF that close the list.
    EXPECT_EQ(Seen[1].mOp, 199);
    EXPECT_EQ(Seen[1].mCutSceneSize, 12u);
    EXPECT_EQ(EndLevelNode, 5);  // the list went on in step
    EXPECT_FALSE(Traced("read other arguments"));
}

// Without a handler the words are passed over (a word 0xFFFF among them does not end the list).
TEST_F(CTrigHandlerTest, ACommandWithoutAHandlerPassesOverItsWords) {
    for (uint16_t op : {uint16_t(221), uint16_t(180), uint16_t(199), uint16_t(152)}) {
        SCOPED_TRACE(op);
        Trig_SetCommandHandler(op, nullptr);
        STrgList list;
        list.Op(op);
        if (op == 221) list.W(0xFFFF).W(0xFFFF);
        if (op == 180) list.W(1).W(2).W(0xFFFF).W(4).W(5);
        if (op == 199) list.CS({0xFFFF, 3});
        list.Op(302).W(op);
        Run(list);
        EXPECT_EQ(EndLevelNode, op);
        EXPECT_TRUE(Traced("Command " + std::to_string(op) + " has no handler"));
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}

// However many words a handler reads, the next command starts where the form says.
TEST_F(CTrigHandlerTest, TheCursorEndsWhereTheFormEndsWhateverTheHandlerRead) {
    Trig_SetCommandHandler(221, TwoWords);
    for (int words : {0, 1, 3}) {
        SCOPED_TRACE(words);
        WordsToRead = words;
        Seen.clear();
        Run(STrgList().Op(221).W(1).W(2).Op(302).W(uint16_t(10 + words)));
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(EndLevelNode, 10 + words);
        EXPECT_TRUE(Traced("The handler of command 221 read other arguments than its form"));
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
    }
}

// Words that run past the end of the file: the handler reads zeros and sees the list stopped, and the
// list ends.
TEST_F(CTrigHandlerTest, AHandlerWhoseWordsRunPastTheEndSeesTheListStop) {
    Trig_SetCommandHandler(221, TwoWords);
    STrgList list;
    list.mEnd = false;
    list.Op(221).W(9);
    STrgFile f;
    f.mNodes = {Trg_AutoExec(list)};
    f.mTerminator = false;  // the list's first word is the file's last
    ASSERT_TRUE(Load(f));   // which runs the start-up list
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].mWords, (std::vector<uint16_t>{9, 0}));
    EXPECT_TRUE(Seen[0].mStopped);
    EXPECT_TRUE(Traced("runs past the end of the trigger file"));
    EXPECT_FALSE(Traced("read other arguments"));
}

// Only an opcode whose arguments are words or a cut-scene list takes a handler.
TEST_F(CTrigHandlerTest, OnlyWordAlignedAndCutSceneFormsTakeAHandler) {
    for (uint16_t op : {uint16_t(1), uint16_t(2), uint16_t(126), uint16_t(133), uint16_t(193),
                        uint16_t(198), uint16_t(155), uint16_t(306), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Trig_SetCommandHandler(op, TwoWords), nullptr);
        EXPECT_EQ(Trig_GetCommandHandler(op), nullptr);
        EXPECT_TRUE(Traced("Command " + std::to_string(op) + " takes no handler"));
    }
    for (uint16_t op :
         {uint16_t(3), uint16_t(13), uint16_t(139), uint16_t(180), uint16_t(208), uint16_t(199), uint16_t(171)}) {
        SCOPED_TRACE(op);
        Trig_SetCommandHandler(op, TwoWords);
        EXPECT_EQ(Trig_GetCommandHandler(op), TwoWords);
    }
}

// The world's calls on the hero with nothing installed: the restart moves no one and runs no list, the
// restart list of a reloaded level restores nothing, and a new file clears no count.
TEST_F(CTrigHandlerTest, NoHeroCallsInstalledNothingHappens) {
    const SHeroCalls saved = HeroCalls;
    HeroCalls = {};
    STrgFile f;
    f.mNodes = {Trg_RestartPoint({}, {10, 20, 30}, {0, 512, 0}, "first", STrgList().Op(302).W(7))};
    ASSERT_TRUE(Load(f));
    ASSERT_TRUE(Trig_SetRestart("first"));
    CPlayer* pHero = new CPlayer;
    pHero->mPos = CVector(1, 2, 3);
    EndLevelNode = 0;
    Trig_ExecuteRestart();
    EXPECT_EQ(pHero->mPos, CVector(1, 2, 3));
    EXPECT_EQ(EndLevelNode, 0);
    HeroCalls = saved;
    Trig_ExecuteRestart();
    EXPECT_EQ(pHero->mPos, CVector(10 << 12, 20 << 12, 30 << 12));
    EXPECT_EQ(EndLevelNode, 7);
}

// Baddy scripts assembled by hand: flow, loops, waits, signals, variables, the end, and the checks
// that keep a bad script inside its data; the script-only baddy's life.
#include <gtest/gtest.h>

#include <cstring>

#include "core/save/savegame.h"
#include "tests/world/baddy_fixture.h"
#include "effects/bit.h"
#include "frontend/cheat.h"
#include "world/script.h"

namespace {

// The assembled words sit in members because tests go on running a baddy's script after the helper
// that started it has returned.
class ScriptTest : public BaddyWorldTest {
protected:
    // The running flag is raised by hand before the run, so a test that finds it 0 afterwards
    // knows that the script's own end, or a fault, cleared it. The run returns at the first wait,
    // yield or end.
    CBaddy* Run(const CScriptAsm& s) {
        CBaddy* p = MakeBaddy();
        p->mScriptRunning = 1;
        p->RunScriptFrom(s.Data());
        return p;
    }
    // A script-only baddy from placement data (position 1, 2, 3; no rotation) and a script.
    CScriptOnlyBaddy* MakeScriptOnly(const std::string& script, uint16_t node = 9) {
        // A fresh assembler is needed because Words adds to what is already there. It also
        // replaces the previous object's data, so a test finishes updating one script-only baddy
        // before it makes the next.
        mObject = CScriptAsm();
        mObject.Long(1).Long(2).Long(3).Word(0).Word(0).Word(0).Words(script);
        // The constructor already runs the script up to its first stop: a script that starts with
        // C_WAIT 5 has mCountdown 5 before any Update.
        auto* p = new CScriptOnlyBaddy(mObject.Data(), node);
        // Two ticks a frame make each Update take 2 from a C_WAIT countdown.
        p->mFrames = 2;
        return p;
    }
    CScriptAsm mScript, mObject;
};

// Register 1 goes 5, 10, 15, 20. The first three passes jump back from inside the open block; at
// 20 the condition is false, so the C_GOTO is skipped and the script reaches its end.
TEST_F(ScriptTest, LabelLoopAddsToARegisterAndEnds) {
    mScript.Words("V_REGISTER 1 0 C_LABEL 0 C_ADD V_REGISTER 1 5 C_IF_LESS V_REGISTER 1 20 C_GOTO 0 C_ENDIF C_END");
    CBaddy* p = Run(mScript);
    EXPECT_EQ(p->mRegs[1], 20);
    EXPECT_EQ(p->mScriptRunning, 0);
    // The cursor rests on the end word instead of moving past it.
    EXPECT_EQ(p->PeekWord(), C_END);
}

// A label is otherwise known only once the script has run over it, so this jump depends on
// C_FIND_LABELS coming first. Health staying 0 shows that the words between were passed over.
TEST_F(ScriptTest, FindLabelsLetsAGotoJumpForward) {
    mScript.Words("C_FIND_LABELS C_GOTO 3 V_HEALTH 1 C_LABEL 3 V_RADIUS 77 C_END");
    CBaddy* p = Run(mScript);
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mRadius, 77);
}

// The inner condition is true by itself, but it lies in a false block. Skipping has to pair each
// C_ENDIF with its own condition: stopping at the first one would run V_RADIUS 6 and change the
// radius from its preset 1.
TEST_F(ScriptTest, FalseConditionSkipsANestedBlock) {
    mScript.Words(
        "C_IF_EQUAL 1 2 C_IF_LESS 1 2 V_HEALTH 5 C_ENDIF V_RADIUS 6 C_ENDIF V_SCRIPT_VALUE 7 "
        "C_IF_EQUAL 0xFFFF V_REGISTER 0 V_HEALTH 9 C_ENDIF C_END");
    CBaddy* p = MakeBaddy();
    p->mRegs[0] = -1;
    p->mRadius = 1;
    p->RunScriptFrom(mScript.Data());
    EXPECT_EQ(p->mHealth, 0);
    EXPECT_EQ(p->mRadius, 1);
    EXPECT_EQ(p->mScriptValue, 7);  // literals are unsigned: 0xFFFF is not -1
}

TEST_F(ScriptTest, WaitYieldsWithACountdownAndTheClassContinues) {
    mScript.Words("C_WAIT 6 V_HEALTH 3 C_YIELD V_HEALTH 4 C_END_SCRIPT V_HEALTH 99 C_END");
    CBaddy* p = Run(mScript);
    EXPECT_EQ(p->mCountdown, 6);
    EXPECT_EQ(p->mHealth, 0);
    // Resuming takes no notice of mCountdown, which is still 6 here. Counting it down before
    // resuming is left to the class that runs the script.
    p->RunScriptFromCursor();
    EXPECT_EQ(p->mHealth, 3);
    p->RunScriptFromCursor();
    EXPECT_EQ(p->mHealth, 4);
    EXPECT_EQ(p->mScriptRunning, 0);
    EXPECT_EQ(p->mTimedLength, 0);  // other levels plan no timed move
}

TEST_F(ScriptTest, WaitOnTheTimedLevelsPlansTwiceItsCountOfTicks) {
    // The level name is what turns the timed move on, so it has to be set before the script runs.
    std::strcpy(GameState.LevelName, "l1a2_t");
    mScript.Words("C_WAIT 5 C_END");
    CBaddy* p = MakeBaddy();
    p->mVelDecay = {31, 31, 31};
    p->mVel = CVector(4096, 0, 0);
    p->RunScriptFrom(mScript.Data());
    EXPECT_EQ(p->mCountdown, 5);
    EXPECT_EQ(p->mTimedLength, 10);
    EXPECT_EQ(p->mTimedTo, CVector(10 * 4096, 0, 0));
    // Planning works out the end point but leaves the baddy where it was; only ApplyMotion moves
    // it.
    EXPECT_EQ(p->mPos, CVector());
    // The countdown of a platform counts updates of two ticks: five of them replay the whole move.
    for (int32_t i = 0; i < 5; ++i) {
        p->ApplyMotion(false);
        --p->mCountdown;
    }
    EXPECT_EQ(p->mPos, CVector(10 * 4096, 0, 0));
    CBaddy* q = MakeBaddy();
    // This baddy is given no velocity, and its ten planned ticks count as elapsed from the start.
    q->RunScriptFrom(mScript.Data());
    EXPECT_EQ(q->mTimedElapsed, 10);
    // The name is global. Left set, it would make waits in later tests plan timed moves too.
    GameState.LevelName[0] = 0;
}

TEST_F(ScriptTest, ScriptOnlyBaddyWaitsForASignalAndDiesTheFrameAfterItsEnd) {
    CScriptOnlyBaddy* p = MakeScriptOnly("C_WAIT_FOR_SIGNAL V_HEALTH 8 C_END");
    EXPECT_EQ(p->mPos, CVector(1 << 12, 2 << 12, 3 << 12));
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_HIDDEN);
    EXPECT_EQ(ControlBaddyList, p);
    for (int32_t i = 0; i < 3; ++i) {
        p->Update();
        EXPECT_EQ(p->mHealth, 0);
    }
    // A signal arrives as bit 0 of mSignals. The next Update counts it and runs on past the wait
    // in that same call.
    p->mSignals |= 1;
    p->Update();
    EXPECT_EQ(p->mSignalCount, 1);
    EXPECT_EQ(p->mHealth, 8);
    EXPECT_EQ(p->mScriptRunning, 0);
    EXPECT_FALSE(p->IsDead());
    p->Update();
    EXPECT_TRUE(p->IsDead());

    // A script that ends inside the constructor follows the same rule: the object outlives its
    // construction and dies in its first Update.
    CScriptOnlyBaddy* q = MakeScriptOnly("C_END");
    EXPECT_FALSE(q->IsDead());
    q->Update();
    EXPECT_TRUE(q->IsDead());
}

// The words after a wait run in the update that finds the countdown already at 0. So C_WAIT 5
// takes three updates to run down (3, 1, 0) and resumes in the fourth, while C_WAIT_UPDATES 2
// loses one an update whatever the ticks and resumes in the third after it was set.
TEST_F(ScriptTest, ScriptOnlyCountdownsCountTicksAndUpdates) {
    CScriptOnlyBaddy* p = MakeScriptOnly("C_WAIT 5 V_HEALTH 1 C_WAIT_UPDATES 2 V_HEALTH 2 C_END");
    EXPECT_EQ(p->mCountdown, 5);
    p->Update();  // 5 - 2
    p->Update();  // 3 - 2
    EXPECT_EQ(p->mHealth, 0);
    p->Update();  // 1 -> 0
    p->Update();
    EXPECT_EQ(p->mHealth, 1);
    p->Update();
    p->Update();
    EXPECT_EQ(p->mHealth, 1);
    p->Update();
    EXPECT_EQ(p->mHealth, 2);
}

TEST_F(ScriptTest, VariablesReadAndWritten) {
    mpHero->mPos = CVector(3000 << 12, 0, 4000 << 12);
    mScript.Words(
        "V_REGISTER 2 V_PLAYER_DISTANCE V_REGISTER 3 V_X V_ATTRIBUTE 5 -7 V_SCRIPT_VALUE 0 "
        "C_SUB V_SCRIPT_VALUE 3 V_X 0x2142 V_FOOT_OFFSET 12 C_END");
    CBaddy* p = MakeBaddy(CVector(10 << 12, 0, 20 << 12));
    p->RunScriptFrom(mScript.Data());
    // The offsets are 2990 and 3980, whose squares add up to 24780500; the root, just over 4978,
    // is cut to a whole number.
    EXPECT_EQ(p->mRegs[2], 4978);  // horizontal distance in whole units
    EXPECT_EQ(p->mRegs[3], 10);
    EXPECT_EQ(p->mScriptAttrs[5], -7);
    // Taking 3 from 0 wraps in this unsigned 16-bit field to 65533.
    EXPECT_EQ(p->mScriptValue, uint16_t(-3));
    EXPECT_EQ(p->mPos.x, 20 << 12);  // from V_Z
    EXPECT_EQ(p->mFootOffset, 12);
    EXPECT_FALSE(mCapture->Saw("Unknown"));
}

TEST_F(ScriptTest, ScriptNodesAreFollowedAndNodeZeroIsOne) {
    mWorld.mNodes[0] = Asm_ScriptNode(1000, {1}, CVector(), CScriptAsm("V_HEALTH 10 C_END"));
    mWorld.mNodes[1] = Asm_ScriptNode(1002, {}, CVector(), CScriptAsm("V_HEALTH 11 C_END"));
    CBaddy* p = MakeBaddy();
    EXPECT_EQ(p->RunNextScript(), 0);  // no script node yet
    p->mScriptNode = 0;
    // Leftover requests are planted here to show that starting a node's script clears them.
    p->mRequests = 3;
    p->mRequestValue = 5;
    EXPECT_EQ(p->RunScriptAtNode(), 1);
    EXPECT_EQ(p->mHealth, 10);
    EXPECT_EQ(p->mRequests, 0u);
    EXPECT_EQ(p->mRequestValue, 0u);
    EXPECT_EQ(p->RunNextScript(), 1);
    EXPECT_EQ(p->mScriptNode, 1);
    EXPECT_EQ(p->mHealth, 11);
    EXPECT_EQ(p->RunNextScript(), 0);  // node 1 links nowhere
    // C_SET_SCRIPT_NODE moves the cursor into another node's script.
    mScript.Words("C_SET_SCRIPT_NODE 0 V_HEALTH 1 C_END");
    p->RunScriptFrom(mScript.Data());
    // The cursor has left for node 0's script, so V_HEALTH 1 is not reached. mScriptNode still
    // says 1: the command moves the cursor alone, not the node from which RunNextScript follows
    // links.
    EXPECT_EQ(p->mHealth, 10);
    EXPECT_EQ(p->mScriptNode, 1);
}

// Faults a bad script must not turn into reads outside its data, hangs or wild writes.
TEST_F(ScriptTest, BadScriptsStayInsideTheirData) {
    struct SRow {
        const char* pScript;
        const char* pTrace;  // "" for none
        bool running;        // still running after two runs
    };
    // Only the endless loop is still running afterwards: its run is cut short with a trace, but
    // the script is not ended. Index 8 is already too high for a label, and 6 for a register or an
    // attribute; registers are checked both as the target of a write and as a value read.
    const SRow rows[] = {
        {"V_HEALTH 5", "", false},  // no end word: stops at the end of the data
        {"C_WAIT", "", false},      // operand missing
        {"C_LABEL 0 V_HEALTH 1 C_GOTO 0", "without yielding", true},
        {"C_GOTO 8 C_END", "Label exceeds MAX_BADDY_LABELS", false},
        {"C_GOTO 2 C_END", "C_GOTO to uninitialised label", false},
        {"C_LABEL 9 C_END", "Label exceeds MAX_BADDY_LABELS", false},
        {"V_REGISTER 6 1 C_END", "Bad register index", false},
        {"V_REGISTER 0 V_REGISTER 7 C_END", "Bad register index", false},
        {"V_ATTRIBUTE 6 1 C_END", "Attribute index out of bounds", false},
        {"C_IF_EQUAL 1 2 C_END", "Mismatched conditionals", false},
        {"C_IF_EQUAL 1 2 V_HEALTH 3", "Mismatched conditionals", false},
        {"C_EXPLOSION 7 V_HEALTH 3 C_END", "Bad explosion type", false},
        {"C_SET_SCRIPT_NODE 500 C_END", "C_SET_SCRIPT_NODE for non SCRIPTPOINT", false},
        {"C_ADD 5 1 C_END", "Bad C_ADD syntax", false},
        {"C_SET_MODEL", "", false},
        {"0x1234 C_END", "Bad script command", false},
        {"0x4FFF C_END", "Unknown script command", false},
    };
    for (const SRow& r : rows) {
        mCapture->Clear();
        CScriptAsm s(r.pScript);
        CBaddy* p = MakeBaddy();
        p->mScriptRunning = 1;
        p->RunScriptFrom(s.Data());
        // The second run shows that resuming after a fault stays within the data as well.
        p->RunScriptFromCursor();
        EXPECT_EQ(p->mScriptRunning != 0, r.running) << r.pScript;
        // An empty trace means that none is asked for; it does not check that nothing was traced.
        if (*r.pTrace) {
            EXPECT_TRUE(mCapture->Saw(r.pTrace)) << r.pScript;
        }
        EXPECT_GE(p->mpCursor.mpAt, p->mpCursor.mpBegin);
        // The cursor may stand at mpEnd, just past the last word, but not beyond it.
        EXPECT_LE(p->mpCursor.mpAt, p->mpCursor.mpEnd);
        delete p;
    }
}

TEST_F(ScriptTest, ABadAddConsumesItsValueWord) {
    // The value 0x4205 would be C_DIE if it ran as a command.
    const char* scripts[] = {"C_ADD 5 0x4205 V_HEALTH 7 C_END", "C_SUB 5 0x4205 V_HEALTH 7 C_END",
                             "C_ADD C_END 0x4205 V_HEALTH 7 C_END"};
    // A literal cannot be added to, nor can a command word. In the third script C_END is taken as
    // the bad target, so it does not end the script and V_HEALTH 7 still runs. C_SUB reports its
    // fault under C_ADD's name.
    for (const char* script : scripts) {
        mCapture->Clear();
        CScriptAsm s(script);
        CBaddy* p = Run(s);
        EXPECT_TRUE(mCapture->Saw("Bad C_ADD syntax")) << script;
        EXPECT_FALSE(p->IsDead()) << script;
        EXPECT_EQ(p->mHealth, 7) << script;
        EXPECT_EQ(p->mScriptRunning, 0) << script;
        delete p;
    }
}

TEST_F(ScriptTest, SetModelOfAFileNotLoadedLeavesTheModel) {
    mScript.Words("C_SET_MODEL \"nosuch\" V_HEALTH 2 C_END");
    CBaddy* p = MakeBaddy();
    // Region and model get recognisable values, so that a failed lookup which overwrote either
    // would show.
    p->mRegion = 7;
    p->mModel = 3;
    p->RunScriptFrom(mScript.Data());
    EXPECT_EQ(p->mRegion, 7);
    EXPECT_EQ(p->mModel, 3);
    EXPECT_EQ(p->mHealth, 2);  // the run goes on after the string
}

TEST_F(ScriptTest, BlastDamageFallsOffTowardTheEdge) {
    // This hero records the hit instead of suffering it, so each row can be checked alone.
    struct CHero : CPlayer {
        int32_t Hit(HITINFO* pHit) override {
            mLast = *pHit;
            ++mHits;
            return 1;
        }
        HITINFO mLast;
        int32_t mHits = 0;
    };
    delete mpHero;
    auto* pHero = new CHero();
    struct SRow {
        int32_t distance;
        int32_t hits;
        int32_t damage;
    };
    // Damage is full up to 100 units, then falls in a straight line to nothing at 300: at 200 it
    // is 100 x (300 - 200) / (300 - 100) = 50, and at 290 it is 5. The edge itself still counts as
    // a hit, with damage 0; one unit further there is none.
    const SRow rows[] = {{0, 1, 100}, {50, 1, 100}, {100, 1, 100}, {200, 1, 50}, {290, 1, 5}, {300, 1, 0}, {301, 0, 0}};
    mScript.Words("C_BLAST_PLAYER 100 100 300 1 C_END");
    for (const SRow& r : rows) {
        pHero->mHits = 0;
        pHero->mPos = CVector(r.distance << 12, 0, 0);
        CBaddy* p = MakeBaddy();
        p->RunScriptFrom(mScript.Data());
        EXPECT_EQ(pHero->mHits, r.hits) << r.distance;
        // Without a hit, mLast would still hold an earlier row's values.
        if (r.hits) {
            EXPECT_EQ(pHero->mLast.mDamage, r.damage) << r.distance;
            EXPECT_EQ(pHero->mLast.mKind, 9);
            const CVector& d = pHero->mLast.mDirection;
            // The direction is a horizontal unit vector with 4096 as one, and the tolerance on its
            // square allows the length to be about 32 off. This must hold even at distance 0,
            // where the positions give no direction.
            EXPECT_NEAR(d.x * d.x + d.z * d.z, 4096 * 4096, 4096 * 64) << r.distance;
        }
        delete p;
    }
}

TEST_F(ScriptTest, CutSceneSkipMakesSkippableCommandsFallThrough) {
    CScriptOnlyBaddy* p = MakeScriptOnly("C_CUT_SCENE_ACTOR C_YIELD C_WAIT 100 C_WAIT_FOR_SIGNAL V_HEALTH 4 C_END");
    // The request comes after the constructor has stopped at C_YIELD, so the single Update below
    // has to pass both the wait and the signal wait to reach V_HEALTH 4.
    CutSceneSkipRequest = 1;
    p->Update();
    EXPECT_EQ(p->mHealth, 4);
    EXPECT_TRUE(p->mBaddyFlags & CBaddy::BADDYFLAG_SKIPPED_END);
    // The request is global and would let skippable waits in later tests fall through.
    CutSceneSkipRequest = 0;
}

}  // namespace

namespace {
class ScriptJetTest : public ScriptTest {
protected:
    // 0x42A1 starts the unprotected jet, C_SMOKEJET_ON the protected one: length 500, damage 0, grey, scroll 1.
    CScriptOnlyBaddy* JetScript(const char* start) {
        return MakeScriptOnly(std::string(start) + " 500 0 64 64 64 1 C_WAIT 5 C_SMOKEJET_OFF C_WAIT 100 C_END");
    }
    static void Updates(CScriptOnlyBaddy* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            p->Update();
    }
};

TEST_F(ScriptJetTest, TheOffCommandDeletesTheKeptJet) {
    CScriptOnlyBaddy* p = JetScript("C_SMOKEJET_ON");
    ASSERT_NE(SpecialDisplayList, nullptr);
    EXPECT_EQ(SpecialDisplayList->mProtected, 1);
    // The wait of 5 runs down in three updates, and the off command runs in the fourth.
    Updates(p, 4);
    EXPECT_EQ(SpecialDisplayList, nullptr);
    delete p;
}

// The baddy outlives its jet here, so both the off command and the destructor must notice that the
// jet is gone; deleting it through a stale pointer would free it twice.
TEST_F(ScriptJetTest, AnUnprotectedJetFreedByTheTeardownIsNotDeletedAgain) {
    CScriptOnlyBaddy* p = JetScript("0x42A1");
    ASSERT_NE(SpecialDisplayList, nullptr);
    EXPECT_EQ(SpecialDisplayList->mProtected, 0);
    Bit_DeleteAll();  // the bits go between levels while the object still lives
    EXPECT_EQ(SpecialDisplayList, nullptr);
    Updates(p, 4);  // the off command finds no jet
    delete p;
    CScriptOnlyBaddy* q = JetScript("0x42A1");
    // No updates follow, so the off command does not run and the destructor alone is tested.
    Bit_DeleteAll();
    delete q;  // nor does the object's own end
}
}  // namespace

namespace {
// The script must find where the list ends in order to resume after it, and 255 alone does not
// mark that place, since it also appears as a command after a delay.
TEST_F(ScriptTest, TheScriptGoesOnAfterTheCutSceneListsClosingPair) {
    delete mpHero;
    auto* pHero = new CPlayer;
    // C_CUT_SCENE with the list {-1, 9, 30}, {-1, 255}, {0, 255}: the end command with a delay is not the
    // closing pair; the zero word and 255 after it are.
    CScriptOnlyBaddy* p = MakeScriptOnly("18190 65535 9 30 65535 255 0 255 V_HEALTH 7 C_END");
    p->Update();
    EXPECT_EQ(p->mHealth, 7);
    EXPECT_EQ(pHero->mInCutScene, 1);
    delete p;
    // Without the pair the list has no end within the script, which ends there.
    CScriptOnlyBaddy* q = MakeScriptOnly("18190 65535 9 30 65535 255 V_HEALTH 7 C_END");
    q->Update();
    // The search for the closing pair runs through V_HEALTH 7 and the end word, so neither is
    // carried out as a command.
    EXPECT_EQ(q->mHealth, 0);
    delete q;
}
}  // namespace

namespace {
// The script asks what the hero's hits go by: the cosmic costume (costume number 4) or the cheat.
TEST_F(ScriptTest, ThePlayerIsInvulnerableInTheCosmicCostumeOrUnderTheCheat) {
    // The whole save state is copied because the costume is set in the global one; both it and the
    // cheat are put back after the rows.
    const SSaveGame saved = GameState;
    const uint8_t savedCheat = CheatInvulnerable;
    struct SRow {
        uint8_t currentCostume;  // the costume number less 1
        uint8_t cheat;
        // Index 3 is costume 4 and passes, while index 4 does not, so the costume must match
        // exactly. The last row shows that the cheat is enough in another costume.
        int16_t health;
    } rows[] = {{0, 0, 0}, {3, 0, 5}, {4, 0, 0}, {0, 1, 5}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(int(row.currentCostume) * 10 + row.cheat);
        GameState.CurrentCostume = row.currentCostume;
        CheatInvulnerable = row.cheat;
        mScript = CScriptAsm();
        mScript.Words("C_IF_PLAYER_INVULNERABLE V_HEALTH 5 C_ENDIF C_END");
        CBaddy* p = Run(mScript);
        EXPECT_EQ(p->mHealth, row.health);
        delete p;
    }
    GameState = saved;
    CheatInvulnerable = savedCheat;
}
}  // namespace

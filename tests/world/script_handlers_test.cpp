// The script commands whose work an actor installs, and the hero's calls a script makes: with an owner
// installed the work is done with the operands the script holds; with none the command is read through
// and the script goes on as it would; and the table is given back as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bosses/bosses.h"
#include "bosses/thrakul/thrakul_internal.h"
#include "enemies/enemies.h"
#include "frontend/cheat.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/hero_record.h"
#include "world/objects/levelscript.h"
#include "world/script.h"

namespace {
struct SHandlerCall {
    uint16_t mCommand;
    CBaddy* mpBaddy;
    std::vector<int32_t> mOperands;
};
std::vector<SHandlerCall>* HandlerCalls = nullptr;

template <uint16_t COMMAND>
void Record(CBaddy* pBaddy, std::span<const int32_t> operands) {
    HandlerCalls->push_back({COMMAND, pBaddy, {operands.begin(), operands.end()}});
}

// The commands of the table, their words with operands, and what the handler is given.
struct SCommandRow {
    uint16_t mCommand;
    const char* mpWords;
    std::vector<int32_t> mOperands;
    ScriptCommandHandler mpRecorder;
};
const SCommandRow CommandRows[] = {
    // type (a value), flags, value, gravity (signed)
    {C_CREATE_PICKUP, "0x42A0 3 1 25 0xFFFE", {3, 1, 25, -2}, Record<C_CREATE_PICKUP>},
    {C_CREATE_PICKUP, "0x42A0 V_REGISTER 2 0 0 4", {9, 0, 0, 4}, Record<C_CREATE_PICKUP>},
    {C_SET_WATER_LEVEL, "0x429E", {}, Record<C_SET_WATER_LEVEL>},
    {C_THRAKUL_TENDRIL, "0x430B", {}, Record<C_THRAKUL_TENDRIL>},
};

// Puts back the handlers of the table's commands, the repel hook and the hero's calls.
class CSavedScriptHandlers {
public:
    CSavedScriptHandlers() : mRepel(ScriptRepelHook), mHeroCalls(HeroCalls) {
        for (uint16_t command : COMMANDS)
            mHandlers.push_back(Script_GetCommandHandler(command));
    }
    ~CSavedScriptHandlers() {
        for (size_t i = 0; i < std::size(COMMANDS); ++i)
            Script_SetCommandHandler(COMMANDS[i], mHandlers[i]);
        ScriptRepelHook = mRepel;
        HeroCalls = mHeroCalls;
    }
    CSavedScriptHandlers(const CSavedScriptHandlers&) = delete;
    CSavedScriptHandlers& operator=(const CSavedScriptHandlers&) = delete;

private:
    static constexpr uint16_t COMMANDS[] = {C_CREATE_PICKUP, C_SET_WATER_LEVEL, C_THRAKUL_TENDRIL};
    std::vector<ScriptCommandHandler> mHandlers;
    void (*mRepel)(CBaddy*, int32_t);
    SHeroCalls mHeroCalls;
};

class ScriptHandlerTest : public BaddyWorldTest {
protected:
    void SetUp() override {
        BaddyWorldTest::SetUp();
        mSaved.emplace();
        HandlerCalls = &mCalls;
    }
    void TearDown() override {
        HandlerCalls = nullptr;
        mSaved.reset();
        BaddyWorldTest::TearDown();
    }
    CBaddy* Run(const std::string& words) {
        mScript = CScriptAsm();
        mScript.Words(words);
        CBaddy* p = MakeBaddy(CVector(10 << 12, 20 << 12, 30 << 12));
        p->mRegs[2] = 9;
        p->mScriptRunning = 1;
        p->RunScriptFrom(mScript.Data());
        return p;
    }
    // A script-only baddy at (1, 2, 3), 2 ticks a frame.
    CScriptOnlyBaddy* MakeScriptOnly(const std::string& script) {
        mObject = CScriptAsm();
        mObject.Long(1).Long(2).Long(3).Word(0).Word(0).Word(0).Words(script);
        auto* p = new CScriptOnlyBaddy(mObject.Data(), 9);
        p->mFrames = 2;
        return p;
    }

    std::optional<CSavedScriptHandlers> mSaved;
    std::vector<SHandlerCall> mCalls;
    CScriptAsm mScript, mObject;
};

TEST_F(ScriptHandlerTest, AnInstalledHandlerIsGivenTheBaddyAndTheOperandsTheScriptHolds) {
    for (const SCommandRow& row : CommandRows) {
        SCOPED_TRACE(row.mpWords);
        mCalls.clear();
        Script_SetCommandHandler(row.mCommand, row.mpRecorder);
        CBaddy* p = Run(std::string(row.mpWords) + " V_HEALTH 7 C_END");
        ASSERT_EQ(mCalls.size(), 1u);
        EXPECT_EQ(mCalls[0].mCommand, row.mCommand);
        EXPECT_EQ(mCalls[0].mpBaddy, p);
        EXPECT_EQ(mCalls[0].mOperands, row.mOperands);
        EXPECT_EQ(p->mHealth, 7);
        delete p;
    }
}

TEST_F(ScriptHandlerTest, WithNothingInstalledACommandIsReadThroughAndDoesNothing) {
    const int32_t savedWater = WaterLevel;
    WaterLevel = 123;
    auto* pBoss = new CThrakul();
    pBoss->mType = THRAKUL;
    pBoss->mItemFlags |= CItem::ITEMFLAG_BADDY;
    pBoss->AddToList(&BaddyList);
    Stub_StartRecording();
    for (const SCommandRow& row : CommandRows) {
        SCOPED_TRACE(row.mpWords);
        Script_SetCommandHandler(row.mCommand, nullptr);
        EXPECT_EQ(Script_GetCommandHandler(row.mCommand), nullptr);
        CBaddy* p = Run(std::string(row.mpWords) + " V_HEALTH 7 C_END");
        EXPECT_EQ(p->mHealth, 7);  // the next word read is the next command
        EXPECT_EQ(p->mScriptRunning, 0);
        delete p;
    }
    EXPECT_EQ(PowerUpList, nullptr);
    EXPECT_EQ(WaterLevel, 123);
    EXPECT_TRUE(Stub_Log().empty());
    EXPECT_FALSE(mCapture->Saw("Unknown script command"));
    WaterLevel = savedWater;
}

// The owners' handlers as the start-up installs them: the water at the baddy's height, the first tendril
// boss of BaddyList spawning a tendril.
TEST_F(ScriptHandlerTest, TheOwnersHandlersSetTheWaterAndAskTheTendrilBoss) {
    const int32_t savedWater = WaterLevel;
    WaterLevel = 0;
    CBaddy* p = Run("0x429E C_END");
    EXPECT_EQ(WaterLevel, 20 << 12);
    delete p;
    WaterLevel = savedWater;

    Stub_StartRecording();
    p = Run("0x430B C_END");  // no tendril boss: nothing
    delete p;
    EXPECT_TRUE(Stub_Log().empty());
    auto* pBoss = new CThrakul();
    pBoss->mType = THRAKUL;
    pBoss->mItemFlags |= CItem::ITEMFLAG_BADDY;
    pBoss->AddToList(&BaddyList);
    p = Run("0x430B C_END");
    int32_t tendrils = 0;
    for (CBit* pBit = GPolyLineList; pBit; pBit = pBit->mpNext)
        if (auto* pTendril = dynamic_cast<CThrakulTendril*>(pBit)) {
            ++tendrils;
            EXPECT_EQ(pTendril->mPos, p->mPos);
        }
    EXPECT_EQ(tendrils, 1);
    Bit_DeleteAll();
    delete p;
}

TEST_F(ScriptHandlerTest, InstallingReplacesTakesOutAndGivesBackWhatWasThere) {
    constexpr uint16_t FREE = 0x4FF0;  // words no command uses
    ASSERT_EQ(Script_GetCommandHandler(FREE), nullptr);
    EXPECT_EQ(Script_SetCommandHandler(FREE, Record<FREE>), nullptr);
    EXPECT_EQ(Script_GetCommandHandler(FREE), Record<FREE>);
    EXPECT_EQ(Script_SetCommandHandler(FREE, Record<FREE + 1>), Record<FREE>);
    EXPECT_EQ(Script_GetCommandHandler(FREE), Record<FREE + 1>);
    EXPECT_EQ(Script_SetCommandHandler(FREE, nullptr), Record<FREE + 1>);
    EXPECT_EQ(Script_GetCommandHandler(FREE), nullptr);
    EXPECT_EQ(Script_SetCommandHandler(FREE, nullptr), nullptr);

    // A full table refuses the next command with a trace and leaves the others; a freed slot is used again.
    int32_t installed = 0;
    for (int32_t i = 0; i < MAX_SCRIPT_HANDLERS; ++i) {
        Script_SetCommandHandler(uint16_t(FREE + i), Record<FREE>);
        if (Script_GetCommandHandler(uint16_t(FREE + i))) ++installed;
    }
    EXPECT_LT(installed, MAX_SCRIPT_HANDLERS);  // the owners' commands hold slots of their own
    EXPECT_TRUE(mCapture->Saw("Too many script command handlers"));
    EXPECT_EQ(Script_GetCommandHandler(uint16_t(FREE + installed)), nullptr);
    EXPECT_NE(Script_GetCommandHandler(C_CREATE_PICKUP), nullptr);
    Script_SetCommandHandler(FREE, nullptr);
    Script_SetCommandHandler(uint16_t(FREE + installed), Record<FREE>);
    EXPECT_EQ(Script_GetCommandHandler(uint16_t(FREE + installed)), Record<FREE>);
    for (int32_t i = 0; i < MAX_SCRIPT_HANDLERS; ++i)
        Script_SetCommandHandler(uint16_t(FREE + i), nullptr);
}

TEST_F(ScriptHandlerTest, TheSavedHandlersAndCallsArePutBack) {
    const ScriptCommandHandler pickup = Script_GetCommandHandler(C_CREATE_PICKUP);
    ASSERT_NE(pickup, nullptr);  // the owners installed theirs before the tests ran
    ASSERT_NE(ScriptRepelHook, nullptr);
    ASSERT_NE(HeroCalls.mpStartCutScene, nullptr);
    {
        CSavedScriptHandlers saved;
        Script_SetCommandHandler(C_CREATE_PICKUP, nullptr);
        ScriptRepelHook = nullptr;
        HeroCalls = {};
    }
    EXPECT_EQ(Script_GetCommandHandler(C_CREATE_PICKUP), pickup);
    EXPECT_NE(ScriptRepelHook, nullptr);
    EXPECT_NE(HeroCalls.mpStartCutScene, nullptr);
}

// A repelling script-only baddy: every fourth frame the hook is given it and its range; the xenoforms'
// hook sets those within the range alight.
TEST_F(ScriptHandlerTest, TheRepelHookRunsEveryFourthFrameWithTheRange) {
    struct SRepel {
        CBaddy* mpRepeller;
        int32_t mRange;
    };
    static std::vector<SRepel>* Repels = nullptr;
    std::vector<SRepel> repels;
    const auto xenoforms = ScriptRepelHook;
    Repels = &repels;
    ScriptRepelHook = [](CBaddy* p, int32_t range) { Repels->push_back({p, range}); };
    CScriptOnlyBaddy* p = MakeScriptOnly(std::to_string(C_REPEL_XENOFORMS) + " 300 C_WAIT 100");
    for (uint32_t frame : {4u, 5u, 6u, 7u, 8u}) {
        mWorld.mLevelFrameCount = frame;
        p->Update();
    }
    ASSERT_EQ(repels.size(), 2u);
    EXPECT_EQ(repels[0].mpRepeller, p);
    EXPECT_EQ(repels[0].mRange, 300);
    ScriptRepelHook = nullptr;
    mWorld.mLevelFrameCount = 12;
    p->Update();  // nothing installed: nothing happens
    EXPECT_EQ(repels.size(), 2u);
    Repels = nullptr;
    ScriptRepelHook = xenoforms;

    struct SRow {
        int32_t x;  // whole units; the repeller stands at x 1
        uint16_t type;
        bool ignites;
    } rows[] = {{101, XENOFORM, true}, {401, XENOFORM, false}, {101, THRAKUL, false}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.x * 1000 + row.type);
        auto* pXen = new CXenny();
        pXen->mType = row.type;
        pXen->mItemFlags |= CItem::ITEMFLAG_BADDY;
        pXen->mPos = CVector(row.x << 12, 2 << 12, 3 << 12);
        pXen->AddToList(&BaddyList);
        Stub_StartRecording();
        mWorld.mLevelFrameCount = 16;
        p->Update();
        EXPECT_EQ((pXen->mXennyFlags & CXenny::XF_BURN) != 0, row.ignites);
        delete pXen;
    }
    delete p;
}

// The hero's calls: installed, the script's commands reach him; with none, each is read through, what
// it asks is false and the script goes on.
TEST_F(ScriptHandlerTest, TheHerosCommandsReachHimOnlyThroughHisCalls) {
    const std::string cutScene = std::to_string(C_CUT_SCENE) + " 65535 9 30 0 255";
    const std::string words = std::to_string(C_ALLOW_TARGET_MODE) + " 0 " + std::to_string(C_IGNORE_PLAYER_INPUT) +
                              " 40 " + cutScene + " C_IF_PLAYER_INVULNERABLE V_RADIUS 5 C_ENDIF " +
                              std::to_string(C_IF_PLAYER_CEILING_CHECK) + " 0 0 V_MELEE_DAMAGE 6 C_ENDIF V_HEALTH 7 C_WAIT 100";
    const uint8_t savedCheat = CheatInvulnerable;
    CheatInvulnerable = 1;
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        delete mpHero;
        auto* pHero = new CPlayer;
        mpHero = pHero;
        if (!installed) HeroCalls = {};
        const uint8_t targetBefore = pHero->mTargetModeAllowed;
        const int32_t ignoreBefore = pHero->mIgnoreInputFrames;
        CScriptOnlyBaddy* p = MakeScriptOnly(words);
        EXPECT_EQ(pHero->mTargetModeAllowed, installed ? 0 : targetBefore);
        EXPECT_EQ(pHero->mIgnoreInputFrames, installed ? 40 : ignoreBefore);
        EXPECT_EQ(pHero->mInCutScene, installed ? 1 : 0);
        EXPECT_EQ(p->mRadius, installed ? 5 : 0);
        EXPECT_EQ(p->mHealth, 7);
        delete p;
    }
    CheatInvulnerable = savedCheat;
}
}  // namespace

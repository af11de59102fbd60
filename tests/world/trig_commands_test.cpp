// The command interpreter: every opcode of the index passes over the same arguments whether executed or
// skipped, the IfPulseCount block, the node-link commands, and commands against recorders.
#include <cstring>
#include <string>

#include "D3d/dxinput.h"
#include "core/config/cfg.h"
#include "core/config/pcinput_bindings.h"
#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "enemies/chopper/chopper_internal.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/text.h"
#include "render/wibble.h"
#include "tests/world/trig_fixture.h"
#include "world/front_calls.h"
#include "world/camera.h"

namespace {
// Arguments of one opcode by its form, with words a command may read as anything.
void PutArgs(STrgList& l, ETrigArgs form) {
    switch (form) {
        case TRIGARGS_W: l.W(0); break;
        case TRIGARGS_2W: l.W(0).W(0); break;
        case TRIGARGS_3W: l.W(0).W(0).W(0); break;
        case TRIGARGS_5W: l.W(0).W(0).W(0).W(0).W(0); break;
        case TRIGARGS_8W: l.W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0); break;
        case TRIGARGS_S: l.S("nothing"); break;
        case TRIGARGS_S3W: l.S("ab").W(0).W(0).W(0); break;
        case TRIGARGS_SL: l.SL({"one", "three"}); break;
        case TRIGARGS_A10: l.W(0).A(0x1234).W(0).W(0).W(0); break;  // the W keeps A from being aligned
        case TRIGARGS_BOX: l.Box({255, 0, 0, 300, 10, 10}).Box({0, 0, 0, 1, 1, 1}).BoxEnd(); break;
        case TRIGARGS_2WBOX: l.W(1).W(1).Box({0, 0, 0, 1, 1, 1}).BoxEnd(); break;
        case TRIGARGS_PUSHBACK: l.W(3).W(2).A(0x11).A(0x22); break;
        case TRIGARGS_CS: l.CS({5, 3, 1, 0x00FF}); break;  // a 255 inside that follows no zero word
        default: break;
    }
}
}  // namespace

TEST_F(CTrigTest, EveryOpcodeReadsTheSameArgumentsExecutedAndSkipped) {
    std::vector<uint16_t> ops;
    for (uint32_t op = 0; op < 400; ++op)
        if (Trig_ArgForm(uint16_t(op)) != TRIGARGS_UNASSIGNED) ops.push_back(uint16_t(op));
    ASSERT_EQ(ops.size(), 116u);
    for (uint16_t op : ops) {
        SCOPED_TRACE(op);
        // A command point whose list is {op args, 0xFFFF}, linked to a camera point and a crate.
        STrgList list;
        list.Op(op);
        PutArgs(list, Trig_ArgForm(op));
        STrgFile f;
        f.mNodes = {Trg_CommandPoint({1, 2}, 0x42, list), Trg_CamFixedPoint({}, {1, 2, 3}, {4, 5, 6, 7}),
                    Trg_Crate({}, 0x99)};
        std::vector<uint32_t> offsets;
        ASSERT_TRUE(Load(f, &offsets));
        new CPlayer;
        new CCamera(MechList);
        const size_t listAt = size_t(Trig_FindCommandPoint(0)->mpList - TrigFile);
        ASSERT_EQ(TrigFile[listAt] | TrigFile[listAt + 1] << 8, op);
        size_t end = listAt;
        while (!(TrigFile[end] == 0xFF && TrigFile[end + 1] == 0xFF && end > listAt))
            end += 2;
        const size_t skipped = Trig_SkipOneCommand(listAt);
        const size_t executed = Trig_ExecuteOneCommand(listAt, 0, 0);
        EXPECT_EQ(skipped, end);
        EXPECT_EQ(executed, end);
        EXPECT_FALSE(Traced("runs past the end"));
        Trig_ClearCommandPoints();
        Trig_FreeTriggerFile();
        while (MechList)
            delete MechList;
        while (CameraList)
            delete CameraList;
        while (LoadedModules)
            Module_UnloadByHash(LoadedModules->mCrc);
        Trig_ClearCommandPoints();
    }
    // 155 and 156 are no commands: executed they pass over nothing, skipped they pass over one word.
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(155).W(0x0096).Op(156).W(0x0096))};
    std::vector<uint32_t> offsets;
    ASSERT_TRUE(Load(f, &offsets));
    for (uint32_t at : {offsets[0] + 2, offsets[0] + 6}) {
        EXPECT_EQ(Trig_SkipOneCommand(at), at + 4);
        EXPECT_EQ(Trig_ExecuteOneCommand(at, 0, 1), at + 2);
    }
}

// SendPushback's checksums are an aligned block: the cursor moves to a multiple of 4 even for none.
TEST_F(CTrigTest, SendPushbackAlignsItsCursorForAnyCount) {
    for (uint16_t op : {uint16_t(193), uint16_t(194)}) {
        for (size_t before : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(std::to_string(op) + " after " + std::to_string(before) + " words");
            // The command point's list starts 4-aligned after its id; a TimeAttackComplete word first
            // moves the opcode to 4k + 2.
            STrgList list;
            if (before) list.Op(150);
            list.Op(op).W(5).W(0);
            const size_t opAt = before * 2;
            list.Op(195).W(77);
            STrgFile f;
            f.mNodes = {Trg_CommandPoint({}, 1, list)};
            ASSERT_TRUE(Load(f));
            const size_t listAt = size_t(Trig_FindCommandPoint(0)->mpList - TrigFile);
            ASSERT_EQ(listAt % 4, 0u);
            const size_t at = listAt + opAt;
            const size_t next = (at + 6 + 3) & ~size_t(3);
            EXPECT_EQ(Trig_SkipOneCommand(at), next);
            EXPECT_EQ(Trig_ExecuteOneCommand(at, 0, 0), next);
            Trig_ClearCommandPoints();
            Trig_FreeTriggerFile();
        }
    }
}

TEST_F(CTrigTest, PulseAllowanceAndIfPulseCount) {
    STrgFile f;
    f.mNodes = {
        Trg_CommandPoint({3}, 1, STrgList().Op(134).W(2).Op(3)),                         // 0: passes two pulses on
        Trg_CommandPoint({3}, 2, STrgList().Op(3)),                                      // 1: no allowance: nothing
        Trg_AutoExec(STrgList()),                                                        // 2
        Trg_Object(401, {}, {}, {0, 0, 0}, ByteVec(28, 0), true),                        // 3: seed
        Trg_CommandPoint({3}, 4, STrgList().Op(148).W(1).Op(150).Op(149).Op(302).W(9)),  // 4
        Trg_CommandPoint({}, 5, STrgList().Op(148).W(0).Op(150)),                        // 5: no Endif
        Trg_CommandPoint({}, 6, STrgList().Op(148).W(3).Op(126).S("abc").Op(155).W(0).Op(149).Op(150)),
        Trg_RestartPoint({3}, {0, 0, 0}, {0, 0, 0}, "r", STrgList()),  // 7: links, no command point
        // 8: a skipped 155 passes over the Endif word; the block ends at the second Endif.
        Trg_CommandPoint({}, 8, STrgList().Op(148).W(7).Op(155).Op(149).Op(195).W(77).Op(149)),
    };
    ASSERT_TRUE(Load(f));
    for (int i = 0; i < 3; ++i) {
        Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
        Trig_ExecuteCommandList(Trig_FindCommandPoint(1)->mpList, 1, 0);
    }
    EXPECT_EQ(ListLength(SuspendedList), 2u);
    // The same list on a node without a command point pulses every time.
    Trig_ExecuteCommandList(Trig_FindCommandPoint(1)->mpList, 7, 1);
    Trig_ExecuteCommandList(Trig_FindCommandPoint(1)->mpList, 7, 1);
    EXPECT_EQ(ListLength(SuspendedList), 4u);
    // Pulsed once: both commands; pulsed twice: only the one after Endif.
    Trig_SendPulseToNode(4);
    Trig_ExecutePendingLists();
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 1u);
    EXPECT_EQ(EndLevelNode, 9);
    EndLevelNode = 0;
    Trig_SendPulseToNode(4);
    Trig_ExecutePendingLists();
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 1u);
    EXPECT_EQ(EndLevelNode, 9);
    Trig_ExecuteCommandList(Trig_FindCommandPoint(5)->mpList, 5, 0);
    EXPECT_TRUE(Traced("Missing Endif"));
    // A skipped block passes over the string, the word of 155 and lands after Endif.
    Trig_ExecuteCommandList(Trig_FindCommandPoint(6)->mpList, 6, 0);
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 3u);
    EXPECT_FALSE(Traced("SpoolIn"));
    Trig_ExecuteCommandList(Trig_FindCommandPoint(6)->mpList, 2, 0);  // no command point: false
    EXPECT_TRUE(Traced("IfPulseCount command only valid for a command point"));
    mCapture->Clear();
    LetterboxSize = 0;
    Trig_ExecuteCommandList(Trig_FindCommandPoint(8)->mpList, 8, 0);
    EXPECT_EQ(LetterboxSize, 0);
    EXPECT_FALSE(Traced("Endif without if"));
}

TEST_F(CTrigTest, LevelFlowEndCodes) {
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(158)), Trg_AutoExec(STrgList().Op(181).S("L1A1_T")),
                Trg_AutoExec(STrgList().Op(181).S("l1a2_t")), Trg_AutoExec(STrgList().Op(181).S("l1a2_tlong"))};
    std::vector<uint32_t> offsets;
    ASSERT_TRUE(Load(f, &offsets));  // each ran once at load
    struct SRow {
        uint16_t node;
        int32_t endCode;
        const char* pLevel;
        int32_t clears;
    };
    // A name longer than 8 characters is cut to 8 and is another level.
    const SRow rows[] = {{0, 3, "l1a1_t", 0}, {1, 9, "L1A1_T", 1}, {2, 3, "l1a2_t", 1}, {3, 3, "l1a2_tlo", 1}};
    // The backup a retry puts back is the one the last hero left at his end.
    const SCarriedState savedBackup = CarriedBackup;
    GameState = DefaultGameState;
    CarriedBackup = Player_ReadCarriedState();
    CarriedBackup.mWebFluid = 1234;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.node);
        GameState = DefaultGameState;
        FakeEndCode = 0;
        ItemListClears = 0;
        Stub_StartRecording();
        Trig_ExecuteCommandList(TrigNodes[row.node] + 2, row.node, 0);
        EXPECT_EQ(FakeEndCode, row.endCode);
        EXPECT_STREQ(GameState.LevelName, row.pLevel);
        EXPECT_EQ(ItemListClears, row.clears);
        if (row.endCode == 9) {
            EXPECT_EQ(GameState.WebFluid, 1234);  // no hero: the backup is put back
        }
    }
    CarriedBackup = savedBackup;
}

TEST_F(CTrigTest, PresentationCommandsReachTheirRecorders) {
    Speech_ResetState();  // no gap: the spoken line starts at once
    SpeechGap = 0;
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({1}, 1,
                                 STrgList()
                                     .Op(130)
                                     .W(1024)
                                     .W(30)
                                     .Op(160)
                                     .W(4)
                                     .Op(153)
                                     .W(0xFFFE)
                                     .Op(185)
                                     .W(12)
                                     .Op(186)
                                     .W(0)
                                     .Op(203)
                                     .W(90)
                                     .Op(208)
                                     .W(100)
                                     .W(50)
                                     .W(0)
                                     .W(20)
                                     .W(60)
                                     .W(255)
                                     .W(128)
                                     .W(10)
                                     .Op(303)
                                     .W(5)
                                     .W(0x0302)
                                     .Op(198)
                                     .S("?? to fire webs")
                                     .W(1)
                                     .W(2)
                                     .W(3)
                                     .Op(198)
                                     .S("? to fire webs")
                                     .W(1)
                                     .W(2)
                                     .W(3)
                                     .Op(196)
                                     .W(2)
                                     .W(40)
                                     .Op(199)
                                     .CS({1, 16, 0})
                                     .Op(174)
                                     .W(10)
                                     .W(20)
                                     .Op(105)
                                     .W(3)
                                     .Op(139)
                                     .W(4)
                                     .W(5)
                                     .W(6)),
                Trg_CamFixedPoint({}, {1, 2, 3}, {4, 5, 6, 7})};
    ASSERT_TRUE(Load(f));
    CPlayer* pHero = new CPlayer;
    CCamera* pCam = new CCamera(pHero);
    static constexpr uint8_t PLACEMENT[CChopper::PLACEMENT] = {};
    auto* pChopper = new CChopper(PLACEMENT, 0);
    Module_Load("phantaze", 1);
    static uint32_t FadeValues[3];
    LoadedModules->mpUser[1] = [](intptr_t a, intptr_t) -> intptr_t {
        std::memcpy(FadeValues, reinterpret_cast<const uint32_t*>(a), sizeof FadeValues);
        return 0;
    };
    LastMessageX = 110;
    LastMessageWidth = 40;
    PCINPUT_DefaultKeyBindings();
    FollowYaw = SCamParam{0};
    Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    // The follow yaw turns to 1024 over 30 frames; the side distance is -2; the fixed point's position
    // and then its orientation words make a fixed-orientation camera (mode 5, after the list's mode 4).
    EXPECT_EQ(FollowYaw.mFrames, 30);
    EXPECT_EQ(FollowYaw.mTarget, 1024);
    EXPECT_EQ(pCam->mColijSide, -2);
    EXPECT_EQ(pCam->mMode, CAMMODE_FIXEDORIENT);
    EXPECT_EQ(pCam->mDesiredEye, CVector(4096, 8192, 12288));
    EXPECT_EQ(pCam->mMoveTo.x, 4);
    EXPECT_EQ(pCam->mMoveTo.w, 7);
    EXPECT_EQ(pChopper->mBaseAngle, 1023);
    // Width 40 + 2 x |110 - 100| - 2; colour bytes 255, 128, 10 times 0.4.
    ASSERT_NE(TextBoxList, nullptr);
    const CBit* pBox = TextBoxList;
    EXPECT_EQ(pBox->mPos, CVector(98, 50, 0));
    EXPECT_EQ(pBox->mVel, CVector(58, 18, 0));
    EXPECT_EQ(pBox->mLifetime, 60);
    EXPECT_EQ(pBox->mDampShift[0], 102);
    EXPECT_EQ(pBox->mDampShift[1], 51);
    EXPECT_EQ(pBox->mDampShift[2], 4);
    Bit_ClearTextBoxes();
    EXPECT_EQ(FadeValues[0], 2u);
    EXPECT_EQ(FadeValues[1], 3u);
    EXPECT_EQ(FadeValues[2], 5u);
    char name[DXINPUT_NAME_SIZE];
    uint32_t code = 0;
    PCINPUT_GetKeyBinding(ACTION_WEB, &code);
    DXINPUT_GetKeyName(code, name);
    EXPECT_TRUE(Traced(std::string("\t\tNEW MESSAGE: ") + name + " to fire webs"));
    EXPECT_TRUE(Traced("TextMessage(? to fire webs)"));
    EXPECT_EQ(pHero->mSenseKind, 2);
    EXPECT_EQ(pHero->mSenseFrames, 40);
    EXPECT_EQ(pHero->mInCutScene, 1);
    ASSERT_NE(pHero->mpCutSceneCmd, nullptr);
    EXPECT_EQ(pHero->mpCutSceneCmd[0] | pHero->mpCutSceneCmd[1] << 8, 1);
    EXPECT_EQ(pHero->mDropDamageMax, 20);
    EXPECT_EQ(SpeechLine, 4);
    EXPECT_EQ(SpeechVariant, 5);
    EXPECT_EQ(SpeechPriority, 6);
    Speech_ResetState();
    Text_DeleteAllMessages();
}

TEST_F(CTrigTest, WorldCommands) {
    const uint32_t savedSky = SkyColour;
    const int32_t savedClear = ClearColour, savedHandedOn = ClearColourHandedOn;
    const uint8_t savedPickup = ClearColourPickup;
    const uint8_t savedEnable[2] = {DrawBuffer[0].mClearEnable, DrawBuffer[1].mClearEnable};
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(104)
                         .W(1)
                         .W(2)
                         .W(4)
                         .Op(104)
                         .W(5)
                         .W(6000)
                         .W(2048)
                         .Op(200)
                         .W(0x12)
                         .W(0x3456)
                         .Op(202)
                         .W(0x0012)
                         .W(0x3456)
                         .Op(195)
                         .W(30)
                         .Op(170)
                         .W(9000)
                         .Op(189)
                         .S("thug")
                         .Op(140)
                         .S("b")
                         .Op(2)
                         .SL({"a", "b"})
                         .Op(133)
                         .Box({-10, -10, -10, 10, 10, 10})
                         .BoxEnd()
                         .Op(166)
                         .W(300)
                         .Op(169)
                         .W(0xFED4)),
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "a", STrgList()),
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "b", STrgList()), Trg_CommandPoint({}, 9, STrgList().Op(140).S("a")),
        // An unknown name leaves no restart node, so the next one shows no caption.
        Trg_CommandPoint({}, 10, STrgList().Op(140).S("nowhere")), Trg_CommandPoint({}, 11, STrgList().Op(140).S("b"))};
    auto* pInside = new CItem;
    pInside->AddToList(&BaddyList);
    auto* pSuspended = new CItem;
    pSuspended->AddToList(&BaddyList);
    pSuspended->Suspend(&BaddyList);
    auto* pOutside = new CItem;
    pOutside->mPos.x = 20 << 12;
    pOutside->AddToList(&BaddyList);
    const auto savedPushback = OTPushback;
    const int16_t savedPushback2 = OTPushback2;
    RestartNode = NO_TRIGNODE;
    FogStart = 1000;
    FogEnd = 2000;
    FogFrames = 0;
    ASSERT_TRUE(Load(f));
    // The last values: over 5 frames from (1000, 2000) toward (6000, 6000 + 2048).
    EXPECT_EQ(FogFrames, 5);
    EXPECT_EQ(FogStartStep, 1000);
    EXPECT_EQ(FogEndStep, 1209);
    EXPECT_EQ(FogColour, 0x123456u);
    EXPECT_EQ(SkyColour, 0x00123456u);
    EXPECT_EQ(ClearColour, 0x00123456);
    EXPECT_EQ(LetterboxSize, 30);
    EXPECT_EQ(SuspendDistance, 9000u);
    bool thugLoaded = false;
    for (const SCodeModule* m = LoadedModules; m; m = m->mpNext)
        thugLoaded = thugLoaded || m->mCrc == Utils_StringCrc("thug");
    EXPECT_TRUE(thugLoaded);
    EXPECT_EQ(NumCheatRestarts, 2);
    // From no restart node to "b": no caption; then node 3's list switches to "a": the caption.
    EXPECT_EQ(RestartNode, 2);
    EXPECT_FALSE(Recorded("Front_StoreRestartName"));
    FrontCallObserver = [](const char* pName) { Stub_Record(pName); };
    Trig_ExecuteCommandList(TrigNodes[3] + 2, 3, 0);
    EXPECT_EQ(RestartNode, 1);
    EXPECT_EQ(Count("Front_StoreRestartName"), 1u);
    Trig_ExecuteCommandList(TrigNodes[4] + 2, 4, 0);
    EXPECT_EQ(RestartNode, NO_TRIGNODE);
    Trig_ExecuteCommandList(TrigNodes[5] + 2, 5, 0);
    EXPECT_EQ(RestartNode, 2);
    EXPECT_EQ(Count("Front_StoreRestartName"), 1u);
    FrontCallObserver = nullptr;
    // The box killed the live one, deleted the suspended one and left the one outside.
    EXPECT_TRUE(pInside->IsDead());
    EXPECT_EQ(SuspendedList, nullptr);
    EXPECT_FALSE(pOutside->IsDead());
    // Both depth layers are signed 16-bit values.
    EXPECT_EQ(OTPushback, 300);
    EXPECT_EQ(OTPushback2, -300);
    EXPECT_TRUE(Traced("SetOTPushback = 300"));
    EXPECT_TRUE(Traced("SetOTPushback2 = -300"));
    OTPushback = savedPushback;
    OTPushback2 = savedPushback2;
    SuspendDistance = 13000;
    LetterboxSize = 0;
    FogColour = 0xFFFFFF;
    SkyColour = savedSky;
    ClearColour = savedClear;
    ClearColourHandedOn = savedHandedOn;
    ClearColourPickup = savedPickup;
    DrawBuffer[0].mClearEnable = savedEnable[0];
    DrawBuffer[1].mClearEnable = savedEnable[1];
}

// The object file's name is kept apart from the trigger file that named it, which the level's end frees.
TEST_F(CTrigTest, TheWaterCommandsSwitchTheWaterTint) {
    struct SRow {
        const char* mName;
        STrgList mList;
        uint8_t mBefore, mAfter;
    };
    const SRow rows[] = {
        {"on", STrgList().Op(102), 0, 1},
        {"off", STrgList().Op(103), 1, 0},
        {"on, then off", STrgList().Op(102).Op(103), 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        WaterEffectFlag = row.mBefore;
        STrgFile f;
        f.mNodes = {Trg_AutoExec(row.mList)};
        ASSERT_TRUE(Load(f));
        EXPECT_EQ(WaterEffectFlag, row.mAfter);
        Trig_FreeTriggerFile();
    }
    WaterEffectFlag = 0;
}

TEST_F(CTrigTest, TheObjectFileNameOutlivesItsTriggerFile) {
    STrgFile f;
    f.mNodes = {Trg_AutoExec(STrgList().Op(142).S("demoanim"))};  // SetObjFile
    ASSERT_TRUE(Load(f));
    ASSERT_NE(ObjFileName, nullptr);
    EXPECT_STREQ(ObjFileName, "demoanim");
    EXPECT_FALSE(ObjFileName >= reinterpret_cast<const char*>(TrigFile) &&
                 ObjFileName < reinterpret_cast<const char*>(TrigFile) + TrigFileSize);
    Trig_FreeTriggerFile();
    EXPECT_EQ(ObjFileName, nullptr);
    EXPECT_EQ(ObjFileRegion, -1);
}

TEST_F(CTrigTest, SpoolInSkipsExactlyTheModelFilesSkipLibNames) {
    const std::string longName(63, 'm');
    struct SRow {
        std::string mName;
        std::string mList;
        bool mSkipped;
    } const rows[] = {
        {"Prop", "room\r\nPROP\tbarrel\n", true},  // words in any case, at CR, LF, tab and space
        {"prop", "props pro\r\n", false},           // only a whole word names the file
        {"prop", "", false},                        // an empty list names nothing
        {longName, longName + "m", false},          // a longer word is not the name
        {"prop", std::string("prop\0x", 6), false}, // nor is a word with a NUL in it
        {"prop", std::string("x\0 prop", 7), true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName + " in \"" + row.mList + "\"");
        Mount({{"SkipLib.txt", ByteVec(row.mList.begin(), row.mList.end())}});
        STrgFile f;
        f.mNodes = {Trg_AutoExec(STrgList().Op(126).S(row.mName))};
        FileName[0] = 0;
        ASSERT_TRUE(Load(f));  // its start-up list runs at load
        // A load that is not skipped opens the model file after the list.
        EXPECT_EQ(std::string(FileName) == "SkipLib.txt", row.mSkipped) << FileName;
        Trig_FreeTriggerFile();
    }
}

// The trigger commands reach the front end only through the calls it installed; with none they do nothing.
TEST_F(CTrigTest, TheFrontEndsCallsGoThroughTheHooksItInstalled) {
    EXPECT_EQ(FrontCalls.mpStoreRestartName, &Front_StoreRestartName);  // as the start-up installs them
    EXPECT_EQ(FrontCalls.mpPlaySceneMovie, &Front_PlaySceneMovie);
    EXPECT_EQ(FrontCalls.mpSetTimeAttackComplete, &Training_SetTimeAttackComplete);
    const SFrontCalls saved = FrontCalls;
    static int32_t Scene;
    Scene = -1;
    FrontCalls = {nullptr, [](int32_t scene) { Scene = scene; }, [] { Stub_Record("won"); }};
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({}, 1, STrgList().Op(150).Op(190).W(7))};
    ASSERT_TRUE(Load(f));
    Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    EXPECT_EQ(Count("won"), 1u);
    EXPECT_EQ(Scene, 7);
    FrontCalls = {};
    Scene = -1;
    Trig_ExecuteCommandList(Trig_FindCommandPoint(0)->mpList, 0, 0);
    EXPECT_EQ(Count("won"), 1u);
    EXPECT_EQ(Scene, -1);
    EXPECT_EQ(Count("Training_SetTimeAttackComplete"), 0u);
    EXPECT_TRUE(Traced("RunCinema(7)"));
    FrontCalls = saved;
}

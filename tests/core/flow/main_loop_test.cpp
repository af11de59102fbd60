// The level loop: the order of one frame, pacing on the 60 Hz tick, and how a level ends.
#include "core/input/pad.h"
#include "core/sound/ambient.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/text.h"
#include "render/wibble.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/trg_writer.h"
#include "world/camera.h"
#include "world/trig.h"

namespace {
CManualTimer* Clock = nullptr;
int SlowFramesLeft = 0;

// Makes a frame take longer than a tick (40 ms of the manual clock inside the draw).
void SlowFrameHook(const char* pName) {
    if (SlowFramesLeft > 0 && std::strcmp(pName, "Panel_Display") == 0) {
        --SlowFramesLeft;
        Clock->Advance(40);
    }
}

// An item that records its update under the name of its list, so the order of the list updates shows.
class CSpyItem : public CItem {
public:
    explicit CSpyItem(const char* pName) : mpName(pName) {}
    void Update() override { Stub_Record(mpName); }
    const char* mpName;
};

// Adds a spy to the list behind its head, which stays the hero or the camera that the loop expects.
void AddSpy(CItem** ppList, const char* pName) {
    CItem* pHead = *ppList;
    (new CSpyItem(pName))->AddToList(ppList);
    if (pHead) {
        pHead->RemoveFromList(ppList);
        pHead->AddToList(ppList);
    }
}

// Effect bits that name the bit passes in the log: the controller's update notes the update pass and
// makes a dead bit, whose deletion notes the reap; the self-drawing bit notes the draw.
class CReapSpyBit : public CNonRenderedBit {
public:
    CReapSpyBit() { mDead = 1; }
    ~CReapSpyBit() override { Stub_Record("Bit_Reap"); }
};
class CUpdateSpyBit : public CNonRenderedBit {
public:
    void Update() override {
        Stub_Record("Bit_UpdateAll");
        new CReapSpyBit;
    }
};
class CDrawSpyBit : public CSpecialDisplayBit {
public:
    void Draw() override { Stub_Record("Bit_Display"); }
};
void AddBitSpies() {
    (new CUpdateSpyBit)->mProtected = 1;
    (new CDrawSpyBit)->mProtected = 1;
}

// A suspended item near the hero, and whether it was back in its list when the effect bits updated.
CItem* ResumeSpy = nullptr;
bool ResumedBeforeBits = false;

// A trigger zone whose command list records a placeholder call; the hook checks the touch cycle around
// the hero's update and touches the zone during a later list's update.
constexpr uint32_t ZONE_ID = 0x1234;
SCommandPoint* Zone = nullptr;
bool ZoneClearedBeforeHero = false, ZoneRearmedAfterHero = false;
void LoadZoneFile() {
    STrgFile f;
    f.mNodes = {Trg_CommandPoint({}, ZONE_ID, STrgList().Op(150))};  // TimeAttackComplete
    ASSERT_TRUE(Trig_LoadTriggerImage("zone.trg", Trg_WriteFile(f)));
    Zone = CommandPointList;
    ASSERT_NE(Zone, nullptr);
    Zone->mTouched = Zone->mTriggered = 1;  // left from a frame before
}
void UnloadZoneFile() {
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();
    Zone = nullptr;
}
void ZoneHook(const char* pName) {
    if (!Zone) return;
    if (std::strcmp(pName, "Update(MechList)") == 0) ZoneClearedBeforeHero = !Zone->mTouched && Zone->mTriggered;
    if (std::strcmp(pName, "Update(PowerUpList)") == 0) {
        ZoneRearmedAfterHero = !Zone->mTriggered;
        Trig_TriggerCommandPoint(ZONE_ID);
    }
}

// Whether a draw frame was open at each recorded call.
std::vector<bool> FrameOpenAt;
// The view's projection distance when the frame's first and second world draws ran: the frame set-up
// comes between them.
int32_t HAtPanel = -1, HAtMarker = -1;
void FrameStateHook(const char* pName) {
    FrameOpenAt.push_back(PCRender_InFrame());
    ZoneHook(pName);
    if (std::strcmp(pName, "Panel_Display") == 0) HAtPanel = RenderView.mProjectionDistance;
    if (std::strcmp(pName, "Bit_Display") == 0) HAtMarker = RenderView.mProjectionDistance;
    if (std::strcmp(pName, "Bit_UpdateAll") == 0)
        ResumedBeforeBits = MiscList == ResumeSpy && !(ResumeSpy->mItemFlags & CItem::ITEMFLAG_SUSPENDED);
}

void KillHeroHook(const char* pName) {
    if (std::strcmp(pName, "Bit_Display") == 0 && MechList) MechList->mItemFlags |= CItem::ITEMFLAG_DEAD;
}
}  // namespace

class MainLoopTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        Clock = mpClock;
        IPlatWindow& win = Plat_Window();
        ASSERT_TRUE(win.RegisterClass("Vantor PC", Win_WndProc));
        MainWindow = win.CreateWindow("Vantor PC", "Vantor PC", 0, 0, 640, 480);
        ASSERT_NE(MainWindow, 0u);
        Sys_InitDisplay();
        PCTimer_Init();
        Front_StartLevel(&GameState, 0);  // a hero and a camera
        Bit_Init();
        AddBitSpies();
    }
    void TearDown() override {
        // A frame a test drew and left open would keep the next device's scene from beginning; it
        // ends while its polygons' draw buffer is still there.
        if (PCRender_InFrame()) PCRender_EndFrame(0);
        Stub_SetHook(nullptr);
        ScreenWipe = {};
        WaterEffectFlag = 0;
        for (CBit** ppList : {&NonRenderedBitList, &SpecialDisplayList})
            while (*ppList)
                delete *ppList;
        Bit_DeleteDisplayTable();
        Sys_FreeDrawBuffers();
        CSpineTest::TearDown();
    }
};

TEST_F(MainLoopTest, FrameOrder) {
    if (PCRender_InFrame()) PCRender_EndFrame(0);
    FrameOpenAt.clear();
    Stub_SetHook(FrameStateHook);
    RenderView.mProjectionDistance = 0;
    RenderView.mZoom = 0;
    Plat_SetFrameLimit(1);
    // A slot font whose character map follows the pad's button configuration, and a timed message.
    CFont* pFont = new CFont;
    pFont->mNumGlyphs = 39;
    FontSlots[0] = pFont;
    Pads[0].mButtonConfig[1] = 0x400;
    STextMessage* pMessage = Text_AddMessage("LEVEL", 10, 20, 120);
    TextAlign = 0;
    struct SSpied {
        CItem** mppList;
        const char* mpName;
    };
    const SSpied spied[] = {
        {&MechList, "Update(MechList)"},
        {&CameraList, "Update(CameraList)"},
        {&BaddyList, "Update(BaddyList)"},
        {&ControlBaddyList, "Update(ControlBaddyList)"},
        {&BackgroundList, "Update(BackgroundList)"},
        {&EnvironmentalObjectList, "Update(EnvironmentalObjectList)"},
        {&PowerUpList, "Update(PowerUpList)"},
        {&BulletList, "Update(BulletList)"},
        {&MiscList, "Update(MiscList)"},
    };
    for (const SSpied& spy : spied)
        AddSpy(spy.mppList, spy.mpName);
    ResumeSpy = new CSpyItem("Update(resumed)");
    ResumeSpy->AddToList(&MiscList);
    ResumeSpy->Suspend(&MiscList);
    ResumedBeforeBits = false;
    LoadZoneFile();
    FrameOpenAt.clear();
    ZoneClearedBeforeHero = ZoneRearmedAfterHero = false;
    AmbientLastTick = 0xABCD;
    Pads[0].mButtons[3].mPressed = 1;  // a latch left from before the level: the level's pad reset clears it
    WaterEffectFlag = 1;               // left on by the level before
    ScreenWipe = {};
    Stub_StartRecording();
    Main_LevelLoop();
    EXPECT_EQ(EndCode, ENDCODE_LEAVE);
    EXPECT_EQ(WaterEffectFlag, 0);
    // The level's one wipe started at 8 units a frame and took its first step in the frame's draw.
    EXPECT_EQ(ScreenWipe.mRunning, 1);
    EXPECT_EQ(ScreenWipe.mExtent, 8);
    EXPECT_EQ(ScreenWipe.mSpeed, (8 << 12) + 3072);
    EXPECT_TRUE(ResumedBeforeBits);
    EXPECT_EQ(Pads[0].mButtons[3].mPressed, 0);
    // The character maps were rebuilt, the message aged (by 2 at its first update) and was drawn.
    EXPECT_EQ(pFont->mCharMap[0xA6], 23);
    EXPECT_EQ(pMessage->mAge, 2u);
    EXPECT_EQ(TextAlign, 1);
    Text_ClearAll();
    Font_UnloadAll();
    Pads[0] = {};
    const std::vector<std::string> expected = {
        // the draw frame opens; the pads are reset; the box wipe starts
        // Main_Update: the pad poll reads the menu pointer
        "PcMenu_ReadMouse",
        "Update(MechList)",
        "Update(PowerUpList)",
        "Update(BulletList)",
        "Update(MiscList)",
        "Update(EnvironmentalObjectList)",
        "Update(BackgroundList)",
        "Update(BaddyList)",
        "Update(ControlBaddyList)",
        "Bit_UpdateAll",
        "Bit_Reap",
        "Fx_ShatterNewFrame",
        // the pending trigger lists: the zone's list touched during the power-ups' update
        "Training_SetTimeAttackComplete",
        "Pause_Update",
        // Main_Draw
        "Update(CameraList)",
        "Panel_Display",
        // the hero's reticle, drawn only in target mode
        // the bit lists, in the display table's order; the self-drawing bits last
        "Bit_Display",
        "Pause_DrawMenus",
    };
    EXPECT_EQ(Stub_Log(), expected);
    // Touched flags are cleared just before the hero's update and the untouched point re-armed after it.
    EXPECT_TRUE(ZoneClearedBeforeHero);
    EXPECT_TRUE(ZoneRearmedAfterHero);
    UnloadZoneFile();
    // The frame set the view up after the panel, with the camera's zoom: the default projection distance,
    // and the camera's published orientation transposed.
    EXPECT_EQ(HAtPanel, 0);
    EXPECT_EQ(HAtMarker, 276);
    EXPECT_EQ(RenderView.mZoom, DCRENDER_DEFAULT_ZOOM);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(ViewPoint.mWorldToCamera.m[r][c], CameraMatrix.m[c][r]);
    // The ambient sequencer ran in the frame (it follows the tick), and the level's end stopped the sounds.
    EXPECT_NE(AmbientLastTick, 0xABCDu);
    EXPECT_LE(AmbientLastTick, TickCount.load());
    EXPECT_EQ(VoiceCount, 0);
    // The draw frame is open from the level's start to the end of its frame, and only then.
    ASSERT_EQ(FrameOpenAt.size(), expected.size());
    auto at = [&](const char* pName) {
        return size_t(std::find(expected.begin(), expected.end(), pName) - expected.begin());
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(FrameOpenAt[i], i >= at("PcMenu_ReadMouse")) << expected[i];
    // The level's end stopped speech, which starts the gap after a line.
    EXPECT_EQ(SpeechGap.load(), SPEECH_GAP_TICKS);
    EXPECT_EQ(SpeechIdle.load(), 1);
}

TEST_F(MainLoopTest, PausedFrameSkipsTheWorld) {
    GamePaused = 1;
    Plat_SetFrameLimit(1);
    AddSpy(&MechList, "Update(MechList)");
    AddSpy(&CameraList, "Update(CameraList)");
    LoadZoneFile();
    Stub_StartRecording();
    Main_LevelLoop();
    EXPECT_EQ(Zone->mTouched, 1);  // no touch cycle while paused
    EXPECT_EQ(Zone->mTriggered, 1);
    UnloadZoneFile();
    EXPECT_EQ(Count("Bit_UpdateAll"), 0u);
    EXPECT_EQ(Count("Pause_Update"), 1u);
    EXPECT_EQ(Count("Pause_DrawEmblem"), 1u);
    EXPECT_EQ(Count("Update(MechList)"), 0u);
    EXPECT_EQ(Count("Update(CameraList)"), 1u);  // the cameras move in the draw pass
}

TEST_F(MainLoopTest, TheScreenFadeStepsInUnpausedFramesOnly) {
    // A fade of red over 255 frames loses exactly 1.0 of red a frame.
    Screen_StartFade(255, 0, 0, 255, 0, 0);
    GamePaused = 1;
    Main_Update();
    EXPECT_EQ(ScreenFade.mFramesLeft, 255);
    EXPECT_EQ(ScreenFade.mRed, 255u << 16);
    GamePaused = 0;
    Main_Update();
    EXPECT_EQ(ScreenFade.mFramesLeft, 254);
    EXPECT_EQ(ScreenFade.mRed, 254u << 16);
    Screen_ResetFade();
}

TEST_F(MainLoopTest, AtMostOneFramePerTick) {
    Plat_SetFrameLimit(100);
    PadIdlePolls = 0;
    Main_LevelLoop();
    EXPECT_EQ(Count("PcMenu_ReadMouse"), 100u);
    EXPECT_EQ(PadIdlePolls.load(), 100);  // one pad poll a frame, without input
    // One tick waited at the start, then one per frame.
    EXPECT_EQ(TickCount.load(), 101u);
    EXPECT_EQ(FrameCount, 100u);
    EXPECT_EQ(LevelFrameCount, 100u);
}

TEST_F(MainLoopTest, SlowFramesAreNotWaitedFor) {
    SlowFramesLeft = 10;
    Stub_SetHook(SlowFrameHook);
    Plat_SetFrameLimit(10);
    uint64_t start = mpClock->NowMs();
    Main_LevelLoop();
    // Ten frames of 40 ms each: no tick waits besides the one at the start.
    EXPECT_LE(mpClock->NowMs() - start, 10 * 40 + 32u);
}

TEST_F(MainLoopTest, DeadHeroEndsTheLevelWithCodeTwo) {
    Stub_SetHook(KillHeroHook);
    Plat_SetFrameLimit(50);
    Main_LevelLoop();
    EXPECT_EQ(EndCode, ENDCODE_DIED);
    EXPECT_EQ(Count("PcMenu_ReadMouse"), 1u);
}

TEST_F(MainLoopTest, AWindowClosedBeforeTheLevelDrawsNoFrame) {
    // The save question before the level ended because the window went away.
    WinQuitSeen = true;
    Stub_StartRecording();
    Main_LevelLoop();
    EXPECT_EQ(EndCode, ENDCODE_LEAVE);
    EXPECT_FALSE(PCRender_InFrame());
    EXPECT_EQ(Count("PcMenu_ReadMouse"), 0u);
    WinQuitSeen = false;
}

TEST_F(MainLoopTest, ReturnToTitleLeavesAtOnce) {
    ReturnToTitle = 1;
    ClearColourPickup = 0;
    ClearColourHandedOn = 5;
    FogColour = 0;
    Wibble_SetFog(0, 100, 64);
    Stub_StartRecording();
    Main_LevelLoop();
    EXPECT_EQ(EndCode, ENDCODE_LEAVE);
    EXPECT_EQ(Count("PcMenu_ReadMouse"), 0u);
    // The front end's white fog: 6000 to 8048, handed to the back end a hundred times farther away.
    EXPECT_EQ(FogStart, 6000);
    EXPECT_EQ(FogEnd, 8048);
    EXPECT_EQ(FogWhiteFade, 1);
    EXPECT_EQ(PCFogStart, 600000.0f);
    EXPECT_EQ(PCFogColour, 0x00FFFFFFu);
    EXPECT_EQ(ClearColourPickup, 1);
}

TEST_F(MainLoopTest, LevelStartRebasesTheTick) {
    mpClock->Advance(16 * 1000);
    uint32_t gameTicks = GameTicks.load();
    Plat_SetFrameLimit(5);
    Main_LevelLoop();
    EXPECT_EQ(TickCount.load(), 6u);
    EXPECT_EQ(GameTicks.load(), gameTicks + 6);  // no burst of the 960 ticks since start
}

TEST_F(MainLoopTest, F12ClosesTheWindowAndLeavesTheLevel) {
    Plat_Window().PostMessage(MainWindow, PLATMSG_KEYDOWN, PLATKEY_F12, 0);
    Main_LevelLoop();
    EXPECT_EQ(EndCode, ENDCODE_LEAVE);
    EXPECT_TRUE(WinQuitSeen);
    EXPECT_FALSE(Plat_Window().IsWindow(MainWindow));
    EXPECT_EQ(Win_PumpMessages(), -1);
}

namespace {
void AfterWorldSpy(CItem* pItem) { Stub_Record(static_cast<CSpyItem*>(pItem)->mpName); }
}  // namespace

// Every object of BaddyList is offered, in list order, to the draws after the world of its type: after the
// frame's world draws, before the effects. With no draw of its type an object is left alone.
TEST_F(MainLoopTest, TheDrawsAfterTheWorldRunForTheirTypes) {
    const SAfterWorldDraws saved = AfterWorldDraws;
    AfterWorldDraws = {};
    GamePaused = 1;  // no list updates: the log holds the frame's draws
    for (const auto& [type, pName] : {std::pair<uint16_t, const char*>{900, "AfterWorld(first)"},
                                      {901, "AfterWorld(none)"},
                                      {900, "AfterWorld(last)"}}) {
        CItem* pSpy = new CSpyItem(pName);
        pSpy->mType = type;
        pSpy->AddToList(&BaddyList);  // at the head: the last made is offered first
    }
    Stub_StartRecording();
    Main_Draw();  // nothing on the list: nothing drawn after the world
    EXPECT_EQ(Count("AfterWorld(first)") + Count("AfterWorld(none)") + Count("AfterWorld(last)"), 0u);
    ASSERT_TRUE(DCRender_AddAfterWorldDraw(900, AfterWorldSpy));
    Stub_StartRecording();
    Main_Draw();
    const std::vector<std::string> log = Stub_Log();
    AfterWorldDraws = saved;
    const std::vector<std::string> drawn = {"Panel_Display", "AfterWorld(last)", "AfterWorld(first)", "Bit_Display"};
    std::vector<std::string> seen;
    for (const std::string& call : log)
        if (std::find(drawn.begin(), drawn.end(), call) != drawn.end() || call == "AfterWorld(none)")
            seen.push_back(call);
    EXPECT_EQ(seen, drawn);
}

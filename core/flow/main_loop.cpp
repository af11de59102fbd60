// The level loop: one frame per pass, update, ambient sound, draw, pacing on the 60 Hz tick.
#include "bosses/bosses.h"
#include "core/flow/main.h"
#include "core/input/pad.h"
#include "core/sound/ambient.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/system/winshell.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "enemies/chopper/chopper.h"
#include "enemies/enemies.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "render/wibble.h"
#include "world/camera.h"
#include "world/base/item.h"
#include "world/base/object_types.h"
#include "world/trig.h"

uint32_t FrameCount = 0;
uint32_t LevelFrameCount = 0;

namespace {
constexpr uint32_t DEMO_SEED = 0x12a6cc58;

CCamera* FirstCamera() { return static_cast<CCamera*>(CameraList); }

void DrawClassExtras() {
    for (CItem* p = ControlBaddyList; p; p = p->Next()) {
        if (p->mType == SEARCHLIGHT || p->mType == SNIPERTARGET) Chopper_Render(p);
    }
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p->mType == CHOPPERTARGET)
            Chopper_Render(p);
        else
            DCRender_DrawAfterWorld(p);  // the bosses' arms and tail
    }
}
}  // namespace

void Main_Update() {
    ++FrameCount;
    ++LevelFrameCount;
    Pad_Poll();
    if (!GamePaused.load() && !TrainingEndActive.load() && !WorldFrozen) {
        Screen_UpdateFade();
        Trig_ClearTouched();
        Item_UpdateList(&MechList);
        Trig_RearmCommandPoints();
        // By address: an update may delete the head of a later list.
        for (CItem** ppList : {&PowerUpList, &BulletList, &MiscList, &EnvironmentalObjectList, &BackgroundList,
                               &BaddyList, &ControlBaddyList})
            Item_UpdateList(ppList);
        Item_ResumeSuspended();
        Bit_UpdateAll();
        Bit_Reap();
    }
    Fx_ShatterNewFrame();
    Trig_ExecutePendingLists();
    if (CPlayer* pHero = Hero_Get(); CutSceneSkipped && pHero) pHero->EndSkippedCutScene();
    if (CPlayer* pHero = Hero_Get(); RespawnRequested && pHero) pHero->Respawn();
    Pause_Update();
    if (TrainingResultShown) Score_UpdateTrainingEnd();
    Text_UpdateMessages();
    if (CCamera* pCam = FirstCamera(); pCam && pCam->mMode == CAMMODE_FREE) pCam->SetMode(CAMMODE_FOLLOW);
}

void Main_Draw() {
    // The cameras move in the draw pass, after every other object has moved.
    Item_UpdateList(&CameraList);
    if (CCamera* pCam = FirstCamera()) RenderView.mZoom = uint16_t(pCam->GetZoom());
    Screen_DrawBoxWipe();
    Panel_Display();
    uint8_t* pOrderingTable = CurrentDrawBuffer < 0 ? nullptr : DrawBuffer[CurrentDrawBuffer].mpOrderingTable;
    DCRender_SetupFrame(&ViewPoint, &RenderView, pOrderingTable);
    DCRender_DrawBackgrounds(BackgroundList);

    if (ExplosionTrackerCount != 0) PreProcessWibblyTextures(GrenadeExplosionRegion);
    if (ActiveDomeRing) {
        if (ActiveDomeRing->mFire) {
            PreProcessWibblyTextures(FireRingRegion);
            DCRender_PreProcessColourPulses(FireRingRegion);
        } else {
            PreProcessWibblyTextures(RingRegion);
        }
    }
    if (XenBurnCount != 0) {
        PreProcessWibblyTextures(XenBurnRegion);
        DCRender_PreProcessColourPulses(XenBurnRegion);
    }
    if (WebDomeCount != 0) {
        PreProcessWibblyTextures(FireDomeRegion);
        DCRender_PreProcessColourPulses(FireDomeRegion);
    }

    Screen_DrawTargetMarker();
    Screen_DrawWorldMarker();
    Text_DrawMessages();
    if (TrainingResultShown) Score_DrawTrainingResult();

    DCRender_DrawItemList(EnviroList);
    DCRender_DrawItemList(EnvironmentalObjectList);
    Ambient_Update();
    DCRender_DrawItemList(MechList);
    if (PhantazeAbsent) BodyPartsPass = 1;
    DCRender_DrawItemList(VantorAdditionalBodyPartsList);
    BodyPartsPass = 0;
    if (CPlayer* pHero = Hero_Get()) pHero->DrawTargetReticle();
    DCRender_DrawItemList(MiscellaneousRenderingList);
    DCRender_DrawItemList(BaddyList);
    DrawClassExtras();
    DCRender_DrawItemList(PowerUpList);
    DCRender_DrawItemList(MiscList);
    DCRender_DrawItemList(BulletList);

    Hud_DrawWaterTint();
    DCRender_DrawLetterbox();
    Ambient_Update();
    Bit_Display();
    if (GamePaused.load()) Pause_DrawEmblem();
    Pause_DrawMenus();
    Screen_DrawFade();
}

void Main_LevelLoop() {
    // The window was closed while a screen before the level waited (the save question): no frame is drawn.
    if (WinQuitSeen.load()) {
        EndCode = ENDCODE_LEAVE;
        return;
    }
    Font_RebuildCharMaps();
    LevelRunning = 1;
    Player_StoreStartPosition();
    PCRender_BeginFrame(3, -1);
    // The count restarts at 0 without the timer replaying the ticks since start-up in one burst.
    PCTimer_RebaseTicks(0);
    LevelFrameCount = 0;
    Pad_ResetAll();
    WaterEffectFlag = 0;
    FrameCount = 0;
    if (ReturnToTitle) {
        FogColour = 0xFFFFFF;
        Wibble_SetFog(0, 6000, 2048);
        ClearColour = 0;
        Sys_SetClearColour();
        EndCode = ENDCODE_LEAVE;
        return;
    }
    EndCode = ENDCODE_RUNNING;
    if (DemoPlay) Rand_Seed(DEMO_SEED);  // a demo replays the same random sequence
    Utils_WaitTicks(1);
    Screen_StartBoxWipe(8);

    while (EndCode == ENDCODE_RUNNING) {
        uint32_t frameStart = TickCount.load();
        Sys_BeginDrawBuffer();
        Main_SetPolyBufferLimit();
        Main_Update();
        if (EndCode != ENDCODE_RUNNING) break;
        Ambient_Update();
        Main_Draw();
        if (TickCount.load() == frameStart) Utils_WaitTicks(1);  // at most one frame per tick
        TickCallbackOn = 0;                                      // the timer thread stops serving speech
        Sys_Assert(!(PrimCursor && PolyBufferEnd && PrimCursor > PolyBufferEnd), "Undetected Poly Buffer Overflow");
        Sys_EndDrawBuffer();
        Speech_Update();
        TickCallbackOn = 1;
        PCRender_EndFrame(1);
        if (MechList && MechList->IsDead()) EndCode = ENDCODE_DIED;
        // Closing the window (F12, the window manager, the run limit) leaves the level for the front
        // end, which then quits.
        if (EndCode == ENDCODE_RUNNING && Win_PumpMessages() == -1) EndCode = ENDCODE_LEAVE;
    }

    ClearColour = 0;
    Sys_SetClearColour();
    if (PCRender_InFrame()) PCRender_EndFrame(1);
    Spool_Poll();
    OTPushback = 1;
    if (EndCode == ENDCODE_COMPLETE) Front_StoreRestartName();
    DCSFX_StopAll();
    Speech_Stop();
}

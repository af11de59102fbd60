// Start-up in dependency order, the level cleanups and the shutdown of the services.
#include "bosses/bosses.h"

#include <string_view>

#include "core/flow/init.h"
#include "D3d/dxinit.h"
#include "bosses/bosses.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/flow/main.h"
#include "core/flow/module_table.h"
#include "core/input/pad.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/movie/movie.h"
#include "core/probe/utils_probe.h"
#include "core/save/card.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/services.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "enemies/enemies.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "frontend/menu.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/pcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "render/wibble.h"
#include "world/baddy.h"
#include "world/camera.h"
#include "world/objects/objects.h"
#include "world/coll.h"
#include "world/base/item.h"
#include "world/trig.h"
#include "world/world_services.h"
#include "world/zone.h"

namespace {
// Scratch areas of the effect draws and the model line check.
constexpr size_t SCRATCH_SIZE = BIT_SCRATCH_SIZE;
alignas(32) uint8_t ScratchArea0[SCRATCH_SIZE];
alignas(32) uint8_t ScratchArea1[SCRATCH_SIZE];

struct SResidentFile {
    const char* mpName;
    bool mSoftOnly;
};
constexpr SResidentFile ResidentFiles[] = {
    {"webdome2", false}, {"webdome3", false}, {"vantor", false}, {"bits", false}, {"vtArmor", false},
    {"shell_dc", false}, {"costarm", false},  {"items", false},  {"ring", false}, {"vtarmour", true},
};

void LoadResidentFiles() {
    for (const SResidentFile& f : ResidentFiles) {
        if (f.mSoftOnly && !SoftRenderMode) continue;
        int32_t region = Spool_PSX(f.mpName, 0);
        if (region < 0) continue;  // Spool_PSX reports it; the start-up goes on
        Spool_SetResident(region, true);
        std::string_view name = f.mpName;
        if (name == "vantor") {
            HeroRegion = uint8_t(region);
            Costume_SaveEnvColours(region);
        } else if (name == "vtArmor") {
            ArmourRegion = region;
        } else if (name == "items") {
            ItemsRegion = uint8_t(region);
        } else if (name == "ring") {
            RingRegion = region;
        }
    }
}

struct SNamedList {
    CItem** mppList;
    const char* mpName;
};
}  // namespace

namespace {
void StopStreams() {
    Speech_Stop();
    Movie_Stop();
}
}  // namespace

void Init_InstallOwners() {
    SoundServices = {Trig_GetLevelId, Utils_PositionalVolume};
    Effects_Install();
    Coll_Install();
    Zone_Install();
    Baddy_Install();
    Hero_Install();
    Objects_Install();
    Enemies_Install();
    Bosses_Install();
    Front_Install();
}

void Init_ConnectServices() {
    Module_SetTable(ModuleTable);
    ObjectType_SetTable(ObjectTypeTable);
    Init_InstallOwners();
    UpperServices.mpInitInput = PCPAD_Init;
    UpperServices.mpShutdownInput = PCPAD_Shutdown;
    UpperServices.mpStopStreams = StopStreams;
    TickService = Speech_TimerUpdate;
    WorldServices.mpFrameCount = &FrameCount;
    WorldServices.mpLevelFrameCount = &LevelFrameCount;
    CamLevelFrameCount = &LevelFrameCount;
    FxFrameCount = &FrameCount;
    FxLevelFrameCount = &LevelFrameCount;
    TrigFlow = {&EndCode, Init_ClearItemLists};
    FrontFlow = {&EndCode, &LevelFrameCount};
}

EInitResult Init_Startup() {
    Init_ConnectServices();
    if (!Sys_Init()) return INIT_NO_MEMORY;
    // Without its data the game stops here, before the card layer makes its save folder.
    if (!DataArchive) return INIT_NO_DATA;
    Bit_SetScratchAreas(ScratchArea0, ScratchArea1);
    HeapTable[0] = {WorkBuffer, WorkBuffer + 64};
    HeapTable[1] = {WorkBuffer + 64, WorkBuffer + SYS_WORKBUFFER_SIZE};
    Mem_Init();
    Sys_InitDisplay();
    PCRender_Init();
    File_Init();
    Card_Init();
    Pad_Init();
    Cam_Init();
    Spool_Init();
    DCSFX_Init();
    Movie_InitSound();
    Wibble_InitRender();
    Speech_Init();
    Init_ResetSwitches();
    Pack_Init();
    Palette_Init();
    Text_LoadFont("vt_fnt00.fnt", -1, -1, -1);
    Text_LoadFont("vt_fnt01.fnt", -1, -1, -1);
    Front_Init();
    Font_RebuildCharMaps();
    DCSFX_LoadGlobalBank("vantor.kat");
    RestartReached = 0;
    Bit_Init();
    uint32_t ticks = TickCount.load();
    LoadResidentFiles();
    Spool_Poll();
    // The tick holds still until 300 ticks after the resident files began loading have passed in real
    // time; the logo movies that follow cover that time.
    PCTimer_SetTicks(ticks + 300);
    Panel_Init();
    EndCode = 0;
    return INIT_OK;
}

void Init_LevelCleanup(int32_t kind) {
    Pad_StopRumble(0, 0);
    Pad_StopRumble(0, 1);
    DCSFX_ClearPause();
    Speech_Close();
    Movie_Stop();
    Init_ClearItemLists();
    Trig_ClearCommandPoints();
    if (pYesNoMenu) CMenu_DeleteZoomBox(pYesNoMenu);
    if (kind == CLEANUP_FINAL) {
        for (int32_t region = 0; region < MAXPSXS; ++region)
            Spool_SetResident(region, false);
        Costume_FreeEnvColours();
    }
    if (kind != CLEANUP_RESTART) {
        DCSFX_FreeLevelBank();
        DCSFX_ClearReverb();
        Spool_ClearNonResidentRegions();
        Trig_FreeTriggerFile();
        GameState.RestartName[0] = 0;
        Module_UnloadAll();
        Zone_ClearAll();
    }
    Trig_ClearRestartPoints();
    Screen_ResetFade();
    Panel_Init();
    static const int32_t Gravity[3] = {0, 0x8000, 0};  // 8 units per tick per tick
    Player_SetGravity(Gravity);
    LevelFrameCount = 0;
    Pad_ResetAll();
    SuspendDistance = 13000;
    Speech_Open();
}

void Init_DeleteListMembers(CItem** ppList) {
    // The walk moves past any member a destructor deletes, the next one included.
    CItemWalk walk(*ppList);
    while (CItem* p = walk.Next())
        if (!(p->mItemFlags & CItem::ITEMFLAG_PROTECTED)) delete p;
}

void Init_ClearItemLists() {
    CItem** const cleared[] = {&MechList,       &CameraList,  &BaddyList,  &ControlBaddyList, &EnvironmentalObjectList,
                               &BackgroundList, &PowerUpList, &BulletList, &SuspendedList,    &MiscList,
                               &WebList};
    for (CItem** ppList : cleared)
        Init_DeleteListMembers(ppList);

    const SNamedList checked[] = {
        {&MechList, "MechList"},
        {&CameraList, "CameraList"},
        {&BaddyList, "BaddyList"},
        {&ControlBaddyList, "ControlBaddyList"},
        {&BackgroundList, "BackgroundList"},
        {&EnvironmentalObjectList, "EnvironmentalObjectList"},
        {&PowerUpList, "PowerUpList"},
        {&BulletList, "BulletList"},
        {&SuspendedList, "SuspendedList"},
        {&MiscList, "MiscList"},
        {&WebList, "WebList"},
        {&VantorAdditionalBodyPartsList, "VantorAdditionalBodyPartsList"},
        {&MiscellaneousRenderingList, "MiscellaneousRenderingList"},
    };
    for (const SNamedList& l : checked)
        if (*l.mppList) Sys_Assert("Leftover protected members of %s", l.mpName);
    if (CWeapons) Sys_Assert("Left over CWeapons");
    Bit_DeleteAll();
    Text_ClearAll();
}

void Init_AtEnd() {
    Sys_Assert("\nStart of Init_AtEnd\n");
    Spool_Poll();
    Sys_Assert("1,");
    Utils_WaitTicks(1);
    TickCallbackOn = 0;  // the timer thread serves speech no more
    Sys_Assert("2,");
    SFX_Off();
    Sys_Assert("3,");
    Card_Exit();
    Sys_Assert("6,");
    Utils_WaitTicks(1);
    Sys_Assert("7,");
    PCRender_Shutdown();
    Sys_Assert("13a,");
    Sys_Shutdown();
    Sys_Assert("14,");
    Sys_Assert("17,");
    Sys_Assert("\nEnd of Init_AtEnd\n");
}

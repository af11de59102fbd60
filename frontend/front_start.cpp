// Both sides of a level: the level start from GameState, the reached restart point kept in the record,
// the unlocks derived from the completion counts, the save question and the target-practice rotation.
#include <cstdio>
#include <cstring>

#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/screen.h"
#include "frontend/front.h"
#include "frontend/front_internal.h"
#include "render/hud_draw.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "hero/player.h"
#include "render/text.h"
#include "world/camera.h"
#include "world/base/item.h"
#include "world/trig.h"

int32_t TargetPracticeOrder[TARGET_PRACTICE_LEVELS] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
int32_t TargetPracticeIndex = 0;

namespace {
constexpr size_t RESTART_NAME_MAX = sizeof GameState.RestartName - 1;  // 49 characters and the terminator
constexpr uint32_t RESTART_NAME_SKIP = 6;  // the name follows the position and six further bytes
constexpr int32_t BOX_WIPE_SPEED = 8;
constexpr uint8_t ALL_LEVELS_TWICE = 2;

void Notify(const char* pName) {
    if (FrontCallObserver) FrontCallObserver(pName);
}

bool IsTargetPractice(const char* pName) { return pName[0] && pName[1] == 'f' && pName[2] && pName[3] == '1'; }

// Picks the next sub-level of the target-practice mission into the record's level name.
void NextTargetPracticeLevel(SSaveGame* pState) {
    if (TargetPracticeIndex < 0 || TargetPracticeIndex >= TARGET_PRACTICE_LEVELS) {
        Sys_Assert("Bad TargetPracticeLevel");
        TargetPracticeIndex = 0;
    }
    const int32_t digit = TargetPracticeOrder[TargetPracticeIndex];
    std::snprintf(pState->LevelName, sizeof pState->LevelName, "lfa1%c_t", char('0' + digit % 10));
    pState->RestartName[0] = 0;
    if (++TargetPracticeIndex >= TARGET_PRACTICE_LEVELS) {
        TargetPracticeIndex = 0;
        Rand_Shuffle(TargetPracticeOrder, TARGET_PRACTICE_LEVELS);
    }
}

bool ValidRestartNode(uint16_t node) {
    return TrigFile && node < NumTrigNodes && Trig_GetNodeKind(node) == NODE_RESTARTPOINT;
}

bool AllCountsAtLeast(uint8_t least) {
    for (uint8_t count : GameState.LevelCounts)
        if (count < least) return false;
    return true;
}

uint8_t CountOf(const char* pLevel, const char* pMissing) {
    const int32_t i = Front_GetLevelIndex(pLevel);
    if (i < 0 || i >= NUMLEVELS) {
        Sys_Assert("%s", pMissing);
        return 0;
    }
    return GameState.LevelCounts[i];
}

// Sets a costume's bit; true when it was not set before.
bool Unlock(int32_t costume) {
    const uint32_t bit = 1u << costume;
    const bool fresh = (GameState.Costumes & bit) == 0;
    GameState.Costumes |= bit;
    return fresh;
}

struct SSaveQuestion {
    CMenu* mpMenu;
};

void DrawSaveQuestion(void* pContext) {
    auto* q = static_cast<SSaveQuestion*>(pContext);
    q->mpMenu->Draw();
    Text_SetAlign(0);
    Text_SetScale(256);
    Text_SetColour(77, 83, 105);
    HudBackEnd.mpPrint(256, 60, "save game progress ?");
}
}  // namespace

void Front_StartLevel(SSaveGame* pState, int32_t keepRestart) {
    Notify("Front_StartLevel");
    // The reached restart point belongs to the trigger file it was found in.
    const uint16_t reachedNode = RestartNode;
    char reachedLevel[sizeof pState->LevelName];
    Utils_CopyString(pState->LevelName, reachedLevel, int32_t(sizeof reachedLevel));

    if (IsTargetPractice(pState->LevelName)) NextTargetPracticeLevel(pState);

    if (const SLevelInfo* pLevel = Front_GetLevel(pState->LevelName)) {
        pState->Characters |= pLevel->CharacterMask;
        pState->Covers |= pLevel->CoverBit;
        if (ElsewhenContest && Utils_StringEqualNoCase(pState->LevelName, "l8a5_t")) pState->Characters |= 0x2000000;
    }

    char bank[5] = {};
    std::memcpy(bank, pState->LevelName, 4);
    DCSFX_FreeLevelBank();
    DCSFX_LoadLevelBank(bank);
    Player_SetLevelModuleHook(nullptr, 0);
    Trig_LoadTriggerFile(pState->LevelName);
    CPlayer* pHero = new CPlayer;

    if (keepRestart) {
        // A target-practice retry loads another sub-level, whose nodes the index does not name.
        if (Utils_StringEqualNoCase(reachedLevel, pState->LevelName) && ValidRestartNode(reachedNode))
            RestartNode = reachedNode;
    } else if (pState->RestartName[0]) {
        Trig_SetRestart(pState->RestartName);
    }

    if (pHero) new CCamera(pHero);
    DrawBuffer[0].mClearEnable = DrawBuffer[1].mClearEnable = 1;
    SpeechPriority = -1;  // any line may play
    Trig_ExecuteRestart();
    Front_StoreRestartName();
    // The restart list may have deleted every object (LoadNewTrg, KillEverything): the camera is looked
    // up again, never held across the list.
    if (CCamera* pCamera = Cam_Get()) pCamera->SetMode(CAMMODE_FOLLOW);
    Screen_StartBoxWipe(BOX_WIPE_SPEED);
}

void Front_StoreRestartName() {
    Notify("Front_StoreRestartName");
    char* pOut = GameState.RestartName;
    pOut[0] = 0;
    // With no restart node chosen there is no name to keep.
    if (!ValidRestartNode(RestartNode)) return;
    CVector pos;
    const uint8_t* pAfter = Trig_GetPosition(&pos, RestartNode);
    if (!pAfter) return;
    const size_t start = size_t(pAfter - TrigFile) + RESTART_NAME_SKIP;
    if (start >= TrigFileSize) return;
    const size_t avail = TrigFileSize - start;
    const char* pName = reinterpret_cast<const char*>(TrigFile + start);
    size_t n = 0;
    while (n < avail && n <= RESTART_NAME_MAX && pName[n])
        ++n;
    if (n > RESTART_NAME_MAX) {
        Sys_Assert("Too many chars in restart point name");
        n = RESTART_NAME_MAX;
    }
    std::memcpy(pOut, pName, n);
    pOut[n] = 0;
}

void Front_UpdateUnlocks() {
    Notify("Front_UpdateUnlocks");
    int32_t fresh = -1;
    if (AllCountsAtLeast(1)) {
        GameState.GameCompleted = 1;
        if (Unlock(2)) fresh = 2;
        GameState.Characters |= 0x1000000;
        if (GameState.Difficulty == 3 && Unlock(3)) fresh = 3;
    }
    if (GameState.Comics == 0xFFFFFFFF) Unlock(1);
    if (CountOf("l4a1_t", "Could not find l4a1_t ???")) Unlock(6);
    if (CountOf("l6a4_t", "Could not find l6a4_t ???")) Unlock(7);
    if (AllCountsAtLeast(ALL_LEVELS_TWICE) && Unlock(4)) fresh = 4;
    if (fresh >= 0) GameState.CurrentCostume = uint8_t(fresh);
}

void (*FrontSaveScreen)(int32_t* pFromGame, int32_t* pSaved) = Shell_SaveGame;

void Front_AskSaveProgress() {
    Notify("Front_AskSaveProgress");
    if (!pYesNoMenu) {
        Sys_Assert("NULL pYesNoMenu");
        return;
    }
    for (;;) {
        pYesNoMenu->SetSelected(1);
        pYesNoMenu->CreateZoomBox(0);
        SSaveQuestion q{pYesNoMenu};
        // The press that ended the level must not answer: accept waits for the jump button's release.
        bool jumpReleased = false;
        bool accepted = false;
        while (Front_ModalFrame(DrawSaveQuestion, &q)) {
            pYesNoMenu->Update();
            if (!Pads[0].mButtons[PADBTN_JUMP].mHeld) jumpReleased = true;
            if (!jumpReleased) continue;
            if (PcMenu_KeyPressed(MENUKEYS_ACCEPT | MENUKEY_JOY_START, true, true)) {
                accepted = true;
                break;
            }
        }
        const bool yes = accepted && pYesNoMenu->IsSelected("yes");
        if (accepted) {
            Front_ConsumePress(PADBTN_JUMP);
            Front_ConsumePress(PADBTN_START);
            Front_PlaySound(SND_ACCEPT);
            Utils_WaitTicks(1);
            ClearImage();
            Pad_Flush(nullptr);
        }
        pYesNoMenu->DeleteZoomBox();
        if (!yes) return;
        int32_t fromGame = 1, saved = 0;
        if (FrontSaveScreen) FrontSaveScreen(&fromGame, &saved);
        if (saved) return;
    }
}

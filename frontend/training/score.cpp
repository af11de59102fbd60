// The end of a training mission: the level frozen, the score placed in the mission's table, the initials
// of a new record typed, and the menu that retries, goes back to the training menu or to the main menu.
#include "core/input/pad.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "frontend/front.h"
#include "frontend/hud/panel.h"
#include "frontend/pcmenu.h"
#include "frontend/training/training.h"
#include "frontend/training/training_internal.h"
#include "hero/hero.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "world/camera.h"
#include "world/trig.h"

// Takes a training mission from its last frame to the player's choice of what comes next.
// Score_RecordTrainingResult freezes the world, places the score and builds the record box; after
// that Score_UpdateTrainingEnd handles input and Score_DrawTrainingResult draws. The two move
// through shared stages: the new record flash, the initials, then the menu. A choice removes the
// box and menu through EndResult and is then written as the end code.
CMenu* pTrainingEndMenu = nullptr;
int32_t TrainingResultShown = 0;

namespace {
constexpr int32_t ENDCODE_QUIT_TO_MENU = 7, ENDCODE_RETRY = 8, ENDCODE_QUIT_TO_TRAINING = 10;
constexpr int32_t NEW_RECORD_FRAMES = 50;

// With no place to write the code, the choice is dropped.
void SetEndCode(int32_t code) {
    if (FrontFlow.mpEndCode) *FrontFlow.mpEndCode = code;
}

// Null when the level has no row in the table; the callers then treat the score as points.
const STrainingMission* Mission() {
    return TrainingMissionIndex >= 0 && TrainingMissionIndex < TRAINING_MISSIONS
               ? &TrainingMissions[TrainingMissionIndex]
               : nullptr;
}

// Undoes the freeze and puts back the saved HUD state. The pointers must be nulled too: the next
// mission's end asserts on a leftover pRecordBox and builds a menu only when there is none.
void EndResult() {
    TrainingEndActive = 0;
    TrainingResultShown = 0;
    WorldFrozen = 0;
    HudEnabled = SavedHudEnabled;
    delete pRecordBox;
    pRecordBox = nullptr;
    CMenu_Delete(pTrainingEndMenu);
    pTrainingEndMenu = nullptr;
}
}  // namespace

void Score_RecordTrainingResult() {
    Text_ClearAll();
    Text_DeleteAllMessages();
    Bit_ClearTextBoxes();
    DCSFX_StopAll();
    Speech_Stop();

    TrainingEndActive = 1;
    TrainingResultShown = 1;
    WorldFrozen = 1;
    // Saved before HudEnabled is cleared, because EndResult restores it from here.
    SavedHudEnabled = HudEnabled;
    HudEnabled = 0;
    HudOffsetY = 0;
    if (CPlayer* pHero = Hero_Get()) {
        if (pHero->mInTargetMode) pHero->LeaveTargetMode();
        pHero->mVel.x = 0;
        pHero->mVel.z = 0;
    }
    Pad_StopRumble(0, 0);
    Pad_StopRumble(0, 1);

    TrainingMissionIndex = Training_FindMission(Trig_GetLevelId(), TrainingTimeLimit);
    const STrainingMission* pMission = Mission();
    if (!pMission) Sys_Assert("Training mission not found");
    if (pRecordBox) {
        Sys_Assert("pRecordBox not NULL");
        delete pRecordBox;
        pRecordBox = nullptr;
    }
    // A level missing from the table still shows its score, with no table to place it in.
    if (pMission) pRecordBox = new CRecordBox(120, 41, pMission);

    const int32_t units = pMission ? int32_t(pMission->ScoreUnits) : int32_t(SCORE_POINTS);
    // Nothing killed or collected, or points of zero or less, counts as no score: it takes no
    // place in the table and is drawn as "none". A time of 0 is not touched.
    if (((units == SCORE_KILLS || units == SCORE_ITEMS) && TrainingScore == 0) ||
        (units == SCORE_POINTS && TrainingScore <= 0))
        TrainingScore = TRAINING_NO_SCORE;
    TrainingResultKind = 0;
    TrainingNewRow = -1;
    // Leaving here keeps the kind at 0, which makes the drawing print the player's own score
    // beside the table, and no initials are asked for.
    if (TrainingScore == TRAINING_NO_SCORE || !pMission) return;

    TrainingNewRow = Training_PlaceScore(TrainingMissionIndex, TrainingScore, &TrainingResultKind);
    if (TrainingNewRow < 0) return;
    if (pRecordBox) pRecordBox->NameEntryOn(TrainingNewRow);
    // Only beating an existing best result flashes. The first result in an empty table also lands
    // in row 0, but with kind 1.
    if (TrainingResultKind == 2 && TrainingNewRow == 0) NewRecordBlink = NEW_RECORD_FRAMES;
}

void Score_UpdateTrainingEnd() {
    if (CCamera* pCam = Cam_Get()) pCam->mCamAngles.y = int16_t(pCam->mCamAngles.y + 24);
    // The count is lowered in Score_DrawTrainingResult, so input stays blocked until enough frames
    // have been drawn.
    if (NewRecordBlink > 0) return;
    if (pRecordBox) {
        pRecordBox->EnterName();
        // No menu is built while initials are being typed, so the accept key ends the typing
        // before it can choose an entry.
        if (pRecordBox->mEnteringName) return;
    } else if (Mission()) {
        Sys_Assert("NULL pRecordBox");
    }
    if (!pTrainingEndMenu) {
        Text_SetScale(256);
        Front_UseNormalFont();
        pTrainingEndMenu = new CMenu(256, 184, 0, 256, 256, 16);
        if (!pTrainingEndMenu) return;
        pTrainingEndMenu->mSpacing = 14;
        pTrainingEndMenu->AddEntry("retry");
        pTrainingEndMenu->AddEntry("quit to training");
        pTrainingEndMenu->AddEntry("quit to main menu");
        pTrainingEndMenu->CreateZoomBox(0);
    }
    pTrainingEndMenu->Update();
    const bool accepted =
        PcMenu_ClickedSelected(*pTrainingEndMenu) || PcMenu_KeyPressed(MENUKEYS_ACCEPT | MENUKEY_JOY_START, true, true);
    if (!accepted) return;
    // The presses are used up before EndResult unfreezes the world, so code that reads the pad
    // afterwards does not act on them.
    Training_ConsumePress(TRAINING_PAD_JUMP);
    Training_ConsumePress(TRAINING_PAD_START);
    // The selection must be read before EndResult deletes the menu. Whatever is not one of the
    // first two entries leads to the main menu.
    const int32_t code = pTrainingEndMenu->IsSelected("retry")              ? ENDCODE_RETRY
                         : pTrainingEndMenu->IsSelected("quit to training") ? ENDCODE_QUIT_TO_TRAINING
                                                                            : ENDCODE_QUIT_TO_MENU;
    EndResult();
    SetEndCode(code);
}

void Score_DrawTrainingResult() {
    const STrainingMission* pMission = Mission();
    Text_SetAlign(0);
    if (pMission) {
        Text_SetColour(96, 96, 96);
        HudBackEnd.mpPrint(256, 29, pMission->Name);
    }
    if (NewRecordBlink > 0) {
        // From 50 the count first drops to 49: the text shows for 49 to 46 and is hidden for 45 to
        // 40, giving five flashes of four frames on and six off.
        --NewRecordBlink;
        if (NewRecordBlink % 10 > 5) {
            Front_UseNormalFont();
            Front_UseNormalFontColours();
            Text_SetAlign(0);
            HudBackEnd.mpPrint(256, 120, "new record !!!");
        }
        return;
    }
    if (pRecordBox) pRecordBox->Update();
    if (pTrainingEndMenu) pTrainingEndMenu->Draw();
    PcMenu_DrawCursor();
    // Kind 0 means the score is in no row, so it is printed on its own; a placed score already
    // shows in the record box.
    if (TrainingResultKind == 0) {
        Front_UseNormalFont();
        Front_UseNormalFontColours();
        Text_SetAlign(2);
        HudBackEnd.mpPrint(295, 155, "your score:");
        Text_SetAlign(1);
        if (TrainingScore == TRAINING_NO_SCORE)
            HudBackEnd.mpPrint(305, 155, "none");
        else
            Front_PrintScore(305, 155, TrainingScore, pMission ? int32_t(pMission->ScoreUnits) : int32_t(SCORE_POINTS));
        Text_SetAlign(0);
    }
}

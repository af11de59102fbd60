// The code module "training": the rules of each kind of mission on the HUD's clock, the score each ends
// with, and the hand-over to the result screen. The hero calls its update each frame.
#include <cstring>

#include "core/modules/module.h"
#include "core/save/savegame.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "frontend/front.h"
#include "frontend/training/training.h"
#include "frontend/training/training_internal.h"
#include "hero/hero.h"
#include "render/hud_draw.h"
#include "render/text.h"
#include "world/hud_state.h"
#include "world/trig.h"

// Plays out the rules of the current training mission and hands its score to the end screen.
// Training_Register notes the level and clears the state; from then on Training_Update picks one
// rule function by level id. That function starts the clock, watches for the end, and has
// TrainingScore set when it calls End. The kinds share the same Mission variables, since one level
// runs one kind. Outside signals merely set flags, which the rules read at their next update.
int32_t MissionLevelId = 0;
uint32_t MissionStart = 0;
uint8_t MissionStarted = 0;
uint8_t MissionEnding = 0;
uint32_t MissionEndTick = 0;
uint8_t MissionGoalReached = 0;
uint8_t SpeedCourseDone = 0;

namespace {
constexpr uint32_t SPEED_TICK_LIMIT = 36000;      // ten minutes
constexpr uint32_t ITEM_HUNT_TICK_LIMIT = 18000;  // five minutes
constexpr int32_t ITEM_HUNT_GOAL = 40;
constexpr uint32_t ITEM_HUNT_END_DELAY = 15, ZIP_LINE_END_DELAY = 30;
constexpr int32_t ZIP_LINE_COSTUME_SCORE = 7500;
constexpr uint32_t ZIP_LINE_COSTUME_BIT = 0x100;  // costume 8
constexpr int32_t SCORE_LINE_X = 348, SCORE_LINE_Y = 36;

uint32_t Now() { return GameTicks.load(); }

bool Alive(const CPlayer* pHero) { return pHero && pHero->mHealth > 0; }
// Holds back the start while the hero ignores input, so no mission time is lost before the player
// has control. A missing hero counts as unable to act.
bool MayAct(const CPlayer* pHero) { return pHero && pHero->mIgnoreInputFrames == 0; }

void StopClock() {
    CountdownRunning = 0;
    CountdownLastTicks = Now();
    CountdownShown = 0;
}

// TrainingScore must be set before this call, because Score_RecordTrainingResult reads it to place
// the result.
void End() {
    StopClock();
    Score_RecordTrainingResult();
}

// The missions that count down go by CountdownTicks and do not read MissionStart, so 1 is enough
// there; the ones that count up store a real tick in it.
void StartCountdown(uint32_t ticks) {
    CountdownShown = CountdownRunning = 1;
    CountdownTicks = ticks;
    CountdownLastTicks = Now();
    MissionStart = 1;
    MissionStarted = 1;
}

// The limit is in seconds and the clock in sixtieths: 60 becomes 3600. Without a limit the result
// is 0, which ends a countdown mission at the update after its start.
uint32_t LimitTicks() { return TrainingTimeLimit > 0 ? uint32_t(TrainingTimeLimit) * 60 : 0; }

void PrintScoreLine(const char* pText) {
    Text_SetScale(256);
    Text_SetAlign(1);
    HudBackEnd.mpPrint(SCORE_LINE_X, HudOffsetY + SCORE_LINE_Y, pText);
    Text_SetAlign(0);
}

// The zero test comes after the MissionStarted test, because a countdown that has not been set yet
// may also read 0. Death ends the mission early but keeps the kills made.
void TimeAttack(CPlayer* pHero) {
    if (pHero && pHero->mHealth <= 0) {
        TrainingScore = TrainingKills;
        End();
    } else if (!MissionStarted) {
        StartCountdown(LimitTicks());
    } else if (CountdownTicks == 0) {
        TrainingScore = TrainingKills;
        End();
    }
    char line[] = "Enemies killed: xx";
    // Index 16 is where "xx" begins. The line stops at 99, while the score keeps the full count.
    Training_TwoDigits(TrainingKills, line + 16);
    Text_SetAlign(0);
    HudBackEnd.mpPrint(256, 220, line);
}

// Counts up: CountdownRunning stays 0 and the time since MissionStart is written into
// CountdownTicks here.
void Survival(CPlayer* pHero) {
    if (!MissionStarted) {
        MissionGoalReached = 0;
        CountdownTicks = 0;
        CountdownShown = 1;
        if (!pHero) return;
        if (MayAct(pHero)) {
            MissionStart = Now();
            MissionStarted = 1;
            CountdownRunning = 0;
            CountdownLastTicks = Now();
        }
    } else if (Alive(pHero) && MayAct(pHero)) {
        // Written only while the hero lives and may act, so at death it still holds the last
        // living time, which becomes the score. A spell of ignored input just holds the display:
        // the time is a difference from MissionStart and jumps forward afterwards.
        CountdownTicks = Now() - MissionStart;
    }
    if ((pHero && pHero->mHealth <= 0) || MissionGoalReached) {
        TrainingScore = int32_t(CountdownTicks);
        End();
    }
}

void Speed(CPlayer* pHero) {
    if (!MissionStarted) {
        CountdownTicks = 0;
        CountdownShown = 1;
        CountdownRunning = 0;
        CountdownLastTicks = Now();
        // Cleared at each update until the start, so a signal that comes too early is dropped.
        MissionGoalReached = 0;
        SpeedCourseDone = 0;
        if (MayAct(pHero)) {
            MissionStart = Now();
            MissionStarted = 1;
        }
        return;
    }
    if (Alive(pHero) && MayAct(pHero)) {
        CountdownTicks = Now() - MissionStart;
        if (CountdownTicks > SPEED_TICK_LIMIT) {
            TrainingScore = TRAINING_NO_SCORE;
            End();
            return;
        }
    }
    // Tested before death, so finishing the course on the frame the hero dies still counts.
    // MissionGoalReached is a failure here, whereas in Survival it ends the mission with a score.
    if (SpeedCourseDone) {
        TrainingScore = int32_t(CountdownTicks);
        End();
    } else if ((pHero && pHero->mHealth <= 0) || MissionGoalReached) {
        TrainingScore = TRAINING_NO_SCORE;
        End();
    }
}

void TargetPractice(CPlayer* pHero) {
    // Copied at each update, so End needs no assignment of its own, and the last value stands if
    // the hero is gone.
    if (pHero) TrainingScore = pHero->mTargetScore;
    if (!MissionStarted) {
        // Always one minute; TrainingTimeLimit plays no part in this kind.
        if (MayAct(pHero)) StartCountdown(3600);
    } else if (CountdownTicks == 0) {
        End();
    }
    char line[] = "Score:    ";
    const int32_t score = pHero ? pHero->mTargetScore : TrainingScore;
    // The sign has its own column because Training_TwoDigits turns negative values into 0. A score
    // of -12 prints as "Score: -12".
    line[7] = score < 0 ? '-' : ' ';
    Training_TwoDigits(score < 0 ? -score : score, line + 8);
    PrintScoreLine(line);
}

void ItemHunt(CPlayer* pHero) {
    uint32_t elapsed = 0;
    if (!MissionStarted) {
        CountdownShown = 1;
        CountdownTicks = 0;
        CountdownRunning = 0;
        CountdownLastTicks = Now();
        if (MayAct(pHero)) {
            MissionStart = Now();
            MissionStarted = 1;
        }
    } else {
        elapsed = Now() - MissionStart;
        CountdownTicks = elapsed;
    }
    const int32_t items = pHero ? pHero->mPickupScore : 0;
    if (pHero && !MissionEnding) {
        // The goal is tested before health, so a fortieth item taken on the frame of death still
        // wins. The time is stored now, and the short delay before End adds nothing to it.
        if (items >= ITEM_HUNT_GOAL) {
            MissionEnding = 1;
            MissionEndTick = Now();
            TrainingScore = int32_t(elapsed);
        } else if (pHero->mHealth <= 0) {
            MissionEnding = 1;
            MissionEndTick = Now();
            TrainingScore = TRAINING_NO_SCORE;
        }
    }
    if (MissionEnding) {
        if (Now() - MissionEndTick > ITEM_HUNT_END_DELAY) End();
        return;
    }
    // Five minutes without the goal end the mission with no score.
    if (MissionStarted && items < ITEM_HUNT_GOAL && elapsed >= ITEM_HUNT_TICK_LIMIT) {
        TrainingScore = TRAINING_NO_SCORE;
        End();
    }
}

// The first node of kind 1 that stands at the origin: the zip-line level's costume reward.
void PulseCostumeNode() {
    for (uint32_t n = 0; n < NumTrigNodes; ++n) {
        if (Trig_GetNodeKind(uint16_t(n)) != 1) continue;
        CVector at;
        if (!Trig_GetPosition(&at, uint16_t(n))) continue;
        if (at.x == 0 && at.y == 0 && at.z == 0) {
            Trig_SendPulseToNode(uint16_t(n));
            return;
        }
    }
}

void ZipLine(CPlayer* pHero) {
    const int32_t items = pHero ? pHero->mPickupScore : 0;
    if (!MissionStarted) {
        if (MayAct(pHero)) StartCountdown(LimitTicks());
    } else if (CountdownTicks == 0) {
        TrainingScore = items;
        End();
    }
    // The costume is given in the middle of a run, for more than 7500 and not for exactly that.
    // Its bit in GameState.Costumes keeps the pulse from being sent again.
    if (items > ZIP_LINE_COSTUME_SCORE && !(GameState.Costumes & ZIP_LINE_COSTUME_BIT)) {
        PulseCostumeNode();
        GameState.Costumes |= ZIP_LINE_COSTUME_BIT;
    }
    char line[] = "Score: 00000";
    int32_t v = items < 0 ? 0 : items > 99999 ? 99999 : items;
    // Digits are filled in from the right, so 450 first gives "00450"; the next loop blanks the
    // leading zeros but leaves the last digit, so that 0 still shows.
    for (int32_t i = 11; i >= 7; --i, v /= 10)
        line[i] = char('0' + v % 10);
    for (int32_t i = 7; i < 11 && line[i] == '0'; ++i)
        line[i] = ' ';
    PrintScoreLine(line);
    // Death starts a delay of 30 ticks, and the items are read at its end, so points that arrive
    // in between still count. MissionEnding keeps the delay from being restarted at each update.
    if (pHero && pHero->mHealth <= 0 && !MissionEnding) {
        MissionEnding = 1;
        MissionEndTick = Now();
    }
    if (MissionEnding && Now() - MissionEndTick > ZIP_LINE_END_DELAY) {
        TrainingScore = items;
        End();
    }
}

// SpeedCourseDone is not among these; Speed clears it itself while waiting to start.
void ResetMission() {
    MissionStart = 0;
    MissionStarted = 0;
    MissionEnding = 0;
    MissionEndTick = 0;
    MissionGoalReached = 0;
}

intptr_t UpdateEntry(intptr_t, intptr_t) {
    Training_Update();
    return 0;
}
intptr_t SignalEntry(intptr_t, intptr_t) {
    Training_SignalComplete();
    return 0;
}
}  // namespace

// An id outside these ranges does nothing. Both zip-line missions share 0x1701 and differ only in
// TrainingTimeLimit.
void Training_Update() {
    CPlayer* pHero = Hero_Get();
    const int32_t id = MissionLevelId;
    if (id >= 0x901 && id <= 0x904)
        TimeAttack(pHero);
    else if ((id >= 0x1101 && id <= 0x1104) || (id >= 0x1201 && id <= 0x1204))
        Survival(pHero);
    else if (id >= 0x1301 && id <= 0x1303)
        Speed(pHero);
    else if (id == 0x1501)
        TargetPractice(pHero);
    else if (id == 0x1601)
        ItemHunt(pHero);
    else if (id == 0x1701)
        ZipLine(pHero);
}

// What this means depends on the mission: Survival ends with its time as the score, Speed ends
// without one, and the other kinds do not read the flag.
void Training_SignalComplete() { MissionGoalReached = 1; }

void Training_Unload() { StopClock(); }

// Despite the name, this finishes a speed course: Speed reads the flag and TimeAttack does not.
void Training_SetTimeAttackComplete() {
    if (FrontCallObserver) FrontCallObserver("Training_SetTimeAttackComplete");
    SpeedCourseDone = 1;
}

// The level id is read once here and not again during updates, so the module must be registered
// when the level id is already the new one.
void Training_Register(SCodeModule* pModule) {
    pModule->mpUnload = Training_Unload;
    pModule->mpUser[0] = UpdateEntry;
    pModule->mpUser[1] = SignalEntry;
    Player_SetLevelModuleHook("training", 1);
    MissionLevelId = Trig_GetLevelId();
    ResetMission();
    CountdownRate = 4096;
}

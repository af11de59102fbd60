// Training: the mission table, the live record tables, the result screen that ends a mission and the code
// module "training" that runs each mission's rules. Main thread only.
#pragma once

#include <cstdint>

#include "core/save/saveslots.h"  // STrainingRecord, STrainingRecords
#include "frontend/menu.h"

struct SCodeModule;

enum ETrainingKind : uint8_t {
    TRAINING_TIME_ATTACK = 0,
    TRAINING_SURVIVAL = 1,
    TRAINING_SPEED = 2,
    TRAINING_TARGETS = 3,
    TRAINING_ITEM_HUNT = 4,
    TRAINING_ZIP_LINE = 5,
};
enum EScoreUnits : uint8_t { SCORE_TIME = 0, SCORE_KILLS = 1, SCORE_ITEMS = 2, SCORE_POINTS = 3 };

struct STrainingMission {
    const char* Name;
    uint16_t MissionId;  // the level id of the mission's level
    uint8_t Kind;
    uint8_t TimeLimit;  // seconds; 255 = none
    uint8_t Arena;
    uint8_t Enemy;
    uint8_t Course;
    uint8_t ScoreUnits;
    uint8_t HigherIsBetter;
};

constexpr uint8_t TRAINING_NO_LIMIT = 255;
constexpr int32_t TRAINING_NO_SCORE = -1000;
extern const STrainingMission TrainingMissions[TRAINING_MISSIONS];
// The live record tables; the save image keeps a copy that loads and saves merge with them.
extern STrainingRecords TrainingRecords;

extern int32_t TrainingTimeLimit;     // seconds, -1 until the shell picks one
extern int32_t TrainingScore;         // TRAINING_NO_SCORE: none
extern int32_t TrainingResultKind;    // 0 not placed, 1 first record, 2 a record beaten, 3 an empty place taken
extern int32_t TrainingNewRow;        // -1: none
extern int32_t TrainingMissionIndex;  // -1: the level is no mission of the table
extern int32_t NewRecordBlink;        // frames of "new record !!!" left
extern uint8_t SavedHudEnabled;
extern uint8_t SpeedCourseDone;  // the speed course's finish was reached ("TimeAttackComplete")

// The table of five best results of one mission, with its initials entry; grows as a zoom box.
class CRecordBox : public CZoomBox {
public:
    CRecordBox(int32_t x, int32_t y, const STrainingMission* pMission);
    ~CRecordBox() override = default;
    // Draws the table, then the box.
    void Update();
    // One frame of initials entry.
    void EnterName();
    // Starts the entry of the row's initials, the cursor on the first letter.
    void NameEntryOn(int32_t row);

    uint8_t mBlinkFrames = 0;
    uint8_t mRevealTimer = 0;
    uint8_t mRowsShown = 0;
    uint8_t mLetterIndex = 0;
    uint8_t mEntryRow = 0;
    const STrainingMission* mpMission;
    uint32_t mEnteringName = 0;
};

extern CRecordBox* pRecordBox;
extern CMenu* pTrainingEndMenu;

// The mission of the level and time limit: the first row of the level id whose limit is the one picked
// or none; -1 when the table has none.
int32_t Training_FindMission(int32_t levelId, int32_t timeLimit);
// "%d" for units other than time; a time of 60 Hz ticks as m:ss.t ("1:30.5"), the minutes capped at 99.
void Front_FormatScore(int32_t value, int32_t units, char (&out)[16]);
void Front_PrintScore(int32_t x, int32_t y, int32_t value, int32_t units);
// Places the score in the mission's table (the TrainingResultKind and row rules): the row, or -1.
int32_t Training_PlaceScore(int32_t missionIndex, int32_t score, int32_t* pKind);
void Score_RecordTrainingResult();
void Score_UpdateTrainingEnd();
void Score_DrawTrainingResult();

void Training_Register(SCodeModule* pModule);
void Training_SetTimeAttackComplete();

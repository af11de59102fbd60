// The training missions, their live record tables, the score printer and the placing of a new result.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/training/training.h"
#include "render/hud_draw.h"
#include "render/text.h"

// Keeps the mission list and the live result tables, places a finished mission's score and formats
// scores as text. Training_FindMission turns a level and time limit into an index, and that index
// selects both the row here and the table in TrainingRecords.Records, so the two must stay in the
// same order. Training_PlaceScore then inserts the score into that table. The globals carry the
// result from the mission rules to the end screen.
const STrainingMission TrainingMissions[TRAINING_MISSIONS] = {
    {"time attack: 1 minute vs. henchman", 0x901, 0, 60, 0, 0, 0, 1, 1},
    {"time attack: 2 minutes vs. henchman", 0x901, 0, 120, 0, 0, 0, 1, 1},
    {"time attack: 1 minute vs. thug", 0x902, 0, 60, 0, 1, 0, 1, 1},
    {"time attack: 2 minutes vs. thug", 0x902, 0, 120, 0, 1, 0, 1, 1},
    {"time attack: 1 minute vs. gekkarman", 0x903, 0, 60, 0, 2, 0, 1, 1},
    {"time attack: 2 minutes vs. gekkarman", 0x903, 0, 120, 0, 2, 0, 1, 1},
    {"time attack: 1 minute vs. xenoform", 0x904, 0, 60, 0, 3, 0, 1, 1},
    {"time attack: 2 minutes vs. xenoform", 0x904, 0, 120, 0, 3, 0, 1, 1},
    {"survival: combat room  henchman", 0x1101, 1, 255, 0, 0, 0, 0, 1},
    {"survival: combat room  thug", 0x1102, 1, 255, 0, 1, 0, 0, 1},
    {"survival: combat room  gekkarman", 0x1103, 1, 255, 0, 2, 0, 0, 1},
    {"survival: combat room  xenoform", 0x1104, 1, 255, 0, 3, 0, 0, 1},
    {"survival: building top  henchman", 0x1201, 1, 255, 1, 0, 0, 0, 1},
    {"survival: building top  thug", 0x1202, 1, 255, 1, 1, 0, 0, 1},
    {"survival: building top  gekkarman", 0x1203, 1, 255, 1, 2, 0, 0, 1},
    {"survival: building top  xenoform", 0x1204, 1, 255, 1, 3, 0, 0, 1},
    {"speed training 1", 0x1301, 2, 255, 0, 0, 0, 0, 0},
    {"speed training 2", 0x1302, 2, 255, 0, 0, 1, 0, 0},
    {"speed training 3", 0x1303, 2, 255, 0, 0, 2, 0, 0},
    {"target practice", 0x1501, 3, 255, 0, 0, 0, 3, 1},
    {"item hunt", 0x1601, 4, 255, 0, 0, 0, 0, 0},
    {"zip-line training: 30 seconds", 0x1701, 5, 30, 0, 0, 0, 2, 1},
    {"zip-line training: 90 seconds", 0x1701, 5, 90, 0, 0, 0, 2, 1},
};

// The zeroed tables read as empty, since a place counts as filled only when its first initial is
// not 0.
STrainingRecords TrainingRecords = {{'a', 'a', 'a'}, {}};
int32_t TrainingTimeLimit = -1;
int32_t TrainingScore = TRAINING_NO_SCORE;
int32_t TrainingResultKind = 0;
int32_t TrainingNewRow = -1;
int32_t TrainingMissionIndex = -1;
int32_t NewRecordBlink = 0;
uint8_t SavedHudEnabled = 1;

// The first match wins. Level 0x901 is listed twice and told apart by its limit of 60 or 120,
// while a row with TRAINING_NO_LIMIT matches whatever limit is passed.
int32_t Training_FindMission(int32_t levelId, int32_t timeLimit) {
    for (int32_t i = 0; i < TRAINING_MISSIONS; ++i) {
        const STrainingMission& m = TrainingMissions[i];
        if (m.MissionId == levelId && (m.TimeLimit == timeLimit || m.TimeLimit == TRAINING_NO_LIMIT)) return i;
    }
    return -1;
}

void Front_FormatScore(int32_t value, int32_t units, char (&out)[16]) {
    if (units != SCORE_TIME) {
        std::snprintf(out, sizeof out, "%d", int(value));
        return;
    }
    // Times are in sixtieths of a second: 3600 ticks to a minute, 6 to a tenth. 4575 ticks give 1
    // minute and 762 - 600 = 162 tenths, printed as "1:16.2"; the rest is cut off, not rounded.
    const int32_t ticks = std::max(value, 0);
    const int32_t minutes = ticks / 3600;
    const int32_t tenths = ticks / 6 - minutes * 600;  // 0..599
    // The cap keeps the text to at most seven characters, "99:59.9". It holds back the minutes
    // alone, so the seconds go on changing past 99 minutes.
    const int32_t shown = std::min(minutes, 99);
    char* p = out;
    if (shown >= 10) *p++ = char('0' + shown / 10);
    *p++ = char('0' + shown % 10);
    *p++ = ':';
    *p++ = char('0' + tenths / 100);
    *p++ = char('0' + tenths % 100 / 10);
    *p++ = '.';
    *p++ = char('0' + tenths % 10);
    *p = 0;
}

void Front_PrintScore(int32_t x, int32_t y, int32_t value, int32_t units) {
    char text[16];
    Front_FormatScore(value, units, text);
    HudBackEnd.mpPrint(x, y, text);
}

// Returns the row taken, or -1. The kind is 1 for the first result in an empty table, 2 when an
// older result was beaten, 3 when the first free place was taken, and 0 when the score was not
// placed.
int32_t Training_PlaceScore(int32_t missionIndex, int32_t score, int32_t* pKind) {
    *pKind = 0;
    if (missionIndex < 0 || missionIndex >= TRAINING_MISSIONS || score == TRAINING_NO_SCORE) return -1;
    const STrainingMission& mission = TrainingMissions[missionIndex];
    STrainingRecord* rows = TrainingRecords.Records[missionIndex];
    // The table holds 16 bits: the score is compared as it will be stored.
    const int32_t stored = std::clamp<int32_t>(score, INT16_MIN, INT16_MAX);
    int32_t row = -1;
    if (rows[0].Initials[0] == 0) {
        row = 0;
        *pKind = 1;
    } else {
        // Rows run best first with the empty ones last, so the first empty or beaten row is the
        // right place. The test is strict, so a tie goes below the older result: 7 into 9, 7, 7, 4
        // takes row 3 and the 4 moves to row 4. In a full table a tie with the last row gets no
        // place.
        for (int32_t i = 0; i < TRAINING_PLACES; ++i) {
            if (rows[i].Initials[0] == 0) {
                row = i;
                *pKind = 3;
                break;
            }
            const int32_t old = Record_GetScore(rows[i]);
            if (mission.HigherIsBetter ? stored > old : stored < old) {
                // Copying from the bottom up keeps each row until it has been moved; the old last
                // row drops out.
                for (int32_t j = TRAINING_PLACES - 1; j > i; --j)
                    rows[j] = rows[j - 1];
                row = i;
                *pKind = 2;
                break;
            }
        }
    }
    if (row < 0) return -1;
    // A record whose first initial is 0 reads as an empty place: initials lost to an old save are the
    // default ones again.
    if (TrainingRecords.TrainingInitials[0] == 0) std::memcpy(TrainingRecords.TrainingInitials, "aaa", 3);
    // The row counts as filled from here on, before the player has typed anything.
    std::memcpy(rows[row].Initials, TrainingRecords.TrainingInitials, 3);
    Record_SetScore(&rows[row], stored);
    return row;
}

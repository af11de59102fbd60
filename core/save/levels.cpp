// The campaign's level table and the level lookups.
#include "core/save/levels.h"

#include <cstring>

// Turns a level name into its place in a fixed, read-only table. Both public lookups go through
// FindLevel; one hands out the row number, the other the row's address. The number is simply the
// row's position, so inserting or moving a row changes the index of those after it. Each level and
// area digit pair occurs once here, and a repeated pair would hide the later row.
const SLevelInfo LevelTable[NUMLEVELS + 1] = {
    {"Get to the Bank!", "l1a1_t", 1, 0x1, 0},
    {"Bank Approach", "l1a2_t", 1, 0, 0},
    {"Hostage Situation", "l1a3_t", 3, 0, 0},
    {"Stop the Bomb!", "l1a4_t", 1, 0, 0},
    {"Race to the Trumbell", "l2a1_t", 3, 0x2, 0},
    {"Vantor vs. Vespator!", "l2a2_t", 1, 0, 0x180},
    {"Police Chopper Chase", "l3a1_t", 3, 0, 0xE00},
    {"Missile Attack", "l3a2_t", 1, 0, 0},
    {"Building Top Chase", "l3a3_t", 1, 0, 0},
    {"Scale the Girders", "l3a4_t", 1, 0, 0},
    {"Police Evaded", "l3a5_t", 1, 0, 0},
    {"Vantor vs. Bront!", "l4a1_t", 3, 0x4, 0x1000},
    {"Catch Vrask", "l5a1_t", 3, 0x8, 0x6000},
    {"Vantor vs. Vrask!", "l5a2_t", 1, 0, 0},
    {"Sewer Entrance", "l5a3_t", 3, 0, 0x8000},
    {"Sewer Cavern", "l5a4_t", 1, 0, 0},
    {"Subway", "l5a5_t", 3, 0, 0},
    {"Sewage Plant", "l5a6_t", 1, 0, 0},
    {"Hidden Switches", "l5a7_t", 3, 0, 0},
    {"Tunnel Crawl", "l6a1_t", 1, 0, 0},
    {"Vrask's Puzzle", "l6a2_t", 3, 0, 0},
    {"The Gekkar's Maze", "l6a3_t", 1, 0, 0x10000},
    {"Vantor vs. Vrask Again!", "l6a4_t", 3, 0, 0x20000},
    {"Xenoforms Infest Trumbell", "l7a1_t", 3, 0x10, 0x40000},
    {"Elevator Descent", "l7a2_t", 1, 0, 0},
    {"Stop the Presses!", "l7a3_t", 3, 0, 0},
    {"Trumbell's Basement", "l7a4_t", 1, 0, 0},
    {"Vantor vs. Phantaze!", "l7a5_t", 3, 0, 0x80000},
    {"Waterfront Warehouse", "l8a1_t", 3, 0x20, 0x100000},
    {"Underwater Trench", "l8a2_t", 1, 0, 0},
    {"Stopping the Fog", "l8a3_t", 3, 0, 0},
    {"Vantor vs. Doc Kru!", "l8a4_t", 3, 0, 0x200000},
    {"Vantor vs. Thrakul!", "l8a5_t", 3, 0, 0x400000},
    {"Vantor vs. Monster-Kru!", "l8a6_t", 3, 0, 0x800000},
    {"", "", 0, 0, 0},
};

// Only the level digit and the area digit (characters 1 and 3) are compared, so "l1a2a_t" finds
// "l1a2_t"; the scan stops at the empty row.
static int32_t FindLevel(const char* pName) {
    // The length test keeps the read of pName[3] below inside the string, and null has to be ruled
    // out before strlen.
    if (!pName || std::strlen(pName) < 4 || LevelTable[0].Name[0] == 0) return -1;
    for (int32_t i = 0; i < NUMLEVELS && LevelTable[i].Name[0] != 0; ++i) {
        const char* n = LevelTable[i].Name;
        // "l5a3_t" gives '5' and '3' and stops at row 14, "Sewer Entrance"; "x5b3" would land
        // there too, since characters 0 and 2 are not checked.
        if (n[1] == pName[1] && n[3] == pName[3]) return i;
    }
    return -1;
}

// An unknown name gives -1, so test the result before using it as an index.
int32_t Front_GetLevelIndex(const char* pLevelName) { return FindLevel(pLevelName); }

const SLevelInfo* Front_GetLevel(const char* pLevelName) {
    int32_t i = FindLevel(pLevelName);
    // The pointer is into the static table, so it stays valid and must not be freed.
    return i < 0 ? nullptr : &LevelTable[i];
}

// The level id the music, speech and level code tell levels apart by, from the current level name.
#include "core/save/savegame.h"
#include "world/trig.h"

int32_t Trig_GetLevelId() {
    const char* pName = GameState.LevelName;
    const char c0 = pName[0], c1 = pName[1], c3 = pName[3];
    int32_t high = uint8_t(c1);
    if (c0 == 'd' || c0 == 'D') {
        high = 0x99;
    } else if (c1 >= '0' && c1 <= '9') {
        high = c1 - '0';
    } else if (c1 >= 'A' && c1 <= 'Z') {
        high = c1 - 'A' + 16;
    } else if (c1 >= 'a' && c1 <= 'z') {
        high = c1 - 'a' + 16;
    }
    // The area is taken as it comes, without a range test.
    return int32_t(uint16_t((high << 8) | uint8_t(c3 - '0')));
}

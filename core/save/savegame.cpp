// The defaults of a new game and the running game's record.
#include "core/save/savegame.h"

#include <cstring>

static SSaveGame MakeDefaultGameState() {
    SSaveGame s{};
    s.Check = 1;
    std::strcpy(s.LevelName, "l1a1_t");
    std::strcpy(s.RestartName, "Re_Start_death");
    s.Difficulty = 2;
    s.Vibration = 1;
    s.Costumes = 1;
    s.Characters = 0x7F;
    s.Movies = 9;
    s.Covers = 1;
    s.MusicSfxLevel = 12287;
    s.MovieLevel = 167;
    s.VoiceLevel = 201;
    const uint16_t buttons[8] = {4, 0x200, 0x400, 2, 4, 0x200, 0x400, 2};
    std::memcpy(s.PadButtons, buttons, sizeof buttons);
    return s;
}

const SSaveGame DefaultGameState = MakeDefaultGameState();
SSaveGame GameState = DefaultGameState;

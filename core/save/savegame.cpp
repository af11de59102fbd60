// The defaults of a new game, the running game's record, and the record as stored bytes with its check word.
#include "core/save/savegame.h"

#include <cstring>

#include "core/util/reader.h"

// Converts the progress record between memory and its 188 stored bytes, and computes the check
// word over those bytes. The writer puts each field at a fixed offset and the reader takes the
// fields back in the same sequence, so a layout change must be made in both. GameState starts as a
// copy of the defaults. The check skips the stored Check field, so a caller can compute it from
// the finished record, put it in Check and then write.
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

// GameState below is copied from this object at start-up; that works because objects of one source
// file are initialised in the order they stand.
const SSaveGame DefaultGameState = MakeDefaultGameState();
SSaveGame GameState = DefaultGameState;

void Front_WriteSaveGame(const SSaveGame& state, std::span<uint8_t, SAVEGAME_SIZE> out) {
    uint8_t* p = out.data();
    std::memset(p, 0, SAVEGAME_SIZE);
    Put_U32(p + 0, state.Check);
    std::memcpy(p + 4, state.LevelName, sizeof state.LevelName);
    std::memcpy(p + 13, state.RestartName, sizeof state.RestartName);
    std::memcpy(p + 63, state.PlayerName, sizeof state.PlayerName);
    Put_U32(p + 72, uint32_t(state.WebFluid));
    Put_U32(p + 76, uint32_t(state.WebCartridges));
    Put_U32(p + 80, uint32_t(state.ArmourPoints));
    p[84] = uint8_t(state.Difficulty);
    p[85] = state.GameCompleted;
    std::memcpy(p + 86, state.LevelCounts, sizeof state.LevelCounts);
    p[120] = state.Started;
    p[121] = state.ArmourOn;
    p[122] = state.HeroToggle;
    p[123] = state.Vibration;
    p[124] = state.CurrentCostume;
    // The padding is stored too, because the check word covers bytes 4 to 187 without a gap.
    std::memcpy(p + 125, state.Pad125, sizeof state.Pad125);
    Put_U32(p + 128, state.Costumes);
    Put_U32(p + 132, state.Characters);
    Put_U32(p + 136, state.Movies);
    Put_U32(p + 140, state.Comics);
    Put_U32(p + 144, state.Covers);
    Put_U32(p + 148, uint32_t(state.MusicSfxLevel));
    Put_U32(p + 152, uint32_t(state.MovieLevel));
    Put_U32(p + 156, uint32_t(state.VoiceLevel));
    p[160] = state.Mono;
    std::memcpy(p + 161, state.Pad161, sizeof state.Pad161);
    Put_U32(p + 164, uint32_t(state.ScreenOffsetX));
    Put_U32(p + 168, uint32_t(state.ScreenOffsetY));
    for (int i = 0; i < 8; ++i)
        Put_U16(p + 172 + 2 * i, state.PadButtons[i]);
}

bool Front_ReadSaveGame(std::span<const uint8_t> bytes, SSaveGame* pOut) {
    CByteReader r(bytes);
    SSaveGame s{};
    s.Check = r.u32();
    r.copy(s.LevelName, sizeof s.LevelName);
    r.copy(s.RestartName, sizeof s.RestartName);
    r.copy(s.PlayerName, sizeof s.PlayerName);
    s.WebFluid = r.s32();
    s.WebCartridges = r.s32();
    s.ArmourPoints = r.s32();
    s.Difficulty = r.s8();
    s.GameCompleted = r.u8();
    r.copy(s.LevelCounts, sizeof s.LevelCounts);
    s.Started = r.u8();
    s.ArmourOn = r.u8();
    s.HeroToggle = r.u8();
    s.Vibration = r.u8();
    s.CurrentCostume = r.u8();
    r.copy(s.Pad125, sizeof s.Pad125);
    s.Costumes = r.u32();
    s.Characters = r.u32();
    s.Movies = r.u32();
    s.Comics = r.u32();
    s.Covers = r.u32();
    s.MusicSfxLevel = r.s32();
    s.MovieLevel = r.s32();
    s.VoiceLevel = r.s32();
    s.Mono = r.u8();
    r.copy(s.Pad161, sizeof s.Pad161);
    s.ScreenOffsetX = r.s32();
    s.ScreenOffsetY = r.s32();
    for (uint16_t& b : s.PadButtons)
        b = r.u16();
    // One test covers all the reads above and comes before *pOut is touched. Bytes behind the
    // 188th are not looked at.
    if (!r.ok()) return false;
    // The strings are stored NUL-terminated; a record that is not keeps its last byte as the end.
    s.LevelName[sizeof s.LevelName - 1] = 0;
    s.RestartName[sizeof s.RestartName - 1] = 0;
    s.PlayerName[sizeof s.PlayerName - 1] = 0;
    *pOut = s;
    return true;
}

uint32_t Front_CalcCheck(std::span<const uint8_t, SAVEGAME_SIZE> bytes) {
    uint32_t sum = 0;
    // The rotation makes the order of the words count: 1 then 3 gives 2 + 3 = 5, while 3 then 1
    // gives 6 + 1 = 7. The sum wraps at 32 bits.
    for (uint32_t at = 4; at < SAVEGAME_SIZE; at += 4)
        sum = ((sum << 1) | (sum >> 31)) + Get_U32(bytes.data() + at);
    // A zero check word marks an empty slot, so bit 0 keeps a computed one from ever being zero; a
    // record of zero words gives 1.
    return sum | 1;
}

uint32_t Front_CalcCheck(const SSaveGame& state) {
    uint8_t bytes[SAVEGAME_SIZE];
    Front_WriteSaveGame(state, bytes);
    return Front_CalcCheck(std::span<const uint8_t, SAVEGAME_SIZE>(bytes));
}

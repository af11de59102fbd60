// The game-progress record: GameState, the running game's copy, and the defaults of a new game. Kept
// with the save layer because its bytes are what the save file and the configuration file store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The 188-byte game-progress record; GameState is the running game's copy and the only record passed
// between the front end and the game. Stored in the save file, so its layout is fixed.
struct SSaveGame {
    uint32_t Check;        // 0 marks an empty save slot
    char LevelName[9];     // NUL-terminated level code ("l1a1_t")
    char RestartName[50];  // restart point to start at; empty = the level's default
    char PlayerName[9];
    int32_t WebFluid;  // +72
    int32_t WebCartridges;
    int32_t ArmourPoints;
    int8_t Difficulty;  // +84
    uint8_t GameCompleted;
    uint8_t LevelCounts[34];  // +86, completion counts in level-table order, saturating at 255
    uint8_t Started;          // +120
    uint8_t ArmourOn;
    uint8_t HeroToggle;
    uint8_t Vibration;
    uint8_t CurrentCostume;
    uint8_t Pad125[3];
    uint32_t Costumes;  // +128
    uint32_t Characters;
    uint32_t Movies;
    uint32_t Comics;
    uint32_t Covers;
    int32_t MusicSfxLevel;  // +148
    int32_t MovieLevel;
    int32_t VoiceLevel;
    uint8_t Mono;  // +160
    uint8_t Pad161[3];
    int32_t ScreenOffsetX;  // +164
    int32_t ScreenOffsetY;
    uint16_t PadButtons[8];  // +172
};
static_assert(sizeof(SSaveGame) == 188);
static_assert(offsetof(SSaveGame, RestartName) == 13 && offsetof(SSaveGame, WebFluid) == 72);
static_assert(offsetof(SSaveGame, LevelCounts) == 86 && offsetof(SSaveGame, Costumes) == 128);
static_assert(offsetof(SSaveGame, MusicSfxLevel) == 148 && offsetof(SSaveGame, Mono) == 160);
static_assert(offsetof(SSaveGame, PadButtons) == 172);

extern const SSaveGame DefaultGameState;
// Main thread only: the front end, the game main and the configuration read and write it.
extern SSaveGame GameState;

// The record as the save slots store it: 188 bytes, little-endian, field by field.
constexpr uint32_t SAVEGAME_SIZE = 188;
static_assert(sizeof(SSaveGame) == SAVEGAME_SIZE);
void Front_WriteSaveGame(const SSaveGame& state, std::span<uint8_t, SAVEGAME_SIZE> out);
// False, with *pOut untouched, when the bytes are fewer than a record.
bool Front_ReadSaveGame(std::span<const uint8_t> bytes, SSaveGame* pOut);
// The check word over bytes 4..187: rotate left by one and add each 32-bit word, then set bit 0.
uint32_t Front_CalcCheck(std::span<const uint8_t, SAVEGAME_SIZE> bytes);
uint32_t Front_CalcCheck(const SSaveGame& state);

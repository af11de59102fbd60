// The tentacled scientist's states, AI flags and tables: what his frame, arms and fight share.
#pragma once

#include <cstdint>

#include "bosses/boss_arms.h"

// The state word, one bit a state.
enum EDocKruState : int32_t {
    DOCKRU_INIT = 1,
    DOCKRU_IDLE = 2,
    DOCKRU_SLAM = 0x20,
    DOCKRU_JABS = 0x80,
    DOCKRU_LASHES = 0x200,
    DOCKRU_STUNNED = 0x400,
    DOCKRU_RECOVER = 0x800,
    DOCKRU_HURT = 0x1000,
    DOCKRU_FLINCH = 0x2000,
    DOCKRU_DYING = 0x4000,
    DOCKRU_TAUNT = 0x8000,
    DOCKRU_INTRO = 0x10000,
};

// AI flags.
constexpr uint32_t DOCKRU_FACE = 0x01;         // face the hero directly each frame
constexpr uint32_t DOCKRU_TURN = 0x02;         // turn toward him smoothly, over DOCKRU_FACE
constexpr uint32_t DOCKRU_SWITCH_HIT = 0x08;   // a switch was operated; Idle takes it
constexpr uint32_t DOCKRU_FROM_LEFT = 0x10;    // the side the last accepted blow came from
constexpr uint32_t DOCKRU_FROM_RIGHT = 0x20;
constexpr uint32_t DOCKRU_FROM_BEHIND = 0x40;

constexpr int32_t DOCKRU_HEALTH = 600;
constexpr int32_t DOCKRU_VULNERABLE = 300;  // frames
constexpr int32_t DOCKRU_ARM_PARTS[BOSS_ARMS] = {18, 32, 25, 39};
// The arms' control parts, 18 to 45: hidden, they only steer the ribbons.
constexpr uint32_t DOCKRU_HIDDEN_PARTS[2] = {0xFFFC0000u, 0x00003FFFu};
constexpr uint32_t ARM_FIRST_FRAME = 0x80000000u;
constexpr uint32_t ARM_POINT_BITS = (1u << ARM_POINTS) - 1;

// The 4.12 multiplier of the hero's radius for an arm point at the distance (whole units) from the boss.
int32_t DocKru_ArmHitScale(int32_t distance);

inline constexpr SArmSound DocKruArmSounds[] = {
    {10, 1, 3, true, ARMSOUND_B},   {10, 2, 50, false, ARMSOUND_A}, {10, 4, 54, false, ARMSOUND_B},
    {11, 1, 8, false, ARMSOUND_B},  {12, 1, 0, false, ARMSOUND_A},  {12, 2, 7, true, ARMSOUND_B},
    {12, 4, 13, true, ARMSOUND_A},  {12, 8, 22, false, ARMSOUND_B}, {13, 1, 0, false, ARMSOUND_A},
    {13, 2, 7, true, ARMSOUND_B},   {13, 4, 13, true, ARMSOUND_A},  {13, 8, 22, false, ARMSOUND_B},
    {16, 1, 4, false, ARMSOUND_B},  {17, 1, 0, false, ARMSOUND_C},  {17, 2, 8, false, ARMSOUND_B},
    {17, 4, 15, true, ARMSOUND_C},  {17, 8, 24, false, ARMSOUND_B}, {18, 1, 0, false, ARMSOUND_C},
    {18, 2, 8, false, ARMSOUND_B},  {18, 4, 15, true, ARMSOUND_C},  {18, 8, 24, false, ARMSOUND_B},
};

// Speech lines, {line, variant}.
struct SDocKruLine {
    int16_t mLine;
    int16_t mVariant;
};
inline constexpr SDocKruLine DocKruSwitchLines[8] = {{68, 3}, {68, 4}, {68, 5},  {38, 2},
                                                     {38, 4}, {38, 5}, {38, 6}, {38, 15}};
inline constexpr SDocKruLine DocKruLastSwitchLines[5] = {{68, 6}, {68, 7}, {38, 2}, {38, 7}, {38, 14}};
inline constexpr SDocKruLine DocKruHitLines[2] = {{69, 2}, {69, 3}};
inline constexpr SDocKruLine DocKruRecoveryLines[14] = {{68, 13}, {68, 14}, {68, 15}, {37, 11}, {37, 12},
                                                        {37, 13}, {37, 14}, {37, 15}, {38, 0},  {38, 1},
                                                        {38, 10}, {38, 11}, {38, 12}, {38, 13}};
inline constexpr SDocKruLine DocKruDeathLine = {38, 13};

// The two strike patterns: the opening, the first window {arm, opens, closes}, the points struck, the
// strikes in turn, the finish after each, and the next window after each arm.
struct SDocKruWindow {
    int16_t mArm;
    int16_t mOpen;
    int16_t mClose;
};
struct SDocKruStrikes {
    int16_t mOpening;
    SDocKruWindow mFirst;
    uint32_t mPoints;
    int16_t mStrikes[2];
    int16_t mFinish[2];
    SDocKruWindow mNext[4];
};
inline constexpr SDocKruStrikes DocKruJabs = {
    11, {0, 5, 99}, 1u << 18, {12, 13}, {14, 15}, {{3, 3, 14}, {0, 17, 28}, {1, 3, 14}, {2, 17, 28}}};
inline constexpr SDocKruStrikes DocKruLashes = {
    16, {0, 7, 99}, 0x7Eu << 12, {17, 18}, {19, 20}, {{2, 10, 16}, {0, 26, 31}, {3, 26, 31}, {1, 10, 16}}};

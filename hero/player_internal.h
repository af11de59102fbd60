// The hero's insides: surface bands, face flags, the per-animation tables and the small helpers his
// files share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/math/vector.h"
#include "hero/player.h"

// Surfaces by their normal's y (4.12): a floor below -2600, a ceiling above 3400, a wall between.
constexpr int32_t FLOOR_NORMAL_Y = -2600;
constexpr int32_t CEILING_NORMAL_Y = 3400;

// Bits of a face's flag word (the 32-bit collision word of the face record).
constexpr uint32_t FU_NONCRAWLABLE = 0x40000;
constexpr uint32_t FU_FENCE = 0x8000000;
constexpr uint32_t FU_SHADED = 0x800000;
constexpr uint32_t FU_CRAWLEDGE = 0x1000000;
constexpr uint32_t FU_SWITCH = 0x2000000;  // a part of a switch
constexpr uint32_t FU_NOCARRY = 0x4000000;

// Contact bits of the motion step.
constexpr uint16_t CONTACT_WALL = 0x01;
constexpr uint16_t CONTACT_GROUND = 0x02;
constexpr uint16_t CONTACT_CARRY_WALL = 0x40;
constexpr uint16_t CONTACT_HEAD = 0x100;

// Pad buttons the hero reads.
constexpr int32_t BTN_TARGET = 4, BTN_LOOK = 5, BTN_ZIPUP = 6, BTN_SWING = 7, BTN_LEFT = 8, BTN_RIGHT = 9,
                  BTN_UP = 10, BTN_DOWN = 11, BTN_SKIP = 14, BTN_JUMP = 16, BTN_WEB = 17, BTN_PUNCH = 18,
                  BTN_KICK = 19;

constexpr int32_t FALL_RESTART_TICKS = 480;
constexpr int32_t DEATH_END_TICKS = 120;
constexpr int32_t GRAVITY_Y = 40960;

// The per-animation tables: render class in the top two bits, follow-on pairs, sound-cue lists.
extern uint16_t AnimClassTable[MAX_ANIMS];
extern uint16_t AnimFollowTable[MAX_ANIMS][2];
extern int32_t* AnimSoundTable[MAX_ANIMS];
void Move_InitTables();
// Places each stored pair at the slot of its animation number, cycle by cycle.
void Move_SortTable(uint16_t (*pTable)[2], int32_t count);
void Move_SortClassTable(uint16_t* pTable, int32_t count);
bool Move_TablesReady();
void Move_ResetTables();  // tests: the next Move_InitTables builds them again

// The flag word of a face record; 0 for none.
uint32_t Player_FaceFlags(const uint8_t* pFace);
// A line check between two points against the environment and its objects; true on a hit.
bool Player_Probe(SLineCheck& check, const CVector& from, const CVector& to);
// Whole units to 20.12 and back.
constexpr int32_t UNITS(int32_t n) { return n * 4096; }

// The level loop's end code, through the flow the game's start-up connects.
int32_t Player_GetEndCode();
void Player_SetEndCode(int32_t code);
int32_t Player_LevelId();
uint32_t Player_Now();
CPlayer* Player_Get();
// The follow camera's yaw, 0 without a camera.
int32_t Player_CameraYaw();

// The hero's sound at his position.
void Player_Sound(CPlayer* pHero, int32_t id);
// Target mode's look of the frame: the fire request and the aim from the stick.
void Player_TargetLook(CPlayer* pHero);
// The ticks a frame of the hero covers, as his states count time: his frame count held to 1..6.
inline int32_t Player_Elapsed(const CPlayer* p) { return std::clamp(p->mFrames, 1, 6); }

// Puts his trigger commands in the interpreter's table of handlers (Hero_Install).
void Hero_InstallCommands();

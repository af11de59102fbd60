// The demo's helicopter level: the police helicopter, a searchlight and the helicopter's missile in the
// demo room.
#pragma once

#include <cstdint>

#include "tests/fixtures/pkr_writer.h"

constexpr const char* DEMO_CHOPPER_LEVEL = "l3a1_t";
// The level's nodes that its replay test names.
constexpr uint16_t DEMO_CHOPPER_NODE = 2;
constexpr uint16_t DEMO_CHOPPER_LOOP = 3;  // the first of the four way points of its loop
constexpr uint16_t DEMO_SEARCHLIGHT_NODE = 7;
constexpr uint16_t DEMO_MISSILE_MARK = 10;  // the missile's last way point, where its marker stands
constexpr uint16_t DEMO_ATTACK_NODE = 12;   // the command point that fires the missile and the machine gun
constexpr uint16_t DEMO_STRAFE_NODE = 13;   // the first of the two points the gun walks along
constexpr uint16_t DEMO_MISSILE_PATH = 16;  // the missile's first way point

// Adds the helicopter's model "chopper", the missile's object file "chopmsl", the textures the module
// draws ("chopfx") and the level's trigger file DEMO_CHOPPER_LEVEL to the archive.
void Demo_AddChopperFiles(CPkrWriter& archive);

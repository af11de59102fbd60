// The demo's Xenoform level: creatures beside their generator, and two that travel, in a room of its own.
#pragma once

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/trg_writer.h"

constexpr const char* DEMO_XENOFORM_LEVEL = "l5a3_t";
// The level's room, whole units: a hole in the floor, a low wall and a ceiling 1000 up.
constexpr SDemoRect DEMO_XENO_HOLE = {850, -900, 1150, -550};
constexpr SDemoWall DEMO_XENO_WALL = {1373, 75, 1373, 475, 300};
constexpr SDemoRect DEMO_XENO_CEILING = {-300, -350, 1800, 600};
constexpr int16_t DEMO_XENO_CEILING_HEIGHT = 1000;
// Its creatures that the replay test follows, by node, each out of the hero's reach (1500) at first: the
// one with the hole between it and the hero, and the one behind the low wall, 1600 from the hero.
constexpr uint16_t DEMO_XENO_STRETCHER_NODE = 6, DEMO_XENO_CLIMBER_NODE = 7;
constexpr TrgPos DEMO_XENO_STRETCHER = {1400, -100, -1000};
constexpr TrgPos DEMO_XENO_CLIMBER = {1569, -100, 314};

// Adds the level's room "xenroom", the module's models "xenbi_02", "xen_gen", "xen_base", "xenblob" and
// "fire" and the level's trigger file DEMO_XENOFORM_LEVEL to the archive.
void Demo_AddXenoformFiles(CPkrWriter& archive);

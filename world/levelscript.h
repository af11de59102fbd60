// Module inits of the level-script modules and the turret.
#pragma once

struct SCodeModule;

void Level_L2a1Init(SCodeModule* pModule);
void Level_L5a5Init(SCodeModule* pModule);
void Level_L5a6Init(SCodeModule* pModule);
void Level_L5a7Init(SCodeModule* pModule);
void Level_L6a1Init(SCodeModule* pModule);
void Level_L6a2Init(SCodeModule* pModule);
void Level_L6a3Init(SCodeModule* pModule);
void Turret_Register(SCodeModule* pModule);

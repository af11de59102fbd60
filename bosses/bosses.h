// Module inits of the boss code modules.
#pragma once

#include <cstdint>

struct SCodeModule;
extern int32_t PhantazeAbsent;

void Vespator_Register(SCodeModule* pModule);
void Bront_Register(SCodeModule* pModule);
void Vrask_Register(SCodeModule* pModule);
void Phantaze_Register(SCodeModule* pModule);
void Kru_Register(SCodeModule* pModule);
void Thrakul_Register(SCodeModule* pModule);
void SuperKru_Register(SCodeModule* pModule);

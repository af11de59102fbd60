// The reference device's worker pool: a frame's queued drawing split into bands of rows, each band
// drawn by one thread, every band seeing every command in submission order.
#pragma once

#include <cstdint>

constexpr uint32_t PLATREF_MAX_THREADS = 64;

// The threads drawing uses: the last PlatRef_SetThreads, else VANTOR_THREADS, else the machine's cores.
// Main thread only.
uint32_t PlatRef_Threads();
// 0 goes back to the default; counts above PLATREF_MAX_THREADS are capped.
void PlatRef_SetThreads(uint32_t threads);
uint32_t PlatRef_ThreadSetting();  // the last PlatRef_SetThreads, 0 for the default
// What a VANTOR_THREADS text asks for, given the cores: a whole number from 1 up, capped; anything
// else (null, empty, 0, signs, junk) gives the cores.
uint32_t PlatRef_ThreadsFromText(const char* pText, uint32_t cores);

// Calls pJob(pContext, band) once for each band in [0, bands), on up to `threads` threads with the
// caller among them, and returns when every band is done. Workers are made on first need and kept;
// nothing is allocated per call once they exist. Main thread only.
using FPlatRefBandJob = void (*)(void* pContext, uint32_t band);
void PlatRef_RunBands(uint32_t bands, uint32_t threads, FPlatRefBandJob pJob, void* pContext);

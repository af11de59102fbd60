// Code modules: named units whose init fills an unload callback and up to eight user functions.
#pragma once

#include <cstdint>
#include <span>

// User functions take two pointer-sized arguments (records and output slots are passed through them).
using ModuleUserFn = intptr_t (*)(intptr_t a, intptr_t b);
using ModuleUnloadFn = void (*)();

constexpr int MODULE_USER_SLOTS = 8;

struct SCodeModule {
    ModuleUnloadFn mpUnload;
    uint32_t mSpare;
    uint32_t mCrc;  // Utils_StringCrc of the name: the module's key
    ModuleUserFn mpUser[MODULE_USER_SLOTS];
    SCodeModule* mpNext;
    SCodeModule* mpPrevious;
};

using ModuleInitFn = void (*)(SCodeModule* pModule);
struct SModuleEntry {
    char mName[16];
    ModuleInitFn mpInit;  // null: the entry has no init
};
extern SCodeModule* LoadedModules;  // newest first

// The table Module_Load finds names in (the game's, core/flow/module_table.h); until it is set every load
// is refused as a name not in it.
void Module_SetTable(std::span<const SModuleEntry> table);

void Module_Load(const char* pName, int32_t flag);
intptr_t Module_Call(const char* pName, int32_t slot, intptr_t a, intptr_t b);
void Module_Unload(const char* pName);
void Module_UnloadByHash(uint32_t crc);
void Module_UnloadAll();
void Module_NotLoaded();

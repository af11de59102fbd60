// Code modules: all their code is linked in; loading one makes its record and runs its init.
#include "core/modules/module.h"

#include <cstring>
#include <span>

#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "world/base/item.h"

// The game's table of modules, handed in by the start-up: this layer cannot name the modules above it.
static std::span<const SModuleEntry> ModuleTableInUse;

void Module_SetTable(std::span<const SModuleEntry> table) { ModuleTableInUse = table; }

SCodeModule* LoadedModules = nullptr;

void Module_NotLoaded() { Sys_Assert("relocatable function not loaded."); }

static SCodeModule* FindModule(uint32_t crc) {
    for (SCodeModule* p = LoadedModules; p; p = p->mpNext)
        if (p->mCrc == crc) return p;
    return nullptr;
}

void Module_Load(const char* pName, int32_t) {
    uint32_t crc = Utils_StringCrc(pName);
    if (FindModule(crc)) return;
    auto* p = static_cast<SCodeModule*>(Mem_NewAligned(sizeof(SCodeModule), 0, 0, 0, 0));
    if (!p) {
        Sys_Assert("failed to load module %s", pName);
        return;
    }
    *p = SCodeModule{};
    p->mpUnload = Module_NotLoaded;
    p->mCrc = crc;
    p->mpNext = LoadedModules;
    if (LoadedModules) LoadedModules->mpPrevious = p;
    LoadedModules = p;
    for (const SModuleEntry& e : ModuleTableInUse) {
        if (std::strcmp(e.mName, pName) == 0) {
            if (e.mpInit) e.mpInit(p);
            return;
        }
    }
    // Not in the table: the empty record stays, so a later load finds it and calls find no slot.
    Sys_Assert("failed to load module %s", pName);
}

intptr_t Module_Call(const char* pName, int32_t slot, intptr_t a, intptr_t b) {
    uint32_t crc = Utils_StringCrc(pName);
    if (slot >= 0 && slot < MODULE_USER_SLOTS) {
        for (SCodeModule* p = LoadedModules; p; p = p->mpNext)
            if (p->mCrc == crc && p->mpUser[slot]) return p->mpUser[slot](a, b);
    }
    Sys_Assert("Bad user function call");
    return 0;
}

void Module_UnloadByHash(uint32_t crc) {
    SCodeModule* p = FindModule(crc);
    if (!p) return;
    if (p->mpUnload) p->mpUnload();
    if (p->mpPrevious)
        p->mpPrevious->mpNext = p->mpNext;
    else
        LoadedModules = p->mpNext;
    if (p->mpNext) p->mpNext->mpPrevious = p->mpPrevious;
    Mem_Delete(p);
}

void Module_Unload(const char* pName) { Module_UnloadByHash(Utils_StringCrc(pName)); }

// Every level module, in the order their objects must go. Each name once; "l5a4lsc" is a level module
// too (it has no init, but its record must not outlive the level).
static const char* const UnloadOrder[] = {
    "thug",    "hostage", "cop",     "vespator", "bront",    "orvil",  "phantaze", "xenny",   "l2a1lsc", "l5a5lsc",
    "l5a6lsc", "l5a7lsc", "l6a1lsc", "l6a2lsc",  "l6a3lsc",  "velvix", "thrakul",  "chopper", "dockru",  "gekkar",
    "gekman",  "em",      "vtclone", "tidewend", "superkru", "pyrel",  "training", "turret",  "vrask",   "l5a4lsc",
};

void Module_UnloadAll() {
    // The objects of the modules unloaded first.
    for (CItem* p = BaddyList; p;) {
        CItem* pNext = p->Next();
        switch (p->mType) {
            case 304:
            case 305:
            case 306:
            case 312:
            case 315:
            case 317:
            case 320: delete p; break;
            default: break;
        }
        p = pNext;
    }
    for (const char* pName : UnloadOrder)
        Module_Unload(pName);
    if (LoadedModules) Sys_Assert("Not all code modules cleared!");
}

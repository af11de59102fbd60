// The table of script-command handlers the actors install, the repel hook, and the size of an inline
// cut-scene list, which the interpreter needs to read past a list whoever runs it.
#include "core/system/sys.h"
#include "world/script.h"

void (*ScriptRepelHook)(CBaddy* pRepeller, int32_t range) = nullptr;

namespace {
struct SHandlerSlot {
    uint16_t mCommand = 0;
    ScriptCommandHandler mpHandler = nullptr;  // null: a free slot
};
SHandlerSlot HandlerSlots[MAX_SCRIPT_HANDLERS];

SHandlerSlot* FindSlot(uint16_t command) {
    for (SHandlerSlot& s : HandlerSlots)
        if (s.mpHandler && s.mCommand == command) return &s;
    return nullptr;
}
}  // namespace

ScriptCommandHandler Script_SetCommandHandler(uint16_t command, ScriptCommandHandler handler) {
    if (SHandlerSlot* pSlot = FindSlot(command)) {
        const ScriptCommandHandler previous = pSlot->mpHandler;
        pSlot->mpHandler = handler;
        return previous;
    }
    if (!handler) return nullptr;
    for (SHandlerSlot& s : HandlerSlots) {
        if (s.mpHandler) continue;
        s = {command, handler};
        return nullptr;
    }
    Sys_Assert("Too many script command handlers, 0x%04X not installed", unsigned(command));
    return nullptr;
}

ScriptCommandHandler Script_GetCommandHandler(uint16_t command) {
    const SHandlerSlot* pSlot = FindSlot(command);
    return pSlot ? pSlot->mpHandler : nullptr;
}

void Script_RunCommandHandler(uint16_t command, CBaddy* pBaddy, std::span<const int32_t> operands) {
    if (const ScriptCommandHandler handler = Script_GetCommandHandler(command)) handler(pBaddy, operands);
}

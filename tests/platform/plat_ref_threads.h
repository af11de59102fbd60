// Sets the reference device's thread count for a scope and puts the previous setting back.
#pragma once

#include <cstdint>

#include "platform/plat_device_ref_internal.h"

class CRefThreads {
public:
    explicit CRefThreads(uint32_t threads) : mBefore(PlatRef_ThreadSetting()) { PlatRef_SetThreads(threads); }
    ~CRefThreads() { PlatRef_SetThreads(mBefore); }
    CRefThreads(const CRefThreads&) = delete;
    CRefThreads& operator=(const CRefThreads&) = delete;

private:
    uint32_t mBefore;
};

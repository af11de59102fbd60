// The processor tests for the rasterisers' vector span fillers.
#include "platform/cpu.h"
#include "platform/startup.h"

#if defined(__i386__)
#include <cpuid.h>
#endif

bool Plat_CpuHasMMX() {
    if (PlatFaults.mCpuHasMMX >= 0) return PlatFaults.mCpuHasMMX != 0;
#if defined(__x86_64__)
    return true;  // every x86-64 processor has MMX
#elif defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

bool Plat_CpuHasAVX2() {
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's test also asks the system whether it saves the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The processor tests: whether the software rasteriser may use its MMX span fillers, and whether the
// reference rasteriser may use its AVX2 ones.
#pragma once

// PlatFaults.mCpuHasMMX (platform/startup.h) overrides the answer in tests.
bool Plat_CpuHasMMX();
// The processor has AVX2 and the system keeps its registers across task switches.
bool Plat_CpuHasAVX2();

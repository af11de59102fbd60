// The processor test: whether the software rasteriser may use its MMX span fillers.
#pragma once

// PlatFaults.mCpuHasMMX (platform/startup.h) overrides the answer in tests.
bool Plat_CpuHasMMX();

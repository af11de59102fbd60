// The start-up's two scratch areas, kept for the effect draws and the model line check.
#include "effects/bit.h"

void* BitScratchAreas[2] = {nullptr, nullptr};

void Bit_SetScratchAreas(void* pFirst, void* pSecond) {
    BitScratchAreas[0] = pFirst;
    BitScratchAreas[1] = pSecond;
}

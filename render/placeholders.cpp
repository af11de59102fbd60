// Placeholders for the renderer and resource services, not built yet: each records its call and gives
// a neutral result. Deleted by the work that builds each service.
#include "render/spool.h"

uint8_t HeroRegion = 0xFF;
int32_t ArmourRegion = -1;
uint8_t ItemsRegion = 0xFF;
int32_t RingRegion = -1;

// Placeholders for the world services, not built yet: the triggers, the level scripts and the baddy.
// Deleted by the work that builds each service.
#include "core/util/stublog.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "render/dcrender.h"
#include "world/baddy.h"
#include "world/item.h"
#include "world/levelscript.h"
#include "world/pickup.h"
#include "world/trig.h"
#include "world/trig_services.h"

// ---- The camera, the water and the pickups as the baddy scripts reach them. ----
int32_t BossCamStationaryRadius = 0;
int32_t WaterLevel = 0;


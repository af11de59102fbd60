// Placeholders for the enemy and ally code modules, not built yet: inits that register nothing.
// Deleted by the work that builds each module.
#include "core/util/stublog.h"
#include "enemies/enemies.h"


// ---- What the trigger system reaches. ----

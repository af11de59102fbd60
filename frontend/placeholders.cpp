// Placeholders for the front end and HUD, not built yet.
#include <cstring>

#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/system/winshell.h"
#include "core/util/stublog.h"
#include "frontend/cheat.h"
#include "frontend/front.h"
#include "frontend/shell/shell.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/trig.h"

uint8_t QuitRequested = 0;
int32_t ReturnToTitle = 1;

// The table of code modules: names as the trigger files and the main loop load them, each with its
// registration.
#include "core/flow/module_table.h"

#include "bosses/bosses.h"
#include "enemies/enemies.h"
#include "frontend/front.h"
#include "world/objects/levelscript.h"
#include "world/objects/turret.h"

const SModuleEntry ModuleTable[NUM_MODULES] = {
    {"thug", Thug_Register},         {"l2a1lsc", Level_L2a1Init},     {"vespator", Vespator_Register},
    {"orvil", Grimsby_Register},     {"velvix", Velvix_Register},     {"hostage", Hostage_Register},
    {"cop", Cop_Register},           {"chopper", Chopper_Register},   {"bront", Bront_Register},
    {"vrask", Vrask_Register},       {"gekman", Gekman_Register},     {"l5a4lsc", nullptr},
    {"l5a5lsc", Level_L5a5Init},     {"l5a6lsc", Level_L5a6Init},     {"l5a7lsc", Level_L5a7Init},
    {"l6a1lsc", Level_L6a1Init},     {"l6a2lsc", Level_L6a2Init},     {"l6a3lsc", Level_L6a3Init},
    {"em", ElsaMarn_Register},       {"xenny", Xenny_Register},       {"vtclone", Clone_Register},
    {"phantaze", Phantaze_Register}, {"turret", Turret_Register},     {"dockru", Kru_Register},
    {"thrakul", Thrakul_Register},   {"tidewend", Tidewend_Register}, {"superkru", SuperKru_Register},
    {"training", Training_Register}, {"pyrel", Pyrel_Register},       {"shell", Shell_Register},
    {"gekkar", Gekkar_Register},
};

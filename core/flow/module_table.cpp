// The table of code modules (names as the trigger files and the main loop load them, each with its
// registration) and the table of object types (a row a type code). A new kind of object adds its row
// here, and its module's entry when it comes with one.
#include "core/flow/module_table.h"

#include "bosses/bosses.h"
#include "effects/bit.h"
#include "enemies/chopper/chopper.h"
#include "enemies/enemies.h"
#include "enemies/police/police.h"
#include "enemies/reptile/reptile.h"
#include "enemies/scripted/scripted.h"
#include "frontend/front.h"
#include "world/objects/levelscript.h"
#include "world/objects/objects.h"
#include "world/objects/turret.h"
#include "world/script.h"

// Supplies two constant lists that are joined by text: a row of ObjectTypeTable gives a module
// name, and the same string has to stand in ModuleTable for that type to be built through its
// module. Only the string links them, so a misspelt name still compiles. Names and functions need
// not look alike: "orvil" runs Grimsby_Register. The entry "l5a4lsc" carries a null function, so
// code that runs an entry must test the pointer first. A few small adapters between the tables fit
// creators with other signatures to the creator column.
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

namespace {
// The creator column holds functions taking just the node's data and its number, while
// LaserFence_Create wants a third argument. This adapter fixes it to true for the LASERFENCE row.
CItem* LaserFence_CreateFence(const uint8_t* pData, uint16_t node) { return LaserFence_Create(pData, node, true); }
// Serves the LASERBEAM row with the flag false. Both kinds run through the same creator, so a
// change in LaserFence_Create reaches fences and beams alike.
CItem* LaserFence_CreateBeam(const uint8_t* pData, uint16_t node) { return LaserFence_Create(pData, node, false); }
// The electroline node starts its effect and makes no object.
CItem* Electroline_Create(const uint8_t*, uint16_t node) {
    // The effect is started from the node number alone; the data pointer is left unnamed because
    // nothing reads it. The null returned next is the normal result here, so a caller can't take
    // null from a direct creator as a failure for this row.
    Effects_CreateElectroline(node);
    return nullptr;
}
}  // namespace

// The build kind decides which columns are filled. BUILD_DIRECT rows have a creator and no module,
// the BUILD_MODULE kinds have a module and no creator, and BUILD_REFUSED and BUILD_NOTHING have
// neither. One module may serve several codes: "thug" builds THUG and HENCHMAN, "cop" builds
// POLICE and SWAT, and those rows carry Character_SetType in the last column. The trace name is no
// unique key, since HOSTAGE and HOSTAGE2 both show "HOSTAGE"; tell rows apart by code. The row
// count must keep step with NUM_OBJECT_TYPES: a row too many fails to compile, a row too few
// leaves a zeroed one at the end.
const SObjectTypeRow ObjectTypeTable[NUM_OBJECT_TYPES] = {
    {SCRIPTONLYBADDY, "SCRIPTONLYBADDY", BUILD_DIRECT, nullptr, ScriptOnlyBaddy_Create, nullptr},
    {EM, "EM", BUILD_MODULE, "em", nullptr, nullptr},
    {THUG, "THUG", BUILD_MODULE, "thug", nullptr, Character_SetType},
    {HOSTAGE, "HOSTAGE", BUILD_MODULE, "hostage", nullptr, Character_SetType},
    {POLICE, "POLICE", BUILD_MODULE, "cop", nullptr, Character_SetType},
    {BRONT, "BRONT", BUILD_MODULE, "bront", nullptr, nullptr},
    {DOCKRU, "DOCKRU", BUILD_MODULE, "dockru", nullptr, nullptr},
    {SUPERDOCKRU, "SUPERDOCKRU", BUILD_MODULE, "superkru", nullptr, nullptr},
    {VESPATOR, "VESPATOR", BUILD_MODULE, "vespator", nullptr, nullptr},
    {PHANTAZE, "PHANTAZE", BUILD_MODULE, "phantaze", nullptr, nullptr},
    {HENCHMAN, "HENCHMAN", BUILD_MODULE, "thug", nullptr, Character_SetType},
    {VRASK, "VRASK", BUILD_MODULE, "vrask", nullptr, nullptr},
    {THRAKUL, "THRAKUL", BUILD_MODULE, "thrakul", nullptr, nullptr},
    {HOSTAGE2, "HOSTAGE", BUILD_MODULE, "hostage", nullptr, Character_SetType},
    {ORVIL, "ORVIL", BUILD_MODULE, "orvil", nullptr, nullptr},
    {GEKMAN, "GEKMAN", BUILD_MODULE, "gekman", nullptr, nullptr},
    {BADDYCHOPPER, "BADDYCHOPPER", BUILD_MODULE, "chopper", nullptr, nullptr},
    {VELVIX, "VELVIX", BUILD_MODULE, "velvix", nullptr, nullptr},
    {SWAT, "SWAT", BUILD_MODULE, "cop", nullptr, Character_SetType},
    {CHOPPERTARGET, "CHOPPERTARGET", BUILD_REFUSED, nullptr, nullptr, nullptr},
    {SEARCHLIGHT, "SEARCHLIGHT", BUILD_MODULE_NODE, "chopper", nullptr, nullptr},
    {SNIPERTARGET, "SNIPERTARGET", BUILD_MODULE_NODE, "chopper", nullptr, nullptr},
    {XENOFORM, "XENOFORM", BUILD_MODULE, "xenny", nullptr, nullptr},
    {TURRET, "TURRET", BUILD_MODULE, "turret", nullptr, nullptr},
    {GEKKAR, "GEKKAR", BUILD_MODULE, "gekkar", nullptr, nullptr},
    {VTCLONE, "VTCLONE", BUILD_MODULE, "vtclone", nullptr, nullptr},
    {PYREL, "PYREL", BUILD_MODULE, "pyrel", nullptr, nullptr},
    {MANIPOB, "MANIPOB", BUILD_DIRECT, nullptr, ManipOb_Create, nullptr},
    {PLATFORM, "PLATFORM", BUILD_DIRECT, nullptr, Platform_Create, nullptr},
    {LEVER, "LEVER", BUILD_NOTHING, nullptr, nullptr, nullptr},
    {LASERFENCE, "LASERFENCE", BUILD_DIRECT, nullptr, LaserFence_CreateFence, nullptr},
    {TRIPWIRE, "TRIPWIRE", BUILD_DIRECT, nullptr, TripWire_Create, nullptr},
    {SWITCH, "SWITCH", BUILD_DIRECT, nullptr, Switch_Create, nullptr},
    {LASERBEAM, "LASERBEAM", BUILD_DIRECT, nullptr, LaserFence_CreateBeam, nullptr},
    {ELECTROLINE, "ELECTROLINE", BUILD_DIRECT, nullptr, Electroline_Create, nullptr},
    {XENNYDROPLET, "XENNYDROPLET", BUILD_MODULE_NO_OBJECT, "xenny", nullptr, nullptr},
    {PUNCHOB, "PUNCHOB", BUILD_MODULE, "xenny", nullptr, nullptr},
    {BACKGROUND, "BACKGROUND", BUILD_REFUSED, nullptr, nullptr, nullptr},
    {L1A3BOMB, "L1A3BOMB", BUILD_DIRECT, nullptr, L1a3Bomb_Create, nullptr},
    {TIDEWEND, "TIDEWEND", BUILD_MODULE, "tidewend", nullptr, nullptr},
};

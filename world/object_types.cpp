// The names of the object type codes.
#include "world/object_types.h"

namespace {
struct STypeName {
    uint16_t mType;
    const char* mpName;
};

constexpr STypeName TypeNames[] = {
    {SCRIPTONLYBADDY, "SCRIPTONLYBADDY"},
    {EM, "EM"},
    {THUG, "THUG"},
    {HOSTAGE, "HOSTAGE"},
    {POLICE, "POLICE"},
    {BRONT, "BRONT"},
    {DOCKRU, "DOCKRU"},
    {SUPERDOCKRU, "SUPERDOCKRU"},
    {VESPATOR, "VESPATOR"},
    {PHANTAZE, "PHANTAZE"},
    {HENCHMAN, "HENCHMAN"},
    {VRASK, "VRASK"},
    {THRAKUL, "THRAKUL"},
    {HOSTAGE2, "HOSTAGE"},
    {ORVIL, "ORVIL"},
    {GEKMAN, "GEKMAN"},
    {BADDYCHOPPER, "BADDYCHOPPER"},
    {VELVIX, "VELVIX"},
    {SWAT, "SWAT"},
    {CHOPPERTARGET, "CHOPPERTARGET"},
    {SEARCHLIGHT, "SEARCHLIGHT"},
    {SNIPERTARGET, "SNIPERTARGET"},
    {XENOFORM, "XENOFORM"},
    {TURRET, "TURRET"},
    {GEKKAR, "GEKKAR"},
    {VTCLONE, "VTCLONE"},
    {PYREL, "PYREL"},
    {MANIPOB, "MANIPOB"},
    {PLATFORM, "PLATFORM"},
    {LEVER, "LEVER"},
    {LASERFENCE, "LASERFENCE"},
    {TRIPWIRE, "TRIPWIRE"},
    {SWITCH, "SWITCH"},
    {LASERBEAM, "LASERBEAM"},
    {ELECTROLINE, "ELECTROLINE"},
    {XENNYDROPLET, "XENNYDROPLET"},
    {PUNCHOB, "PUNCHOB"},
    {BACKGROUND, "BACKGROUND"},
    {L1A3BOMB, "L1A3BOMB"},
    {TIDEWEND, "TIDEWEND"},
};
}  // namespace

const char* ObjectType_Name(uint16_t type) {
    for (const STypeName& t : TypeNames)
        if (t.mType == type) return t.mpName;
    return nullptr;
}

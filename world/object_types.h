// The object type codes: one table for the trigger files, object creation, the item lists, the level
// flow and the code modules' unload callbacks. Compare `CBody::mType` against these, never a number.
#pragma once

#include <cstdint>

enum EObjectType : uint16_t {
    SCRIPTONLYBADDY = 203,
    EM = 303,
    THUG = 304,
    HOSTAGE = 305,
    POLICE = 306,
    BRONT = 307,
    DOCKRU = 308,
    SUPERDOCKRU = 309,
    VESPATOR = 310,
    PHANTAZE = 311,
    HENCHMAN = 312,
    VRASK = 313,
    THRAKUL = 314,
    HOSTAGE2 = 315,  // the second hostage variant, named HOSTAGE too
    ORVIL = 316,
    GEKMAN = 317,
    BADDYCHOPPER = 318,
    VELVIX = 319,
    SWAT = 320,
    CHOPPERTARGET = 321,  // the helicopter's missile: made by the chopper, never by a trigger node
    SEARCHLIGHT = 322,
    SNIPERTARGET = 323,
    XENOFORM = 324,
    TURRET = 325,
    GEKKAR = 326,
    VTCLONE = 327,
    PYREL = 328,
    MANIPOB = 401,
    PLATFORM = 402,
    LEVER = 403,  // nothing is created
    LASERFENCE = 404,
    TRIPWIRE = 405,
    SWITCH = 407,
    LASERBEAM = 408,
    ELECTROLINE = 409,
    XENNYDROPLET = 411,
    PUNCHOB = 412,
    BACKGROUND = 502,
    L1A3BOMB = 600,
    TIDEWEND = 719,
};

// The name of a type code as traces give it ("THUG"; 315 is "HOSTAGE" too), or null for a code that is
// not an object type.
const char* ObjectType_Name(uint16_t type);

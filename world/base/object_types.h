// The object type codes, compared against `CBody::mType` everywhere (never a number), and the face of
// the one table of object types: a row a type, with its trace name and how a trigger node builds it. The
// rows are the game's (core/flow/module_table.cpp); the start-up hands them in.
#pragma once

#include <cstdint>
#include <span>

class CItem;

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

// How a trigger node of the type builds its object.
enum EObjectBuild : uint8_t {
    BUILD_REFUSED,           // named, but never made by a node (the chopper's missile, backgrounds)
    BUILD_NOTHING,           // the node makes nothing
    BUILD_DIRECT,            // the row's creator, with the node's object data and index
    BUILD_MODULE,            // slot 0 of the row's module, with the creation record
    BUILD_MODULE_NODE,       // the same with the node index only
    BUILD_MODULE_NO_OBJECT,  // the same; the creator makes an effect and returns no object
};

// A direct creator: reads the node's object data (position first), links the object into its list; null
// when nothing was made.
using ObjectCreateFn = CItem* (*)(const uint8_t* pData, uint16_t node);
// The class's variant call after a module creator made an object, given the type.
using ObjectVariantFn = void (*)(CItem* pObject, int32_t type);

struct SObjectTypeRow {
    uint16_t mType;
    const char* mpName;  // as traces give it ("THUG"; 315 is "HOSTAGE" too)
    EObjectBuild mBuild;
    const char* mpModule;      // the code module of the BUILD_MODULE kinds, else null
    ObjectCreateFn mpCreate;   // BUILD_DIRECT only
    ObjectVariantFn mpVariant; // module kinds: null when the class has no variant call
};

// The table the lookups search; until it is set no code is an object type.
void ObjectType_SetTable(std::span<const SObjectTypeRow> table);
// The row of a type code, or null for a code that is not an object type.
const SObjectTypeRow* ObjectType_Find(uint16_t type);
// The name of a type code as traces give it, or null for a code that is not an object type.
const char* ObjectType_Name(uint16_t type);

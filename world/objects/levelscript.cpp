// The level-script modules' inits and their per-frame updates: the pursuit countdown of l2a1, the
// subway of l5a5, the pools and open water of l5a6 to l6a3, and the drowning respawn they share.
#include "world/objects/levelscript.h"

#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/spool.h"
#include "world/baddy.h"
#include "world/base/object_types.h"
#include "world/hud_state.h"
#include "world/objects/pickup.h"
#include "world/script.h"
#include "world/trig.h"

int32_t LevelDrownFrames[LEVEL_POOL_MODULES] = {};
int32_t WaterLevel = 0;

namespace {
enum EPoolModule { L5A6, L5A7, L6A1, L6A2, L6A3 };

// The pursuit flags of l2a1, cleared with every new countdown.
struct SPursuit {
    bool mPulseSent = false;
} Pursuit;

// The first OBJECT node from index 1 whose position passes the test.
template <typename F>
uint16_t FindObjectNode(F matches) {
    for (uint32_t n = 1; n < NumTrigNodes; ++n) {
        if (Trig_GetNodeKind(uint16_t(n)) != NODE_OBJECT) continue;
        CVector pos;
        if (Trig_GetPosition(&pos, uint16_t(n)) && matches(pos)) return uint16_t(n);
    }
    return NO_TRIGNODE;
}

const CVector DrowningPos(-5448 << 12, 1330 << 12, -7376 << 12);

// Sends the hero back to the drowning node; pCounter (may be null) restarts only when the node exists.
void DrowningRespawn(int32_t* pCounter) {
    const uint16_t node = FindObjectNode([](const CVector& p) { return p == DrowningPos; });
    if (node == NO_TRIGNODE) {
        Sys_Assert("No TRG_Drowning node");
        return;
    }
    if (pCounter) *pCounter = 0;
    Trig_SendPulseToNode(node);
    if (MechList) MechList->mPos = DrowningPos;
}

void Register(SCodeModule* pModule, const char* pName, ModuleUnloadFn pUnload, ModuleUserFn pUpdate,
              ModuleUserFn pDraw) {
    pModule->mpUnload = pUnload;
    pModule->mpUser[0] = pUpdate;
    pModule->mpUser[1] = pDraw;
    Player_SetLevelModuleHook(pName, 1);
}

void NoUnload() {}

// ---- Pools ----

struct SPool {
    int32_t mX0, mX1, mZ0, mZ1, mY0, mY1;
    uint32_t mModel;
};
constexpr SPool L5a6Pools[] = {
    {-1140, 2000, 4000, 4640, 2700, 3400, 0x8D1EE7F8},
    {2000, 5900, 4000, 4640, 2700, 3400, 0x6A6967FF},
    {-360, 1600, 6800, 10900, 1800, 3700, 0xD7B2D512},
    {-360, 1600, -2100, 2000, 1800, 3700, 0xD7B2D512},
};
constexpr SPool L5a7Pools[] = {{-3600, -900, 3300, 5000, 2700, 4700, 0xC50DC421}};
constexpr SPool L6a1Pools[] = {
    {-29500, -12250, 1100, 1700, 2460, 4000, 0x6A6967FF},
    {-40000, -32000, -800, 3600, 2500, 6000, 0x9E0EE08E},
};

bool Inside(int32_t v, int32_t lo, int32_t hi) { return v > lo && v < hi; }

// The y (whole units) of the pool's platform: the first PLATFORM of the object file's region with the
// pool's model; with placeXZ its own x and z must lie in the pool's box too.
int32_t PoolHeight(const SPool& pool, bool placeXZ) {
    const int32_t model = Spool_GetModel(pool.mModel, ObjFileRegion);
    for (CItem* p = EnvironmentalObjectList; p; p = p->Next()) {
        if (p->mType != PLATFORM || p->mRegion != uint8_t(ObjFileRegion) || int32_t(p->mModel) != model) continue;
        if (placeXZ && !(Inside(p->mPos.x >> 12, pool.mX0, pool.mX1) && Inside(p->mPos.z >> 12, pool.mZ0, pool.mZ1)))
            continue;
        return p->mPos.y >> 12;
    }
    Sys_Assert("Pool object not found");
    return 0;
}

template <size_t N>
void UpdatePools(const SPool (&pools)[N], int32_t* pCounter, bool placeXZ) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    pHero->mFlags &= ~CBody::BODYFLAG_IN_POOL;
    const int32_t x = pHero->mPos.x >> 12, y = pHero->mPos.y >> 12, z = pHero->mPos.z >> 12;
    const SPool* pPool = nullptr;
    for (const SPool& pool : pools) {
        if (Inside(x, pool.mX0, pool.mX1) && Inside(z, pool.mZ0, pool.mZ1)) {
            pPool = &pool;
            break;
        }
    }
    if (!pPool || !Inside(y, pPool->mY0, pPool->mY1)) {
        *pCounter = 0;
        return;
    }
    pHero->mFlags |= CBody::BODYFLAG_IN_POOL;
    // Only l5a6's pools 2 and 3 share a model, so only they need the object's own place.
    const bool shared = placeXZ && (pPool == &L5a6Pools[2] || pPool == &L5a6Pools[3]);
    const int32_t h = PoolHeight(*pPool, shared);
    WaterLevel = h << 12;
    if (y <= h) {
        *pCounter = 0;
        return;
    }
    *pCounter += pHero->mFrames;
    if (*pCounter > 20) DrowningRespawn(pCounter);
}

void UpdateOpenWater(int32_t level, int32_t* pCounter) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    pHero->mFlags &= ~CBody::BODYFLAG_IN_POOL;
    if ((pHero->mPos.y >> 12) > level) {
        pHero->mFlags |= CBody::BODYFLAG_IN_POOL;
        WaterLevel = level << 12;
        *pCounter += pHero->mFrames;
        if (*pCounter > 10) DrowningRespawn(pCounter);
    } else {
        *pCounter = 0;
    }
}

// ---- Subway sway ----
int32_t SwayOffset[8];
int32_t SwayDir[8];
constexpr int32_t SWAY_START_DIR[8] = {0, 1, 0, 1, 1, 1, 0, 0};
}  // namespace

uint32_t Level_PursuitTime(int32_t difficulty) {
    static constexpr uint32_t TIMES[4] = {16260, 16260, 12660, 9060};
    return TIMES[difficulty >= 0 && difficulty < 4 ? difficulty : 2];
}

uint32_t Level_PursuitPace(int32_t difficulty) {
    static constexpr uint32_t PACES[4] = {59, 59, 46, 33};
    return PACES[difficulty >= 0 && difficulty < 4 ? difficulty : 2];
}

// ---- l2a1: the pursuit ----

intptr_t Level_L2a1Update(intptr_t, intptr_t) {
    CountdownRate = 4096;
    if (CountdownRunning == 0) {
        CountdownShown = CountdownRunning = 1;
        CountdownTicks = Level_PursuitTime(Difficulty);
        CountdownLastTicks = GameTicks;
        Level_ResetPursuitCues();
        Pursuit.mPulseSent = false;
    }
    if (CountdownTicks == 0 && !Pursuit.mPulseSent) {
        Pursuit.mPulseSent = true;
        const uint16_t node = FindObjectNode([](const CVector& p) {
            constexpr int32_t WHOLE = ~0xFFF;
            return (p.x & WHOLE) == (-419 << 12) && (p.y & WHOLE) == (-2730 << 12) && (p.z & WHOLE) == (-3826 << 12);
        });
        if (node == NO_TRIGNODE)
            Sys_Assert("Pulse node not found");
        else
            Trig_SendPulseToNode(node);
    }
    return 0;
}

void Level_L2a1Init(SCodeModule* pModule) {
    Register(pModule, "l2a1lsc", Level_L2a1Unload, Level_L2a1Update, Level_L2a1Draw);
}

// ---- l5a5: the subway ----

intptr_t Level_L5a5Update(intptr_t, intptr_t) {
    if (CPlayer* pHero = Hero_Get()) {
        if (Rand_Int(4) == 0) pHero->mMotionScale = uint32_t(32 + Rand_Int(128));
        if (pHero->mPos.y > 3250 * 4096) DrowningRespawn(nullptr);
    }
    int32_t k = 0;
    for (CBody* p = EnviroList; p && k < 8; p = p->mpNext, ++k) {
        p->mPos.y -= SwayOffset[k] << 12;
        if (SwayDir[k] == 0)
            SwayOffset[k] -= 3 + Rand_Int(3);
        else
            SwayOffset[k] += 3 + Rand_Int(3);
        if (SwayOffset[k] > 11) {
            SwayOffset[k] = 11;
            SwayDir[k] = 0;
        } else if (SwayOffset[k] < -11) {
            SwayOffset[k] = -11;
            SwayDir[k] = 1;
        }
        p->mPos.y += SwayOffset[k] << 12;
    }
    for (CItem* p = BaddyList; p; p = p->Next()) {
        if (p->mType != GEKMAN || !(p->mItemFlags & CItem::ITEMFLAG_BADDY)) continue;
        auto* pBaddy = static_cast<CBaddy*>(p);
        if (pBaddy->mState == 18) {
            pBaddy->mState = 24;
            pBaddy->mSubState = 0;
        }
    }
    for (CItem* p = PowerUpList; p; p = p->Next())
        Pickup_MoveHome(p, CVector(0, 0, -64 << 12));
    return 0;
}

void Level_L5a5Init(SCodeModule* pModule) {
    for (int32_t k = 0; k < 8; ++k) {
        SwayOffset[k] = 0;
        SwayDir[k] = SWAY_START_DIR[k];
    }
    Register(pModule, "l5a5lsc", Level_L5a5Unload, Level_L5a5Update, Level_L5a5Draw);
    CountdownRunning = 0;
    CountdownLastTicks = GameTicks;
}

// ---- l5a6, l5a7, l6a1: pools; l6a2, l6a3: open water ----

int32_t Level_L5a6PoolHeight(int32_t pool) {
    if (pool < 0 || pool >= int32_t(std::size(L5a6Pools))) {
        Sys_Assert("Pool object not found");
        return 0;
    }
    return PoolHeight(L5a6Pools[pool], pool >= 2);
}

int32_t Level_L6a1PoolHeight(int32_t pool) {
    if (pool < 0 || pool >= int32_t(std::size(L6a1Pools))) {
        Sys_Assert("Pool object not found");
        return 0;
    }
    return PoolHeight(L6a1Pools[pool], false);
}

intptr_t Level_L5a6Update(intptr_t, intptr_t) {
    UpdatePools(L5a6Pools, &LevelDrownFrames[L5A6], true);
    return 0;
}
intptr_t Level_L5a7Update(intptr_t, intptr_t) {
    UpdatePools(L5a7Pools, &LevelDrownFrames[L5A7], false);
    return 0;
}
intptr_t Level_L6a1Update(intptr_t, intptr_t) {
    UpdatePools(L6a1Pools, &LevelDrownFrames[L6A1], false);
    return 0;
}
intptr_t Level_L6a2Update(intptr_t, intptr_t) {
    UpdateOpenWater(6800, &LevelDrownFrames[L6A2]);
    return 0;
}
intptr_t Level_L6a3Update(intptr_t, intptr_t) {
    UpdateOpenWater(2850, &LevelDrownFrames[L6A3]);
    return 0;
}

void Level_L5a6Init(SCodeModule* pModule) {
    LevelDrownFrames[L5A6] = 0;
    Register(pModule, "l5a6lsc", NoUnload, Level_L5a6Update, nullptr);
}
void Level_L5a7Init(SCodeModule* pModule) {
    LevelDrownFrames[L5A7] = 0;
    Register(pModule, "l5a7lsc", NoUnload, Level_L5a7Update, nullptr);
}
void Level_L6a1Init(SCodeModule* pModule) {
    LevelDrownFrames[L6A1] = 0;
    Register(pModule, "l6a1lsc", NoUnload, Level_L6a1Update, nullptr);
}
void Level_L6a2Init(SCodeModule* pModule) {
    LevelDrownFrames[L6A2] = 0;
    Register(pModule, "l6a2lsc", NoUnload, Level_L6a2Update, nullptr);
}
void Level_L6a3Init(SCodeModule* pModule) {
    LevelDrownFrames[L6A3] = 0;
    Register(pModule, "l6a3lsc", NoUnload, Level_L6a3Update, nullptr);
}

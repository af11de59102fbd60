// Runs arbitrary words as a baddy script, as the script-only baddy of a node would: its creation runs
// the script, then a few updates continue it. Every run must stop, and no read may leave the node data,
// which fills a heap block of exactly its size so that the sanitiser sees any overrun.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bosses/bosses.h"
#include "core/flow/init.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "tests/fixtures/game_heap.h"
#include "world/baddy.h"
#include "world/base/item.h"
#include "world/objects/objects.h"
#include "world/script.h"
#include "world/world_services.h"

namespace {
constexpr size_t HEAP_SIZE = 8 << 20;

bool Start() {
    static CFixHeap heap(HEAP_SIZE);
    Math_BuildSinCosTable();
    Init_InstallOwners();  // the commands that reach the hero, the pickups and the bosses
    // A flat floor and clear sight; no trigger nodes.
    WorldServices.mpFloorHeight = [](const CVector&, int32_t, int32_t, int32_t* pHeight, CItem** ppItem) {
        *pHeight = 0;
        if (ppItem) *ppItem = nullptr;
        return true;
    };
    WorldServices.mpLineOfSight = [](const CVector&, const CVector&, CVector*, int32_t) { return 1; };
    new CPlayer();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    // Placement (18 bytes) then the script; the copy ends exactly where its block does.
    constexpr size_t PLACEMENT = 18;
    const size_t total = PLACEMENT + (size & ~size_t(1));
    // malloc's blocks are 16-aligned, so the position is 4-aligned.
    const uint32_t heapUsed = MemHeap[1].mUsed;
    auto* pNode = static_cast<uint8_t*>(std::malloc(total));
    if (!pNode) return 0;
    std::memset(pNode, 0, PLACEMENT);
    std::memcpy(pNode + PLACEMENT, data, total - PLACEMENT);
    {
        auto* p = new CScriptOnlyBaddy({pNode, total}, 0);
        if (p) {
            for (int32_t frame = 0; frame < 8 && !p->IsDead(); ++frame) {
                p->mFrames = 2;
                p->Update();
            }
            delete p;
        }
    }
    // Everything the script made but the hero: baddies, explosions and what they threw, and the sparks.
    for (CItem** ppList : {&BaddyList, &ControlBaddyList, &BulletList, &MiscList, &PowerUpList,
                           &EnvironmentalObjectList, &BackgroundList, &SuspendedList})
        while (*ppList)
            delete *ppList;
    Bit_DeleteAll();
    std::free(pNode);
    if (MemHeap[1].mUsed != heapUsed) std::abort();  // the baddy and all it made are gone
    return 0;
}

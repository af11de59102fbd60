// Laser fences and beams: a wavy beam from the node to the node it links to that burns the hero
// every frame his body touches it.
#include <algorithm>

#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "world/objects/objects.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;
constexpr int32_t BOX_MARGIN = 256 * U;
constexpr int32_t WaveValues[6] = {32, 48, 440, 110, 800, 147};
}  // namespace

CLaserFence::CLaserFence(const uint8_t* pData, uint16_t node, bool fence) {
    mNode = node;
    mType = TYPE;
    mIsFence = fence ? 1 : 0;
    AddToList(&ControlBaddyList);
    mInert = 1;
    if (reinterpret_cast<uintptr_t>(pData) & 3) {
        Sys_Assert("Bad alignment");
        return;
    }
    std::span<const uint8_t> bytes;
    if (!Trig_GetNodeTail(node, pData, &bytes) || bytes.size() < 12) {
        Sys_Assert("LASERFENCE data of node %i runs past the node", node);
        return;
    }
    CByteReader r(pData, 12);
    mPos.x = r.s32() << 12;
    mPos.y = r.s32() << 12;
    mPos.z = r.s32() << 12;
    SNodeLinkInfo links[2];
    if (Trig_CopyLinks(node, links, 2) != 1) {
        Sys_Assert("LaserFence trigger has bad links");
        return;
    }
    if (links[0].mNode == node) {
        Sys_Assert("LaserFence trigger linked to itself");
        return;
    }
    if (!Trig_GetPosition(&mEnd, uint16_t(links[0].mNode))) return;
    mInert = 0;
    mMinX = std::min(mPos.x, mEnd.x) - BOX_MARGIN;
    mMaxX = std::max(mPos.x, mEnd.x) + BOX_MARGIN;
    mMinZ = std::min(mPos.z, mEnd.z) - BOX_MARGIN;
    mMaxZ = std::max(mPos.z, mEnd.z) + BOX_MARGIN;
    const int32_t segments = std::max(Vec_Distance(mEnd, mPos) / 512, 4);
    mpBeam = fence ? new CWavyBeam(32, 32, 128, 0, segments, 0, 700, WaveValues)
                   : new CWavyBeam(32, 128, 32, 0, segments, 0, 700, WaveValues);
    if (!mpBeam) {
        Sys_Assert("No wibbly");
        return;
    }
    mpBeam->SetEnds(mPos, mEnd);
    mpBeam->mProtected = 1;
}

CLaserFence::~CLaserFence() { delete mpBeam; }

void CLaserFence::Update() {
    CPlayer* pHero = Hero_Get();
    if (mInert || !pHero) return;
    const CVector& h = pHero->mPos;
    if (!(h.x > mMinX && h.x < mMaxX && h.z > mMinZ && h.z < mMaxZ)) return;
    CVector at;
    if (WorldServices.mpFindItemOnLine(mPos, mEnd, &at, MechList, nullptr, 4096) != pHero) return;
    HITINFO hit;
    hit.mFlags = 4;
    hit.mDamage = 10;
    pHero->Hit(&hit);
    if (!mIsFence) return;
    pHero->LaserFenceContact(this);
    Bit_SetSparkAngles(CSVector());
    Bit_SetSparkSpread(CVector(0x200, 0x1000, 0));
    Bit_SetSparkSize(2);
    Bit_SetSparkRGB(32, 32, 128);
    Bit_SetSparkFade(1, 1, 4);
}

CItem* LaserFence_Create(const uint8_t* pData, uint16_t node, bool fence) {
    return new CLaserFence(pData, node, fence);
}

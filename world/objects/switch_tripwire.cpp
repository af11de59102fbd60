// Trip wires: a thin red line to a POINT node that pulses another node the first time the hero
// crosses it, then flickers out and dies.
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "world/objects/objects.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

CTripWire::CTripWire(const uint8_t*, uint16_t node) {
    mNode = node;
    mType = TYPE;
    AddToList(&ControlBaddyList);
    mInert = 1;
    if (!Trig_GetPosition(&mPos, node)) return;
    SNodeLinkInfo links[3];
    if (Trig_CopyLinks(node, links, 3) != 2) {
        Sys_Assert("Incorrect number of links for CTripWire node.");
        return;
    }
    const bool firstPoint = links[0].mKind == NODE_POINT, secondPoint = links[1].mKind == NODE_POINT;
    if (firstPoint == secondPoint) {
        Sys_Assert("Incorrect link node for CTripWire node.");
        return;
    }
    const SNodeLinkInfo& far = firstPoint ? links[0] : links[1];
    mPulseNode = uint16_t(firstPoint ? links[1].mNode : links[0].mNode);
    if (!Trig_GetPosition(&mEnd, uint16_t(far.mNode))) return;
    mInert = 0;
    mpLine = new CPolyLine(1);
    if (!mpLine) return;
    mpLine->mStart = mPos;
    if (mpLine->mpPoints) mpLine->mpPoints[0].mPos = mEnd;
    SetColour(mRGB[0], mRGB[1], mRGB[2]);
    mpLine->SetSemiTransparent();
    mpLine->mProtected = 1;
}

CTripWire::~CTripWire() { delete mpLine; }

void CTripWire::SetColour(uint8_t r, uint8_t g, uint8_t b) {
    if (!mpLine || !mpLine->mpPoints) return;
    uint32_t& colour = mpLine->mpPoints[0].mColour;
    colour = (colour & 0xFF000000u) | r | uint32_t(g) << 8 | uint32_t(b) << 16;
}

void CTripWire::Update() {
    if (mInert) return;
    // Only the hero trips the wire: a crate or platform across it is not a crossing.
    CItem* pHero = MechList;
    if (pHero && WorldServices.mpLineCheckItems(mPos, mEnd, MechList, nullptr) == pHero) {
        if (!mTripped) {
            WorldServices.mpPlay(41, 0x2000, 0);
            Trig_SendPulseToNode(mPulseNode);
            mTripped = 1;
        }
        SetColour(mRGB[0] ? 255 : 0, mRGB[1] ? 255 : 0, mRGB[2] ? 255 : 0);
        mCounter = 0;
        if (mSignals & 0x01) {
            mSignals &= uint16_t(~0x01);
            mTripped = 1;
        }
        return;
    }
    if (mSignals & 0x01) {
        mSignals &= uint16_t(~0x01);
        mTripped = 1;
    }
    if (mTripped) {
        if (++mCounter > 60) {
            Kill();
            return;
        }
        if (Rand_Int(2) == 0) {
            SetColour(mRGB[0] / 4, mRGB[1] / 4, mRGB[2] / 4);
            return;
        }
    }
    uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = uint8_t(mRGB[i] - mRGB[i] / 4 + Rand_Int(mRGB[i] / 2));
    SetColour(c[0], c[1], c[2]);
}

CItem* TripWire_Create(const uint8_t* pData, uint16_t node) { return new CTripWire(pData, node); }

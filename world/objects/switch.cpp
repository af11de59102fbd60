// Switches: the up and down parts, presses and trigger signals through the states, the spring back
// after the return time, and the training targets that fade in, score and report to a marker node.
#include "world/objects/switch.h"

#include "core/probe/utils_probe.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "hero/hero.h"
#include "render/model.h"
#include "render/spool.h"
#include "world/coll.h"
#include "world/objects/objects.h"
#include "world/trig.h"

namespace {
struct SSwitchData {
    CVector mPos;
    CSVector mAngles;
    uint32_t mUp = 0, mDown = 0;
    int16_t mState = 0;
    uint16_t mReturnTime = 0;
};

// The node's bytes from pData on: position, rotation, then aligned the two part checksums, the state
// and the return time. False (traced) when they run past the node.
bool ReadSwitchData(const uint8_t* pData, uint16_t node, SSwitchData* pOut) {
    std::span<const uint8_t> bytes;
    if (!Trig_GetNodeTail(node, pData, &bytes)) {
        Sys_Assert("SWITCH data does not lie in node %i", node);
        return false;
    }
    CByteReader r(bytes);
    pOut->mPos.x = r.s32() << 12;
    pOut->mPos.y = r.s32() << 12;
    pOut->mPos.z = r.s32() << 12;
    pOut->mAngles = CSVector(r.s16(), r.s16(), r.s16());
    const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data()) + r.pos();
    r.skip(size_t((4 - (at & 3)) & 3));
    pOut->mUp = r.u32();
    pOut->mDown = r.u32();
    pOut->mState = r.s16();
    pOut->mReturnTime = r.u16();
    if (!r.ok()) {
        Sys_Assert("SWITCH data of node %i runs past the node", node);
        return false;
    }
    return true;
}

// Shown: neither hidden nor colliding. A missing part is left alone.
void Show(CBody* p) {
    if (p) p->mFlags &= uint16_t(~(CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_NO_COLLIDE));
}
void Hide(CBody* p) {
    if (p) p->mFlags |= CBody::BODYFLAG_HIDDEN | CBody::BODYFLAG_NO_COLLIDE;
}
uint32_t Grey(uint32_t c) { return c | c << 8 | c << 16; }

// Marks every face of the part's model as a switch face, walking the faces as the loader checked them.
void MarkSwitchFaces(const CBody* pPart) {
    std::span<uint8_t> model = Item_GetModelBytes(pPart->mRegion, pPart->mModel);
    if (model.empty()) return;
    const SPSXRegion& region = PSXRegions[pPart->mRegion];
    CByteReader format(region.mpImage, region.mImageSize);
    const bool wide = format.u32() == PSXFORMAT_WIDE_UV;
    CByteReader r(model.data(), model.size());
    r.skip(2);
    const uint32_t arrays = 8u * (uint32_t(r.u16()) + r.u16());
    const uint32_t faces = r.u16();
    size_t at = PSXMODEL_HEADER_SIZE + arrays;
    for (uint32_t f = 0; f < faces && r.ok(); ++f) {
        r.at(at);
        const uint32_t word = r.u32();
        const uint32_t length = word >> 18;
        if (!r.ok() || length < PsxFace_MinWords(word, wide) || at + 4 * size_t(length) > model.size()) break;
        model[at + 15] |= SWITCH_FACE_BIT;
        at += 4 * size_t(length);
    }
}

// Whole-unit positions of the marker nodes the training targets pulse, by result kind.
constexpr int32_t ResultMarkers[4][3] = {{100, 0, 0}, {0, 0, 0}, {100, 0, 100}, {0, 0, 100}};
}  // namespace

CSwitch::CSwitch(const uint8_t* pData, uint16_t node) {
    mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mType = TYPE;
    mRadius = 0;
    mNode = node;
    AddToList(&ControlBaddyList);
    SSwitchData data;
    if (!ReadSwitchData(pData, node, &data)) return;
    mPos = data.mPos;
    mAngles = data.mAngles;
    mpUpPart = Spool_FindEnviroItem(data.mUp);
    mpDownPart = Spool_FindEnviroItem(data.mDown);
    for (CBody* p : {mpUpPart, mpDownPart}) {
        if (!p) {
            Sys_Assert("Bad item");
            continue;
        }
        (p == mpUpPart ? mUpPos : mDownPos) = p->mPos;
        MarkSwitchFaces(p);
    }
    switch (data.mState) {
        case OFF: break;
        case UP:
            mState = UP;
            Hide(mpDownPart);
            Show(mpUpPart);
            break;
        case DOWN:
            mState = DOWN;
            mTimer = 0;
            Show(mpDownPart);
            Hide(mpUpPart);
            break;
        case TARGET:
        case TARGET_NEGATIVE:
            mState = data.mState;
            mNegative = data.mState == TARGET_NEGATIVE;
            if (mpDownPart) {
                mpDownPart->mFlags |= BODYFLAG_TINTED;
                mpDownPart->mColour = 0;
            }
            Show(mpDownPart);
            break;
        default: Sys_Assert("Bad switch state"); break;
    }
    mReturnTime = data.mReturnTime;
}

void CSwitch::GoDown() {
    mTimer = 0;
    mState = DOWN;
    Show(mpDownPart);
    Hide(mpUpPart);
    if (mNode != NO_NODE) Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
}

void CSwitch::GoUp() {
    mState = UP;
    Hide(mpDownPart);
    Show(mpUpPart);
}

void CSwitch::AddScore(int32_t step) const { Hero_AddTargetScore(step); }

void CSwitch::Press() {
    switch (mState) {
        case UP: GoDown(); break;
        case DOWN:
            GoUp();
            // A toggle switch pulses both ways; a timed one only on the way down.
            if (mReturnTime == 0 && mNode != NO_NODE) Trig_SendPulseToLinks(Trig_GetLinksPointer(mNode));
            break;
        case TARGET:
        case TARGET_NEGATIVE:
            AddScore(mState == TARGET ? 1 : -1);
            PulseResultNode(mState == TARGET ? 1 : 0);
            mState = FADING;
            break;
        case FADING: AddScore(mNegative ? -1 : 1); break;
        default: break;
    }
}

const CVector* CSwitch::GetTargetPoint() const {
    if (mState == OFF) return nullptr;
    return mState == UP ? &mUpPos : &mDownPos;
}

void CSwitch::PulseResultNode(int32_t kind) {
    if (kind < 0 || kind > 3) return;
    for (uint32_t node = 1; node < NumTrigNodes; ++node) {
        if (Trig_GetNodeKind(uint16_t(node)) != NODE_OBJECT) continue;
        CVector p;
        if (!Trig_GetPosition(&p, uint16_t(node))) continue;
        if ((p.x >> 12) == ResultMarkers[kind][0] && (p.y >> 12) == ResultMarkers[kind][1] &&
            (p.z >> 12) == ResultMarkers[kind][2]) {
            Trig_SendPulseToNode(uint16_t(node));
            return;
        }
    }
    Sys_Assert("Node not found");
}

void CSwitch::Update() {
    if (mSignals & 0x01) {
        mSignals &= uint16_t(~0x01);
        switch (mState) {
            case OFF: GoUp(); break;
            case UP: GoDown(); break;
            case DOWN: mState = OFF; break;  // locked down
            default: Sys_Assert("invalid switch state"); break;
        }
    }
    if ((mState == DOWN || mState == TARGET || mState == TARGET_NEGATIVE) && mReturnTime > 0) {
        mTimer += mFrames;
        if (mTimer > mReturnTime) {
            mTimer = 0;
            if (mState == DOWN) {
                GoUp();
            } else {
                PulseResultNode(mState == TARGET ? 3 : 2);
                mState = FADING;
            }
        }
    }
    if (!mpDownPart) return;
    const uint32_t c = mpDownPart->mColour & 0xFF;
    if (mState == TARGET || mState == TARGET_NEGATIVE) {
        mpDownPart->mFlags &= uint16_t(~BODYFLAG_HIDDEN);
        mpDownPart->mColour = c < 128 ? Grey(c + uint32_t(mFrames)) : Grey(128);
    } else if (mState == FADING) {
        const uint32_t d = 4 * uint32_t(mFrames);
        if (c > d) {
            mpDownPart->mColour = Grey(c - d);
        } else {
            Hide(mpDownPart);
            Kill();
            mpDownPart->mColour = 0;
        }
    }
}

CSwitch* Switch_FindByPart(const CBody* pPart) {
    if (!pPart) {
        Sys_Assert("Bad item");
        return nullptr;
    }
    for (CItem* p = ControlBaddyList; p; p = p->Next()) {
        if (p->mType != CSwitch::TYPE) continue;
        auto* pSwitch = static_cast<CSwitch*>(p);
        if (pSwitch->mpUpPart == pPart || pSwitch->mpDownPart == pPart) return pSwitch;
    }
    return nullptr;
}

CItem* Switch_Create(const uint8_t* pData, uint16_t node) {
    SSwitchData data;
    if (!ReadSwitchData(pData, node, &data)) return nullptr;
    return new CSwitch(pData, node);
}

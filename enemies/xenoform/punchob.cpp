// The Xenoform generator: a lump of goo that takes blows and fire, throws off trap webs once it has
// been webbed long enough, and on destruction pulses its node's links.
#include <algorithm>

#include "core/util/utils.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "world/base/message.h"
#include "world/base/object_types.h"

namespace {
// Blows and the per-frame update meet in one place: Update turns a raised signal into a Hit worth
// all the health left, so both kinds of destruction pulse the links and die by the same path.
// Update also drives the web cycle through mState and mSubState: wait, swell, burst the web,
// shrink back.
constexpr uint8_t HIT_DAMAGE = 0x04;
constexpr int32_t KIND_FIRE = 7;
enum { NORMAL = 0, WEBBED = 1 };
}  // namespace

CPunchOb::CPunchOb(std::span<const uint8_t> data, uint16_t node) {
    SetModel("xen_gen");
    AddToList(&BaddyList);
    mItemFlags |= ITEMFLAG_TARGETABLE;
    mNode = node;
    mType = PUNCHOB;
    mBaddyFlags |= BADDYFLAG_WEB_IMMUNE;
    mRadius = 100;
    const uint8_t* pScript = ReadRotation(ReadPosition(data.data()));
    RunAnim(0, 0, -1);
    // The script is whatever remains of the span after the position and rotation.
    RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
}

CPunchOb::~CPunchOb() { RemoveFromList(&BaddyList); }

int32_t CPunchOb::Hit(HITINFO* pHit) {
    if (mHealth <= 0) return 0;
    int32_t damage = uint16_t(pHit->mDamage);
    // Fire takes all the health at once, but still needs the damage flag tested next; without it
    // the call returns 1 and nothing is lost.
    if ((pHit->mFlags & 0x02) && pHit->mKind == KIND_FIRE) damage = mHealth;
    if (!(pHit->mFlags & HIT_DAMAGE)) return 1;
    // Clamped because health is 16 bits: 10 less 40000 is -39990, which would wrap round to a
    // positive 25546.
    mHealth = int16_t(std::max(int32_t(mHealth) - damage, -32768));
    CVector facing;
    Vec_FromAngles(facing, 4096, mAngles);
    facing = facing >> 12;
    int32_t drips = 8;
    if (mHealth <= 0) {
        drips = 16;
        // The links must pulse a single time, whatever happens to the object after its health runs
        // out.
        if (!mPulsed) {
            mPulsed = 1;
            PulseNodeLinksOnce();
        }
        Die(0);
    }
    Xenny_SplashDrips(mPos, facing, drips);
    return 1;
}

void CPunchOb::Update() {
    DeleteMessages(true, 0);
    if (mAnimDone) RunAnim(0, 0, -1);
    DCRender_SetItemMatrix(this);
    // The web handle is looked at on one frame count in sixteen, and only from NORMAL.
    if (mState == NORMAL && Xenny_UpdateFrameCount() % 16 == 0 && Mem_GetHandlePtr(mTrapWeb[0])) {
        mState = WEBBED;
        mSubState = 0;
    }
    if (mState == WEBBED) {
        switch (mSubState) {
            case 0:
                mWebbedTime += mFrames;
                if (mWebbedTime > WEBBED_FRAMES) {
                    mFlags |= BODYFLAG_SCALED;
                    mSubState = 1;
                }
                break;
            case 1: {
                // Steps go by updates, not by mFrames: from 4096 the scale passes 4608, 5120 and
                // 5632 and reaches 6144, one and a half times, on the fourth.
                const int32_t s = mScale.x + 512;
                mScale = CSVector(int16_t(s), int16_t(s), int16_t(s));
                if (s >= 6144) {
                    // The handle is resolved again because the web may have gone during the wait.
                    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[0]))) pWeb->Break();
                    mSubState = 2;
                }
                break;
            }
            case 2: {
                // Half the swelling speed: eight updates bring 6144 back to 4096, where the scaled
                // flag comes off.
                const int32_t s = mScale.x - 256;
                mScale = CSVector(int16_t(s), int16_t(s), int16_t(s));
                if (s <= 4096) {
                    mScale = CSVector(4096, 4096, 4096);
                    mFlags &= ~BODYFLAG_SCALED;
                    mState = NORMAL;
                    mSubState = 0;
                }
                break;
            }
            default: break;
        }
    }
    if (mSignals & 0x01) {
        HITINFO hit;
        hit.mFlags = HIT_DAMAGE;
        hit.mDamage = mHealth;
        Hit(&hit);
    }
}

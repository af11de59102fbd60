// Pickups: creation by type and difficulty, placing on or falling to the floor, spinning, blinking
// out at the end of their life, and what each type gives the hero when he collects it.
#include "world/objects/pickup.h"

#include "core/probe/utils_probe.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "render/spool.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;
struct SPickupKind {
    int16_t mType;
    uint32_t mModel;
    int16_t mAmount;
};
const SPickupKind PickupKinds[] = {
    {PICKUP_WEBFLUID, 0x17646B0D, 4096},   {PICKUP_COMIC, 0xA092D785, 0},         {PICKUP_TRIGGER, 0x7F648179, 0},
    {PICKUP_FIREWEB, 0x12820A41, 0},       {PICKUP_ARMOUR, 0xC6739C3B, 0},        {PICKUP_SMALLHEALTH, 0x7E74F3D4, 20},
    {PICKUP_MEDIUMHEALTH, 0x7E74F3D4, 50}, {PICKUP_LARGEHEALTH, 0x7E74F3D4, 100},
};

// Signals the objects of one node, as a one-link list would.
void SignalNode(uint16_t node) {
    if (node >= NumTrigNodes) return;
    const uint16_t kind = Trig_GetNodeKind(node);
    if (kind != NODE_OBJECT && kind != NODE_SEEDOBJECT) return;
    for (CItem* pList : {BaddyList, ControlBaddyList, EnvironmentalObjectList})
        Trig_SignalList(pList, node);
}
}  // namespace

CPickup::CPickup(int16_t type, const CVector& position, const CVector& velocity, int32_t flags, int32_t value,
                 uint16_t signalNode) {
    mType = uint16_t(type);
    mLife = int16_t(value);
    mSignalNode = signalNode;
    mHome = position;
    mPos = position;
    mVel = (flags & PICKUPFLAG_POP_UP) ? CVector(0, -60 * U, 0) : velocity;
    mVelDecay = SDecayShifts{5, 5, 5};
    mSpin.y = 24;
    mAccel.y = 0x8000;
    mShadowSize = 32;
    EnableShadow();
    int32_t floor = UTILS_NO_FLOOR;
    if (flags & PICKUPFLAG_NO_FLOOR) {
        mFalling = 1;
        mNoFloor = 1;
    } else if (flags & PICKUPFLAG_FALL) {
        mFalling = 1;
        if (!WorldServices.mpFloorHeight(mHome, 512, 8000, &floor, nullptr)) floor = UTILS_NO_FLOOR;
        mFloorY = floor;
        if (floor == UTILS_NO_FLOOR) DisableShadow();
    } else {
        const bool found = WorldServices.mpFloorHeight(mHome, 512, 8000, &floor, nullptr);
        mFloorY = found ? floor : UTILS_NO_FLOOR;
        if (!found) {
            DisableShadow();
        } else {
            mShadowPos = CVector(mPos.x, floor, mPos.z);
            const int32_t placed = floor - 64 * U;
            // The training pick-up is put down only when it already hovers near the floor.
            if (type != PICKUP_TRAINING || (floor - mPos.y) < 64 * U) mHome.y = mPos.y = placed;
        }
    }
    mRadius = 128;
    mShadowFadeHeight = 300;
    SetModel("items");
    bool known = false;
    for (const SPickupKind& k : PickupKinds) {
        if (k.mType != type) continue;
        known = true;
        mIs3d = 1;
        const int32_t model = Spool_GetModel(k.mModel, ItemsRegion);
        if (model >= 0) mModel = uint16_t(model);
        mHealth = k.mAmount;
    }
    if (type == PICKUP_COMIC) {
        if (value < 0 || value >= 32) Sys_Assert("Comic cover out of range");
        mHealth = int16_t(value);
        mLife = PERMANENT;
    } else if (type == PICKUP_TRAINING) {
        known = true;
        if (uint16_t(value) != 0xFFFF) mHealth = int16_t(value);
        mLife = PERMANENT;
    }
    if (!known) Sys_Assert("Bad powerup type");
    AddToList(&PowerUpList);
    if (!mIs3d) mFlags |= BODYFLAG_HIDDEN;
    if (type == PICKUP_COMIC && (GameState.Comics & (1u << (mHealth & 31)))) {
        if (mSignalNode != NO_NODE) SignalNode(mSignalNode);
        mItemFlags |= ITEMFLAG_DEAD;
        mFlags |= BODYFLAG_HIDDEN;
    }
}

CPickup::~CPickup() {
    DisableShadow();
    delete mpSprite;
}

void CPickup::SetNode(uint16_t node) {
    mHasNode = 1;
    mTrigNode = node;
}

void CPickup::SetGravity(int32_t accelY, uint8_t dampingShift) {
    mAccel.y = accelY;
    mVelDecay.y = dampingShift;
}

void CPickup::OnSuspend() {
    DisableShadow();
    delete mpSprite;
    mpSprite = nullptr;
}

void CPickup::Kill() {
    if (IsDead()) return;
    if (mType != PICKUP_TRIGGER && mHasNode) Trig_SendPulseToLinks(Trig_GetLinksPointer(mTrigNode));
    if (mSignalNode != NO_NODE) SignalNode(mSignalNode);
    mItemFlags |= ITEMFLAG_DEAD;
    mFlags |= BODYFLAG_HIDDEN;
}

void CPickup::Update() {
    mShadowSize = (mIs3d && (mFlags & BODYFLAG_HIDDEN)) ? 0 : 32;
    if (mFlash) {
        mFlags |= BODYFLAG_TINTED | BODYFLAG_SEMITRANS;
        mColour = 0x101010;
        mFlash = 0;
    } else {
        mFlags &= uint16_t(~(BODYFLAG_TINTED | BODYFLAG_SEMITRANS));
    }
    StepLife();
    if (IsDead()) return;
    if (mDistToHero > FAR_FROM_HERO) {
        OnSuspend();
        return;
    }
    if (mFloorY != UTILS_NO_FLOOR) EnableShadow();
    Move();
    if (!mIs3d) {
        if (!mpSprite) SetTrainingModel();
        if (!mpSprite) {
            Sys_Assert("Non-3d pickup has no pickup bit");
            return;
        }
        mpSprite->SetPosition(mPos);
    }
}

void CPickup::StepLife() {
    if (mLife == PERMANENT) return;
    if (mLife > 0) --mLife;
    const uint32_t frame = *WorldServices.mpLevelFrameCount;
    if (mLife > 30 && mLife < 60)
        mBlinkOn = (frame & 0x02) ? 1 : 0;
    else if (mLife <= 30)
        mBlinkOn = (frame & 0x01) ? 1 : 0;
    if (mIs3d) {
        if (mBlinkOn)
            mFlags &= uint16_t(~BODYFLAG_HIDDEN);
        else
            mFlags |= BODYFLAG_HIDDEN;
    }
    if (mLife == 0) {
        if (mDistToHero <= FAR_FROM_HERO) Effects_GlowFlash(mPos, 20, 255, 255, 255, 4, 1, 20);
        Kill();
    }
}

void CPickup::Move() {
    mAngles.y = int16_t((mAngles.y + 24 * mFrames) & 0xFFF);
    if (!mFalling) {
        mPos = mHome;
        return;
    }
    if (!mNoFloor && mFloorY < 0 && mFloorY > -5) {
        // Over a gap the probe is tried again on odd frames, four times, before the pickup falls for good.
        if (!(*WorldServices.mpLevelFrameCount & 1)) return;
        int32_t floor = 0;
        if (WorldServices.mpFloorHeight(mHome, 0, 8000, &floor, nullptr)) {
            mFloorY = floor;
        } else if (--mFloorY <= -5) {
            mNoFloor = 1;
        }
        return;
    }
    mHome += mVel;
    mVel.y += mAccel.y;
    mVel.y -= mVel.y >> mVelDecay.y;
    if (!mNoFloor) {
        const int32_t rest = mFloorY - mRestHeight * U;
        if (mHome.y > rest && mVel.y > 0) {
            mHome.y = rest;
            mVel = CVector();
            mFalling = 0;
        }
    }
    mPos = mHome;
}

void CPickup::SetTrainingModel() {
    if (mType != PICKUP_TRAINING) return;
    mpSprite = new CFlatBit;
    if (!mpSprite) return;
    mpSprite->SetTexture(Spool_FindTextureByName("TrainingPick-Up_01"));
    mpSprite->SetSemiTransparent();
    switch (mHealth) {
        case 10: mpSprite->SetRGB(106, 212, 105); break;
        case 20: mpSprite->SetRGB(133, 133, 255); break;
        case 40: mpSprite->SetRGB(255, 77, 77); break;
        case 80: mpSprite->SetRGB(216, 216, 216); break;
        default: mpSprite->SetRGB(128, 128, 32); break;
    }
    mpSprite->mProtected = 1;
}

bool CPickup::MayRemark() const { return !SpeechPlaying && GameTicks - mLastSpeech > 300; }

void CPickup::Remark(int32_t line, int32_t first, int32_t choices) {
    if (!MayRemark()) return;
    const int32_t variant = choices > 0 ? first + Rand_Int(choices) : first;
    WorldServices.mpSpeech(line, variant, 0);
    mLastSpeech = GameTicks;
}

int32_t CPickup::Collect(CPlayer* pHero) {
    if (!pHero) return 0;
    bool taken = false;
    uint16_t sound = 30;
    switch (int16_t(mType)) {
        case PICKUP_WEBFLUID:
            taken = WorldServices.mpAddWebFluid(pHero, mHealth);
            if (!taken) Remark(32, 12, 3);
            break;
        case PICKUP_COMIC:
            GameState.Comics |= 1u << (mHealth & 31);
            taken = true;
            sound = 31;
            if (MayRemark()) WorldServices.mpSpeech(32, 6, 0);
            break;
        case PICKUP_TRIGGER:
            if (mHasNode) {
                Trig_SendPulseToLinks(Trig_GetLinksPointer(mTrigNode));
                Kill();
                mHasNode = 0;
                WorldServices.mpPlay(31, 0x2000, 0);
            }
            Effects_GlowFlash(mPos, 192, 64, 64, 160, 4, 1, 100);
            return 0;
        case PICKUP_FIREWEB: taken = WorldServices.mpGiveFireWebCartridge(pHero); break;
        case PICKUP_ARMOUR:
            if (Trig_GetLevelId() == 0x1601) {
                GameState.Costumes |= 0x200;
                taken = true;
            } else {
                taken = WorldServices.mpSetArmour(pHero, 1);
                if (taken) Remark(32, 0, 2);
            }
            break;
        case PICKUP_SMALLHEALTH:
        case PICKUP_MEDIUMHEALTH:
        case PICKUP_LARGEHEALTH:
            taken = WorldServices.mpAddHealth(pHero, mHealth * pHero->mMaxHealth / 100);
            sound = 29;
            if (!taken) Remark(32, 4);
            break;
        case PICKUP_TRAINING:
            pHero->mPickupScore += mHealth;
            taken = true;
            break;
        default: return 0;
    }
    if (!taken) return 0;
    Kill();
    WorldServices.mpPlay(sound, 0x2000, 0);
    return 1;
}

CItem* Pickup_Create(int32_t type, const CVector& position, int32_t flags, int32_t value, int32_t signalNode) {
    if (Difficulty == 3) {
        if (type == PICKUP_SMALLHEALTH) return nullptr;
        if (type == PICKUP_MEDIUMHEALTH) type = PICKUP_SMALLHEALTH;
        if (type == PICKUP_LARGEHEALTH) type = PICKUP_MEDIUMHEALTH;
    } else if (Difficulty == 0 || Difficulty == 1) {
        if (type == PICKUP_SMALLHEALTH) type = PICKUP_MEDIUMHEALTH;
    }
    const uint16_t signal = signalNode < 0 ? CItem::NO_NODE : uint16_t(signalNode);
    CPickup* p = new CPickup(int16_t(type), position, CVector(), flags, value, signal);
    if (!p) Sys_Assert("No memory for a pickup");
    return p;
}

void Pickup_SetNode(CItem* pPickup, uint16_t node) {
    if (pPickup) static_cast<CPickup*>(pPickup)->SetNode(node);
}

void Pickup_MoveHome(CItem* pPickup, const CVector& delta) {
    if (auto* p = dynamic_cast<CPickup*>(pPickup)) p->mHome += delta;
}

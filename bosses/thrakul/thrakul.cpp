// The red xenoform's life: construction from its node, the per-frame frame around its states (pool
// cycle, steering, messages, action nodes, the electrified look), its ground shadow and the pool wobble.
#include "bosses/thrakul/thrakul.h"

#include <cstdlib>

#include "bosses/boss.h"
#include "bosses/thrakul/thrakul_internal.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "hero/hero.h"
#include "hero/web.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/world_services.h"

namespace {
const SLightingRecord ThrakulLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                         0,
                                         {{3200, 1040, 2048}, {2720, 1600, 1920}, {2400, 2560, 2048}},
                                         0,
                                         {1200, 1200, 960}};
constexpr int32_t SHADOW_PARTS[] = {3, 6, 17, 13};
}  // namespace

CBaddy* Thrakul_New(std::span<const uint8_t> data, uint16_t node) { return new CThrakul(data, node); }

CThrakul::CThrakul(std::span<const uint8_t> data, uint16_t node) {
    // Twelve bytes of position and six of rotation. Shorter data is not read at all, but the boss
    // is still built, without a placement from the node.
    if (data.size() >= 18) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Thrakul data too short");
    }
    SetModel("thrakul");
    AddToList(&BaddyList);
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &ThrakulLighting;
    mHiddenParts[0] = HIDE_DEFAULT;
    mType = THRAKUL;
    mState = THRAKUL_INTRO;
    mSubState = 0;
    mHealth = HEALTH;
    mRadius = 160;
    // Whole units from the origin down to the feet. Y grows downward, so Update adds this offset
    // to find the feet and SnapToFloor subtracts it from the floor.
    mFootOffset = 100;
    mNode = node;
    mScriptNode = node;
    // The pool signals go to the objects of the node's one link; with any other count there is no link
    // to read, and none is signalled.
    const SScriptNodeView view = Baddy_ReadNode(node);
    if (view.mLinkCount == 1 && view.mpLinks) {
        // Links start at byte 2, low byte first: bytes 0x34 0x12 give node 0x1234.
        mLinkedNode = int32_t(view.mpLinks[2] | (view.mpLinks[3] << 8));
    } else {
        Sys_Assert("Error: Thrakul node %i has %i links, not 1", node, view.mLinkCount);
        mLinkedNode = -1;
    }
    SPanelBossView bar;
    // The bar gets the address of a member, not its value, so it must not outlive the boss. mOnBar
    // tells the destructor that the bar has to be cleared.
    bar.mpHurt = &mHurtFrames;
    Boss_SetBar(this, THRAKUL, bar);
    mOnBar = 1;
    Thrakul_StartPoolWobble();
}

CThrakul::~CThrakul() {
    if (mOnBar) Boss_ClearBar();
    delete mpElectrified;
    mpElectrified = nullptr;
    if (mpYankPath) Mem_Delete(mpYankPath);
    mpYankPath = nullptr;
    delete mpShadow;
    mpShadow = nullptr;
    // The camera target is a plain global pointer that would dangle once the boss is freed. It is
    // cleared only if it still points at this boss.
    if (BossCamTarget == this) BossCamTarget = nullptr;
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

// The pool model's first 37 vertices pulse; a model with fewer pulses the ones it has, and a level
// without the model has no wobble.
void Thrakul_StartPoolWobble() {
    // A negative region means there is no object file to search for the model.
    if (ObjFileRegion < 0) return;
    const int32_t model = Spool_GetModel(THRAKUL_POOL_MODEL, ObjFileRegion);
    if (model < 0) return;
    uint32_t size = 0;
    const uint8_t* pModel = Spool_GetModelData(ObjFileRegion, uint32_t(model), &size);
    // The vertex count lies in bytes 2 and 3, so at least four bytes are needed before it is read.
    if (!pModel || size < 4) return;
    const int32_t have = int32_t(pModel[2] | (pModel[3] << 8));
    // A model of 20 vertices wobbles all 20, one of 50 only the first 37. The limit also keeps the
    // loop below within the array.
    const int32_t count = have < THRAKUL_WOBBLE_VERTICES ? have : THRAKUL_WOBBLE_VERTICES;
    if (count <= 0) return;
    uint8_t vertices[THRAKUL_WOBBLE_VERTICES];
    for (int32_t i = 0; i < count; ++i)
        vertices[i] = uint8_t(i);
    new CVertexWobble(ObjFileRegion, model, count, vertices, 20, 15, 300, 300);
}

CThrakulGooPool::~CThrakulGooPool() {
    // The item's destructor unlinks it from BaddyList.
}

// ---- The electrified look ----

CThrakulElectrified::CThrakulElectrified(CThrakul* pBoss) {
    if (!pBoss || pBoss->mType != THRAKUL) {
        Sys_Assert("Non thrakul sent to CThrakulElectrified");
        return;
    }
    mhBoss = Mem_MakeHandle(pBoss);
}

// One wrap an update for as long as this object exists. CThrakul::Update makes it when the
// electrified time starts and deletes it when the time runs out.
void CThrakulElectrified::Update() {
    auto* pBoss = static_cast<CThrakul*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) {
        // Protection is dropped first: without the boss there is no owner left to delete this bit.
        mProtected = 0;
        Die();
        return;
    }
    if (++mCounter > 0) {
        new CVraskWrap(pBoss, ThrakulGooSources.data(), THRAKUL_GOO_SOURCES, &ThrakulGooParams);
        mCounter = 0;
    }
}

// ---- The frame ----

void CThrakul::Update() {
    // The boss bar reads this count through the pointer given in the constructor. It is held at 0,
    // since 1 left with 2 elapsed frames would give -1.
    mHurtFrames -= mFrames;
    if (mHurtFrames < 0) mHurtFrames = 0;
    // The default mask returns each update, so code that shows or hides other parts has to set
    // them again after this point.
    mHiddenParts[0] = HIDE_DEFAULT;
    BossCamStationaryRadius = mState == THRAKUL_HELD ? 0 : 128;
    UpdatePool();
    DCRender_SetItemMatrix(this);
    Move();
    // Taken after Move and before UpdateShadow, which lays the shadow at this height; any other
    // order would leave the shadow a step behind.
    mFootHeight = mPos.y + mFootOffset * 4096;
    UpdateShadow();
    // Read before RunState, so a state set by a message already runs in this update.
    ReadMessages();
    if (mpActions) {
        mpActions->Do();
        DeleteActionNodes(false);
    }
    RunState();
    // With 5 frames left and 2 elapsed, 3 remain and the look stays. With 2 left and 2 elapsed
    // nothing would remain, so the effect is removed now.
    if (mElectrifiedFrames > mFrames) {
        mElectrifiedFrames -= mFrames;
        if (!mpElectrified) {
            mpElectrified = new CThrakulElectrified(this);
            if (mpElectrified) mpElectrified->mProtected = 1;
        }
    } else {
        mElectrifiedFrames = 0;
        delete mpElectrified;
        mpElectrified = nullptr;
    }
}

void CThrakul::BreakWeb(int32_t slot) {
    // The web is held by handle because it may have ended by itself; then there is nothing to
    // break. The slot is emptied either way.
    if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(mTrapWeb[slot]))) pWeb->Break();
    mTrapWeb[slot] = SMemHandle{nullptr, 0};
}

void CThrakul::ReadMessages() {
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        // The mark keeps a message that is still in the list from acting twice.
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        // A dead boss still marks his messages as handled but does not act on them, so no web can
        // bring him out of THRAKUL_DEAD.
        if (mState == THRAKUL_DEAD) continue;
        switch (m->mType) {
            case 5:  // the trap web caught the boss
                // Caught again while already trapped, he goes straight to substate 2 with a fresh
                // counter instead of starting the state over.
                if (mState == THRAKUL_TRAPPED) {
                    mCounter = 0;
                    mSubState = 2;
                } else {
                    // Both are needed: Move applies mVel even with no motion bit set, so clearing
                    // the bits alone would let him slide on.
                    mReact &= ~THRAKULREACT_MOTION;
                    mVel = CVector();
                    SetState(THRAKUL_TRAPPED);
                }
                break;
            case 6: SetState(THRAKUL_PULLED); break;  // the pull web caught it
            case 14: BreakWeb(0); break;
            case 15: BreakWeb(1); break;
            default: break;
        }
    }
    // Deletion waits until the walk is over, because the loop still needs each message's mpNext.
    DeleteMessages(false, -1);
}

void CThrakul::SnapToFloor(CVector& point) const {
    int32_t h = 0;
    // Places the origin so that the feet touch: a floor at 256 units puts the point at 156.
    // Without a floor the point keeps its height.
    if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(point, 0, 8192, &h, nullptr))
        point.y = h - mFootOffset * 4096;
    else
        Sys_Assert("Error: no floor under Thrakul's point");
}

// ---- Steering ----

void CThrakul::Move() {
    // Walking takes precedence over turning on the spot. Pitch and roll of the target are zeroed,
    // so he stays upright and the velocity is level.
    if (mReact & THRAKULREACT_WALK) {
        CSVector target;
        Math_AnglesToPoint(target, mPos, mTarget);
        target.x = 0;
        target.z = 0;
        Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, target, 10);
        const int32_t yawSpin = std::abs(int32_t(mSpin.y));
        // The step shrinks as he turns faster: a yaw spin of 16 gives 48 * 64 = 3072, three
        // quarters of full speed, and 64 or more gives 0.
        const int32_t s = yawSpin < 64 ? (64 - yawSpin) * 64 : 0;
        // The full step in whole units a frame, by animation. With 8 and a scale of 3072 he moves
        // 6.
        const int32_t k = mAnim == 7 ? 17 : mAnim == 16 ? 6 : 8;
        Vec_FromAngles(mVel, (k * s) >> 12, target);
    } else if (mReact & (THRAKULREACT_TURN_TARGET | THRAKULREACT_TURN_HERO)) {
        CVector to = mTarget;
        // With both turn flags set, mTarget wins over the hero. If there is no hero he aims at his
        // own position. This branch leaves mVel as it is.
        if (!(mReact & THRAKULREACT_TURN_TARGET)) {
            const CPlayer* pHero = Hero_Get();
            to = pHero ? pHero->mPos : mPos;
        }
        CSVector target;
        Math_AnglesToPoint(target, mPos, to);
        target.x = 0;
        target.z = 0;
        Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, target, 8);
    } else {
        // Only the spin stops here. Code that clears the motion bits must zero mVel itself, as
        // ReadMessages does for the trap web.
        mSpin = CSVector();
        mSpinAccel = CSVector();
    }
    CSVector spin(mSpin.x + mSpinAccel.x, mSpin.y + mSpinAccel.y, mSpin.z + mSpinAccel.z);
    // A quarter is lost once an update, however many frames have passed: 40 becomes 30. SnapSmall
    // then clears small remainders.
    spin = CSVector(spin.x - (spin.x >> 2), spin.y - (spin.y >> 2), spin.z - (spin.z >> 2));
    spin.SnapSmall();
    mSpin = spin;
    // Velocity and spin are per frame, so with mFrames 2 both are added twice.
    for (int32_t i = 0; i < mFrames; ++i) {
        mPos += mVel;
        mAngles = CSVector(mAngles.x + mSpin.x, mAngles.y + mSpin.y, mAngles.z + mSpin.z);
    }
    mAngles.WrapAngles();
}

// ---- The ground shadow ----

void CThrakul::UpdateShadow() {
    // Over a gap there is nothing to lay the shadow on: the floor is asked, not the feet's height.
    int32_t floor = 0;
    const bool hasFloor = WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 0, 8192, &floor, nullptr);
    if ((mFlags & BODYFLAG_HIDDEN) || !hasFloor) {
        // Also covers a hidden boss. The shadow is made anew in the first update that finds him
        // visible over a floor.
        delete mpShadow;
        mpShadow = nullptr;
        return;
    }
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        // The boss keeps the pointer and deletes the shadow himself, here or in his destructor.
        mpShadow->mProtected = 1;
        mpShadow->SetTexture(BIT_GROUP_SHADOW, 0);
        mpShadow->mDepthBias = 32;
    }
    mpShadow->SetSemiTransparent();
    mpShadow->SetGrey(64);
    CVector corners[4];
    Boss_ShadowCorners(*this, SHADOW_PARTS, 32, 64, mFootHeight, corners);
    mpShadow->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

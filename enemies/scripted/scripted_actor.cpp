// Velvix, the hero's clone and Pyrel: they drop from their node to the floor, land, act the node's timed
// command list, turn their heads toward nodes and cast a blob shadow; hits never reach them. At the end of
// the list they idle or pulse their node's links and vanish.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/scripted/scripted.h"
#include "enemies/scripted/scripted_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/dcrender.h"
#include "render/wibble.h"
#include "world/script.h"
#include "world/trig.h"
#include "world/world_services.h"

// Each actor runs a small state machine: drop from its node to the floor, act the node's command
// list, then idle or die. The constructor points the list cursor at the node data and starts the
// first animation. Update then moves the body before it runs the current state, so a state sees
// this update's position, and it turns the head and fits the shadow last. The floor height found
// during the drop stays in mRegs[0], where the landing test and the shadow both read it. A skipped
// cut scene can end the actor at birth or at the start of an update.
const SActorVariant* Actor_FindVariant(int32_t type) {
    for (const SActorVariant& v : ACTOR_VARIANTS)
        if (v.mType == type) return &v;
    return nullptr;
}

CScriptedActor::CScriptedActor(const SActorVariant& variant, std::span<const uint8_t> data, uint16_t node)
    : mpVariant(&variant) {
    SetModel(Trig_GetLevelId() == SCENE_LEVEL_ID ? variant.mpSceneModel : variant.mpModel);
    // With less data than a placement the cursor stays null, so the first list read fails and the
    // scene ends as soon as it begins.
    if (data.size() >= size_t(ACTOR_PLACEMENT)) {
        ReadRotation(ReadPosition(data.data()));
        mList.mpAt = data.data() + ACTOR_PLACEMENT;
        mList.mpEnd = data.data() + data.size();
    }
    // The origin stands 100 whole units above the floor; the drop and the list's place command
    // both subtract this.
    mFootOffset = 100;
    RunAnim(variant.mFirstAnim, 0, -1);
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    if (variant.mHeroBody) {
        EnableShadow();
        mShadowSize = 48;
        mHiddenParts[0] = (mHiddenParts[0] & ~((1u << 5) | (1u << 10))) | (1u << 6) | (1u << 11);
    }
    AddToList(&BaddyList);
    mType = variant.mType;
    mState = ACTOR_DROP;
    mSubState = 0;
    mNode = node;
    mRadius = 0;
    if (CutSceneSkipped && SkipKills()) Die(0);
}

CVelvix::CVelvix(std::span<const uint8_t> data, uint16_t node)
    : CScriptedActor(*Actor_FindVariant(VELVIX), data, node) {}
CVantorClone::CVantorClone(std::span<const uint8_t> data, uint16_t node)
    : CScriptedActor(*Actor_FindVariant(VTCLONE), data, node) {}
CPyrel::CPyrel(std::span<const uint8_t> data, uint16_t node) : CScriptedActor(*Actor_FindVariant(PYREL), data, node) {}

// The actor owns its shadow and the queued actions, so both go with it even when it dies in the
// middle of its list.
CScriptedActor::~CScriptedActor() {
    delete mpBlobShadow;
    mpBlobShadow = nullptr;
    FreeActions();
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

int32_t CScriptedActor::Hit(HITINFO* pHit) { return Npc_IgnoreHit(pHit); }

bool CScriptedActor::OnSceneLevel() const { return Trig_GetLevelId() == SCENE_LEVEL_ID; }

// On level 0x803 a skip kills only the clone, whose rule is SKIP_ALWAYS_DIES; on other levels it
// kills all three variants.
bool CScriptedActor::SkipKills() const { return mpVariant->mSkipRule == SKIP_ALWAYS_DIES || !OnSceneLevel(); }

void CScriptedActor::Update() {
    const SActorVariant& v = *mpVariant;
    if (v.mHeroBody) DeleteMessages(true, 0);
    if (CutSceneSkipped && SkipKills()) {
        Die(0);
        return;
    }
    // The flag lets the sound play once per run of the animation: it is set at the first frame at
    // or past mStepFrame and cleared when another animation plays. For Velvix that is animation 8
    // from frame 18; testing for "at or past" still works when an update jumps over the exact
    // frame.
    if (v.mStepAnim >= 0) {
        if (mAnim != uint16_t(v.mStepAnim)) {
            mBaddyFlags &= ~BADDYFLAG_STEP_SOUND;
        } else if (!(mBaddyFlags & BADDYFLAG_STEP_SOUND) && mFrame >= v.mStepFrame) {
            mBaddyFlags |= BADDYFLAG_STEP_SOUND;
            if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(v.mStepSound, mPos, 0);
        }
    }
    if (v.mWibble) PreProcessWibblyTextures(mRegion);
    Integrate();
    if (!v.mHeroBody) DeleteMessages(true, 0);
    // A handler that returns false ends the update here, before the head, the matrix and the
    // shadow are brought up to date.
    switch (mState) {
        case ACTOR_DROP:
            if (!UpdateDrop()) return;
            break;
        case ACTOR_SCENE:
            if (!UpdateScene()) return;
            break;
        case ACTOR_IDLE:
            // Restarting animation 0 whenever it finishes makes it loop.
            if (mAnim != 0 || mAnimDone) RunAnim(0, 0, -1);
            break;
        default: Sys_Assert("Unknown state"); return;
    }
    UpdateHead();
    // While the flag is set the body is built from the part list, which carries the head's own
    // rotation; otherwise the item matrix is enough.
    if (mFlags & BODYFLAG_POSED)
        UpdateHierarchy(v.mpPartList);
    else
        DCRender_SetItemMatrix(this);
    UpdateShadow();
}

bool CScriptedActor::UpdateDrop() {
    const SActorVariant& v = *mpVariant;
    switch (mSubState) {
        case 0: {
            if (const CPlayer* pHero = Hero_Get()) {
                CSVector toward;
                // The hero's point is taken at the actor's own height, and only the yaw is kept,
                // so the body never tilts.
                Math_AnglesToPoint(toward, mPos, CVector(pHero->mPos.x, mPos.y, pHero->mPos.z));
                mAngles.y = toward.y;
            }
            int32_t floor = 0;
            // Until a floor is found there is no gravity, and the search is repeated on each
            // update.
            if (WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 0, FLOOR_SEARCH, &floor, nullptr)) {
                mGravity = FALL_GRAVITY;
                mRegs[0] = int16_t(floor >> 12);
                mSubState = 1;
            }
            return true;
        }
        case 1: {
            // Y grows downward, so standing height is the floor less the foot offset: a floor at
            // 1000 gives (1000 - 100) * 4096, and the fall goes on while mPos.y is at or above
            // that point.
            const int32_t standY = (mRegs[0] - mFootOffset) * 4096;
            if (mPos.y <= standY) return true;
            if (v.mLandSound && WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(v.mLandSound, mPos, 0);
            RunAnim(v.mLandAnim, 0, -1);
            // Snapping to the standing height removes the overshoot of the last step; gravity and
            // velocity must go too, or the next Integrate would push the actor through the floor.
            mPos.y = standY;
            mGravity = 0;
            mVel = CVector();
            mSubState = 2;
            return true;
        }
        case 2:
            if (mAnimDone) {
                mState = ACTOR_SCENE;
                mSubState = 0;
            }
            return true;
        default: Sys_Assert("Unknown substate"); return false;
    }
}

bool CScriptedActor::UpdateScene() {
    switch (mSubState) {
        case 0:
            mListActive = 1;
            mListRunning = 1;
            mSubState = 1;
            [[fallthrough]];
        case 1:
            if (mListActive) RunCommandList();
            // Tested again rather than with an else, because RunCommandList may have ended the
            // list in this very update.
            if (!mListActive) FinishList();
            return true;
        default: Sys_Assert("Unknown substate"); return false;
    }
}

void CScriptedActor::FinishList() {
    if (mpVariant->mIdleOnSceneLevel && OnSceneLevel()) {
        mState = ACTOR_IDLE;
        mSubState = 0;
    } else {
        Die(0);
    }
}

namespace {
// Moves an angle toward its target by at most the step, the difference taken the short way round.
int16_t TurnAngle(int32_t current, int32_t target, int32_t step) {
    // From 100 to 4000 the masked difference is 3900, which becomes -196 and is clamped to -48, so
    // the result is 52 and the turn goes down through zero.
    int32_t d = (target - current) & 0xFFF;
    if (d > 2048) d -= 4096;
    d = std::clamp(d, -step, step);
    return int16_t((current + d) & 0xFFF);
}
}  // namespace

// With no look node the target stays at zero, so the same stepping that turns the head toward a
// node also brings it back to straight ahead.
void CScriptedActor::UpdateHead() {
    const SActorVariant& v = *mpVariant;
    if (v.mBuildHierarchy && !mpHierarchy) UpdateHierarchy(v.mpPartList);
    CSVector target;
    if (mLookNode != ACTOR_NO_NODE) {
        const SScriptNodeView node = Baddy_ReadNode(mLookNode);
        if (node.mHasPos && WorldServices.mpPartPosition) {
            CVector head;
            WorldServices.mpPartPosition(&head, this, v.mHeadPart);
            SMatrix toLocal;
            // The transpose undoes the body's rotation, so the angles come out relative to the
            // body, as the head entry needs them.
            Math_TransposeMatrix(mMatrix, toLocal);
            CVector local;
            Math_ApplyMatrixLong(toLocal, (node.mPos - head) >> 12, local);
            Math_AnglesToPoint(target, CVector(), local << 12);
        }
    }
    if (mpParts && mPartCount > uint32_t(HEAD_ENTRY)) {
        CSVector& head = mpParts[HEAD_ENTRY].mRotation;
        head.x = TurnAngle(head.x, target.x, HEAD_TURN_STEP);
        head.y = TurnAngle(head.y, target.y, HEAD_TURN_STEP);
        // The posed flag is dropped only once the head is straight again, so it does not snap
        // back; a look still in the queue sets the flag again on its next pass.
        if ((mFlags & BODYFLAG_POSED) && mListActive && head.x == 0 && head.y == 0) mFlags &= ~BODYFLAG_POSED;
    }
}

void CScriptedActor::Integrate() {
    if (mpVariant->mIntegration == INTEGRATE_TWO_FRAME_STEPS)
        IntegrateTwoFrameSteps();
    else
        IntegrateTimeStep();
}

void CScriptedActor::IntegrateTwoFrameSteps() {
    // An odd frame count is rounded up: 3 frames run two steps, which is 4 frames of motion.
    for (int32_t i = 0; i < mFrames; i += 2) {
        // The drag of a sixteenth of the velocity limits the fall: at FALL_GRAVITY it cancels
        // gravity at 0x20000, or 32 units a frame.
        const CVector accel(0, mGravity - mVel.y / 16, 0);
        mVel += accel * 2;
        mPos += mVel * 2 + accel * 2;
        mAngles.y = int16_t((mAngles.y + 2 * mSpin.y) & 0xFFF);
        mSpin.y = int16_t(mSpin.y + 2 * mSpinAccel.y);
        mSpin.Decay(mSpinDecay);
        mSpin.SnapSmall();
    }
}

void CScriptedActor::IntegrateTimeStep() {
    // In 64 bits: a fast fall times the step, and the step squared, pass 32 bits.
    const int64_t t = int64_t(mFrameWords[0] + mFrameWords[1] + mFrames) * 1365;
    // 1365 is about a third of 4096, so the sum of three frame counts becomes their average in
    // 4.12: 2 + 2 + 2 gives 8190, just under 2.0.
    mTimeStep = int32_t(t);
    mFrameWords[0] = mFrameWords[1];
    mFrameWords[1] = mFrames;
    const int64_t accel[3] = {0, int64_t(mGravity) - mVel.y / 16, 0};
    int32_t* vel[3] = {&mVel.x, &mVel.y, &mVel.z};
    int32_t* pos[3] = {&mPos.x, &mPos.y, &mPos.z};
    const int64_t tt = (t * t) >> 12;
    for (int32_t i = 0; i < 3; ++i) {
        *vel[i] = int32_t(uint32_t(*vel[i] + ((accel[i] * t) >> 12)));
        *pos[i] = int32_t(uint32_t(*pos[i] + ((int64_t(*vel[i]) * t) >> 12) + (((accel[i] * tt) / 2) >> 12)));
    }
    mAngles.y = int16_t((mAngles.y + ((int64_t(mSpin.y) * t) >> 12)) & 0xFFF);
    mSpin.y = int16_t(mSpin.y + ((int64_t(mSpinAccel.y) * t) >> 12));
    mSpin.Decay(mSpinDecay);
    mSpin.SnapSmall();
}

void CScriptedActor::UpdateShadow() {
    const SActorVariant& v = *mpVariant;
    SMatrix toLocal;
    Math_TransposeMatrix(mMatrix, toLocal);
    // These are the smallest extents in body space; the listed parts can only widen the quad,
    // never shrink it.
    int32_t minX = -32, maxX = 32, minZ = -64, maxZ = 64;
    if (WorldServices.mpPartPosition) {
        for (uint8_t part : v.mShadowParts) {
            CVector at, local;
            WorldServices.mpPartPosition(&at, this, part);
            Math_ApplyMatrixLong(toLocal, (at - mPos) >> 12, local);
            minX = std::min(minX, local.x);
            maxX = std::max(maxX, local.x);
            minZ = std::min(minZ, local.z);
            maxZ = std::max(maxZ, local.z);
        }
    }
    // Made on the first update that gets here and then reused; without it the actor simply has no
    // shadow this time.
    if (!mpBlobShadow) {
        mpBlobShadow = new CQuadBit;
        if (!mpBlobShadow) return;
        mpBlobShadow->mProtected = 1;
        mpBlobShadow->SetTexture(0, 0);
        mpBlobShadow->mDepthBias = 32;
    }
    const int32_t floorY = mRegs[0] * 4096;
    CVector corners[4];
    const CVector local[4] = {CVector(minX, 0, maxZ), CVector(minX, 0, minZ), CVector(maxX, 0, maxZ),
                              CVector(maxX, 0, minZ)};
    for (int32_t i = 0; i < 4; ++i) {
        CVector world;
        Math_ApplyMatrixLong(mMatrix, local[i], world);
        // The corners turn with the body but share one floor height, so the shadow stays flat on
        // the ground while the actor is still in the air.
        corners[i] = CVector(world.x * 4096 + mPos.x, floorY, world.z * 4096 + mPos.z);
    }
    mpBlobShadow->SetGrey(64);
    mpBlobShadow->SetSemiTransparent();
    mpBlobShadow->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

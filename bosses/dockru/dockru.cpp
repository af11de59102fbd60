// The tentacled scientist's life: construction from his node, the per-frame work before his state (timers,
// ceiling camera, crawl shock, switches, hero trail, facing, arms), and his hit rules.
#include "bosses/dockru/dockru.h"

#include "bosses/boss.h"
#include "bosses/dockru/dockru_internal.h"
#include "core/math/matrix.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/objects/switch.h"
#include "world/world_services.h"

namespace {
// Runs the scientist's frame and his hit rules around a state machine that is stepped last in
// Update. Before that step, Update counts down the timers, shocks a hero who clings to walls or
// ceiling, runs the switch cycle, and turns the boss toward a delayed copy of the hero's position.
// Results reach the states through shared fields: mAiFlags carries a pressed switch and the side a
// blow came from, while mHeroTrail feeds the facing. Hit takes effect only in the stunned, hurt
// and flinch states, and only once mRadius is no longer zero.
const SLightingRecord DocKruLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                        0,
                                        {{3600, 3600, 4000}, {3000, 3200, 3600}, {2800, 3000, 3400}},
                                        0,
                                        {1600, 1600, 1800}};
}  // namespace

CBaddy* Kru_New(std::span<const uint8_t> data, uint16_t node) { return new CDocKru(data, node); }

CDocKru::CDocKru(std::span<const uint8_t> data, uint16_t node) {
    if (Baddy_ReadNode(node).mLinkCount != 1) Sys_Assert("Error");
    // The creator has checked that the placement lies in the node; the list runs to the node's end.
    ReadPosition(data.data());
    // The rotation follows the 12 bytes of position, and the pointer returned marks the start of
    // the command list, whose length is whatever remains of the data.
    const uint8_t* pList = ReadRotation(data.data() + 12);
    SetCommandList({pList, size_t(data.data() + data.size() - pList)});

    SetModel("dockru");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mpLighting = &DocKruLighting;
    mHealth = DOCKRU_HEALTH;
    mRadius = 0;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mType = DOCKRU;
    SetState(DOCKRU_INIT);
    mSwitchesLeft = 4;
    mSwitchPhase = 1;
    mLookDelay = 25;
    mHeight = 100;
    // 2048 is one half with 12 fraction bits, so the height is halved along with the model.
    if (ElsewhenContest) {
        mFlags |= BODYFLAG_SCALED;
        mScale = CSVector(2048, 2048, 2048);
        mHeight = 50;
    }
    SPanelBossView view;
    // The bar is given the address of this member, so the destructor has to clear the bar before
    // the boss is gone.
    view.mpHurt = &mWoundedTimer;
    Boss_SetBar(this, DOCKRU, view);
    mOnBar = 1;
    mHiddenParts[0] = DOCKRU_HIDDEN_PARTS[0];
    mHiddenParts[1] = DOCKRU_HIDDEN_PARTS[1];
}

CDocKru::~CDocKru() {
    if (BossCamTarget == this) BossCamTarget = nullptr;
    if (mOnBar) Boss_ClearBar();
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm)
        SetArmCollision(arm, 0, 0);
    // The arms and the actions go with their bases; the item's destructor unlinks the boss.
}

// Values are cut to 16 bits, so one outside -32768 to 32767 does not come back as it was written.
void CDocKru::SetRegister(int32_t index, int32_t value) {
    if (index < 0 || index >= MAX_BADDY_REGISTERS) {
        Sys_Assert("Bad register index");
        return;
    }
    mRegs[index] = int16_t(value);
}

void CDocKru::PlaySpeechChance(int32_t line, int32_t variant, int32_t chance) {
    if (Rand_Int(100) <= chance && WorldServices.mpSpeech) WorldServices.mpSpeech(line, variant, 0);
}

void CDocKru::SetState(int32_t state, int32_t sub) {
    mState = state;
    mSubState = sub;
}

void CDocKru::Anim(int32_t anim) {
    RunAnim(anim, 0, -1);
    // Starts the new animation with no sound marked as played.
    mSoundsPlayed = 0;
}

// ---- The frame ----

void CDocKru::UpdateCeilingCamera() {
    CPlayer* pHero = Hero_Get();
    CCamera* pCam = Cam_Get();
    if (!pHero || !pCam || pHero->mInCutScene || pHero->mIgnoreInputFrames) return;
    // mCeilingCamera remembers which view was last asked for, so a new distance is sent only when
    // the hero gets onto or off the ceiling. A change during a cutscene or ignored input is picked
    // up afterwards.
    if (!pHero->mOnCeiling) {
        if (mCeilingCamera) {
            mCeilingCamera = 0;
            pCam->SetDistXZ(464, 32);
            pCam->SetDistY(40, 32);
        }
    } else if (!mCeilingCamera) {
        pCam->SetDistXZ(336, 32);
        pCam->SetDistY(-384, 32);
        mCeilingCamera = 1;
    }
}

void CDocKru::UpdateCrawlShock() {
    CPlayer* pHero = Hero_Get();
    if (!pHero || !(pHero->mOnWall || pHero->mOnCeiling)) {
        mShockTimer = 0;
        return;
    }
    mShockTimer += mFrames;
    // A hero who stays on a wall or ceiling is shocked once 60 frames have gathered; letting go
    // sets the count back to zero. The blow itself carries no damage.
    if (mShockTimer <= 59) return;
    mShockTimer = 0;
    HITINFO hit;
    hit.mFlags = 6;
    hit.mKind = 26;
    hit.mDamage = 0;
    pHero->Hit(&hit);
}

// Phase 1 is a pause of just over 480 frames, after which the active switch is pressed and phase 2
// begins. In phase 2 that switch reading UP counts as the hero's hit: one fewer is left, another
// slot is chosen and the pause starts again. Once none are left, phase 2 is not entered any more.
void CDocKru::UpdateSwitches() {
    // Only the switches found take part: a missing one is never pressed or armed.
    if (mSwitchCount <= 0 || !SwitchAt(0)) return;
    CSwitch* pActive = mActiveSwitch < mSwitchCount ? SwitchAt(mActiveSwitch) : nullptr;
    if (mSwitchPhase == 1) {
        mSwitchTimer += uint32_t(mFrames);
        if (mSwitchTimer > 480 && mSwitchesLeft > 0) {
            if (pActive && pActive->mState == CSwitch::UP) pActive->Press();
            mSwitchPhase = 2;
        }
    }
    for (int32_t slot = 0; slot < mSwitchCount; ++slot) {
        CSwitch* p = SwitchAt(slot);
        if (!p) continue;
        if (slot != mActiveSwitch || mSwitchPhase == 1) {
            if (p->mState == CSwitch::DOWN) p->Press();
            continue;
        }
        if (p->mState != CSwitch::UP) continue;
        --mSwitchesLeft;
        // Takes effect within this same pass: later slots go through the branch above, so the
        // newly chosen switch cannot count as hit in this loop.
        mSwitchPhase = 1;
        mSwitchTimer = 0;
        mAiFlags |= DOCKRU_SWITCH_HIT;
        const SDocKruLine line =
            mSwitchesLeft == 0 ? DocKruLastSwitchLines[Rand_Int(10) / 2] : DocKruSwitchLines[Rand_Int(16) / 2];
        if (Rand_Int(100) < 61 && WorldServices.mpSpeech) WorldServices.mpSpeech(line.mLine, line.mVariant, 0);
        mUsedSwitches |= 1u << slot;
        // One bit for each switch found: four switches give 15.
        const uint32_t all = (1u << mSwitchCount) - 1;
        const int32_t old = mActiveSwitch;
        // With one switch there is no other slot to move to.
        if (mSwitchCount == 1) {
            mUsedSwitches = 0;
        } else if ((mUsedSwitches & all) == all) {
            // A new round may start with any slot except the one just used, so the same switch
            // does not come twice in a row.
            mUsedSwitches = 0;
            do
                mActiveSwitch = Rand_Int(mSwitchCount);
            while (mActiveSwitch == old);
        } else {
            do
                mActiveSwitch = Rand_Int(mSwitchCount);
            while (mUsedSwitches & (1u << mActiveSwitch));
        }
    }
}

void CDocKru::UpdateFacing() {
    // A larger mLookDelay makes him look at where the hero was longer ago; a value outside the
    // trail falls back to the newest entry.
    const CVector& look = mHeroTrail[mLookDelay >= 0 && mLookDelay < DOCKRU_TRAIL ? mLookDelay : 0];
    if (!(mAiFlags & DOCKRU_TURN)) {
        mSpin = CSVector();
        mSpinAccel = CSVector();
        if (mAiFlags & DOCKRU_FACE) {
            CSVector angles;
            Math_AnglesToPoint(angles, mPos, look);
            mAngles.y = angles.y;
        }
        return;
    }
    CSVector target;
    Math_AnglesToPoint(target, mPos, look);
    target.x = 0;
    target.z = mAngles.z;
    Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, target, 8);
    // Keeps about three quarters of the speed as damping: 100 becomes 75.
    const int32_t s = mSpin.y + mSpinAccel.y;
    mSpin.y = int16_t(s - (s >> 2));
    for (int16_t* p : {&mSpin.x, &mSpin.y, &mSpin.z})
        if (*p >= -1 && *p <= 1) *p = 0;
    // The spin is worked out once per update but applied once per elapsed frame, so the turn keeps
    // pace when frames are dropped.
    for (int32_t i = 0; i < mFrames; ++i)
        mAngles.y = int16_t(mAngles.y + mSpin.y);
    mAngles.x = int16_t(Math_WrapAngle(mAngles.x));
    mAngles.y = int16_t(Math_WrapAngle(mAngles.y));
    mAngles.z = int16_t(Math_WrapAngle(mAngles.z));
}

void CDocKru::Update() {
    if (mWoundedTimer) mWoundedTimer = mWoundedTimer > mFrames ? mWoundedTimer - mFrames : 0;
    if (mVulnerableTimer > 0) mVulnerableTimer = mVulnerableTimer > mFrames ? mVulnerableTimer - mFrames : 0;
    UpdateCeilingCamera();
    if (mpMessages) DeleteMessages(true, 0);
    UpdateCrawlShock();
    PlayArmSounds(*this, DocKruArmSounds);
    UpdateSwitches();
    // Shifts from the oldest end, or the newest position would be copied over the whole trail. The
    // trail gains one entry per update, whatever mFrames says.
    for (int32_t i = DOCKRU_TRAIL - 1; i > 0; --i)
        mHeroTrail[i] = mHeroTrail[i - 1];
    if (CPlayer* pHero = Hero_Get()) mHeroTrail[0] = pHero->mPos;
    UpdateFacing();
    // Has to follow the facing, so the matrix is built from this update's angles.
    DCRender_SetItemMatrix(this);
    UpdateArms(*this, DOCKRU_ARM_PARTS, "doc_arms1");
    TestArmCollision();
    RunState();
}

// ---- Blows ----

int32_t CDocKru::Hit(HITINFO* pHit) {
    if (!pHit || mHealth < 0 || mRadius == 0 ||
        (mState != DOCKRU_STUNNED && mState != DOCKRU_HURT && mState != DOCKRU_FLINCH))
        return 0;
    mWoundedTimer = 30;
    // Only a blow that says it carries damage takes any.
    if (pHit->mFlags & 0x4) mHealth = int16_t(mHealth - pHit->mDamage);
    if (mHealth <= 0) {
        Anim(31);
        SetState(DOCKRU_DYING);
        Rand_Int(100);
        if (WorldServices.mpSpeech) WorldServices.mpSpeech(DocKruDeathLine.mLine, DocKruDeathLine.mVariant, 0);
        return 1;
    }
    // A further blow during a flinch still costs health, but it neither restarts the flinch nor
    // changes the recorded side.
    if (mState == DOCKRU_FLINCH) return 1;
    mAiFlags &= ~(DOCKRU_FROM_LEFT | DOCKRU_FROM_RIGHT | DOCKRU_FROM_BEHIND);
    if (pHit->mFlags & 0x8) {
        CSVector angles;
        Math_AnglesToPoint(angles, mPos, mPos + (pHit->mDirection << 12));
        // Brings the difference into -2047 to 2048. A blow angle of 4000 against a yaw of 100
        // gives 3900, then -196, which lies within 256 of straight ahead and sets no side flag.
        int32_t d = (angles.y - mAngles.y) & 0xFFF;
        if (d > 2048) d -= 4096;
        if (d >= 1536 || d <= -1536)
            mAiFlags |= DOCKRU_FROM_BEHIND;
        else if (d < -256)
            mAiFlags |= DOCKRU_FROM_LEFT;
        else if (d > 256)
            mAiFlags |= DOCKRU_FROM_RIGHT;
    }
    SetState(DOCKRU_FLINCH);
    return 1;
}

// Gives null for a slot out of range as well as for a stale handle, so callers must test the
// result.
CSwitch* CDocKru::SwitchAt(int32_t slot) const {
    if (slot < 0 || slot >= DOCKRU_SWITCHES) return nullptr;
    SMemHandle handle = mhSwitches[slot];  // resolved on a copy: a stale one is simply null
    return static_cast<CSwitch*>(Mem_GetHandlePtr(handle));
}

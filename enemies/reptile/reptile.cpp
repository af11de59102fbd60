// The "gekman" module and the reptile man's life: creation from a trigger node, the destructor that
// gives its roles and effects back, the script's parameter, anim modes, the pack's roles, the anim chain
// and the class's own motion step.
#include "enemies/reptile/reptile.h"

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "enemies/reptile/reptile_internal.h"
#include "hero/hero.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/trig.h"
#include "world/world_services.h"

// Creates reptile men from trigger records, shares out roles around the hero among them, and moves
// their bodies from frame to frame. Gekman_Create builds one from its placement data, and the
// constructor sets defaults before the placement's script runs over them. Claiming a place near
// the hero goes through the attacker pointer and the post bit mask, which the whole pack shares,
// so a holder must release its role before it goes. ChainAnims publishes the anim that just ended
// in GekmanAnimDone, which the state methods read, so it has to run before them in an update.
CGekman* GekmanAttacker = nullptr;
CGekman* GekmanThrower = nullptr;
uint8_t GekmanFlankPosts = 0;
int32_t GekmanLastFootstep = 0;
int16_t GekmanAnimDone = -1;

uint32_t Gekman_UpdateFrameCount() {
    return WorldServices.mpLevelFrameCount ? *WorldServices.mpLevelFrameCount : 0;
}
uint32_t Gekman_GameTicks() { return GameTicks.load(); }

// ---- The module ----

void Gekman_DeleteAll() {
    CItemWalk walk(BaddyList);
    while (CItem* p = walk.Next())
        if (p->mType == GEKMAN) delete p;
}

intptr_t Gekman_Create(intptr_t record, intptr_t out) {
    auto** ppOut = reinterpret_cast<CItem**>(out);
    // The return value is 0 on every path, so the result travels through the slot alone. It is
    // nulled before the record is read, and a rejected record therefore leaves null there.
    if (!ppOut) return 0;
    *ppOut = nullptr;
    const auto* pRecord = reinterpret_cast<const STrigCreateRecord*>(record);
    const std::span<const uint8_t> data = Trig_ObjectData(pRecord, size_t(CGekman::PLACEMENT), "Gekman");
    if (data.empty()) return 0;
    *ppOut = new CGekman(data, pRecord->mNode);  // null when the heap is exhausted
    return 0;
}

void Gekman_Register(SCodeModule* pModule) {
    pModule->mpUnload = Gekman_DeleteAll;
    pModule->mpUser[0] = Gekman_Create;
}

// ---- The reptile man ----

CGekman::CGekman(std::span<const uint8_t> data, uint16_t node) {
    mLevelId = Trig_GetLevelId();
    const bool second = mLevelId == 0x503 || mLevelId == 0x504 || mLevelId == 0x601 || mLevelId == 0x602;
    SetModel(second ? "gekman2" : "gekman");
    // Position and then rotation are read off the front of the placement; what follows them is the
    // script. The two reads must keep this order, because the second starts where the first
    // stopped.
    const uint8_t* pScript = ReadRotation(ReadPosition(data.data()));
    mType = GEKMAN;
    mFootOffset = 100;
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = GEKMAN_ANIM_SETS[0].mAnims[i];
    mAnimMode = 0;
    if (HasAllParts())
        M3dUtils_SetHookTable(this, GEKMAN_HOOKS);
    else
        Sys_Assert("Gekman model has fewer than %i parts", GEKMAN_PARTS);
    mWalkScale = 4096;
    mBirthFrame = int32_t(Gekman_UpdateFrameCount());
    EnableShadow();
    mShadowSize = 48;
    mClimbChance = 33;
    mItemShort = 64;  // the second radius
    // Backdated by 305 ticks, so a new reptile man counts as last alerted some time ago, not just
    // now.
    mAlertTick = int32_t(Gekman_GameTicks()) - 305;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mRadius = 128;
    mWaitCounter = 0;
    mState = GK_SETTLE;
    // Runs after the defaults above so that the script can replace them, as parameter 16 does with
    // mWalkScale. The span holds the placement's bytes that are left after position and rotation.
    // The level's own settings below come later and win over the script.
    RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
    if (mLevelId == GEKMAN_LEVEL_HUGGING) {
        mBaddyFlags |= GKB_HUGGING;
        mNodeFlags |= GKN_HUGGING;
        mGroundInterval = 15;
        // Fixed point with 12 fraction bits: 0x32000 is 50 << 12, and 0x3c000 in the other branch
        // is 60 << 12.
        mFallMargin = 0x32000;
    } else {
        mFallMargin = 0x3c000;
        mGroundInterval = 30;
    }
}

CGekman::~CGekman() {
    // Still set when the reptile man is deleted in mid-leap; StateLeap frees the path itself after
    // landing and nulls the pointer, so it is not freed twice.
    if (mpLeapPath) Mem_Delete(mpLeapPath);
    mpLeapPath = nullptr;
    if (mpThrowPoints) Mem_Delete(mpThrowPoints);
    mpThrowPoints = nullptr;
    // A seizer deleted while it holds the hero lets him go.
    if (mState == GK_SEIZE && (mSubState == 9)) FreeHero();
    ReleaseFlankPost();
    // Deleted in the throw state (the module unload), it must not stay named as the thrower.
    if (GekmanThrower == this) GekmanThrower = nullptr;
    ReleaseClawTrails();
    for (CQuadBit*& p : mpFootprints) {
        delete p;
        p = nullptr;
    }
    // The item's destructor unlinks it from BaddyList, or from SuspendedList while it is suspended.
}

// The region is tested first because it indexes PSXRegions. Hook tables and hook lookups name
// parts up to GEKMAN_PARTS, so a smaller model must not reach them.
bool CGekman::HasAllParts() const { return mRegion < MAXPSXS && PSXRegions[mRegion].mPartCount >= GEKMAN_PARTS; }

bool CGekman::HookPosition(int32_t hook, CVector* pOut) {
    *pOut = mPos;
    if (hook < 0 || hook >= GEKMAN_HOOK_COUNT || !HasAllParts() || !WorldServices.mpPartPosition) return false;
    // The hooks have no offsets: each is its part's origin.
    WorldServices.mpPartPosition(pOut, this, GEKMAN_HOOK_PARTS[hook]);
    return true;
}

void CGekman::PlaySound(uint16_t id) { PlaySoundAt(id, mPos); }
void CGekman::PlaySoundAt(uint16_t id, const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, at, 0);
}

void CGekman::SetParameterByIndex(int32_t index, int32_t value) {
    if (index == 16) {
        mWalkScale = value;
        return;
    }
    Sys_Assert("Unknown index in C_SET_PARAMETER_BY_INDEX");
}

CGrowingFlatBit* CGekman::SpawnSplat(const CVector& point) {
    // Two growing bits make one splat. The first is not kept here; the second is handed back for
    // callers that want to go on working with it.
    new CGrowingFlatBit(point, 18, 108, 18, 384, 1792, 144);
    return new CGrowingFlatBit(point, 72, 144, 72, 192, 896, 72);
}
void CGekman::CreateSplat(const CVector& point, int32_t) { SpawnSplat(point); }

void CGekman::RunAnimFresh(int32_t anim) {
    mAnimSoundFlags = 0;
    RunAnim(anim, 0, -1);
}

// Swaps the five motion anims for the mode's set and returns 1 when the change has a way-in anim,
// whether or not play lets it start. Going from mode 1 to 4 picks set 2 and way-in 0 and returns
// 1; going from 0 to 4 picks the same set but returns 0. Modes 1 to 3 share a set yet stay
// distinct, since only mode 1 has a way back to 0.
int32_t CGekman::SetAnimMode(int32_t mode, bool play) {
    if (mode == mAnimMode) return 0;
    if (mode > 5 || mode < 0) {
        Sys_Assert("Unknown anim mode.");
        return 0;
    }
    const int32_t old = mAnimMode;
    int32_t set = 0, wayIn = -1;
    switch (mode) {
        case 0:
            set = 0;
            if (old == 1) wayIn = 1;
            if (old == 4) wayIn = 7;
            break;
        case 1:
        case 2:
        case 3: set = 1; break;
        case 4:
            set = 2;
            if (old == 1 || old == 5) wayIn = 0;
            break;
        default:
            set = 3;
            if (old == 4) wayIn = 0;
            break;
    }
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = GEKMAN_ANIM_SETS[set].mAnims[i];
    mAnimMode = mode;
    if (wayIn < 0) return 0;
    if (play) RunAnimFresh(wayIn);
    return 1;
}

// Gives back whichever role is held and may be called with none. mFlankPost is left alone, so the
// next claim starts its search from the old post.
void CGekman::ReleaseFlankPost() {
    if (GekmanAttacker == this)
        GekmanAttacker = nullptr;
    else if (mCloseRole & GK_ROLE_POST)
        GekmanFlankPosts &= uint8_t(~mFlankBit);
    mCloseRole = 0;
    mFlankBit = 0;
}

namespace {
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
}  // namespace

int32_t CGekman::ClaimFlankPost() {
    // Its own role goes first, even when the claim then fails. This also means the attacker found
    // below is another reptile man.
    ReleaseFlankPost();
    CPlayer* pHero = Hero_Get();
    if (!pHero || pHero->mTranslucent) return 0;
    constexpr int32_t BAND = 200 << 12;
    if (CGekman* pA = GekmanAttacker) {
        const int32_t dy = pHero->mPos.y - pA->mStandY - (4 << 12);
        // The attacker is displaced only by one more than 150 nearer to the hero, which stops two
        // at similar distances from swapping the role back and forth. At 400 against 600 it
        // changes hands (550 < 600); at 450 it doesn't.
        if (Abs(dy) <= BAND && int32_t(DistanceToPlayer(2)) + 150 < int32_t(pA->DistanceToPlayer(2))) {
            if (pA->mState == GK_APPROACH || pA->mState == GK_SEIZE) pA->LookForPlayer();
            // Tested again because LookForPlayer may have changed the role in the meantime.
            if (GekmanAttacker == pA) GekmanAttacker = nullptr;
            pA->mCloseRole = 0;
            pA->mFlankBit = 0;
        }
    }
    if (!GekmanAttacker && Abs(pHero->mPos.y - mStandY - (4 << 12)) <= BAND) {
        GekmanAttacker = this;
        mCloseRole = GK_ROLE_ATTACKER;
        return 1;
    }
    const int32_t dx = mPos.x - pHero->mPos.x, dz = mPos.z - pHero->mPos.z;
    const int32_t p = mFlankPost;
    // Certain remembered posts are replaced according to the quadrant around the hero in which it
    // stands. With dx > 0 and dz <= 0, post 7 becomes 1, while post 3 is kept.
    if (dx > 0 && dz <= 0) {
        if (p == 0 || p == 6 || p == 7) mFlankPost = 1;
    } else if (dx > 0 && dz > 0) {
        if (p == 4 || p == 5 || p == 6) mFlankPost = 7;
    } else if (dx <= 0 && dz > 0) {
        if (p == 2 || p == 3 || p == 4) mFlankPost = 5;
    } else {
        if (p == 0 || p == 1 || p == 2) mFlankPost = 3;
    }
    for (int32_t i = 0; i < 8; ++i) {
        // Searches upward and wraps from 7 to 0. Starting at 1 with posts 1 and 2 taken, it
        // settles on 3 and sets bit 0x08. With all eight taken the loop runs out and no role is
        // given.
        const int32_t post = (mFlankPost + i) & 7;
        if (GekmanFlankPosts & (1 << post)) continue;
        mFlankPost = uint8_t(post);
        mFlankBit = uint8_t(1 << post);
        GekmanFlankPosts |= mFlankBit;
        mCloseRole = GK_ROLE_POST;
        SetAnimMode(4, false);
        return 1;
    }
    mCloseRole = 0;
    return 0;
}

void CGekman::FreeHero() {
    CPlayer* pHero = Hero_Get();
    if (pHero && (pHero->mState & PS_SEIZED)) pHero->mBreakFree = 1;
}

// Starts the follow-up of an ended anim and records the ended one, since mAnim already names the
// follow-up when the states look. When 17 ends, GekmanAnimDone is 17 and 5 is running. An anim
// without a follow-up leaves -1 and mAnimDone set, which is why several states test both.
void CGekman::ChainAnims() {
    GekmanAnimDone = -1;
    if (!mAnimDone) return;
    const int32_t ended = mAnim;
    int32_t next = -1;
    switch (ended) {
        case 0:
        case 2:
        case 8:
        case 35: next = ended; break;
        case 1: next = 2; break;
        case 3:
        case 6: next = 0; break;
        case 4:
        case 5:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
        case 17:
        case 28:
        case 32:
        case 33:
        case 34:
        case 39: next = 5; break;
        case 7: next = 8; break;
        case 14: next = 16; break;
        case 18:
        case 19: next = 19; break;
        case 20:
        case 21: next = 21; break;
        case 22:
        case 25: next = 25; break;
        case 23:
        case 24: next = 24; break;
        case 29: next = 30; break;
        case 30:
        case 31:
            next = 31;
            mNodeFlags |= GKN_SQUEEZED;
            break;
        case 37:
        case 38: next = 38; break;
        default: return;
    }
    GekmanAnimDone = int16_t(ended);
    RunAnimFresh(next);
}

void CGekman::MoveBody() {
    mGroundNormal = CSVector(0, -4096, 0);
    mContact = 0;
    mVel += mAccel;
    auto decay = [](int32_t& c, int32_t shift) {
        c -= c >> shift;
        // Snaps to rest below half a unit. The shift alone would leave small positive speeds
        // creeping on: with a shift of 4, 15 >> 4 is 0. StateThrow asserts that x and z really
        // reach zero.
        if (c > -2048 && c < 2048) c = 0;
    };
    decay(mVel.x, mVelDecay.x);
    decay(mVel.y, mVelDecay.y);
    decay(mVel.z, mVelDecay.z);
    // The gait: the step speed swells and ebbs with the stride.
    const int32_t n = mFrame;
    int32_t f = 4096;
    // With a sine that peaks at 4096, anim 2 scales the step between 1/4 and 3/4; at frame 8 the
    // angle is 1024, a quarter turn, giving 1024 + 2048 = 3072. Only the step is scaled, so mVel
    // and its decay don't feel the gait.
    if (mAnim == 2) f = 1024 + Abs(Math_Sin((n * 128) & 0xfff)) / 2;
    if (mAnim == 8) f = 2048 + Abs(Math_Sin((n * 4096 / 20) & 0xfff)) / 4;
    if (mAnim == 35) f = 1024 + 3 * Abs(Math_Sin((n * 4096 / 24) & 0xfff)) / 4;
    CVector step = mVel;
    if (f != 4096)
        step = CVector(int32_t((int64_t(mVel.x) * f) >> 12), int32_t((int64_t(mVel.y) * f) >> 12),
                       int32_t((int64_t(mVel.z) * f) >> 12));
    mPos += step * mFrames;
    // The mask keeps angles in 0..4095, so 4090 plus 10 becomes 4. The spin is applied before it
    // is updated, so unlike mAccel a new spin acceleration shows in the next update.
    mAngles.x = int16_t((mAngles.x + mSpin.x * mFrames) & 0xfff);
    mAngles.y = int16_t((mAngles.y + mSpin.y * mFrames) & 0xfff);
    mAngles.z = int16_t((mAngles.z + mSpin.z * mFrames) & 0xfff);
    auto spin = [](int16_t& s, int16_t a, int32_t shift) {
        int32_t v = s + a;
        v -= v >> shift;
        if (v >= -1 && v <= 1) v = 0;
        s = int16_t(v);
    };
    spin(mSpin.x, mSpinAccel.x, mSpinDecay.x);
    spin(mSpin.y, mSpinAccel.y, mSpinDecay.y);
    spin(mSpin.z, mSpinAccel.z, mSpinDecay.z);
    mMotionReport = 0;
}

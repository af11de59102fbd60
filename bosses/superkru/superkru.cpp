// The powered-up scientist's life: construction from his node, the per-frame work around his chase state
// (speed, motion, the hero left behind, arms, ground and shadow), his goo strands and his refusal of blows.
#include "bosses/boss.h"
#include "bosses/superkru/superkru.h"

#include <cstdlib>

#include "bosses/superkru/superkru_internal.h"
#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/fx.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/object_types.h"
#include "world/hud_state.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
const SLightingRecord SuperKruLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                          0,
                                          {{3800, 3400, 3400}, {3200, 3000, 3200}, {3000, 2800, 3200}},
                                          0,
                                          {1800, 1600, 1600}};

// Rows name only the part and two vertices. The textures are filled in by SuperKru_GooSources,
// because their checksums are looked up at run time and cannot sit in a constant table.
struct SGooRow {
    uint8_t mPart, mVertA, mVertB;
    bool mPlain;  // both textures the fourth bit
};
// Keep exactly SUPERKRU_GOO_SOURCES rows. A shorter list would still compile, and the rows left
// over would be zeros, hanging strands from part 0 between vertex 0 and itself.
constexpr SGooRow GooRows[SUPERKRU_GOO_SOURCES] = {
    {9, 14, 15, true},   {9, 29, 30, true},   {13, 9, 5, false},  {11, 12, 11, false}, {12, 29, 28, false},
    {12, 28, 26, false}, {12, 25, 22, false}, {7, 17, 4, false},  {7, 34, 4, false},   {15, 29, 28, false},
    {15, 25, 22, false}, {14, 13, 11, false}, {16, 19, 15, false}, {5, 20, 21, false}, {5, 20, 8, false},
    {4, 7, 4, false},    {2, 19, 18, false},  {2, 18, 5, false},  {1, 7, 4, false}};
}  // namespace

const SGooParams SuperKruGooParams = {60, 140, 70, 100, 70};

std::array<SGooSource, SUPERKRU_GOO_SOURCES> SuperKru_GooSources() {
    const uint32_t b1 = Spool_GetTextureChecksum("thrakul_bit01_32"), b3 = Spool_GetTextureChecksum("thrakul_bit03_32"),
                   b4 = Spool_GetTextureChecksum("thrakul_bit04_32");
    std::array<SGooSource, SUPERKRU_GOO_SOURCES> sources{};
    for (int32_t i = 0; i < SUPERKRU_GOO_SOURCES; ++i) {
        const SGooRow& r = GooRows[i];
        // Row 0 is plain and becomes {9, 14, 15, 0, b4, b4}; row 2 is not and becomes {13, 9, 5,
        // 0, b1, b3}.
        sources[size_t(i)] = SGooSource{r.mPart, r.mVertA, r.mVertB, 0, r.mPlain ? b4 : b1, r.mPlain ? b4 : b3};
    }
    return sources;
}

CBaddy* SuperKru_New(std::span<const uint8_t> data, uint16_t node) { return new CSuperKru(data, node); }

CSuperKru::CSuperKru(std::span<const uint8_t> data, uint16_t node) {
    // The creator has checked that the placement lies in the node; the list runs to the node's end.
    ReadPosition(data.data());
    const uint8_t* pList = ReadRotation(data.data() + 12);
    // The length is what remains after the rotation, measured from the pointer ReadRotation
    // returned, so a node that ends there gives an empty list.
    SetCommandList({pList, size_t(data.data() + data.size() - pList)});

    SetModel("superkru");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mItemFlags &= uint16_t(~ITEMFLAG_TARGETABLE);
    mpLighting = &SuperKruLighting;
    mHealth = SUPERKRU_HEALTH;
    mRadius = 0;
    AddToList(&BaddyList);
    mType = SUPERDOCKRU;
    mScriptNode = node;
    mNode = node;
    mChaseDistance = 1024;
    // 20.12 fixed point: 0x10000 / 4096 is 16 whole units a frame.
    mSpeed = mTargetSpeed = 0x10000;
    // The first Update passes from here to the intro, which runs the command list, and only then
    // does the chase begin.
    SetState(SUPERKRU_INIT);
    mHeight = 100;
    // The HUD's countdown runs for the whole chase; the gauge is the module's own draw.
    CountdownRate = 4096;
    CountdownTicks = 16777215;
    CountdownRunning = 1;
    CountdownLastTicks = GameTicks;
    // One bit a part, 32 to a word: bits 17 to 31 of the first word and 0 to 12 of the second give
    // parts 17 to 44.
    mHiddenParts[0] = SUPERKRU_HIDDEN_PARTS[0];
    mHiddenParts[1] = SUPERKRU_HIDDEN_PARTS[1];
}

CSuperKru::~CSuperKru() {
    // It has no arm collision, so no previous-point arrays: the arms and the actions go with their bases,
    // the item's destructor unlinks the boss.
    delete mpGooEmitter;
    mpGooEmitter = nullptr;
    delete mpShadow;
    mpShadow = nullptr;
}

// The substate matters on the way back from a flinch: it re-enters the chase at substate 1,
// because the path node's links were already read before the flinch began.
void CSuperKru::SetState(int32_t state, int32_t sub) {
    mState = state;
    mSubState = sub;
}

void CSuperKru::Anim(int32_t anim) {
    RunAnim(anim, 0, -1);
    mSoundsPlayed = 0;
}

int32_t CSuperKru::Hit(HITINFO*) { return 0; }

void CSuperKru::DrawArms() { DrawArmTips(); }

// ---- The frame ----

void CSuperKru::UpdateSpeed() {
    const CPlayer* pHero = Hero_Get();
    // In whole units, as mChaseDistance is. Without a hero it counts as 0.
    const int32_t d = pHero ? Vec_DistanceXZ(mPos, pHero->mPos) : 0;
    // Catching up gains 256 a frame, a sixteenth of a unit, so going from 16 to 35 units takes 304
    // frames. At the limit this test fails and the code below pulls the speed toward the target
    // again, even with the hero still far off.
    if (d > mChaseDistance && (mSpeed & ~0xFFF) < SUPERKRU_MAX_SPEEDUP) {
        mSpeed += 256 * mFrames;
        return;
    }
    // Settles on the target rather than stepping over it and back each frame.
    if (mSpeed > mTargetSpeed) {
        // One whole unit a frame. From 0x11800 toward 0x10000 with mFrames 2 this gives 0xF800,
        // which the next line lifts back to 0x10000.
        mSpeed -= 4096 * mFrames;
        if (mSpeed < mTargetSpeed) mSpeed = mTargetSpeed;
    } else if (mSpeed < mTargetSpeed) {
        mSpeed += 4096 * mFrames;
        if (mSpeed > mTargetSpeed) mSpeed = mTargetSpeed;
    }
}

// While commands are pending the velocity is left as it stands. Otherwise he steers for
// mPathTarget if SUPERKRU_FLY is set. Without the flag only the spin is cleared here, so whoever
// drops the flag must also zero mVel, as HoldPosition does.
void CSuperKru::Move() {
    if (!mCommandsPending) {
        if (!(mAiFlags & SUPERKRU_FLY)) {
            mSpin = CSVector();
            mSpinAccel = CSVector();
        } else {
            CSVector toward;
            Math_AnglesToPoint(toward, mPos, mPathTarget);
            // The body turns in yaw only, with pitch levelled and roll kept, while the velocity
            // follows the full direction. He can climb or dive without tilting.
            const CSVector level(0, toward.y, mAngles.z);
            Math_AngleDeltaRate(mAngles, mSpin, mSpinAccel, level, 10);
            // It slows to a stop while it turns fast.
            const int32_t yaw = std::abs(int32_t(mSpin.y));
            // A scale of 4096 at no yaw spin down to 0 at 64. A spin of 16 gives 48 * 64 = 3072,
            // so a speed of 16 units becomes 12.
            const int32_t k = yaw < 64 ? (64 - yaw) * 64 : 0;
            Vec_FromAngles(mVel, ((mSpeed >> 12) * k) >> 12, toward);
        }
    }
    // Adds the acceleration and drops a quarter: 40 becomes 30. Results of -1 to 1 snap to 0.
    const auto damp = [](int16_t speed, int16_t accel) {
        const int32_t s = speed + accel;
        const int32_t d = s - (s >> 2);
        return int16_t(d >= -1 && d <= 1 ? 0 : d);
    };
    mSpin.x = damp(mSpin.x, mSpinAccel.x);
    mSpin.y = damp(mSpin.y, mSpinAccel.y);
    // Velocity and spin are per frame, so they are applied once for each elapsed frame. Roll is
    // left alone.
    for (int32_t i = 0; i < mFrames; ++i) {
        mPos += mVel;
        mAngles.x = int16_t(mAngles.x + mSpin.x);
        mAngles.y = int16_t(mAngles.y + mSpin.y);
    }
    mAngles.WrapAngles();
}

void CSuperKru::UpdateBehind() {
    const CPlayer* pHero = Hero_Get();
    const CVector to = pHero ? (pHero->mPos - mPos) >> 12 : CVector();
    bool behind = false;
    // A hero at the same whole-unit position, or no hero, gives no direction to normalise and
    // counts as not behind.
    if (to.x || to.y || to.z) {
        CVector facing, h;
        Vec_FromAngles(facing, 1, CSVector(mAngles.x, mAngles.y, 0));
        Vec_Normalise(to, h);
        // Each product is shifted back to 20.12, where -2048 is -0.5: on level ground the hero
        // must be more than 120 degrees off his facing. Straight behind gives about -4096, abeam
        // about 0.
        behind = ((facing.x * h.x) >> 12) + ((facing.z * h.z) >> 12) < SUPERKRU_BEHIND_DOT;
    }
    if (!behind) {
        // The HUD reads this timer too: while it is not 0, the boss's marker sits at the hero's.
        mBehindTimer = 0;
        return;
    }
    mBehindTimer += mFrames;
    // The timer is not reset after the pulse, so the pulse repeats each update until the hero is
    // no longer behind.
    if (mBehindTimer > Utils_PickByDifficulty(180, 180, 60, 0) && mPunishNode > 0)
        Trig_SendPulseToLinks(Trig_GetLinksPointer(uint16_t(mPunishNode)));
}

void CSuperKru::UpdateShadow(bool hasFloor) {
    // With no floor below there is nothing to lay it on.
    if (!hasFloor || (mFlags & BODYFLAG_HIDDEN)) {
        delete mpShadow;
        mpShadow = nullptr;
        return;
    }
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        // Protected because the boss holds the pointer and deletes the shadow himself.
        mpShadow->mProtected = 1;
        mpShadow->SetTexture(BIT_GROUP_SHADOW, 0);
    }
    mpShadow->SetGrey(64);
    mpShadow->SetSemiTransparent();
    CVector corners[4];
    Boss_ShadowCorners(*this, SUPERKRU_SHADOW_PARTS, 64, 64, mGroundY, corners);
    mpShadow->SetCorners(corners[0], corners[1], corners[2], corners[3]);
}

void CSuperKru::Update() {
    // Messages are discarded unread; he reacts to none.
    if (mpMessages) DeleteMessages(true, 0);
    if (!mpGooEmitter) {
        mpGooEmitter = new CKruGooEmitter(this);
        if (mpGooEmitter) mpGooEmitter->mProtected = 1;
    }
    PlayArmSounds(*this, SuperKruArmSounds);
    mSpin = CSVector();
    mSpinAccel = CSVector();
    UpdateSpeed();
    Move();
    DCRender_SetItemMatrix(this);
    // In other states the timer keeps its value, so a flinch neither adds to it nor clears it.
    if (mState == SUPERKRU_CHASE) UpdateBehind();
    UpdateArms(*this, SUPERKRU_ARM_PARTS, "doc_arms2");
    int32_t floor = 0;
    const bool hasFloor = WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(mPos, 0, 2048, &floor, nullptr);
    // Must precede UpdateShadow, which lays the shadow at mGroundY. Without a floor the last
    // height is kept.
    if (hasFloor) mGroundY = floor;
    UpdateShadow(hasFloor);
    // Runs after Move because PassedTarget works back over the step just taken from mVel and
    // mFrames. A velocity or flag changed here takes effect in the next Move.
    RunState();
}

// ---- The goo ----

CKruGooEmitter::CKruGooEmitter(CSuperKru* pBoss) {
    if (!pBoss) {
        Sys_Assert("NULL pointer");
        return;
    }
    if (pBoss->mType != SUPERDOCKRU) {
        Sys_Assert("Non SuperDocKru");
        return;
    }
    mhBoss = Mem_MakeHandle(pBoss);
    mSources = SuperKru_GooSources();
}

void CKruGooEmitter::Update() {
    auto* pBoss = static_cast<CSuperKru*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) {
        // With the boss gone nobody is left to delete a protected bit, so it gives up its
        // protection before ending itself.
        mProtected = 0;
        Die();
        return;
    }
    // Starting from 0, the count reaches 1 at once, so each update makes a strand. A start of -3
    // would skip three updates first.
    if (++mCounter > 0) {
        new CVraskWrap(pBoss, mSources.data(), GOO_SOURCES, &SuperKruGooParams);
        mCounter = 0;
    }
}

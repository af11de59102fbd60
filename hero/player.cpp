// The hero object: creation from GameState, destruction that writes the carried state back, the reset
// that drops what he holds, and the resources, fight heat and small services others call.
#include <algorithm>
#include <cstring>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/probe/utils_probe.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "world/camera.h"
#include "world/base/object_types.h"
#include "world/objects/manipob.h"
#include "world/trig.h"

// Builds the hero from the difficulty, the costume and the state GameState carries from one hero
// to the next, and settles that state again when he is destroyed. Constructor and destructor
// mirror each other over the carried fields, MechList, the armour suit and the instance count, so
// a change in one usually needs its match in the other. In between, the resource methods spend and
// refill fluid, cartridges, health and armour, and Reset lets go of what he holds and stands him
// upright. Objects that may be deleted elsewhere are held by handle and looked up before use.
uint8_t RespawnRequested = 0;
uint8_t CompassDisplay = 0;

// What GameState held when the last hero carried his state over; the trigger command that loads a
// new trigger file puts it back.
SCarriedState CarriedBackup;

namespace {
// Live heroes: raised by the constructor, which asserts above one, and lowered by the destructor.
int32_t Instances = 0;

// These tables are indexed through DifficultyIndex, which keeps the index within 0 to 3.
constexpr int16_t HEALTH_BY_DIFFICULTY[4] = {600, 200, 100, 80};
constexpr int32_t ARMOUR_BY_DIFFICULTY[4] = {600, 200, 100, 80};
constexpr int32_t CARTRIDGES_BY_DIFFICULTY[4] = {9, 9, 7, 2};

// A difficulty outside 0 to 3 counts as 3, the entry with the smallest values.
int32_t DifficultyIndex() { return Difficulty >= 0 && Difficulty <= 3 ? Difficulty : 3; }
bool SmallCostume(int32_t costume) { return costume == 6 || costume == 9 || costume == 10; }
// The most he can hold, not what he starts with: most costumes start with at most 9 and can
// collect a tenth.
int32_t MaxCartridges() { return SmallCostume(Player_CostumeNumber()) ? 2 : 10; }
bool TrainingLevel() { return Player_LevelId() >= 0x900; }

// Only the colours and the back colour scale with m; the light directions are fixed. At m = 256
// the back colour is 1800, 1800, 1440. The largest colour factor is 12.5, so m above 2621 would no
// longer fit the 16-bit entries.
void ComputeLighting(CPlayer::SLighting& l, int32_t m) {
    static constexpr int16_t LIGHTS[9] = {-2430, -2228, -2430, 2509, -2896, 1447, -648, -3711, -1607};
    std::memcpy(l.mLights, LIGHTS, sizeof(LIGHTS));
    const int32_t c[9] = {m * 25 >> 1, m * 65 >> 4, m * 8,  m * 85 >> 3, m * 25 >> 2,
                          m * 15 >> 1, m * 75 >> 3, m * 10, m * 8};
    for (int i = 0; i < 9; ++i)
        l.mColours[i] = int16_t(c[i]);
    l.mBack[0] = m * 1800 >> 8;
    l.mBack[1] = m * 1800 >> 8;
    l.mBack[2] = m * 1440 >> 8;
}

uint32_t TrailColourOf(int32_t costume) {
    switch (costume) {
        case 2:
        case 5:
        case 8: return 0x402020;
        case 3:
        case 9:
        case 10: return 0x200000;
        case 4: return 0x404040;
        case 6: return 0x403030;
        default: return 0x202040;
    }
}
}  // namespace

// ---- The hero's fields of GameState: the one place that reads and writes them. ----
SCarriedState Player_ReadCarriedState() {
    // The values are copied raw; the constructor does the clamping.
    SCarriedState s;
    s.mWebFluid = GameState.WebFluid;
    s.mCartridges = GameState.WebCartridges;
    s.mArmourPoints = GameState.ArmourPoints;
    s.mArmourOn = GameState.ArmourOn;
    s.mTranslucent = GameState.HeroToggle;
    return s;
}
void Player_WriteCarriedState(const SCarriedState& s) {
    GameState.WebFluid = s.mWebFluid;
    GameState.WebCartridges = s.mCartridges;
    GameState.ArmourPoints = s.mArmourPoints;
    GameState.ArmourOn = s.mArmourOn;
    GameState.HeroToggle = s.mTranslucent;
}
bool Player_Invulnerable() { return Player_CostumeNumber() == 4 || CheatInvulnerable; }
void Player_RestoreCarriedState() { Player_WriteCarriedState(CarriedBackup); }

// ---- Shared helpers. ----
int32_t Player_GetEndCode() { return TrigFlow.mpEndCode ? *TrigFlow.mpEndCode : 0; }
// Without an end code in the trigger file this does nothing, and Player_GetEndCode reads 0, which
// the destructor takes as a case for carrying the state over.
void Player_SetEndCode(int32_t code) {
    if (TrigFlow.mpEndCode) *TrigFlow.mpEndCode = code;
}
int32_t Player_LevelId() { return Trig_GetLevelId(); }
uint32_t Player_Now() { return GameTicks.load(); }
// Relies on the hero being the head of MechList: the cast checks no type. An empty list gives
// null.
CPlayer* Player_Get() { return static_cast<CPlayer*>(MechList); }
void Player_Sound(CPlayer* pHero, int32_t id) { DCSFX_PlayPositional(uint16_t(id), pHero->mPos, 0); }
uint32_t Player_FaceFlags(const uint8_t* pFace) { return pFace ? Get_U32(pFace + COLL_FACE_WORD) : 0; }
// Overwrites the start and end of the caller's check and leaves the hit details in it, for example
// the face that Player_FaceFlags reads.
bool Player_Probe(SLineCheck& check, const CVector& from, const CVector& to) {
    check.mStart = from;
    check.mEnd = to;
    Coll_InitLine(&check);
    Coll_CheckLine(&check, 1);
    return check.mpHitItem != nullptr;
}

// The scales are 4.12: 2, 1.5, 1 and 0.75 for difficulties 0 to 3, after costumes 2 to 4 have
// doubled the value. On difficulty 3, 100 becomes 75, or 150 in costume 2.
int32_t Player_ScaleByDifficulty(int32_t value) {
    const int32_t costume = Player_CostumeNumber();
    if (costume >= 2 && costume <= 4) value *= 2;
    static constexpr int32_t SCALE[4] = {8192, 6144, 4096, 3072};
    return value * SCALE[DifficultyIndex()] >> 12;
}

// ---- Creation and destruction. ----
CPlayer::CPlayer() {
    // Computed for level 256 while mLitLevel stays -1, so the first SetMotionScale call computes
    // the block again for the real level.
    ComputeLighting(mLighting, 256);
    mpUpdateState = &CPlayer::UpdateStates;
    mHiddenParts[0] = (mHiddenParts[0] | (1u << 5) | (1u << 10)) & ~((1u << 6) | (1u << 11));
    // Returns at once if an earlier hero already built the tables and nobody has reset them since.
    Move_InitTables();
    static constexpr int16_t DEFAULT_PRESETS[6][5] = {{0, 0, 0, 512, -128}, {0, 0, 0, 700, 0},    {0, 0, 0, 800, 100},
                                                      {0, 0, 0, 0, 0},      {0, 0, 0, 512, -128}, {0, 0, 0, 512, -128}};
    // The presets are globals, so a new hero drops whatever changes were made to them under the
    // last one.
    std::memcpy(PlayerCamPresets, DEFAULT_PRESETS, sizeof(DEFAULT_PRESETS));
    std::fill(std::begin(PlayerLookAroundValues), std::end(PlayerLookAroundValues), 170);
    mpReticleTexture = Spool_FindPSXAnim("Reticle");

    AddToList(&MechList);
    if (++Instances > 1) Sys_Assert("2 or more CPlayers");

    mItemFlags &= ~ITEMFLAG_SUSPENDABLE;
    mRadius = 100;
    const int32_t d = DifficultyIndex();
    const int32_t costume = Player_CostumeNumber();
    // Health is not among the carried values: each hero starts full for the difficulty, and
    // mMaxHealth is copied from this below.
    mHealth = HEALTH_BY_DIFFICULTY[d];
    mNumCartridges = SmallCostume(costume) ? 2 : CARTRIDGES_BY_DIFFICULTY[d];

    // The save may hold anything: the carried values are kept within what the hero can hold.
    const SCarriedState carried = Player_ReadCarriedState();
    // Both at zero means nothing was carried, so he gets full fluid and the difficulty's
    // cartridges. If either is set, both are taken: 0 fluid with 3 cartridges starts just so.
    if (carried.mWebFluid != 0 || carried.mCartridges != 0) {
        mWebFluid = std::clamp(carried.mWebFluid, 0, 4096);
        mNumCartridges = std::clamp(carried.mCartridges, 0, MaxCartridges());
    } else {
        mWebFluid = 4096;
    }
    // Comes after the carried values so that it overrides them.
    if (TrainingLevel()) mNumCartridges = 2;

    mMaxHealth = mHealth;
    mFlags |= 0x480;
    mpInput = &Pads[0];
    SetModel("vantor");
    mVelDecay = {1, 4, 1};
    mType = PLAYER_OBJECT_TYPE;
    mpLighting = &mLighting;
    mColour = 0x202020;
    mFootHeight = 96;
    mBodyRadius = 70;
    SetIdleAnim();
    if (Player_LoadHooks()) M3dUtils_SetHookTable(this, Player_HookTable());

    mSurfaceUp = CVector(0, 0, 4096);
    mCamPreset = -1;
    mCamAutoFollow = 1;
    mCamAngleLock = 0;
    mAirTurnFactor = Player_LevelId() == 0x806 ? 2 : 1;
    // Upright on a floor, turned half a turn: a start without a floor below falls from here.
    mGroundNormal = CSVector(0, -4096, 0);
    mHeadingDelta = 0;
    SetOrientation(true, CVector(0, 0, -4096));

    // A training level ignores carried armour.
    if (carried.mArmourOn && !TrainingLevel()) {
        ArmourPortrait = Spool_FindPSXAnim("costarm");
        mArmour = ARMOUR_BY_DIFFICULTY[d];
        // The flag outlives the hero, so a suit that is already swapped is not swapped a second
        // time.
        if (!CostumeArmourWorn) {
            Costume_ToggleSuitSwap(1);
            CostumeArmourWorn = 1;
        }
        // Worn even when the suit is swapped already, so the armour is written back at the end.
        mArmourOn = 1;
        // Carried points can only lower the full amount set above: on difficulty 2, 250 points
        // become 100. With none left, the full amount stays.
        if (carried.mArmourPoints <= 0)
            Sys_Assert("Error");
        else
            mArmour = std::min(carried.mArmourPoints, ARMOUR_BY_DIFFICULTY[d]);
    }
    // Only costume 5 keeps the carried translucency.
    mTranslucent = carried.mTranslucent && costume == 5;
    Costume_SetModelVertices(4096, CostumeShapeMode);
    static constexpr int32_t CORNER_SIZES[4] = {96, 72, 48, 24};
    for (SReticleRecord& r : mReticles)
        std::copy(std::begin(CORNER_SIZES), std::end(CORNER_SIZES), r.mCornerSize);
    mTrailColour = TrailColourOf(costume);
    CompassDisplay = 0;
    mIgnoreInputFrames = 15;
    mSavedAnimSpeed = uint16_t(mAnimSpeed);
    if (mInTargetMode) LeaveTargetMode();
}

CPlayer::~CPlayer() {
    FreeCutSceneBlocks();
    const int32_t end = Player_GetEndCode();
    // GameState is backed up before it is overwritten; Player_RestoreCarriedState later puts that
    // copy back. End codes other than 0, 2 and 3 leave GameState alone.
    if (end == 0 || end == 3) {
        CarriedBackup = Player_ReadCarriedState();
        Player_WriteCarriedState({mWebFluid, mNumCartridges, mArmour, mArmourOn, mTranslucent});
    } else if (end == 2) {
        // Zero for both is what the constructor reads as nothing carried, so the next hero gets
        // the difficulty's supply. The armour and translucency fields keep their values.
        SCarriedState s = Player_ReadCarriedState();
        s.mWebFluid = 0;
        s.mCartridges = 0;
        Player_WriteCarriedState(s);
    }
    StopLoopSound();
    delete mpSwingWeb;
    mpSwingWeb = nullptr;
    delete mpShadowQuad;
    delete mpCeilingShadowQuad;
    mpShadowQuad = mpCeilingShadowQuad = nullptr;
    // The marker may already be gone, in which case the handle gives null.
    if (void* p = Mem_GetHandlePtr(mhSenseMarker)) delete static_cast<CItem*>(p);
    for (SMemHandle& h : mhFistGlow)
        if (void* p = Mem_GetHandlePtr(h)) delete static_cast<CItem*>(p);
    if (mArmourOn) {
        Costume_ToggleSuitSwap(0);
        CostumeArmourWorn = 0;
    }
    delete mpTargetMarker;
    mpTargetMarker = nullptr;
    // The loop below deletes this web along with the rest of the list, so it must not be deleted
    // here as well.
    mpYankWeb = nullptr;  // on WebList
    // Ends only because a web takes itself off WebList when it is deleted.
    while (WebList)
        delete WebList;
    for (CBitTrail*& p : mpPunchTrail) {
        delete p;
        p = nullptr;
    }
    RemoveFromList(&MechList);
    --Instances;
    Screen_ShowTargetMarker(0);
}

// Marks and hides the hero without deleting him; a second call changes nothing.
void CPlayer::Kill() {
    if (IsDead()) return;
    mItemFlags |= ITEMFLAG_DEAD;
    mFlags |= BODYFLAG_HIDDEN;
}

void CPlayer::OnSuspend() {
    Screen_ShowTargetMarker(0);
    LeaveTargetMode();
}

// The trails are marked released, not deleted, and the hero forgets them, so a repeated call finds
// nothing to do. The destructor instead deletes the punch trails outright.
void CPlayer::FinishTrails() {
    for (CBitTrail** pp : {&mpDiveTrail[0], &mpDiveTrail[1], &mpPunchTrail[0], &mpPunchTrail[1]}) {
        if (*pp) (*pp)->mReleased = 1;
        *pp = nullptr;
    }
}

// The argument goes to SetOrientation as its forward vector, despite its name.
void CPlayer::Reset(const CVector& up) {
    mCircleTarget = 0;
    delete mpTargetMarker;
    mpTargetMarker = nullptr;
    mSenseFrames = 0;
    ClearColourRestore = 0;
    if (mhSenseSound) DCSFX_Stop(mhSenseSound);
    mhSenseSound = 0;
    if (void* p = Mem_GetHandlePtr(mhSenseMarker)) delete static_cast<CItem*>(p);
    mJumpHold = mJumpRise = 0;
    // Must come before SetOrientation, since the throw uses the old axes. mForward points to his
    // back, so the negative factor sends the object ahead of him.
    DropCarried(mUp * 4 + mForward * -8);
    DropSwingWeb();
    delete mpYankWeb;
    mpYankWeb = nullptr;
    for (SMemHandle& h : mhFistGlow)
        if (void* p = Mem_GetHandlePtr(h)) delete static_cast<CItem*>(p);
    mBoostedStrikes = 0;
    mFistGlow = 0;
    if (auto* pDome = static_cast<CWebDome*>(Mem_GetHandlePtr(mhWebDome))) pDome->Burst();
    FinishTrails();
    // The wall, ceiling, crawl and web-line flags go together with the upright normal below, so
    // that no flag contradicts the new orientation.
    mOnWebLine = mCrawling = mOnCeiling = mOnWall = 0;
    mGroundNormal = CSVector(0, -4096, 0);
    SetOrientation(true, up);
    mVel.Clear();
    mHeadingDelta = 0;
    mTurnTicks = 0;
    if (mInTargetMode) LeaveTargetMode();
    if (CCamera* pCam = Cam_Get()) {
        pCam->mTripodHook = -1;
        // Preset 0 is applied only in follow mode; in other modes mCamPreset keeps its value.
        if (pCam->mMode == CAMMODE_FOLLOW) {
            ApplyCamPreset(0, 0);
            mCamPreset = 0;
        }
    }
    AlignCamera(0);
}

void CPlayer::Respawn() { RespawnRequested = 0; }

// ---- Resources. ----
bool CPlayer::AddHealth(int32_t amount) {
    // A dead hero cannot be revived this way. A refusal leaves the heal tick and the pick-up count
    // alone.
    if (mHealth >= mMaxHealth || mHealth <= 0) return false;
    // Added as 32-bit and capped before narrowing: 95 plus 20 with a maximum of 100 gives 100.
    mHealth = int16_t(std::min<int32_t>(mHealth + amount, mMaxHealth));
    mLastHealTick = Player_Now();
    ++mPickupsCollected;
    return true;
}

bool CPlayer::AddWebFluid(int32_t amount) {
    if (mHealth <= 0) return false;
    const int32_t max = MaxCartridges();
    // With fire web loaded the fluid level does not matter: full cartridges alone refuse the
    // pick-up.
    if ((mWebFluid >= 4096 || mFireWeb) && mNumCartridges >= max) return false;
    mWebFluid += amount;
    // Only fluid above 4096 turns into a cartridge: 3000 plus 4096 leaves 3000 and one cartridge
    // more. A call converts at most one, so amounts up to 4096 keep the fluid within its limit.
    // With no room for a cartridge the excess is lost.
    if (mWebFluid > 4096) {
        if (mNumCartridges < max) {
            ++mNumCartridges;
            mWebFluid -= 4096;
            mLastCartridgeTick = Player_Now();
        } else {
            mWebFluid = 4096;
        }
    }
    ++mPickupsCollected;
    return true;
}

bool CPlayer::UseWebFluid(int32_t amount) {
    const int32_t costume = Player_CostumeNumber();
    // These cases succeed without spending anything.
    if (mInCutScene || CheatUnlimitedWebbing || costume == 3 || costume == 4) return true;
    // Difficulty 0 pays 1/32 and difficulty 1 half: a cost of 512 becomes 16 or 256. Higher
    // difficulties pay in full.
    if (Difficulty == 0)
        amount = amount * 128 >> 12;
    else if (Difficulty == 1)
        amount = amount * 2048 >> 12;
    // Strictly less: a cost equal to the fluid left opens a cartridge instead, or fails without
    // one.
    if (amount < mWebFluid) {
        mWebFluid -= amount;
        return true;
    }
    if (mNumCartridges > 0) {
        // The rest of the old fluid still counts: 100 left and a cost of 512 give 3684. Opening a
        // cartridge also ends the fire web.
        mWebFluid = mWebFluid - amount + 4096;
        --mNumCartridges;
        Player_Sound(this, 30);
        mFireWeb = 0;
        return true;
    }
    // A free shot is granted only once fluid and cartridges cannot pay, and it leaves the fluid as
    // it is.
    if (mFreeShot) return true;
    if (Speech_GetStatus() == 4) Speech_PlayItem('!', 2 + Rand_Int(3), 0);
    mFireWeb = 0;
    return false;
}

// Refills the fluid without touching the cartridge count. UseWebFluid ends the effect when this
// filling runs out.
bool CPlayer::GiveFireWebCartridge() {
    mFireWeb = 1;
    mWebFluid = 4096;
    ++mPickupsCollected;
    return true;
}

bool CPlayer::SetArmour(int32_t on) {
    if (on) {
        ArmourPortrait = Spool_FindPSXAnim("costarm");
        // Armour already worn is refilled too; the early return then avoids a second suit swap.
        mArmour = ARMOUR_BY_DIFFICULTY[DifficultyIndex()];
        if (mArmourOn) return true;
    } else {
        ArmourPortrait = nullptr;
        if (!mArmourOn) return true;
    }
    Costume_ToggleSuitSwap(on ? 1 : 0);
    mArmourOn = on ? 1 : 0;
    // Kept in step with mArmourOn so that the next hero's constructor knows whether the suit is
    // swapped.
    CostumeArmourWorn = mArmourOn;
    return true;
}

void CPlayer::LaserFenceContact(CItem*) {}

// Looks at the state only; the costume and cheat protection is a separate question, answered by
// Player_Invulnerable.
bool CPlayer::CanBeHit() const { return (mState & (PS_DEAD | PS_KNOCKDOWN)) == 0; }

bool CPlayer::HasGroundBelow() {
    int32_t h = 0;
    // The height found is discarded; only whether a floor was found counts.
    return Utils_GetFloorHeight(mPos, 0, 4096, &h, nullptr);
}

int32_t CPlayer::GetCircleRadius() {
    const int32_t level = Player_LevelId();
    if (level == 0x705) {
        // In the air the stored radius stands, so a jump does not change it.
        if (!(mContact & CONTACT_GROUND)) return mCircleRadius;
        const int32_t y = mPos.y;
        // Positive y is down, so smaller values are higher up and the radius grows with height: y
        // at -1000 units gives 800, at -1500 it gives 1024.
        if (y > UNITS(-670)) return mCircleRadius;
        if (y > UNITS(-1300)) return 800;
        if (y > UNITS(-1900)) return 1024;
        return 1400;
    }
    if (level == 0x804) return 1000;
    Sys_Assert("Error");
    return 0;
}

void CPlayer::SetCameraLookTarget(CItem* pItem) { mhCameraLookTarget = Mem_MakeHandle(pItem); }
void CPlayer::SetCamAngleLock(int32_t lock) { mCamAngleLock = lock != 0; }

void CPlayer::SetRestartOrientation(int16_t yaw) {
    // The yaw reaches SetOrientation through this field, which is cleared afterwards so that the
    // turn does not stay pending.
    mHeadingDelta = yaw;
    SetOrientation(false, CVector(0, 4096, 0));
    mHeadingDelta = 0;
}

void CPlayer::StopLoopSound() {
    mFightMusicLevel = 0;
    mFightersEngaged = 0;
    if (mFightMusicVoice) DCSFX_Stop(mFightMusicVoice);
    mFightMusicVoice = 0;
}

void CPlayer::RenewFightHeat(int32_t ticks) {
    mRecentActionTicks = ticks;
    // Two engaged fighters give 13 << 10 = 13312; with none it is still 11264.
    mFightMusicLevel = (mFightersEngaged + 11) << 10;
}

void CPlayer::SetMotionScale(int32_t target) {
    // Eight per elapsed frame, and at least eight when mFrames is 0: from 208 to 256 takes six
    // single-frame calls.
    const int32_t step = 8 * std::max(mFrames, 1);
    mMotionScale = uint32_t(Math_StepTowards(int32_t(mMotionScale), target, step));
    // The lighting block is recomputed only when the level differs from the one it was last made
    // for.
    if (int32_t(mMotionScale) != mLitLevel) {
        ComputeLighting(mLighting, int32_t(mMotionScale));
        mLitLevel = int32_t(mMotionScale);
    }
}

CItem* CPlayer::GetTarget() { return static_cast<CItem*>(Mem_GetHandlePtr(mhTarget)); }
CItem* CPlayer::GetCarried() { return static_cast<CItem*>(Mem_GetHandlePtr(mhCarried)); }

void CPlayer::DropCarried(const CVector& velocity) {
    CItem* p = GetCarried();
    // Cleared whatever the type, so his hands are empty afterwards; only a MANIPOB is given the
    // velocity.
    mhCarried = {nullptr, 0};
    if (p && p->mType == MANIPOB) static_cast<CManipOb*>(p)->Drop(velocity);
}

void Player_StoreStartPosition() {
    if (CPlayer* p = Player_Get()) {
        p->mStartPosition = p->mPos;
        p->mStartRotation = p->mAngles;
    }
}

// The outputs are written only when the result is true.
bool CPlayer::GetHeldBaddyPosition(CVector* pOut, int32_t* pHeading) {
    if (!(mState & (PS_WEBGRAB | PS_GRABKICK | PS_GRABPUNCH))) return false;
    // An enemy deleted while held leaves the handle empty: nothing is held.
    auto* pBaddy = static_cast<CSuper*>(Mem_GetHandlePtr(mhGrabbed));
    if (!pBaddy) return false;
    // Minus mForward is ahead of his face, so the enemy stands 32 units in front of him, or 58 for
    // type 314.
    if (mState & (PS_WEBGRAB | PS_GRABKICK)) {
        *pOut = mPos - mForward * (pBaddy->mType == 314 ? 58 : 32);
    } else {
        int32_t part = 0, back = 0, up = 0;
        switch (pBaddy->mType) {
            case 304:
            case 306:
            case 320: part = 8, back = 67, up = 22; break;
            case 312: part = 13, back = 67, up = 22; break;
            case 317: part = 10, back = 55, up = 32; break;
            case 324: part = 8, back = 55, up = 32; break;
            // An unlisted type has no known part to hold, so it is reported and treated as nothing
            // held.
            default: Sys_Assert("Unknown target"); return false;
        }
        // The zero offset makes the hook the part's own position. Subtracting that part's offset
        // from the enemy's origin puts the part, not the origin, at the hold point: for type 304,
        // part 8 ends up 67 units ahead and 22 up.
        SHookRecord hook{CSVector(0, 0, 0), uint16_t(part)};
        CVector partPos;
        M3dUtils_GetDynamicHookPosition(&partPos, pBaddy, &hook);
        *pOut = mPos - (partPos - pBaddy->mPos) - mForward * back + mUp * up;
    }
    *pHeading = GetHeading();
    return true;
}

// The black xenoform's life: construction for the level it appears on, destruction, the per-frame frame
// around its states (messages, fades, head turning, the switch overload) and the trigger commands of its
// wait state.
#include "bosses/vrask/vrask.h"

#include <algorithm>

#include "bosses/boss.h"
#include "bosses/bosses.h"
#include "bosses/vrask/vrask_internal.h"
#include "core/probe/utils_probe.h"
#include "core/system/pctimer.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "hero/web.h"
#include "hero/web_swing.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/message.h"
#include "world/hud_state.h"
#include "world/objects/switch.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Runs the boss from construction to deletion. The constructor reads its placement and picks
// model, health, timings and first state by level. Each Update then moves it, lets messages change
// the state, runs the method of the current state, and applies fades, head turning and the switch
// overload to the result. State methods, messages and trigger commands meet in mState and
// mSubState, while flags in mReact switch on the steps that run beside the states.
const SLightingRecord VraskLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                       0,
                                       {{3200, 1040, 2048}, {2720, 1600, 1920}, {2400, 2560, 2048}},
                                       0,
                                       {1200, 1200, 960}};

constexpr uint32_t RISING_OBJECT_CHECKSUM = 0x26D2DBB7;

// The levels on which the boss only appears in scenes: it cannot be hit there.
bool SceneModelLevel(int32_t id) {
    return id == VRASK_L5A1 || (id >= 0x503 && id <= 0x506) || id == 0x601 || id == 0x602 || id == VRASK_DEMO;
}

// Pairs of a part and the part it hangs from, with 0xFF for the root. Each parent appears in an
// earlier pair than its children; keep that order when editing.
constexpr uint8_t HierarchyRecords[21][2] = {{0, 0xFF}, {8, 0},  {7, 8},   {16, 7}, {15, 16}, {20, 15}, {19, 20},
                                             {18, 19},  {17, 18}, {5, 0},  {4, 5},  {6, 4},   {2, 0},   {1, 2},
                                             {3, 1},    {13, 7},  {12, 13}, {14, 12}, {10, 7}, {9, 10},  {11, 9}};
// Lays the pairs out as 12-byte records from byte 4, with the record count in byte 2. {7, 8}
// starts 7, 0, 8, 0 and the root starts 0, 0, 0xFF, 0xFF; the remaining bytes stay zero.
constexpr std::array<uint8_t, VRASK_HIERARCHY_BYTES> BuildHierarchy() {
    std::array<uint8_t, VRASK_HIERARCHY_BYTES> b{};
    b[2] = 21;
    for (size_t i = 0; i < 21; ++i) {
        const size_t at = 4 + i * 12;
        b[at] = HierarchyRecords[i][0];
        b[at + 2] = HierarchyRecords[i][1];
        b[at + 3] = HierarchyRecords[i][1] == 0xFF ? 0xFF : 0;
    }
    return b;
}
}  // namespace

const std::array<uint8_t, VRASK_HIERARCHY_BYTES> VraskHierarchy = BuildHierarchy();
// Shared by every instance, so the no-repeat rule for footsteps holds across them.
uint16_t VraskLastFootstep = 0;

CBaddy* Vrask_New(std::span<const uint8_t> data, uint16_t node) { return new CVrask(data, node); }

// The data holds a position in the first 12 bytes, then a rotation, then commands. mpCommand
// points into that data, so it must stay alive as long as the commands are read.
CVrask::CVrask(std::span<const uint8_t> data, uint16_t node) {
    mpCommandEnd = data.data() + data.size();
    // Starts at the end, so that data too short to read leaves an empty command list.
    mpCommand = mpCommandEnd;
    if (data.size() >= 18) {
        ReadPosition(data.data());
        mpCommand = ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Vrask data too short");
    }
    mBrightness = 255;
    mColour = 0xFFFFFF;
    mVisible = 1;
    mLevel = Trig_GetLevelId();
    if (SceneModelLevel(mLevel)) {
        SetModel("vrask2");
        mRadius = 0;
        // With no radius and no target flag, the scene model can be neither bumped into nor aimed
        // at.
        mItemFlags &= ~ITEMFLAG_TARGETABLE;
    } else {
        SetModel("vrask");
        mRadius = 192;
    }
    mType = VRASK;
    mNode = node;
    AddToList(&BaddyList);
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &VraskLighting;
    mHeight = 100;
    SetState(VRASK_WAIT);
    int32_t floor = 0;
    // Y grows downwards and the position lies mHeight above the feet, so the boss is set 100 units
    // over the floor. With no floor found it stays where the data put it.
    if (FloorBelow(mPos, 4096, &floor)) mPos.y = floor - (mHeight << 12);
    EnableOutline();
    DisableOutline();

    // The bar gets the addresses of these members and not copies, so it must be cleared before the
    // boss goes; the destructor does this first.
    SPanelBossView view;
    view.mpHurt = &mHurtFrames;
    view.mpSwitchesOn = &mSwitchesOn;
    view.mpOverload = &mOverload;
    view.mpVisible = &mVisible;
    switch (mLevel) {
        case VRASK_L5A1:
            SetState(VRASK_SCRIPTED);
            // From here on Update renews the electrified effect and moves the compass target to
            // the boss every frame.
            mReact |= VRASKF_CHASE_LEVEL;
            break;
        case VRASK_L5A2:
            SetState(VRASK_SCRIPTED);
            mHealth = 600;
            mWaitMin = 120;
            mWaitMax = 360;
            mLeapChance = Difficulty <= 1 ? 60 : 20;
            Boss_SetBar(this, VRASK, view);
            mOnBar = 1;
            break;
        case VRASK_L6A3:
            SetState(VRASK_WAIT, 1);  // waits hidden, without the vanishing of substate 0
            mHealth = 600;
            mWaitMin = 240;
            mWaitMax = 720;
            mLeapChance = Difficulty <= 1 ? 60 : 20;
            mFlags |= BODYFLAG_HIDDEN | 0x40;
            break;
        case VRASK_L6A4:
            SetState(VRASK_SCRIPTED);
            mHealth = 600;
            mWaitMin = 240;
            mWaitMax = 720;
            mLeapChance = Difficulty <= 1 ? 70 : 50;
            Boss_SetBar(this, VRASK, view);
            mOnBar = 1;
            // Turns on OverloadStep in Update, which works on the switches that FindSwitches
            // collects.
            mSwitchesOn = 1;
            FindSwitches();
            break;
        default:
            if ((mLevel >= 0x503 && mLevel <= 0x506) || mLevel == 0x601 || mLevel == 0x602) SetState(VRASK_SCRIPTED);
            break;
    }
}

CVrask::~CVrask() {
    // Every level clears the bar: a boss of another level may have left it.
    Boss_ClearBar();
    FreeActions();
    if (mLevel == VRASK_L5A1) Panel_ClearCompassTarget();
    // Deleted while holding the hero: his own state function must not stay replaced by a hold.
    ReleaseHeld();
    delete mpShadow;
    mpShadow = nullptr;
    delete mpSwingWeb;
    mpSwingWeb = nullptr;
    delete mpYankWeb;
    mpYankWeb = nullptr;
    DeleteElectrified();
    FreeLeapPath();
}

// ---- Helpers ----

void CVrask::SetState(int32_t state, int32_t sub) {
    // The substate is always replaced together with the state, so a new state never starts in the
    // middle of the old one's steps. Counters are left alone.
    mState = state;
    mSubState = sub;
}

void CVrask::Sound(int32_t id) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(id | 0x8000), mPos, 0);
}

void CVrask::Stop() {
    mReact &= ~VRASKF_WALK;
    mVel = CVector();
}

// False means either no floor within reach or no floor service. Without the service *pY is not
// written, so callers must set a fallback.
bool CVrask::FloorBelow(const CVector& point, int32_t down, int32_t* pY) const {
    return WorldServices.mpFloorHeight && WorldServices.mpFloorHeight(point, 0, down, pY, nullptr);
}

// Ignores height. With no hero it returns 0, which reads the same as standing right on him.
int32_t CVrask::HeroFlatDistance() const {
    const CPlayer* pHero = Hero_Get();
    return pHero ? Vec_DistanceXZ(mPos, pHero->mPos) : 0;
}

int32_t CVrask::CounterWindow() { return Utils_PickByDifficulty(20, 20, 40, 60); }

// ---- The trigger commands ----

int32_t CVrask::EnterWaitState() {
    // A boss already waiting keeps its substate, so a repeated command does not restart the wait.
    // The hero is let go before the state that holds him is left.
    mExitNode = 0;
    if (mState != VRASK_WAIT) {
        ReleaseHeld();
        SetState(VRASK_WAIT);
    }
    return 1;
}

void CVrask::ExitWaitState(int32_t mode, int32_t node) {
    // Only records how to leave and does not change the state. The node counts for mode 4 alone
    // and is zero otherwise; a boss that is not waiting ignores the mode.
    mExitNode = 0;
    if (mState != VRASK_WAIT) return;
    mExitMode = mode;
    if (mode == 4) mExitNode = node;
}

// The cast yields null for a null item or one of another class, and the command is then dropped.
void Vrask_EnterWaitState(CItem* pVrask) {
    if (auto* p = dynamic_cast<CVrask*>(pVrask)) p->EnterWaitState();
}

void Vrask_ExitWaitState(CItem* pVrask, int32_t mode, int32_t value) {
    if (auto* p = dynamic_cast<CVrask*>(pVrask)) p->ExitWaitState(mode, value);
}

// ---- The frame ----

void CVrask::PlayFootsteps() {
    if (mAnim != 5) return;
    uint32_t bit = 0;
    // The opening frames of the walk cycle clear both step bits, so each foot sounds once per
    // cycle.
    if (mFrame < 7) {
        mStepSounds = 0;
        return;
    }
    // Ranges and not exact frames, since a slow update can skip frames: 7 to 16 is the first step,
    // 17 onwards the second.
    bit = mFrame <= 16 ? 1 : 2;
    if (mStepSounds & bit) return;
    mStepSounds |= bit;
    uint16_t id = 0;
    // Draws again until the sound differs from the last one, so the same footstep never plays
    // twice running.
    do {
        id = uint16_t(245 + Rand_Int(4));
    } while (id == VraskLastFootstep);
    VraskLastFootstep = id;
    Sound(id);
}

// The order matters: messages come before RunState, so a web hit changes what the boss does in the
// same frame, and TurnHead comes before the matrices that use its angles.
void CVrask::Update() {
    mHurtFrames -= mFrames;
    if (mHurtFrames < 0) mHurtFrames = 0;
    if (mReact & VRASKF_CHASE_LEVEL) {
        // Renewed on each update, so the countdown in UpdateElectrified does not run out while
        // this flag is set.
        mElectrifiedFrames = 15;
        Panel_SetCompassTarget(mPos);
    }
    PlayFootsteps();
    if (mpSwingWeb) mpSwingWeb->Update();
    Move();
    ReadMessages();
    if (mpActions) mpActions->Do();
    DeleteActionNodes(false);
    RunState();
    UpdateElectrified();
    if (mReact & VRASKF_FADE_OUT) {
        if (mReact & VRASKF_FADE_IN) Sys_Assert("Both fade flags set");
        FadeOutStep();
    } else if (mReact & VRASKF_FADE_IN) {
        FadeInStep();
    }
    TurnHead();
    // The posed path also carries the head turn, so the flag is dropped only once the head is back
    // at zero; otherwise it would snap round.
    if ((mFlags & BODYFLAG_POSED) && mCommandsPending && mHeadPitch == 0 && mHeadYaw == 0) mFlags &= ~BODYFLAG_POSED;
    if (mFlags & BODYFLAG_POSED)
        UpdateHierarchy(VraskHierarchy.data());
    else
        DCRender_SetItemMatrix(this);
    // Animation 7 needs a search for the floor, with -1 for none within reach. In the others the
    // floor is taken to be right under the feet.
    if (mAnim == 7) {
        if (!FloorBelow(mPos, 8192, &mFloorY)) mFloorY = -1;
    } else {
        mFloorY = mPos.y + (mHeight << 12);
    }
    UpdateShadow();
    if (mSwitchesOn) OverloadStep();
}

void CVrask::ReadMessages() {
    for (CMessage* m = mpMessages; m; m = m->mpNext) {
        if (m->mFlags & CMessage::MESSAGEFLAG_HANDLED) continue;
        // Marked before anything else, so a dying boss also uses up its messages without reacting
        // to them.
        m->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        if (mState == VRASK_DYING) continue;
        switch (m->mType) {
            case 5:
                // Both webs take the boss out of its attack: a hero it holds is let go first.
                ReleaseHeld();
                if (mState == VRASK_WEBBED) {
                    // A second hit while webbed goes straight to substate 2 with a fresh counter,
                    // and does not begin the state again.
                    mCounter = 0;
                    mSubState = 2;
                } else {
                    mReact &= ~VRASKF_STEER;
                    mVel = CVector();
                    SetState(VRASK_WEBBED);
                }
                break;
            case 6:
                ReleaseHeld();
                SetState(VRASK_PULLED);
                break;
            case 14:
            case 15: {
                // Types 14 and 15 map to slots 0 and 1. The web may be gone already, so it is
                // reached through its handle, and the slot is emptied either way.
                SMemHandle& h = mTrapWeb[m->mType - 14];
                if (auto* pWeb = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(h))) pWeb->Break();
                h = SMemHandle{nullptr, 0};
                break;
            }
            default: break;
        }
    }
    DeleteMessages(false, -1);
}

// Runs one state method, chosen by the state on entry; a state set inside that method waits for
// the next call.
void CVrask::RunState() {
    switch (mState) {
        case VRASK_WAIT: Wait(); return;
        case VRASK_LOOKING_TO_ATTACK:
        case VRASK_WALKABOUT: PathWalk(); return;
        case VRASK_GO_TO_SWITCH: GoToSwitch(); return;
        case VRASK_LEAP: LeapAlongPath(); return;
        case VRASK_CHOOSE_ATTACK: ChooseAttack(); return;
        case VRASK_GRAB: Grab(); return;
        case VRASK_CHASE: Chase(); return;
        case VRASK_ARM_LASH: ArmLash(); return;
        case VRASK_WEB_PULL: WebPull(); return;
        case VRASK_WEBBED: Webbed(); return;
        case VRASK_HIT: HitReaction(); return;
        case VRASK_DYING: Dying(); return;
        case VRASK_PULLED: Pulled(); return;
        case VRASK_SCRIPTED: RunScript(); return;
        case VRASK_ROAR: Roar(); return;
        default: Sys_Assert("Unknown state"); return;
    }
}

void CVrask::UpdateElectrified() {
    // With 15 left and 2 frames per update it counts 13, 11 and so on to 1, then the test fails
    // and the effect is removed.
    if (mElectrifiedFrames > mFrames) {
        mElectrifiedFrames -= mFrames;
        if (!mpElectrified) MakeElectrified();
    } else {
        mElectrifiedFrames = 0;
        DeleteElectrified();
    }
}

namespace {
uint8_t Half(int32_t outline) { return uint8_t(outline / 2); }
uint32_t Grey(int32_t level) {
    const uint32_t g = uint32_t(level & 0xFF);
    return g | g << 8 | g << 16;
}
}  // namespace

// Three stages: the outline brightens for 50 frames, the body darkens to black, then the outline
// dies away and the boss is hidden. From outline 0 and brightness 255, at one frame per update,
// that ends on update 162.
void CVrask::FadeOutStep() {
    mFadeOutFrames += mFrames;
    // Taken away from the first step, so the boss cannot be targeted while it is still partly
    // visible.
    mItemFlags &= ~ITEMFLAG_TARGETABLE;
    // Each fade clears the other's timer, so one that takes over starts at its own first stage.
    mFadeInFrames = 0;
    mRadius = 0;
    if (mFadeOutFrames < 50) {
        EnableOutline();
        mOutline = std::min(255, mOutline + 2 * mFrames);
        SetOutlineRGB(Half(mOutline), Half(mOutline), uint8_t(mOutline));
        SetOutlineSemiTrans();
        return;
    }
    mFlags = uint16_t((mFlags & ~BODYFLAG_LIT) | 0xC00);
    mBrightness -= 4 * mFrames;
    if (mBrightness <= 0) {
        mBrightness = 0;
        SetOutlineSemiTrans();
        mOutline -= 2 * mFrames;
        if (mOutline >= 0) {
            SetOutlineRGB(Half(mOutline), Half(mOutline), uint8_t(mOutline));
        } else {
            DisableOutline();
            mFlags |= BODYFLAG_HIDDEN;
            mReact &= ~VRASKF_FADE_OUT;
            mOutline = 0;
            mFadeOutFrames = 0;
            mVisible = 0;
        }
    }
    mColour = Grey(mBrightness);
}

// The reverse of FadeOutStep, also in three stages. The middle one lasts while BODYFLAG_SEMITRANS
// is set; reaching full brightness clears it and leaves only the outline to fade.
void CVrask::FadeInStep() {
    mFlags &= ~BODYFLAG_HIDDEN;
    mVisible = 1;
    mFadeOutFrames = 0;
    mFadeInFrames += mFrames;
    if (mFadeInFrames < 50) {
        mFlags |= 0xC00;
        EnableOutline();
        mOutline = std::min(255, mOutline + 2 * mFrames);
        SetOutlineRGB(Half(mOutline), Half(mOutline), uint8_t(mOutline));
        SetOutlineSemiTrans();
        return;
    }
    if (mFlags & BODYFLAG_SEMITRANS) {
        // The radius returns while the body is still brightening, but the target flag only when
        // the whole fade has ended.
        mRadius = 192;
        mBrightness += 4 * mFrames;
        if (mBrightness >= 255) {
            mBrightness = 255;
            mFlags = uint16_t((mFlags & ~BODYFLAG_SEMITRANS) | 0x480);
            if (mLevel == VRASK_L5A2 || mLevel == VRASK_L6A4)
                if (CPlayer* pHero = Hero_Get()) pHero->SetCameraLookTarget(this);
        } else {
            mColour = Grey(mBrightness);
        }
        // Held here through the middle stage, so the last one always starts from 128 and takes 64
        // frames to reach zero.
        mOutline = 128;
        SetOutlineRGB(128, 128, 128);
        return;
    }
    SetOutlineSemiTrans();
    mOutline -= 2 * mFrames;
    if (mOutline >= 0) {
        SetOutlineRGB(Half(mOutline), Half(mOutline), uint8_t(mOutline));
        return;
    }
    DisableOutline();
    mItemFlags |= ITEMFLAG_TARGETABLE;
    mFlags &= ~BODYFLAG_SEMITRANS;
    mOutline = 0;
    mReact &= ~VRASKF_FADE_IN;
    mFadeInFrames = 0;
}

void CVrask::TurnHead() {
    // Stays zero without a look node, or when the node has no position, which turns the head back
    // to the front.
    CSVector target;
    if (mLookNode != 0) {
        CVector node;
        if (NodePoint(mLookNode, &node, 0)) {
            // From the head: hook (0, 0, 0) on part 16.
            CVector head = mPos;
            const SHookRecord hook{CSVector(), 16};
            if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&head, this, &hook);
            CVector local;
            // Going into the boss's own space makes the angles relative to its body, whichever way
            // it faces.
            Vec_ToObjectSpace(this, (node - head) >> 12, local);
            Math_AnglesToPoint(target, CVector(), local << 12);
        }
    }
    auto step = [](int16_t& angle, int32_t to) {
        // Takes the shorter way round the 4096-step circle, at most 48 per update. From 4000 to
        // 100 the difference is 196, so the angle moves to 4048.
        int32_t d = ((to - angle + 2048) & 4095) - 2048;
        d = std::clamp(d, -48, 48);
        angle = int16_t((angle + d) & 4095);
    };
    step(mHeadPitch, target.x);
    step(mHeadYaw, target.y);
    if (mpParts && mPartCount > 3) {
        mpParts[3].mRotation.x = mHeadPitch;
        mpParts[3].mRotation.y = mHeadYaw;
    }
}

void CVrask::UpdateSwitchMask() {
    mSwitchMask = 0;
    // Sets bit i when the switch in slot i is up; a slot whose switch no longer exists leaves its
    // bit clear.
    for (uint32_t i = 0; i < mNumSwitches; ++i)
        if (SwitchAt(i) && SwitchAt(i)->mState == CSwitch::UP) mSwitchMask |= 1u << i;
}

void CVrask::OverloadStep() {
    UpdateSwitchMask();
    int32_t n = 0;
    for (uint32_t i = 0; i < mNumSwitches; ++i)
        n += SwitchAt(i) && SwitchAt(i)->mState == CSwitch::DOWN;
    // Grows with the number of switches down and the time passed: two switches over 2 frames at
    // rate 32 add 128. Nothing here lowers it.
    mOverload += n * mFrames * Utils_PickByDifficulty(32, 32, 64, 72);
    if (mOverload > VRASK_OVERLOAD_MAX) {
        mOverload = VRASK_OVERLOAD_MAX;
        // Once: the level fails once, not on every later frame.
        if (!mFailurePulsed) {
            mFailurePulsed = 1;
            PulseMarkerNode(1);
        }
    }
    // Comes after the cap, so the object cannot rise past its height at full overload.
    UpdateRisingObject();
}

void CVrask::UpdateRisingObject() {
    // The handle caches the search below and reads as null once the object is gone, which starts a
    // new search.
    CItem* pObject = static_cast<CItem*>(Mem_GetHandlePtr(mhRisingObject));
    if (!pObject) {
        if (EnviroRegion < 0) return;
        const int32_t model = Spool_GetModel(RISING_OBJECT_CHECKSUM, EnviroRegion);
        if (model < 0) return;
        for (CItem* p = EnvironmentalObjectList; p; p = p->Next())
            if (p->mRegion == EnviroRegion && p->mModel == model) {
                pObject = p;
                mhRisingObject = Mem_MakeHandle(p);
                // The resting height, taken before the object is first moved.
                mRisingObjectY = p->mPos.y;
                break;
            }
        if (!pObject) return;
    }
    // Worked out from the resting height each time, so errors do not build up. Subtracting raises
    // it: an overload of 100 lifts it by 1800.
    pObject->mPos.y = mRisingObjectY - 18 * mOverload;
}

CSwitch* CVrask::SwitchAt(uint32_t slot) const {
    if (slot >= VRASK_MAX_SWITCHES) return nullptr;
    SMemHandle handle = mhSwitches[slot];  // resolved on a copy: a stale one is simply null
    return static_cast<CSwitch*>(Mem_GetHandlePtr(handle));
}

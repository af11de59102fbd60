// The illusionist's life: construction from his node and its links to the soft spots, the bare boss, the
// two props his hands carry, the destructor, and the helpers his states share.
#include "bosses/phantaze/phantaze.h"

#include "bosses/boss.h"
#include "bosses/phantaze/phantaze_internal.h"
#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/sound/dcsfx.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "enemies/scripted/scripted.h"
#include "hero/hero.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/trig.h"
#include "world/world_services.h"

// Builds and tears down the boss and gives his states their shared helpers. The constructor for a
// placed boss reads his node's bytes, links him into BaddyList and the boss bar, creates the bowl
// glow and two props, then walks the node's links to create up to eight soft spots and record
// other nodes. PlaceAttachments moves the glow, props and spots onto his parts through Hook. The
// bare constructor sets only the model, flags and lighting, so the destructor checks what was set
// up before undoing it.
int32_t AmbientPhase = 0;

namespace {
// The boss is lit through its own colour record; its values are the level's look, not the fight's.
const SLightingRecord PhantazeLighting = {{{-2430, -2228, -2430}, {2509, -2896, 1447}, {-648, -3711, -1607}},
                                          0,
                                          {{4800, 1560, 3072}, {4080, 2400, 2880}, {3600, 3840, 3072}},
                                          0,
                                          {1800, 1800, 1440}};

constexpr uint32_t BADDYFLAGS_IMMUNE = 0x10200;
constexpr int32_t MAX_LINKS = 20;

// A draw of 0 gives (-1320 >> 2) + 1320 = 990 and a draw of 659 gives 1154, so the timer falls
// within that range.
int32_t DrawTauntTimer() { return ((Rand_Int(660) - 1320) >> 2) + 1320; }

// The bounds of model 0 the line checks and the culling read: the boss is far larger than his parts say.
void WidenBounds(int32_t region) {
    const std::span<uint8_t> model = Item_GetModelBytes(region, 0);
    // 24 bytes cover what is written: eight 16-bit words starting at byte 8.
    if (model.size() < 24) {
        Sys_Assert("phantaze model too short for its bounds");
        return;
    }
    uint8_t* p = model.data() + 8;
    const int16_t words[8] = {0, 64, 512, -512, 1024, -1024, 512, -512};
    for (int32_t i = 0; i < 8; ++i)
        Put_U16(p + 2 * i, uint16_t(words[i]));
}
}  // namespace

int32_t Phantaze_FrameCounter() {
    return WorldServices.mpLevelFrameCount ? int32_t(*WorldServices.mpLevelFrameCount) : 0;
}

CBaddy* Phantaze_New(std::span<const uint8_t> data, uint16_t node) { return new CPhantaze(data, node); }
CBaddy* Phantaze_NewBare() { return new CPhantaze(); }

CPhantaze::CPhantaze() {
    SetModel("phantaze");
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mpLighting = &PhantazeLighting;
}

CPhantaze::CPhantaze(std::span<const uint8_t> data, uint16_t node) {
    AmbientPhase = 0;
    // Twelve bytes of position, then the rotation in the remaining six. Data that is too short
    // leaves both at their defaults, and construction goes on.
    if (data.size() >= 18) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Phantaze data too short");
    }
    SetModel("phantaze");
    WidenBounds(mRegion);
    mTauntTimer = DrawTauntTimer();
    mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
    mZone = 2;
    mTimeToAttack = 10;
    mpLighting = &PhantazeLighting;
    mBaddyFlags |= BADDYFLAGS_IMMUNE;
    AddToList(&BaddyList);
    mScriptNode = node;
    mNode = node;
    mType = PHANTAZE;
    RunAnim(0, 0, -1);
    mSpeechGapTimer = 1200;

    if ((mpBowlGlow = new CBowlGlow(this))) mpBowlGlow->mProtected = 1;

    mHealth = PHANTAZE_HEALTH;
    // The view points into this object, so the bar must be cleared before the boss is gone; mOnBar
    // tells the destructor to do it.
    SPanelBossView view;
    view.mpHurt = &mHurtFrames;
    Boss_SetBar(this, PHANTAZE, view);
    mOnBar = 1;

    // The props are held by handle, so the destructor can tell when one is already gone.
    for (SMemHandle& h : mhProps)
        if (CPhantazeProp* p = new CPhantazeProp()) h = Mem_MakeHandle(p);

    SNodeLinkInfo links[MAX_LINKS];
    const int32_t count = Trig_CopyLinks(node, links, MAX_LINKS);
    for (int32_t i = 0; i < count; ++i) {
        // Link ids choose the role: 0 is ignored, 1 to 8 are soft spots, 9 to 11 fill mPhase2Nodes
        // and 12 is the end node. Id 3, for example, builds the spot in slot 2.
        const int32_t id = links[i].mScriptId;
        if (id == 0) continue;
        if (id == 12) {
            mEndNode = links[i].mNode;
        } else if (id >= 1 && id <= 8) {
            const int32_t k = id - 1;
            // A repeated id would leave two spots counted in the pool and one of them without a slot.
            if (mSoftSpots[k]) {
                Sys_Assert("Repeated softspot");
                continue;
            }
            if ((mSoftSpots[k] = new CSoftSpot(this, 100, links[i].mNode, k))) {
                // Each spot built adds its own 100, so a full set of eight adds 800.
                mSpotHealthLeft += 100;
                ++mSpotsBuilt[0];
            }
        } else if (id >= 9 && id <= 11) {
            mPhase2Nodes[id - 9] = links[i].mNode;
        } else {
            Sys_Assert("Too Many Softspots on Phantaze");
        }
    }
    if (mEndNode == PHANTAZE_NO_NODE) Sys_Assert("Phantaze node %i has no end node", node);
}

CPhantaze::~CPhantaze() {
    RemoveFromList(&BaddyList);
    // A held hero is let go here, or he would stay held by a boss that no longer exists.
    if (HeroHeld()) ReleaseHero(false);
    // Only its own: a bare boss never held the camera nor the bar.
    if (BossCamTarget == this) BossCamTarget = nullptr;
    if (mOnBar) Boss_ClearBar();
    StopLoopVoice();
    delete mpBowlGlow;
    mpBowlGlow = nullptr;
    for (SMemHandle& h : mhProps)
        if (CItem* p = static_cast<CItem*>(Mem_GetHandlePtr(h))) delete p;
}

int32_t CPhantaze::Hit(HITINFO* pHit) { return Npc_IgnoreHit(pHit); }

// ---- The props ----

CPhantazeProp::CPhantazeProp() {
    if (ObjFileName) SetModel(ObjFileName);
    if (ObjFileRegion >= 0) {
        const int32_t model = Spool_GetModel(PHANTAZE_PROP_CHECKSUM, ObjFileRegion);
        if (model >= 0) mModel = uint16_t(model);
    }
    mType = TYPE;
    mFlags = uint16_t((mFlags & ~BODYFLAG_SUPER) | BODYFLAG_ENVIRONMENT);
    AddToList(&EnvironmentalObjectList);
}

CPhantazeProp::~CPhantazeProp() { RemoveFromList(&EnvironmentalObjectList); }

// ---- Helpers of the states ----

void CPhantaze::SetState(int32_t state, int32_t sub) {
    mState = state;
    mSubState = sub;
}

// Tests and clears in one call, so a bit once taken isn't reported again until it is set anew.
bool CPhantaze::TakeDone(uint32_t bit) {
    if (!(mDoneBits & bit)) return false;
    mDoneBits &= ~bit;
    return true;
}

CVector CPhantaze::Hook(const CSVector& offset, int32_t part) {
    // Without the hook service the result is simply the boss's own position.
    CVector out = mPos;
    const SHookRecord hook{offset, uint16_t(part)};
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, this, &hook);
    return out;
}

uint32_t CPhantaze::Sound(uint16_t id, const CVector& at) {
    return WorldServices.mpPlayPositional ? WorldServices.mpPlayPositional(uint16_t(id | 0x8000), at, 0) : 0;
}

void CPhantaze::StrikeHero(int32_t damage) {
    CPlayer* pHero = Hero_Get();
    if (!pHero) return;
    HITINFO hit;
    hit.mFlags = 0x6;
    hit.mKind = 9;
    hit.mDamage = int16_t(damage);
    pHero->Hit(&hit);
}

void CPhantaze::ShakeAndRumble() {
    if (CCamera* pCam = Cam_Get()) pCam->Shake(SHAKE_BIG);
    // The setting stops only the rumble; the camera has already shaken.
    if (!GameState.Vibration) return;
    // Each motor is started only when its reading is 2 or less, so a stronger rumble in progress
    // isn't replaced.
    if (Pad_GetActuator(0, 0) <= 2) Pad_Rumble(0, 6, 0, 1);
    if (Pad_GetActuator(0, 1) <= 2) Pad_Rumble(0, 10, 1, 200);
}

bool CPhantaze::HeroAirborne() const {
    const CPlayer* pHero = Hero_Get();
    return pHero && (pHero->mState == HERO_AIRBORNE || pHero->mState == HERO_FALLING);
}

void CPhantaze::StopLoopVoice() {
    if (!mLoopVoice) return;
    DCSFX_Stop(mLoopVoice);
    // Zero means no voice, so a second call does nothing.
    mLoopVoice = 0;
}

void CPhantaze::PlaceAttachments() {
    if (mpBowlGlow) mpBowlGlow->SetPosition(Hook(PhantazeBowlHook.mOffset, PhantazeBowlHook.mPart));
    for (int32_t i = 0; i < PHANTAZE_SPOTS; ++i) {
        CSoftSpot* p = mSoftSpots[i];
        if (!p) continue;
        const SSoftSpotMount& m = SoftSpotMounts[i];
        p->mPos = Hook(m.mHook.mOffset, m.mHook.mPart);
        CSVector angles;
        M3dUtils_GetPartAngles(this, m.mHook.mPart, &angles, nullptr);
        // The spot turns with its part plus its mount's own rotation; the sum can leave the angle
        // range, hence the wrap.
        p->mAngles = CSVector(angles.x + m.mRotation.x, angles.y + m.mRotation.y, angles.z + m.mRotation.z).WrapAngles();
    }
    for (int32_t i = 0; i < 2; ++i)
        if (auto* p = static_cast<CItem*>(Mem_GetHandlePtr(mhProps[i]))) {
            p->mPos = Hook(PhantazePropHooks[i].mOffset, PhantazePropHooks[i].mPart);
            // Props take the body's angles, not those of the part they hang from.
            p->mAngles = mAngles;
        }
}

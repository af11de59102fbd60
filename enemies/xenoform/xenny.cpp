// The Xenoform's life: its two constructors, the destructor that gives back its slot and sectors, the
// burn request, the colour fade and the web grab's pull.
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/hero.h"
#include "hero/player.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/action.h"
#include "world/base/object_types.h"
#include "world/camera.h"
#include "world/trig.h"
#include "world/world_services.h"

namespace {
// Creation and destruction keep shared state in balance: the creature count, the slot and sector
// masks, the boss camera's target and the hero's state hook. Between them the methods here build
// the part list that PoseOf later searches, run a tint that FadeColour sets up and StepColourFade
// advances, and queue the turn and leap toward a grab.
constexpr int32_t LEVEL_DARK = 0x803;
constexpr int32_t LEVEL_NO_TRAVEL = 0x702;
constexpr int32_t GREY = 32;
constexpr uint32_t SAID_LINES_FRAMES = 60;

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
}  // namespace

// Both constructors come through here, so each creature adds one to the count that the destructor
// takes off. The test must precede the increment: the wobble is set up only when no other creature
// exists.
void CXenny::Construct() {
    mType = XENOFORM;
    if (XennyCount == 0) Xenny_InitModelWobble();
    ++XennyCount;
}

CXenny::CXenny() {
    SetModel("xenbi_02");
    Construct();
}

CXenny::CXenny(std::span<const uint8_t> data, uint16_t node) {
    const uint8_t* pScript = ReadRotation(ReadPosition(data.data()));
    mLevelId = Trig_GetLevelId();
    SetModel(mLevelId == LEVEL_DARK ? "xen_dark" : "xenbi_02");
    AddToList(&BaddyList);
    mFootOffset = HEIGHT;
    mScriptNode = node;
    mNode = node;
    mRadius = RADIUS;
    mState = 0;
    mBaddyFlags |= 0x201;
    mHealth = 800;
    const uint8_t anims[5] = {7, 8, 5, 5, 5};
    for (int32_t i = 0; i < 5; ++i)
        mMotionAnims[i] = anims[i];
    mSpecialAnims = 1;
    mGrowlTimer = Rand_Int(300);
    mSightRange = 3500;
    mSightHeight = 400;
    mSightCone = 1365;
    mNearDistance = 100;
    BuildPartList();
    RunScriptFrom({pScript, size_t(data.data() + data.size() - pScript)});
    // Tested after the script has run, so a flag the script raises is seen here.
    if (mXennyFlags & XF_EMERGES) {
        mFlags |= BODYFLAG_HIDDEN;
        mFrameFlags |= FF_HIDDEN;
    }
    if (mLevelId == LEVEL_NO_TRAVEL) mXennyFlags |= XF_NO_TRAVEL;
    Construct();
    // The record of said lines is shared, so only a creature made in the first 60 update counts
    // clears it; later ones leave it alone.
    if (Xenny_UpdateFrameCount() < SAID_LINES_FRAMES) XennySaidLines = 0;
    mType = XENOFORM;
}

CXenny::~CXenny() {
    RemoveFromList(&BaddyList);
    // Deleted while holding the hero: his own state function must not be left replaced by ours.
    if (mpSavedPlayerHook) {
        if (CPlayer* pHero = Hero_Get()) pHero->mpUpdateState = mpSavedPlayerHook;
        mpSavedPlayerHook = nullptr;
    }
    // The mask is shared, so only the bits this creature holds are cleared.
    XennySectors &= ~mSectorBits;
    mSectorBits = 0;
    // The boss camera may follow something else by now: only our own name is taken back.
    if (BossCamTarget == this) BossCamTarget = nullptr;
    if (mpSlimePool) {
        mpSlimePool->mProtected = 0;
        delete mpSlimePool;
        mpSlimePool = nullptr;
    }
    if (slinkribbon) {
        slinkribbon->mProtected = 0;
        delete slinkribbon;
        slinkribbon = nullptr;
    }
    // Slots count from 1 and bits from 0: slot 3 clears mask 4. Zero means no slot, and the range
    // test keeps it from becoming a shift by -1.
    if (mSlotIndex >= 1 && mSlotIndex <= XENNY_SLOTS) XennySlotsUsed &= ~(1u << (mSlotIndex - 1));
    mSlotIndex = 0;
    --XennyCount;
}

// Writes the list as bytes, low byte first: a four-byte header with the count at byte 2, then
// twelve bytes a part, so part 2 starts at byte 28. An unusable region, or a part count of zero or
// above MAX_PARTS, leaves the list untouched.
void CXenny::BuildPartList() {
    if (mRegion >= MAXPSXS) return;
    const SPSXRegion& region = PSXRegions[mRegion];
    const uint32_t parts = region.mPartCount;
    if (!region.mUsable || parts == 0 || parts > uint32_t(MAX_PARTS)) return;
    // Each part under its parent in the file's "HIER" list; a part without one is a root.
    auto put16 = [](uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    put16(mPartList + 2, parts);
    for (uint32_t i = 0; i < parts; ++i) {
        uint32_t parent = i;
        if (region.mHierarchy.size() >= 2 * (i + 1)) parent = region.mHierarchy[2 * i] | region.mHierarchy[2 * i + 1] << 8;
        uint8_t* pEntry = mPartList + 4 + 12 * i;
        put16(pEntry, i);
        // A parent number outside the model also makes the part its own root, so no entry points
        // past the list.
        put16(pEntry + 2, parent < parts ? parent : i);
        put16(pEntry + 10, 0xFFFF);
    }
    M3dUtils_InitHierarchy(this, mPartList);
}

void CXenny::Ignite() { mXennyFlags |= XF_BURN; }

uint16_t CXenny::Capabilities() { return uint16_t(LookupStateTable(XENNY_STATE_TABLE, XENNY_STATE_COUNT)); }

// Zero frames sets the tint at once and ends any fade. A negative count starts at grey and steps
// toward the colour; a positive one starts at the colour, steps to grey and then gives back the
// saved colour. The steps are whole numbers, so a remainder is lost: 68 over 10 frames moves 6 a
// frame.
void CXenny::FadeColour(int32_t frames, int32_t r, int32_t g, int32_t b) {
    // Read before the flag is raised below, or the earlier tint could not be told apart.
    const bool wasTinted = (mFlags & BODYFLAG_TINTED) != 0;
    mFlags |= BODYFLAG_TINTED;
    if (frames == 0) {
        mColour = Rgb(r, g, b);
        mFadeFrames = 0;
        return;
    }
    if (frames < 0) {
        const int32_t n = -frames;
        mColour = Rgb(GREY, GREY, GREY);
        mFadeStep[0] = int16_t((r - GREY) / n);
        mFadeStep[1] = int16_t((g - GREY) / n);
        mFadeStep[2] = int16_t((b - GREY) / n);
        mFadeFrames = int16_t(n);
        return;
    }
    // Saved only when nothing is held yet, so a second flash during a fade keeps the true colour
    // and not a half-faded one.
    if (!(mSavedColour & SAVED_COLOUR))
        mSavedColour = (mColour & 0xFFFFFFu) | SAVED_COLOUR | (wasTinted ? SAVED_TINT : 0);
    mColour = Rgb(r, g, b);
    mFadeStep[0] = int16_t((GREY - r) / frames);
    mFadeStep[1] = int16_t((GREY - g) / frames);
    mFadeStep[2] = int16_t((GREY - b) / frames);
    // One frame extra for the restore: 96 over 8 frames steps by -8 and reaches 32 on the eighth
    // call, and the ninth puts the saved colour back.
    mFadeFrames = int16_t(frames + 1);
}

void CXenny::StepColourFade() {
    if (mFadeFrames == 0) return;
    --mFadeFrames;
    mFlags |= BODYFLAG_TINTED;
    uint32_t colour = mColour & 0xFF000000u;
    // The shifted word still carries the higher channels; the mask drops them after the sum.
    // Negative steps work too, as 0x60 with -8 gives 0x58.
    for (int32_t k = 0; k < 3; ++k)
        colour |= uint32_t((int32_t(mColour >> (8 * k)) + mFadeStep[k]) & 0xFF) << (8 * k);
    mColour = colour;
    if (mFadeFrames != 0) return;
    mColour = mSavedColour;
    // The tint flag stays up only if it was up before the flash.
    if (!(mSavedColour & SAVED_TINT)) mFlags &= ~BODYFLAG_TINTED;
    mSavedColour = 0;
}

// Returns 0 and changes nothing when the current capabilities forbid it. Otherwise old actions are
// stopped before the turn and the leap are created, and state 14 starts from its first substate.
int32_t CXenny::GoToPoint(const CVector& point) {
    if (Capabilities() & XCAP_NO_GOTO) return 0;
    StopAllActions();
    // The creature takes the hero's own yaw once the wrestle starts; until then it turns to the point.
    new CFaceNode(this, nullptr, point, 0, 55, 200);
    SLeapParams leap;
    leap.mTarget = point;
    leap.mSpeed = 100;
    new CLeapNode(this, leap, 1);
    mBaddyFlags |= 0x40;
    mState = 14;
    mSubState = 0;
    return 1;
}

void CXenny::PlayLevelSound(int32_t n) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(uint16_t(XENNY_BANK | n), mPos, 0);
}

bool CXenny::HasPart(int32_t part) const {
    if (mRegion >= MAXPSXS) return false;
    return part >= 0 && part < int32_t(PSXRegions[mRegion].mPartCount);
}

// Finds the pose by the part number stored in each entry, not by position: in a list holding only
// part 3, that part's pose is number 0. Null when there are no poses, no list, or no such part.
SPoseRecord* CXenny::PoseOf(int32_t part) {
    if (!mpParts || !mpHierarchy || !HasPart(part)) return nullptr;
    // Entries of six 16-bit words after the two header words, each beginning {part, parent}.
    for (uint32_t j = 0; j < mPartCount; ++j) {
        const uint8_t* pEntry = mpHierarchy + 4 + 12 * j;
        if ((pEntry[0] | pEntry[1] << 8) == part) return &mpParts[j];
    }
    return nullptr;
}

// Clearing the pointer after the release matters: the destructor deletes whatever pool is still
// held.
void CXenny::ReleaseSlimePool() {
    if (!mpSlimePool) return;
    mpSlimePool->Release();
    mpSlimePool = nullptr;
}

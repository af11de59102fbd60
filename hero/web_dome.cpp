// The web dome: the hero's area attack. Its pieces grow round him, and its burst sends a shock wave that
// hits every targetable baddy and environment object in reach once, with a ring and flying shell.
#include <algorithm>

#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "hero/web_swing.h"
#include "render/spool.h"
#include "world/baddy.h"
#include "world/camera.h"
#include "world/base/object_types.h"

// Raises a dome round the hero in stages, then breaks it into a shock wave that damages and pushes
// what it reaches. CWebDome follows the hero, creates its pieces once his animation is far enough
// on, and carries them along through handles. The web kind waits for a piece to reach full grey
// before showing its own model; the fire kind stretches its model upward and throws embers. Burst
// ends either kind and hands over to the wave and the ring, which run on without the dome. A flag
// on each item keeps the wave from hitting it twice.
int32_t FireDomeCount = 0;

namespace {

constexpr int32_t FIRE_PARTICLE = 5;  // the Xenoform module's ember
constexpr uint32_t DOME_GREY = 32;
constexpr int32_t WAVE_REACH_Y = 0x12b000;  // 300 units above or below, 20.12

struct SPieceSpec {
    int32_t model, delay;
};
// Each entry is a model index and the number of updates the piece waits. CWebDome::Update and
// Burst pick pieces by position in this table, so reordering it changes which piece starts the
// fade and which one shatters.
constexpr SPieceSpec WEB_PIECES[DOME_PIECES] = {{3, 0}, {0, 2}, {4, 4}, {1, 6}, {2, 8}};
constexpr SPieceSpec FIRE_PIECES[3] = {{0, 0}, {2, 2}, {3, 4}};

CVector Lowered(const CPlayer* pHero) { return pHero->mPos + CVector(0, UNITS(pHero->mFootHeight), 0); }

}  // namespace

CDomePiece::CDomePiece(const CVector& position, int32_t model, int32_t delay, int32_t fire) : mDelay(delay) {
    const char* pName = fire ? "firedome" : "webdome3";
    if (Spool_FindPSX(pName) < 0)
        Sys_Assert("Bad Model sent to CDomePiece");
    else
        SetModel(pName);
    mModel = uint16_t(model);
    mPos = position;
    mFlags |= BODYFLAG_TINTED;
    mColour = 0;
    AddToList(&MiscList);
}

void CDomePiece::Update() {
    if (mDelay > 0) {
        --mDelay;
        return;
    }
    // The three colour bytes are kept equal, so the low one stands for all. The clamp lands
    // exactly on 0x202020, the value CWebDome::Update compares against to see that a piece is
    // fully up. At a step of -10 the grey goes 32, 22, 12, 2, 0.
    const int32_t grey = int32_t(mColour & 0xff) + mFadeStep;
    if (grey > int32_t(DOME_GREY))
        mColour = DOME_GREY * 0x010101u;
    else if (grey < 0)
        mColour = 0;
    else
        mColour = uint32_t(grey) * 0x010101u;
}

CWebDome::CWebDome(CPlayer* pHero, int32_t fire) : mFire(fire) {
    mhHero = Mem_MakeHandle(pHero);
    if (pHero) mPos = Lowered(pHero);
    SetModel(fire ? "firedome" : "webdome2");
    if (fire) {
        mModel = 1;
        mFlags |= BODYFLAG_SCALED;
        mScale.y = 0;
        // The destructor takes this back by testing mFire again, so mFire must not change during
        // the dome's life.
        ++FireDomeCount;
    }
    mFlags |= BODYFLAG_HIDDEN;
    AddToList(&MiscList);
    mStage = 0;
    ++WebDomeCount;
}

CWebDome::~CWebDome() {
    // The pieces live in MiscList too: those a cleanup has not yet deleted go with the dome.
    for (SMemHandle& h : mhPieces) {
        delete Piece(int32_t(&h - mhPieces));
        h = {nullptr, 0};
    }
    --WebDomeCount;
    if (mFire) --FireDomeCount;
}

CDomePiece* CWebDome::Piece(int32_t i) { return static_cast<CDomePiece*>(Mem_GetHandlePtr(mhPieces[i])); }

void CWebDome::Follow(CPlayer* pHero) {
    mPos = Lowered(pHero);
    mAngles = pHero->mAngles;
}

void CWebDome::Update() {
    auto* pHero = static_cast<CPlayer*>(Mem_GetHandlePtr(mhHero));
    // With the hero gone there is nothing to follow, so the dome bursts where it last stood.
    if (!pHero) {
        Burst();
        return;
    }
    Follow(pHero);
    if (mStage == 0 && pHero->mFrame > 3) {
        const SPieceSpec* pSpecs = mFire ? FIRE_PIECES : WEB_PIECES;
        // The fire kind fills three handles; the rest stay null, and the loops over DOME_PIECES
        // skip them.
        const int32_t count = mFire ? 3 : DOME_PIECES;
        for (int32_t i = 0; i < count; ++i) {
            auto* pPiece = new CDomePiece(mPos, pSpecs[i].model, pSpecs[i].delay, mFire);
            if (!pPiece) continue;  // the heap is full: the dome goes up without it
            if (i == count - 1) pPiece->mItemFlags |= DOME_STATEFLAG_LAST_PIECE;
            mhPieces[i] = Mem_MakeHandle(pPiece);
        }
        mStage = 1;
    } else if (mStage == 1 && !mFire) {
        CDomePiece* pFourth = Piece(3);
        // A missing piece counts as ready; otherwise a failed allocation would hold the dome in
        // this stage for good.
        if (!pFourth || pFourth->mColour == DOME_GREY * 0x010101u) {
            for (int32_t i = 0; i < DOME_PIECES; ++i)
                if (CDomePiece* p = Piece(i)) p->mFadeStep = -10;
            mFlags &= uint16_t(~BODYFLAG_HIDDEN);
            mStage = 2;
        }
    } else if (mStage == 1) {
        // From 0 the height takes seven updates to reach full scale: six steps make 3600 and the
        // seventh is cut to 4096.
        mScale.y = int16_t(std::min(4096, mScale.y + 600));
        mFlags &= uint16_t(~BODYFLAG_HIDDEN);
        uint32_t size = 0;
        const uint8_t* pModel = Spool_GetModelData(mRegion, mModel, &size);
        if (pModel && size >= 28) {
            CByteReader header(pModel, size);
            header.at(2);
            const uint16_t vertices = header.u16();
            // The vertex table starts at byte 28 with 8 bytes an entry, so 10 vertices need 108
            // bytes. Checking the whole table here keeps any random index inside the model data.
            if (vertices > 0 && 28u + uint32_t(vertices) * 8u <= size) {
                CByteReader v(pModel + 28 + 8 * size_t(Rand_Int(vertices)), 6);
                const CVector local(v.s16(), v.s16(), v.s16());
                SMatrix rot{};
                Math_RotMatrixFromAngles(mAngles, rot);
                CVector turned;
                Math_ApplyMatrixLong(rot, local << 12, turned);
                CVector at = mPos + turned;
                // The record points at a local, so both are valid only during the call.
                SEmberRecord record{&at, 256};
                Module_Call("xenny", FIRE_PARTICLE, reinterpret_cast<intptr_t>(&record), 0);
            }
        }
    }
    for (int32_t i = 0; i < DOME_PIECES; ++i) {
        if (CDomePiece* p = Piece(i)) {
            p->mPos = mPos;
            p->mAngles = mAngles;
        }
    }
}

void CWebDome::Burst() {
    // Burst can be reached more than once; the stage check keeps a second call from making another
    // wave and ring.
    if (mStage == 3) return;
    // Before the pieces are up there is no shell to break.
    if (!mFire) {
        if (CDomePiece* pShell = Piece(2)) {
            pShell->mFlags &= uint16_t(~BODYFLAG_TINTED);
            pShell->Burst(30, 30);
        }
    }
    mStage = 3;
    new CDomeShockWave(mFire);
    new CDomeRing(mPos, mFire);
    Kill();
}

CDomeShockWave::CDomeShockWave(int32_t fire) : mFire(fire) {
    if (const CPlayer* pHero = Player_Get()) mCentre = pHero->mPos + CVector(0, UNITS(50), 0);
    // The mark lives on the item and outlasts the wave that set it, so it is cleared here or this
    // wave would pass over everything an earlier one hit.
    for (CItem** ppList : {&BaddyList, &EnvironmentalObjectList})
        for (CItem* p = *ppList; p; p = p->Next())
            p->mItemFlags &= uint16_t(~CItem::ITEMFLAG_DOME_HIT);
    for (int16_t& a : mAngles)
        a = int16_t(Rand_Int(4096));
    if (CCamera* pCam = Cam_Get()) pCam->Shake(SHAKE_MEDIUM);
}

void CDomeShockWave::Update() {
    mRadius += DOME_WAVE_STEP;
    // Judged before the subtraction, so the last update still widens the wave and applies its
    // hits. A level of 48 lasts three updates: 48, 32, 16.
    const bool spent = std::all_of(std::begin(mLevels), std::end(mLevels), [](int32_t l) { return l < 17; });
    for (int32_t& l : mLevels)
        l -= 16;
    ApplyToList(BaddyList, 1);
    ApplyToList(EnvironmentalObjectList, 0);
    if (spent) Die();
}

void CDomeShockWave::ApplyToList(CItem* pList, int32_t effects) {
    // Before its first step the wave reaches nothing.
    if (mRadius == 0) {
        Sys_Assert("Zero VANTOR_DOME_SHOCK_WAVE_RANGE");
        return;
    }
    for (CItem* p = pList; p; p = p->Next()) {
        if (!(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE) || (p->mItemFlags & CItem::ITEMFLAG_DOME_HIT)) continue;
        if (p->mType == MANIPOB) continue;
        const int32_t dy = mCentre.y - p->mPos.y;
        // 0x12b000 is 299 in 20.12. With 0xfff added on one side, the test passes when dy >> 12
        // lies in -299..299, so a fraction above 299 still counts.
        if (dy < -WAVE_REACH_Y || dy > WAVE_REACH_Y + 0xfff) continue;
        if ((p->mPos - mCentre).Length() > mRadius) continue;
        if (mFire && p->mType == XENOFORM)
            static_cast<CXenny*>(p)->FadeColour(20, 255, 123, 0);
        else if (effects && WebDebrisOn)
            Effects_GlowFlash(p->mPos, 70, 128, 128, 128, 5, 0, 100);
        HITINFO info;
        info.mFlags = 30;
        info.mKind = mFire ? 22 : 21;
        // Damage follows the wave's radius and not the item's own distance: 100 at radius 250, 0
        // from 500 on. Items reached later are still hit and pushed, with no damage.
        info.mDamage = int16_t(mRadius < 501 ? 200 - mRadius * 200 / 500 : 0);
        CVector flat = p->mPos - mCentre;
        flat.y = 0;
        info.mDirection = Web_Unit(flat);
        info.mSlideSpeed = 512;
        info.mSlideFrames = 15;
        // The item must outlive its own Hit, since its flags and its link to the next item are
        // used afterwards.
        p->Hit(&info);
        p->mItemFlags |= CItem::ITEMFLAG_DOME_HIT;
    }
}

// A flat synthetic world for the baddy tests: a game heap, a hero, a floor at y = 0, clear sight, a
// segment test that hits when asked, part positions a test sets, and trigger nodes a test supplies.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "hero/player.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trace_capture.h"
#include "world/baddy.h"

// The hero, noting each hit it takes as "CPlayer::Hit(flags,kind,damage)" and taking it.
class CRecordingHero : public CPlayer {
public:
    int32_t Hit(HITINFO* pHit) override {
        Stub_RecordCall("CPlayer::Hit", {pHit->mFlags, pHit->mKind, pHit->mDamage});
        return 1;
    }
};

struct SFakeWorld {
    bool mFloor = true;        // a floor at y = FloorY everywhere
    int32_t mFloorY = 0;       // 20.12
    bool mSightClear = true;   // every line of sight is clear
    int32_t mSegmentHits = 0;  // the segment test hits this many more times
    uint8_t mHitPart = 3;
    CVector mPartPos[32];  // part positions of the melee test
    std::map<int32_t, CScriptAsm> mNodes;
    int32_t mSegmentTests = 0;
    uint32_t mFrameCount = 1;
    uint32_t mLevelFrameCount = 0;
};
inline SFakeWorld* FakeWorld = nullptr;

class BaddyWorldTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 4 << 20;

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        Math_BuildSinCosTable();
        mSaved = BaddyServices;
        FakeWorld = &mWorld;
        BaddyServices.mpFloorHeight = [](const CVector& p, int32_t up, int32_t down, int32_t* pH, CItem** ppItem) {
            if (ppItem) *ppItem = nullptr;
            const int64_t top = int64_t(p.y) - (int64_t(up) << 12), bottom = int64_t(p.y) + (int64_t(down) << 12);
            if (!FakeWorld->mFloor || FakeWorld->mFloorY < top || FakeWorld->mFloorY > bottom) {
                *pH = -1;
                return false;
            }
            *pH = FakeWorld->mFloorY;
            return true;
        };
        BaddyServices.mpLineOfSight = [](const CVector&, const CVector&, CVector*, int32_t) {
            return FakeWorld->mSightClear ? 1 : 0;
        };
        BaddyServices.mpTestSegmentModel = [](CItem*, const CVector&, const CVector&, SSegmentHit* pHit, int32_t) {
            ++FakeWorld->mSegmentTests;
            if (FakeWorld->mSegmentHits <= 0) return 0;
            --FakeWorld->mSegmentHits;
            pHit->mPart = FakeWorld->mHitPart;
            return 1;
        };
        BaddyServices.mpPartPosition = [](CVector* pOut, CSuper*, int32_t part) {
            *pOut = FakeWorld->mPartPos[part & 31];
        };
        BaddyServices.mpNodeData = [](int32_t node) -> std::span<const uint8_t> {
            const auto it = FakeWorld->mNodes.find(node);
            return it == FakeWorld->mNodes.end() ? std::span<const uint8_t>() : it->second.Data();
        };
        BaddyServices.mpFrameCount = &mWorld.mFrameCount;
        BaddyServices.mpLevelFrameCount = &mWorld.mLevelFrameCount;
        mpHero = new CRecordingHero();
        mpHero->mHealth = 100;
        mpHero->mPos = CVector(0, 0, 5000 << 12);
        mCapture.emplace();
    }

    void TearDown() override {
        mCapture.reset();
        Stub_StopRecording();
        Fix_DeleteAllItems();
        BaddyServices = mSaved;
        FakeWorld = nullptr;
        mHeap.reset();
    }

    // A plain baddy in BaddyList at the position, 2 ticks a frame.
    CBaddy* MakeBaddy(const CVector& pos = CVector()) {
        auto* p = new CBaddy();
        p->AddToList(&BaddyList);
        p->mPos = pos;
        p->mFrames = 2;
        return p;
    }

    std::optional<CFixHeap> mHeap;
    SBaddyServices mSaved{};
    SFakeWorld mWorld;
    CPlayer* mpHero = nullptr;
    std::optional<CTraceCapture> mCapture;
};

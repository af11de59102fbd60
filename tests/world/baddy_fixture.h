// The baddy tests' world: a game heap, a hero, and the fake world's floor at y = 0, clear sight, a
// segment test that hits when asked, part positions a test sets, and trigger nodes a test supplies.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/util/stublog.h"
#include "hero/player.h"
#include "tests/fixtures/fake_world.h"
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

class BaddyWorldTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 4 << 20;

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        Math_BuildSinCosTable();
        mFakeWorld.emplace(&mWorld, CFakeWorld::FAKE_FLOOR | CFakeWorld::FAKE_SIGHT | CFakeWorld::FAKE_SEGMENTS |
                                        CFakeWorld::FAKE_PARTS | CFakeWorld::FAKE_NODES | CFakeWorld::FAKE_FRAMES |
                                        CFakeWorld::FAKE_LEVEL_FRAMES);
        mpHero = new CRecordingHero();
        mpHero->mHealth = 100;
        mpHero->mPos = CVector(0, 0, 5000 << 12);
        mCapture.emplace();
    }

    void TearDown() override {
        mCapture.reset();
        Stub_StopRecording();
        Fix_DeleteAllItems();
        mFakeWorld.reset();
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
    SFakeWorld mWorld;
    std::optional<CFakeWorld> mFakeWorld;
    CPlayer* mpHero = nullptr;
    std::optional<CTraceCapture> mCapture;
};

// The level objects under test: the trigger system's rig, a hero that records the hits it takes, and
// the fake world's floor probes, line checks, sounds, speech and hero supplies, on the manual clock.
#pragma once

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/matrix.h"
#include "core/save/savegame.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "frontend/front.h"
#include "hero/player.h"
#include "tests/fixtures/fake_world.h"
#include "tests/world/trig_fixture.h"
#include "world/coll.h"
#include "world/hud_state.h"
#include "world/objects/background.h"
#include "world/objects/manipob.h"
#include "world/objects/pickup.h"
#include "world/objects/switch.h"

constexpr int32_t UNIT = 4096;

// The object data after a node's position: the rotation, then from the next multiple of 4 (the
// position is 4-aligned) the fields as the class reads them.
inline ByteVec Props_AfterRotation(std::array<int16_t, 3> rotation) {
    ByteVec d;
    for (int16_t a : rotation)
        Fix_PutU16(d, uint16_t(a));
    Fix_PutU16(d, 0);
    return d;
}
inline ByteVec Props_ManipData(const std::vector<uint32_t>& debris, uint16_t flags, uint16_t sound = 0,
                               uint32_t envItem = 0) {
    ByteVec d = Props_AfterRotation({0, 0, 0});
    Fix_PutU32(d, 0x1234);
    Fix_PutU32(d, envItem);
    for (uint32_t c : debris)
        Fix_PutU32(d, c);
    Fix_PutU32(d, 0);
    Fix_PutU16(d, flags);
    Fix_PutU16(d, 40);
    Fix_PutU16(d, sound);
    return d;
}
inline ByteVec Props_SwitchData(uint32_t up, uint32_t down, int16_t state, uint16_t returnTime) {
    ByteVec d = Props_AfterRotation({0, 0, 0});
    Fix_PutU32(d, up);
    Fix_PutU32(d, down);
    Fix_PutU16(d, uint16_t(state));
    Fix_PutU16(d, returnTime);
    return d;
}

class CFakeHero : public CPlayer {
public:
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    std::vector<HITINFO> mHits;
};

class CPropsTest : public CTrigTest {
protected:
    void SetUp() override {
        // A test elsewhere may leave command points of a heap that is gone: forget them, do not free them.
        CommandPointList = nullptr;
        for (SCommandPoint*& head : CommandPointHash)
            head = nullptr;
        for (SPendingList& e : PendingCommandLists)
            e = SPendingList{};
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(1234);
        mFakes.mFloor = false;  // until a test lays one
        mFakeWorld.emplace(&mFakes, CFakeWorld::FAKE_FLOOR | CFakeWorld::FAKE_LINES | CFakeWorld::FAKE_SOUNDS |
                                        CFakeWorld::FAKE_SUPPLIES | CFakeWorld::FAKE_LEVEL_FRAMES);
        GameTicks = 1000;
        Difficulty = 2;
        SpeechPlaying = 0;
        ObjFileName = nullptr;
        ObjFileRegion = -1;
        CountdownShown = CountdownRunning = 0;
        CountdownTicks = CountdownLastTicks = 0;
        CountdownRate = 4096;
        mpHero = new CFakeHero;
        mpHero->mItemFlags &= uint16_t(~CItem::ITEMFLAG_SUSPENDABLE);
    }
    void TearDown() override {
        mFakeWorld.reset();
        PSXRegions[ENV_REGION] = SPSXRegion{};  // the items are the test's, not the heap's
        EnviroList = nullptr;
        EnviroRegion = -1;
        EnviroModelChecksums = nullptr;
        CTrigTest::TearDown();
        GameTicks = 0;
        Difficulty = 2;
    }

    // One list update after the clock moved on by the ticks.
    void Frame(CItem** ppList, uint32_t ticks = 2) {
        GameTicks += ticks;
        ++mFakes.mLevelFrameCount;
        Item_UpdateList(ppList);
    }
    static uint8_t PulsesOf(uint16_t node) {
        const SCommandPoint* p = Trig_FindCommandPoint(node);
        return p ? p->mPulseCount : 0;
    }
    static size_t CountType(CItem* pList, uint16_t type) {
        size_t n = 0;
        for (CItem* p = pList; p; p = p->Next())
            n += p->mType == type;
        return n;
    }

    // Environment items for the switches: one item per checksum, found through the Spool lookup.
    void SetEnviroItems(const std::vector<uint32_t>& checksums) {
        mEnvItems = std::vector<CBody>(checksums.size());
        mEnvChecksums.clear();
        for (uint32_t c : checksums)
            for (int i = 0; i < 4; ++i)
                mEnvChecksums.push_back(uint8_t(c >> (8 * i)));
        for (auto& bucket : EnviroItemIndex)
            for (int16_t& slot : bucket)
                slot = -1;
        for (size_t m = 0; m < checksums.size(); ++m) {
            int16_t* pBucket = EnviroItemIndex[checksums[m] & 0xFF];
            int slot = 0;
            while (pBucket[slot] != -1)
                ++slot;
            pBucket[slot] = int16_t(m);
            mEnvItems[m].mPos = CVector(int32_t(m) * UNIT, 0, 0);
            mEnvItems[m].mRegion = ENV_REGION;
            mEnvItems[m].mModel = uint16_t(m);
        }
        SPSXRegion& r = PSXRegions[ENV_REGION];
        r.mpItems = mEnvItems.data();
        r.mItemCount = int32_t(mEnvItems.size());
        EnviroRegion = ENV_REGION;
        EnviroList = mEnvItems.data();
        EnviroModelChecksums = mEnvChecksums.data();
    }

    static constexpr int32_t ENV_REGION = 30;
    SFakeWorld mFakes;
    std::optional<CFakeWorld> mFakeWorld;
    CFakeHero* mpHero = nullptr;
    std::vector<CBody> mEnvItems;
    ByteVec mEnvChecksums;
};

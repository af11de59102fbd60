// The level objects under test: the trigger system's rig, a hero that records the hits it takes, and
// fakes for the floor probes, line checks, sounds, speech and the hero's supplies, on the manual clock.
#pragma once

#include <cstring>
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
#include "tests/world/trig_fixture.h"
#include "world/coll.h"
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

struct SPropFakes {
    bool mFloor = false;
    int32_t mFloorY = 0;  // 20.12
    int32_t mFloorProbes = 0;
    int32_t mLineHits = 0;  // the next checks that hit
    CVector mHitPoint;
    CSVector mHitNormal;
    int32_t mLineChecks = 0;
    CItem* mpOnLine = nullptr;  // what the item-on-line tests find
    std::vector<std::pair<uint16_t, CVector>> mPositional;
    std::vector<uint16_t> mPlayed;
    std::vector<std::pair<int32_t, int32_t>> mSpeech;
    bool mSupplyTaken = true;
    std::vector<int32_t> mSupplied;
    uint32_t mLevelFrame = 0;
};
inline SPropFakes* PropFakes = nullptr;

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
        PropFakes = &mFakes;
        mSavedManip = ManipObServices;
        mSavedPickup = PickupServices;
        mSavedSwitch = SwitchServices;
        auto floor = [](const CVector& p, int32_t up, int32_t down, int32_t* pH, CItem** ppItem) {
            ++PropFakes->mFloorProbes;
            if (ppItem) *ppItem = nullptr;
            const int64_t top = int64_t(p.y) - (int64_t(up) << 12), bottom = int64_t(p.y) + (int64_t(down) << 12);
            if (!PropFakes->mFloor || PropFakes->mFloorY < top || PropFakes->mFloorY > bottom) {
                *pH = -1;
                return false;
            }
            *pH = PropFakes->mFloorY;
            return true;
        };
        auto onLine = [](const CVector&, const CVector&, CVector* pHit, CItem*, const CItem*, int32_t) {
            if (pHit) *pHit = CVector();
            return PropFakes->mpOnLine;
        };
        auto play = [](uint16_t id, int32_t, int32_t) {
            PropFakes->mPlayed.push_back(id);
            return 1u;
        };
        ManipObServices.mpFloorHeight = floor;
        ManipObServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
            ++PropFakes->mLineChecks;
            if (PropFakes->mLineHits <= 0) return 0;
            --PropFakes->mLineHits;
            pCheck->mHitPoint = PropFakes->mHitPoint;
            pCheck->mHitNormal = PropFakes->mHitNormal;
            return 1;
        };
        ManipObServices.mpFindItemOnLine = onLine;
        ManipObServices.mpPlayPositional = [](uint16_t id, const CVector& at, int32_t) {
            PropFakes->mPositional.push_back({id, at});
            return 1u;
        };
        PickupServices.mpFloorHeight = floor;
        PickupServices.mpPlay = play;
        PickupServices.mpSpeech = [](int32_t line, int32_t variant, int32_t) {
            PropFakes->mSpeech.push_back({line, variant});
            return 1;
        };
        PickupServices.mpAddWebFluid = [](CPlayer*, int32_t n) { return Supply(n); };
        PickupServices.mpAddHealth = [](CPlayer*, int32_t n) { return Supply(n); };
        PickupServices.mpGiveFireWebCartridge = [](CPlayer*) { return Supply(-1); };
        PickupServices.mpSetArmour = [](CPlayer*, int32_t n) { return Supply(n); };
        PickupServices.mpLevelFrameCount = &mFakes.mLevelFrame;
        SwitchServices.mpFindItemOnLine = onLine;
        SwitchServices.mpLineCheckItems = [](const CVector&, const CVector&, CItem*, const CItem*) {
            return PropFakes->mpOnLine;
        };
        SwitchServices.mpPlay = play;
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
        ManipObServices = mSavedManip;
        PickupServices = mSavedPickup;
        SwitchServices = mSavedSwitch;
        PropFakes = nullptr;
        PSXRegions[ENV_REGION] = SPSXRegion{};  // the items are the test's, not the heap's
        EnviroList = nullptr;
        EnviroRegion = -1;
        EnviroModelChecksums = nullptr;
        CTrigTest::TearDown();
        GameTicks = 0;
        Difficulty = 2;
    }

    static bool Supply(int32_t n) {
        PropFakes->mSupplied.push_back(n);
        return PropFakes->mSupplyTaken;
    }
    // One list update after the clock moved on by the ticks.
    void Frame(CItem** ppList, uint32_t ticks = 2) {
        GameTicks += ticks;
        ++mFakes.mLevelFrame;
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
    SPropFakes mFakes;
    CFakeHero* mpHero = nullptr;
    std::vector<CBody> mEnvItems;
    ByteVec mEnvChecksums;

private:
    SManipObServices mSavedManip{};
    SPickupServices mSavedPickup{};
    SSwitchServices mSavedSwitch{};
};

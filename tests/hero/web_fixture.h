// The web family's rig: a hero on the test level, stub baddies that accept or refuse the web's messages,
// a model test that hits every segment at its inner end, and the bits cleared before the heap check.
#pragma once

#include <string>
#include <vector>

#include "core/modules/module.h"
#include "effects/bit.h"
#include "enemies/xenoform/xenoform.h"
#include "hero/web.h"
#include "tests/hero/hero_fixture.h"
#include "world/baddy.h"
#include "world/world_services.h"

// A baddy that answers the yank and the web grab as told and notes what it was asked.
class CStubBaddy : public CBaddy {
public:
    explicit CStubBaddy(const CVector& pos, bool acceptYank = true, bool acceptGoTo = true)
        : mAcceptYank(acceptYank), mAcceptGoTo(acceptGoTo) {
        mPos = pos;
        mHealth = 100;
        AddToList(&BaddyList);
    }
    int32_t Yank(CItem*, const CVector& velocity, void* pThrowPoints) override {
        ++mYanks;
        mYankVelocity = velocity;
        mHadThrowPoints = pThrowPoints != nullptr;
        if (pThrowPoints) Mem_Delete(pThrowPoints);
        return mAcceptYank;
    }
    int32_t GoToPoint(const CVector& point) override {
        ++mGoTos;
        mGoToPoint = point;
        return mAcceptGoTo;
    }
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    bool mAcceptYank, mAcceptGoTo;
    int32_t mYanks = 0, mGoTos = 0;
    bool mHadThrowPoints = false;
    CVector mYankVelocity, mGoToPoint;
    std::vector<HITINFO> mHits;
};

class CWebTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedServices = WorldServices;
        WorldServices.mpTestSegmentModel = HitAtInnerEnd;
        WorldServices.mpHookPosition = HookAtOffset;
        ModelMisses = 0;
    }
    void TearDown() override {
        if (mXennyLoaded) Module_Unload("xenny");
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        WorldServices = mSavedServices;
        CHeroTest::TearDown();
    }

    // Hits every segment at its inner end, in whole units from the item, until ModelMisses runs from 1.
    static int32_t HitAtInnerEnd(CItem* pItem, const CVector&, const CVector& b, SSegmentHit* pHit, int32_t) {
        if (ModelMisses > 0 && --ModelMisses == 0) return 0;
        pHit->mPoint = (b - pItem->mPos) >> 12;
        pHit->mPart = 0;
        return 1;
    }
    static void HookAtOffset(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
        *pOut = pSuper->mPos + CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) * 4096;
    }
    static int32_t CountBits(CBit* pList, auto pred) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            n += pred(p) ? 1 : 0;
        return n;
    }
    static int32_t FallingLines() {
        return CountBits(GPolyLineList, [](CBit* p) { return dynamic_cast<CFallingWebLine*>(p) != nullptr; });
    }
    static int32_t Strands() {
        return CountBits(GLineList, [](CBit* p) { return dynamic_cast<CFallingWebStrand*>(p) != nullptr; });
    }
    // The xenoform module's two user functions the webs call: 2 throws a fire-web ball, 5 makes a fire
    // particle. The stand-in notes the calls and their sizes.
    void LoadXennyStandIn() {
        Module_Load("xenny", 1);
        mXennyLoaded = true;
        XennyCalls.clear();
        LoadedModules->mpUser[2] = [](intptr_t a, intptr_t) -> intptr_t {
            XennyCalls.push_back({2, reinterpret_cast<const SXennyGlobRecord*>(a)->mDamage});
            return 0;
        };
        LoadedModules->mpUser[5] = [](intptr_t a, intptr_t) -> intptr_t {
            XennyCalls.push_back({5, reinterpret_cast<const SEmberRecord*>(a)->mStrength});
            return 0;
        };
    }
    static inline std::vector<std::pair<int32_t, int32_t>> XennyCalls;
    bool mXennyLoaded = false;
    static inline int32_t ModelMisses = 0;
    SWorldServices mSavedServices{};
};

// A headless world for the object tests: a small game heap, a hero at the origin in MechList, the
// manual tick counters, and model-file regions built by hand (animations, models). Everything is torn
// down after each test and the heap must be empty again.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/util/reader.h"
#include "core/util/stublog.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trace_capture.h"
#include "world/base/item.h"

constexpr int32_t U = 4096;  // one world unit

// An item that notes every update and suspension in a shared log, and may act in its update.
class CSpyItem : public CItem {
public:
    CSpyItem(std::vector<std::string>* pLog, std::string name) : mpLog(pLog), mName(std::move(name)) {}
    ~CSpyItem() override {
        if (mpLog) mpLog->push_back("delete " + mName);
    }
    void Update() override {
        if (mpLog) mpLog->push_back(mName);
        ++mUpdates;
        if (mpOnUpdate) mpOnUpdate(this);
    }
    void OnSuspend() override {
        if (mpLog) mpLog->push_back("suspend " + mName);
    }

    std::vector<std::string>* mpLog;
    std::string mName;
    int32_t mUpdates = 0;
    void (*mpOnUpdate)(CSpyItem* pSelf) = nullptr;
    CItem* mpVictim = nullptr;  // what mpOnUpdate may delete
};

class CWorldTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 2 * 1024 * 1024;
    static constexpr int REGION = 5;

    static void SetUpTestSuite() { Math_BuildSinCosTable(); }

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        for (SPSXRegion& region : PSXRegions)
            region = SPSXRegion{};
        GameTicks = 0;
        TickCount = 0;
        SuspendDistance = 13000;
        mpHero = new CItem;
        mpHero->mItemFlags &= ~CItem::ITEMFLAG_SUSPENDABLE;
        mpHero->AddToList(&MechList);
        mCapture = std::make_unique<CTraceCapture>();
        Stub_StartRecording();
    }

    void TearDown() override {
        Stub_StopRecording();
        Fix_DeleteAllItems();
        if (mCheckHeap) {
            EXPECT_EQ(MemHeap[1].mUsed, 0u) << "the objects left blocks on the heap";
        }
        mCapture.reset();
        for (SPSXRegion& region : PSXRegions)
            region = SPSXRegion{};
        mHeap.reset();
    }

    // Advances the game tick by n and runs one list update.
    void Frame(CItem** ppList, uint32_t ticks = 2) {
        GameTicks += ticks;
        Item_UpdateList(ppList);
    }

    // Region REGION with one animation per frame count (one part), and optionally a model file image.
    SPSXRegion& SetAnimRegion(const std::vector<uint32_t>& frameCounts) {
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t n : frameCounts)
            anims.push_back(SPsxTransformAnim{n, std::vector<SPsxAnimTransform>(n)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& region = PSXRegions[REGION];
        std::strcpy(region.mName, "worldtst");
        region.mUsable = 1;
        region.mHasAnims = 1;
        region.mAnims = std::span<uint8_t>(mAnims);
        region.mAnimType = 42;
        return region;
    }

    // Region REGION's file image: the format word, a model table at 16 and the models after it.
    SPSXRegion& SetModelRegion(const std::vector<ByteVec>& models, uint32_t format = 0x20004) {
        mImage.assign(16 + 4 * models.size(), 0);
        Fix_Patch32(mImage, 0, format);
        for (size_t m = 0; m < models.size(); ++m) {
            Fix_Patch32(mImage, 16 + 4 * m, uint32_t(mImage.size()));
            mImage.insert(mImage.end(), models[m].begin(), models[m].end());
        }
        SPSXRegion& region = PSXRegions[REGION];
        std::strcpy(region.mName, "worldtst");
        region.mUsable = 1;
        region.mpImage = mImage.data();
        region.mImageSize = uint32_t(mImage.size());
        region.mModelTable = 16;
        region.mModelCount = uint32_t(models.size());
        return region;
    }

    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name;
        return n;
    }

    CItem* mpHero = nullptr;
    bool mCheckHeap = true;
    std::unique_ptr<CTraceCapture> mCapture;
    std::vector<std::string> mLog;

private:
    std::optional<CFixHeap> mHeap;
    ByteVec mAnims;
    ByteVec mImage;
};

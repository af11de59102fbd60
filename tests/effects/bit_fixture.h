// The bit lists under test: a game heap of their own, fresh lists and display table, the quads' draws
// recorded, and every global the lists touch put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "effects/bit_internal.h"
#include "render/dcrender.h"
#include "render/pcrender.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/trace_capture.h"

// One recorded quad: its four corners and the texture and blend selected when it was handed on.
struct SRecordedQuad {
    SPCPerspVertex mV[4];
    int32_t mTexture;
    int32_t mTrans;
};

// Names the calls of the spies, in order.
inline std::vector<std::string>& BitCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// A bit of any list that notes its updates and its deletion.
class CSpyBit : public CBit {
public:
    CSpyBit(CBit** ppList, std::string name) : mppList(ppList), mName(std::move(name)) { AddToList(ppList); }
    ~CSpyBit() override {
        RemoveFromList(mppList);
        BitCalls().push_back("~" + mName);
        delete mpChild;
    }
    void Update() override {
        BitCalls().push_back(mName);
        if (mpOnUpdate) mpOnUpdate(this);
    }
    CBit** mppList;
    std::string mName;
    void (*mpOnUpdate)(CSpyBit*) = nullptr;
    CBit* mpChild = nullptr;  // an owned bit its destructor deletes
};

// The bit lists fresh on a heap the test has made, the quads' draws recorded; everything put back when it
// goes (the random sequence too), its bits deleted.
class CBitRig {
public:
    // Square console pixels, so that the draws' screen points are worked out from the projection distance
    // alone; the console's own aspect is tested apart.
    CBitRig() {
        mOldScaleX = ViewScaleX;
        mOldScaleY = ViewScaleY;
        ViewScaleX = ViewScaleY = 4096;
        mpOldTable = BitDisplayTable;
        BitDisplayTable = nullptr;
        Bit_Init();
        BitDrawTexQuad = RecordQuad;
        BitSetTexture = RecordTexture;
        Quads().clear();
        BitCalls().clear();
    }
    ~CBitRig() {
        for (CBit** pp : {&NonRenderedBitList, &TextBoxList, &FlatBitList, &Linked2EndedBitList, &PixelList,
                          &PolyLineList, &GPolyLineList, &QuadBitList, &GenPolyList, &ChunkBitList, &GlowList,
                          &GlassList, &GLineList, &SpecialDisplayList})
            while (*pp) {
                (*pp)->mProtected = 0;
                delete *pp;
            }
        Bit_DeleteDisplayTable();
        BitDisplayTable = mpOldTable;
        NumBits = 0;
        BitDrawTexQuad = PCRender_DrawTexQuad;
        BitSetTexture = PCRender_SetTexture;
        for (const uint8_t*& p : BitTextureGroups)
            p = nullptr;
        ViewScaleX = mOldScaleX;
        ViewScaleY = mOldScaleY;
    }
    CBitRig(const CBitRig&) = delete;
    CBitRig& operator=(const CBitRig&) = delete;

    static std::vector<SRecordedQuad>& Quads() {
        static std::vector<SRecordedQuad> quads;
        return quads;
    }

private:
    static inline int32_t SelectedTexture = -1, SelectedTrans = -1;
    static void RecordTexture(int32_t handle, int32_t trans) {
        SelectedTexture = handle;
        SelectedTrans = trans;
    }
    static void RecordQuad(const SPCPerspVertex& a, const SPCPerspVertex& b, const SPCPerspVertex& c,
                           const SPCPerspVertex& d) {
        Quads().push_back({{a, b, c, d}, SelectedTexture, SelectedTrans});
    }
    CBitDisplayTable* mpOldTable = nullptr;
    int32_t mOldScaleX = 0, mOldScaleY = 0;
};

class CBitTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 1 << 20;

    static std::vector<SRecordedQuad>& Quads() { return CBitRig::Quads(); }
    void SetUp() override {
        mSavedRand = RandState;
        mHeap.emplace(HEAP_SIZE);
        mRig.emplace();
        mCapture.emplace();
    }
    void TearDown() override {
        mRig.reset();
        mCapture.reset();
        mHeap.reset();
        RandState = mSavedRand;
    }

    // One unpaused frame's bit passes, as the level loop runs them.
    static void Frame() {
        Bit_UpdateAll();
        Bit_Reap();
    }
    bool Traced(const std::string& text) const { return mCapture->Saw(text); }

    std::optional<CFixHeap> mHeap;
    std::optional<CBitRig> mRig;
    std::optional<CTraceCapture> mCapture;

private:
    SRandState mSavedRand{};
};

// The Xenoform tests' world: the trigger system and the Spool manager's rig with the module's model
// files loaded, the "xenny" module, a fake floor at y = 0, a wall the line checks meet when asked, clear
// sight, sounds noted, a hero that notes the hits he takes, hook positions a test can read off, and the
// module's globals put back after each test.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "enemies/xenoform/xenoform.h"
#include "enemies/xenoform/xenoform_internal.h"
#include "hero/player.h"
#include "render/m3dutils.h"
#include "tests/fixtures/fake_world.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/world/trig_fixture.h"
#include "world/base/message.h"
#include "world/base/object_types.h"

namespace xenny_test {
constexpr int32_t U = 4096;
constexpr uint32_t PARTS = 16;
constexpr uint32_t ANIMS = 53;  // anims 0 to 52
constexpr uint32_t EMPTY_ANIM = 38;  // the one anim of zero frames

// A file of `parts` one-quad models, one item a model, model 1 with `model1Vertices` vertices, a part
// hierarchy under part 0 and `anims` stored anims of four frames (EMPTY_ANIM of none).
inline ByteVec ModelFile(uint32_t parts, uint32_t model1Vertices, uint32_t anims, uint32_t checksumBase) {
    SPsxFile f;
    for (uint32_t i = 0; i < parts; ++i) {
        SPsxModel m = Spool_QuadModel();
        m.word26 = -1;  // no next model: each model is a part of its own
        if (i == 1) {
            m.vertices.resize(model1Vertices, SPsxVertex{10, 20, 30, 0});
            m.normals.assign(model1Vertices, SPsxVertex{0, -4096, 0, 0});
        }
        f.models.push_back(Psx_WriteModel(m));
        f.modelChecksums.push_back(checksumBase + i);
        f.items.push_back(SPsxItem{.model = uint16_t(i)});
    }
    std::vector<SPsxTransformAnim> table;
    for (uint32_t a = 0; a < anims; ++a) {
        const uint32_t frames = a == EMPTY_ANIM ? 0 : 4;
        table.push_back(SPsxTransformAnim{frames, std::vector<SPsxAnimTransform>(frames * parts)});
    }
    Spool_AddTexture(f, checksumBase + 0xFF);
    std::vector<uint16_t> parents(parts, 0);
    f.chunks = {{42, PsxAnim_WriteTransformTable(table)}, {PSX_CHUNK_HIER, PsxAnim_WriteHierarchy(parents)}};
    return Psx_WriteFile(f);
}

// The creature's hooks: five points, on parts 1, 3, 5, 7 and 9, each 10 units up from the part.
inline const std::vector<uint8_t>& HookTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<SPsxHook> hooks;
        for (uint16_t part : {1, 3, 5, 7, 9})
            hooks.push_back(SPsxHook{0, -10, 0, part});
        return PsxAnim_WriteHookTable(hooks);
    }();
    return table;
}

// The hero, noting each hit it takes as "CPlayer::Hit(flags,kind,damage)".
class CNotingHero : public CPlayer {
public:
    int32_t Hit(HITINFO* pHit) override {
        Stub_RecordCall("CPlayer::Hit", {pHit->mFlags, pHit->mKind, pHit->mDamage});
        return 1;
    }
};

// An item that notes the hits it takes.
class CHitNoter : public CItem {
public:
    explicit CHitNoter(CItem** ppList) { AddToList(ppList); }
    int32_t Hit(HITINFO* pHit) override {
        mHits.push_back(*pHit);
        return 1;
    }
    std::vector<HITINFO> mHits;
};
}  // namespace xenny_test

class XennyTest : public CTrigTest {
protected:
    void SetUp() override {
        CTrigTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(51);
        mSaved = {XennySlotsUsed, XennyCount, XennySectors, XennySaidLines, XenBurnCount, GameTicks.load()};
        for (int32_t i = 0; i < XENNY_SLOTS; ++i)
            mSavedSlots[i] = XennySlots[i];
        XennySlotsUsed = 0;
        XennyCount = 0;
        XennySectors = 0;
        XennySaidLines = 0;
        XenBurnCount = 0;
        using namespace xenny_test;
        Mount({{"xenbi_02.psx", ModelFile(PARTS, 12, ANIMS, 0x5E000000u)},
               {"xen_gen.psx", ModelFile(1, 4, 1, 0x5E100000u)},
               {"xen_base.psx", ModelFile(1, 4, 1, 0x5E200000u)},
               {"xenblob.psx", ModelFile(1, 4, 1, 0x5E300000u)},
               {"fire.psx", ModelFile(1, 4, 1, 0x5E400000u)},
               {"xenbad.psx", ModelFile(3, 4, 40, 0x5E500000u)}});
        for (const char* pName : {"xenbi_02", "xen_gen", "xen_base", "xenblob", "fire", "xenbad"})
        {
            const int32_t region = Spool_PSX(pName, 0);
            ASSERT_GE(region, 0) << pName;
            Spool_SetResident(region, true);  // the trigger files the tests load keep them
        }
        mWorld.mFloorY = 0;
        mFake.emplace(&mWorld, CFakeWorld::FAKE_FLOOR | CFakeWorld::FAKE_SIGHT | CFakeWorld::FAKE_LINES |
                                   CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_FRAMES | CFakeWorld::FAKE_LEVEL_FRAMES);
        // A hook's place: its part's number of units along x from the item, then the hook's offset.
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
            *pOut = pSuper->mPos + CVector(int32_t(pHook->mPart) << 12, 0, 0) +
                    CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) * 4096;
        };
        Module_Load("xenny", 1);
        mpHero = new xenny_test::CNotingHero();
        mpHero->mHealth = 100;
        mpHero->mPos = CVector(0, -100 * 4096, 5000 * 4096);
    }
    void TearDown() override {
        Stub_StopRecording();
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        mFake.reset();
        XennySlotsUsed = mSaved.mUsed;
        XennyCount = mSaved.mCount;
        XennySectors = mSaved.mSectors;
        XennySaidLines = mSaved.mSaid;
        XenBurnCount = mSaved.mBurn;
        GameTicks = mSaved.mTicks;
        for (int32_t i = 0; i < XENNY_SLOTS; ++i)
            XennySlots[i] = mSavedSlots[i];
        CTrigTest::TearDown();
    }

    // A file whose node 0 is a plain point and whose later nodes are the ones given; loads it.
    bool LoadNodes(std::vector<TrgNode> nodes) {
        STrgFile f;
        nodes.insert(nodes.begin(), Trg_Point({}, {0, 0, 0}));
        f.mNodes = nodes;
        return Load(f);
    }
    // A Xenoform node's data after its position: the rotation, then the script words.
    static ByteVec XennyData(const std::string& script = "C_END", int16_t yaw = 0) {
        CScriptAsm a;
        a.Word(0).Word(uint16_t(yaw)).Word(0);
        a.Words(script);
        const std::span<const uint8_t> d = a.Data();
        return ByteVec(d.begin(), d.end());
    }
    static TrgNode XennyNode(TrgPos pos, const std::string& script = "C_END", const TrgLinks& links = {}) {
        return Trg_Object(XENOFORM, links, {OBJFLAG_CREATE_AT_LOAD, OBJFLAG_ACTIVE}, pos, XennyData(script));
    }
    static TrgNode PunchNode(TrgPos pos, const std::string& script = "C_END", const TrgLinks& links = {}) {
        return Trg_Object(PUNCHOB, links, {OBJFLAG_CREATE_AT_LOAD, OBJFLAG_ACTIVE}, pos, XennyData(script));
    }
    // The Xenoforms of BaddyList, oldest first.
    static std::vector<CXenny*> Xennies() {
        std::vector<CXenny*> out;
        for (CItem* p = BaddyList; p; p = p->Next())
            if (p->mType == XENOFORM) out.insert(out.begin(), static_cast<CXenny*>(p));
        return out;
    }
    // A placed Xenoform at the point (whole units), made through the module from a node of a fresh file.
    CXenny* Make(TrgPos pos = {0, -100, 0}, const std::string& script = "C_END") {
        if (!LoadNodes({XennyNode(pos, script)})) return nullptr;
        std::vector<CXenny*> all = Xennies();
        if (all.empty()) return nullptr;
        all.back()->mFrames = 1;
        return all.back();
    }
    // One frame of the creature: the level's update count on by one first.
    static void Frame(CXenny* p, int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            ++FakeWorld->mLevelFrameCount;
            ++FakeWorld->mFrameCount;
            p->mFrames = 1;
            p->Update();
        }
    }
    template <typename T>
    static int32_t CountBits(CBit* pList) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            n += dynamic_cast<T*>(p) != nullptr && !p->mDead;
        return n;
    }
    template <typename T>
    static T* FirstBit(CBit* pList) {
        for (CBit* p = pList; p; p = p->mpNext)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }
    template <typename T>
    static int32_t CountItems(CItem* pList) {
        int32_t n = 0;
        for (CItem* p = pList; p; p = p->Next())
            n += dynamic_cast<T*>(p) != nullptr;
        return n;
    }
    static size_t Count(const std::string& name) {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == name || c.rfind(name + "(", 0) == 0;
        return n;
    }
    std::vector<uint16_t> Sounds() const {
        std::vector<uint16_t> ids;
        for (const auto& s : mWorld.mPositional)
            ids.push_back(s.first);
        return ids;
    }
    static void UpdateBits() {
        Bit_UpdateAll();
        Bit_Reap();
    }

    struct {
        uint32_t mUsed;
        int32_t mCount;
        uint32_t mSectors, mSaid;
        int32_t mBurn;
        uint32_t mTicks;
    } mSaved{};
    CVector mSavedSlots[XENNY_SLOTS];
    SFakeWorld mWorld;
    std::optional<CFakeWorld> mFake;
    CPlayer* mpHero = nullptr;
};

// The hostage and civilian tests' world: the baddy world with sounds and line checks, the "hostage",
// "hostagef" and "grimsby" models (parts 0-15, anims 0-25 of 10 frames), a stand-in tailed boss that
// keeps the messages it is sent and answers whether it holds the civilian, a stand-in "vespator" module
// whose user function 1 names what the boss holds, the HUD's boss-bar calls noted, and a loaded route
// of trigger nodes when a test writes one.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bosses/bosses.h"
#include "core/modules/module.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/enemies.h"
#include "enemies/hostage/hostage.h"
#include "enemies/hostage/hostage_internal.h"
#include "render/spool.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/world/baddy_fixture.h"
#include "world/base/message.h"
#include "world/base/object_types.h"
#include "world/front_calls.h"
#include "world/hud_state.h"
#include "world/trig.h"

// The tailed boss as the civilian sees it: it holds whatever the test says.
class CFakeVespator : public CVespator {
public:
    CFakeVespator() {
        mType = VESPATOR;
        mItemFlags |= ITEMFLAG_BADDY;
        AddToList(&BaddyList);
    }
    bool IsHolding() override { return mHolding; }
    void Update() override {}
    bool mHolding = false;
    CItem* mpHeld = nullptr;  // what its user function 1 answers
};

class HostageWorldTest : public BaddyWorldTest {
protected:
    static constexpr int32_t U = 4096;
    static constexpr int32_t NODE = 7;
    static constexpr int32_t HOSTAGE_REGION = 7, HOSTAGEF_REGION = 8, GRIMSBY_REGION = 9, SMALL_REGION = 10;

    void SetUp() override {
        BaddyWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (int32_t i = 0; i <= 25; ++i)
            anims.push_back(SPsxTransformAnim{10, std::vector<SPsxAnimTransform>(10 * 16)});
        mAnims = PsxAnim_WriteTransformTable(anims);
        for (const auto& [region, pName, parts] :
             {std::tuple{HOSTAGE_REGION, "hostage", 16}, std::tuple{HOSTAGEF_REGION, "hostagef", 16},
              std::tuple{GRIMSBY_REGION, "grimsby", 16}}) {
            SPSXRegion& r = PSXRegions[region];
            r = SPSXRegion{};
            std::strcpy(r.mName, pName);
            r.mUsable = 1;
            r.mHasAnims = 1;
            r.mAnims = std::span<uint8_t>(mAnims);
            r.mAnimType = 42;
            r.mPartCount = uint16_t(parts);
        }
        mFakeMore.emplace(&mWorld, CFakeWorld::FAKE_SOUNDS | CFakeWorld::FAKE_LINES);
        mSaved = {Difficulty, GameTicks.load(), TickCount.load(), FrontCalls, LoadedModules, TrigFlow.mpEndCode};
        Difficulty = 2;
        GameTicks = 10000;
        TickCount = 10000;
        Rand_Seed(1234);
        FrontCalls.mpSetBoss = [](CItem* p, int32_t type, const SPanelBossView&) { Bars.push_back({p, type}); };
        FrontCalls.mpClearBoss = [] { ++Clears; };
        Bars.clear();
        Clears = 0;
        TrigFlow.mpEndCode = &mEndCode;
        mpHero->mPos = CVector(0, -100 * U, 5000 * U);
        Stub_StartRecording();
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        Trig_FreeTriggerFile();
        Difficulty = mSaved.mDifficulty;
        GameTicks = mSaved.mTicks;
        TickCount = mSaved.mTickCount;
        FrontCalls = mSaved.mFront;
        LoadedModules = mSaved.mpModules;
        TrigFlow.mpEndCode = mSaved.mpEndCode;
        mFakeMore.reset();
        for (int32_t r : {HOSTAGE_REGION, HOSTAGEF_REGION, GRIMSBY_REGION})
            PSXRegions[r] = SPSXRegion{};
        BaddyWorldTest::TearDown();
    }

    // Position and rotation (whole units), then the script words.
    static CScriptAsm ObjectData(const CVector& pos, const std::string& script = "C_END") {
        CScriptAsm data;
        data.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        data.Word(0).Word(0).Word(0);
        data.Words(script);
        return data;
    }
    // The object data of the node: from the fake world's nodes (kind and flag words first), or from the
    // loaded trigger file, where the data follows the flag bytes at the next 4-byte boundary.
    const uint8_t* NodeObjectData(int32_t node, const CVector& pos) {
        if (!TrigFile) {
            CScriptAsm n;
            n.Word(1).Word(0);
            n.Bytes(ObjectData(pos).Data());
            mWorld.mNodes[node] = n;
            return mWorld.mNodes[node].Data().data() + 4;
        }
        const std::span<const uint8_t> data = Trig_GetNodeData(node);
        const size_t links = size_t(data[4] | data[5] << 8);
        size_t at = 6 + 2 * links;
        while (at < data.size() && data[at] != 0xFF)
            ++at;
        ++at;
        while ((reinterpret_cast<uintptr_t>(data.data()) + at) & 3)
            ++at;
        return data.data() + at;
    }
    CHostage* MakeHostage(int32_t type, const CVector& pos = CVector(0, -100, 0), int32_t node = NODE) {
        STrigCreateRecord record{NodeObjectData(node, pos), uint16_t(node), int16_t(type)};
        CItem* pOut = reinterpret_cast<CItem*>(1);
        Hostage_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        if (pOut) Hostage_SetType(pOut, type);
        auto* p = static_cast<CHostage*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    CGrimsby* MakeGrimsby(const CVector& pos = CVector(0, -100, 0), int32_t node = NODE) {
        STrigCreateRecord record{NodeObjectData(node, pos), uint16_t(node), int16_t(ORVIL)};
        CItem* pOut = reinterpret_cast<CItem*>(1);
        Grimsby_Create(reinterpret_cast<intptr_t>(&record), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CGrimsby*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    // An object node of the type with its links, at the position (whole units): rotation 0, empty script.
    static TrgNode ObjectNode(int16_t type, const TrgLinks& links, TrgPos pos) {
        ByteVec data;
        for (int i = 0; i < 3; ++i)
            Fix_PutU16(data, 0);
        const CScriptAsm script("C_END");
        const std::span<const uint8_t> end = script.Data();
        data.insert(data.end(), end.begin(), end.end());
        return Trg_Object(type, links, {}, pos, data);
    }
    // A thug as the hostages see one: a baddy of its type.
    CBaddy* MakeThug(const CVector& pos) {
        CBaddy* p = MakeBaddy(pos);
        p->mType = THUG;
        p->mItemFlags |= CItem::ITEMFLAG_BADDY;
        return p;
    }
    CFakeVespator* MakeBoss(const CVector& pos) {
        auto* p = new CFakeVespator();
        p->mPos = pos;
        mpBoss = p;
        return p;
    }
    // The stand-in "vespator" module: user function 1 stores what the boss of its record holds.
    void LoadFakeBossModule() {
        mBossModule = SCodeModule{};
        mBossModule.mCrc = Utils_StringCrc("vespator");
        mBossModule.mpUser[1] = [](intptr_t a, intptr_t b) -> intptr_t {
            auto* pBoss = *reinterpret_cast<CFakeVespator* const*>(a);
            *reinterpret_cast<CItem**>(b) = pBoss ? pBoss->mpHeld : nullptr;
            return 0;
        };
        mBossModule.mpNext = LoadedModules;
        LoadedModules = &mBossModule;
    }
    // The trigger file of the test's nodes, read by the node-data service too.
    void LoadNodes(const std::vector<TrgNode>& nodes) {
        STrgFile f;
        f.mNodes = nodes;
        for (int32_t r : {HOSTAGE_REGION, HOSTAGEF_REGION, GRIMSBY_REGION})
            PSXRegions[r].mResident = 1;
        const bool loaded = Trig_LoadTriggerImage("route.trg", Trg_WriteFile(f));
        for (int32_t r : {HOSTAGE_REGION, HOSTAGEF_REGION, GRIMSBY_REGION})
            PSXRegions[r].mResident = 0;
        ASSERT_TRUE(loaded);
        WorldServices.mpNodeData = Trig_GetNodeData;
    }
    // A manipulable object standing for the node.
    static CItem* MakeProp(int32_t node, const CVector& pos) {
        auto* p = new CItem();
        p->mType = MANIPOB;
        p->mNode = uint16_t(node);
        p->mPos = pos;
        p->AddToList(&EnvironmentalObjectList);
        return p;
    }
    static int32_t Messages(CBaddy* p, int32_t type) {
        int32_t n = 0;
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            n += m->mType == type;
        return n;
    }
    static CMessage* FindMessage(CBaddy* p, int32_t type) {
        for (CMessage* m = p->mpMessages; m; m = m->mpNext)
            if (m->mType == type) return m;
        return nullptr;
    }
    std::vector<uint16_t> Sounds() const {
        std::vector<uint16_t> ids;
        for (const auto& s : mWorld.mPositional)
            ids.push_back(s.first);
        return ids;
    }
    // One update of one frame, the animation stepped first as the item list does.
    static void Step(CBaddy* p, int32_t updates = 1) {
        for (int32_t i = 0; i < updates; ++i) {
            p->mFrames = 1;
            p->StepAnim();
            p->Update();
        }
    }
    // Updates until the anim in hand has ended (at most a limit).
    static void Finish(CBaddy* p) {
        for (int32_t i = 0; i < 40 && !p->mAnimDone; ++i)
            Step(p);
    }

    struct SBar {
        CItem* mpItem;
        int32_t mType;
    };
    static inline std::vector<SBar> Bars;
    static inline int32_t Clears = 0;
    struct {
        int32_t mDifficulty;
        uint32_t mTicks;
        uint32_t mTickCount;
        SFrontCalls mFront;
        SCodeModule* mpModules;
        int32_t* mpEndCode;
    } mSaved{};
    std::optional<CFakeWorld> mFakeMore;
    std::vector<uint8_t> mAnims;
    SCodeModule mBossModule{};
    CFakeVespator* mpBoss = nullptr;
    int32_t mEndCode = 0;
};

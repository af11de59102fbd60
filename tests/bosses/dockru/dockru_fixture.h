// The tentacled scientist's world: the boss world with a "dockru" model of animations 0-42 (60 frames
// each), hook positions of his 46 parts that a test places, a node with one link and an entrance list,
// the arena's four switches, and everything the boss changes put back afterwards.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bosses/dockru/dockru.h"
#include "bosses/dockru/dockru_internal.h"
#include "core/sound/speech.h"
#include "core/system/play_flags.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "render/m3dutils.h"
#include "tests/bosses/bront/bront_fixture.h"
#include "world/objects/switch.h"
#include "world/script.h"

class DocKruTest : public BossWorldTest {
protected:
    static constexpr int32_t DOCKRU_REGION = 9;
    static constexpr int32_t DOCKRU_PARTS = 46;
    static constexpr int32_t LINK = 3;
    static constexpr size_t DATA_AT = 12;  // kind, type, pad, one link, the flags' end, aligned

    void SetUp() override {
        BossWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 42; ++i)
            anims.push_back(SPsxTransformAnim{60, std::vector<SPsxAnimTransform>(60)});
        mDocAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[DOCKRU_REGION];
        r = SPSXRegion{};
        std::strcpy(r.mName, "dockru");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mDocAnims);
        r.mAnimType = 42;
        Hooks = {};
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
            *pOut = pSuper->mPos + (Hooks[pHook->mPart % DOCKRU_PARTS] << 12);
        };
        mDocSaved = {ElsewhenContest, CutSceneSkipRequest, NumTrigNodes, ObjFileRegion, SpeechPlaying.load(),
                     ArmCollSettings};
        ElsewhenContest = 0;
        CutSceneSkipRequest = 0;
        ObjFileRegion = -1;
        SpeechPlaying = 0;
        Rand_Seed(57);
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        EXPECT_FALSE(mCapture->Saw("Invalid pointer")) << "every block goes back as it came";
        ElsewhenContest = mDocSaved.mContest;
        CutSceneSkipRequest = mDocSaved.mSkip;
        NumTrigNodes = mDocSaved.mNodes;
        ObjFileRegion = mDocSaved.mObjRegion;
        SpeechPlaying = mDocSaved.mSpeech;
        ArmCollSettings = mDocSaved.mSettings;
        PSXRegions[DOCKRU_REGION] = SPSXRegion{};
        BossWorldTest::TearDown();
    }

    // An object node of type 308 with its links, position (whole units), rotation and command words.
    static CScriptAsm ObjectNode(const CVector& pos, const std::vector<uint16_t>& links,
                                 const std::vector<uint16_t>& words) {
        CScriptAsm n;
        n.Word(1).Word(308).Word(0).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            n.Word(l);
        const uint8_t end = 0xFF;
        n.Bytes({&end, 1});
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        n.Word(0).Word(0).Word(0);
        for (uint16_t w : words)
            n.Word(w);
        return n;
    }
    // A point node (kind 3) at a position in whole units.
    static CScriptAsm PointNode(const CVector& pos, const std::vector<uint16_t>& links = {}) {
        CScriptAsm n;
        n.Word(3).Word(uint16_t(links.size()));
        for (uint16_t l : links)
            n.Word(l);
        n.Long(uint32_t(pos.x)).Long(uint32_t(pos.y)).Long(uint32_t(pos.z));
        return n;
    }
    CDocKru* MakeDoc(const std::vector<uint16_t>& list = {0xFFFF, 255}, const CVector& pos = CVector(0, -500, 0),
                     std::vector<uint16_t> links = {LINK}) {
        mWorld.mNodes[NODE] = ObjectNode(pos, links, list);
        const std::span<const uint8_t> data = mWorld.mNodes[NODE].Data();
        mRecord = STrigCreateRecord{data.data() + DATA_AT, uint16_t(NODE), int16_t(DOCKRU)};
        CBaddy* pOut = reinterpret_cast<CBaddy*>(1);
        Kru_Create(reinterpret_cast<intptr_t>(&mRecord), reinterpret_cast<intptr_t>(&pOut));
        auto* p = static_cast<CDocKru*>(pOut);
        if (p) p->mFrames = 1;
        return p;
    }
    // Switches in ControlBaddyList, up; the list runs newest first, so they are made last to first.
    std::vector<CSwitch*> MakeSwitches(int32_t n) {
        std::vector<CSwitch*> made(static_cast<size_t>(n));
        for (int32_t i = n - 1; i >= 0; --i) {
            made[size_t(i)] = new CSwitch(nullptr, CItem::NO_NODE);
            made[size_t(i)]->mState = CSwitch::UP;
        }
        mCapture->Clear();
        return made;
    }
    // One frame of the boss with the frames elapsed.
    static void Frame(CDocKru* p, int32_t frames = 1) {
        p->mFrames = frames;
        p->Update();
    }
    // The animation as it stands at a frame, still running or just ended.
    static void Pose(CDocKru* p, int32_t anim, int32_t frame, bool ended = false) {
        p->mAnim = uint16_t(anim);
        p->mFrame = int16_t(frame);
        p->mAnimDone = ended ? 1 : 0;
    }
    size_t Hits(int32_t damage) const {
        return Count("CPlayer::Hit(12,20," + std::to_string(damage) + ")");
    }

    static inline std::array<CVector, DOCKRU_PARTS> Hooks{};  // whole units from the boss
    std::vector<uint8_t> mDocAnims;
    struct {
        uint8_t mContest, mSkip;
        uint16_t mNodes;
        int8_t mObjRegion;
        uint8_t mSpeech;
        SArmCollSettings mSettings;
    } mDocSaved{};
};

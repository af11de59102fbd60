// The black xenoform's attack tests' world: the boss's world with the lift (animation 35) 60 frames long,
// a hero model with animations 0-199 of 10 frames, hook points a test places relative to their
// superitem (the boss's hand 14 carried by its arm records' offsets), and an arena whose walls stand at
// set distances along set yaws.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>

#include "bosses/vrask/vrask_internal.h"
#include "core/system/play_flags.h"
#include "effects/bit.h"
#include "render/dcrender.h"
#include "tests/bosses/vrask/vrask_fixture.h"
#include "world/base/message.h"

class VraskAttackTest : public VraskWorldTest {
protected:
    static constexpr int32_t HERO_REGION = 9;

    void SetUp() override {
        VraskWorldTest::SetUp();
        std::vector<SPsxTransformAnim> anims;
        for (uint32_t i = 0; i <= 41; ++i) {
            const uint32_t n = i == 35 ? 60 : 30;
            anims.push_back(SPsxTransformAnim{n, std::vector<SPsxAnimTransform>(n)});
        }
        mAnims = PsxAnim_WriteTransformTable(anims);
        PSXRegions[REGION].mAnims = std::span<uint8_t>(mAnims);
        PSXRegions[REGION2].mAnims = std::span<uint8_t>(mAnims);
        PSXRegions[REGION].mPartCount = PSXRegions[REGION2].mPartCount = 21;
        std::vector<SPsxTransformAnim> heroAnims;
        for (uint32_t i = 0; i < 200; ++i)
            heroAnims.push_back(SPsxTransformAnim{10, std::vector<SPsxAnimTransform>(10)});
        mHeroAnims = PsxAnim_WriteTransformTable(heroAnims);
        HeroRegion();
        mpHero->mRegion = HERO_REGION;
        mpHero->mState = 1;
        mpHero->mAnimSpeed = 0x20000;
        for (CVector& v : Hooks)
            v = CVector();
        Walls.clear();
        WorldServices.mpHookPosition = [](CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
            CVector at = pSuper->mPos + Hooks[pHook->mPart & 31] +
                         (CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) << 12);
            if (pSuper->mType == VRASK && pHook->mPart == 14 && pSuper->mpParts && pSuper->mPartCount > 17) {
                const CSVector& o = pSuper->mpParts[17].mOffset;
                at += CVector(o.x / 8, o.y / 8, o.z / 8) << 12;
            }
            *pOut = at;
        };
        WorldServices.mpCheckLine = [](SLineCheck* pCheck, int32_t) {
            CSVector a;
            Math_AnglesToPoint(a, pCheck->mStart, pCheck->mEnd);
            // The wall of the yaw the line runs along, to within the rounding of its angle.
            const auto it = std::find_if(Walls.begin(), Walls.end(), [&](const auto& w) {
                return std::abs(((w.first - a.y + 2048) & 4095) - 2048) <= 4;
            });
            if (it == Walls.end() || it->second >= Vec_Distance(pCheck->mStart, pCheck->mEnd)) return 0;
            CVector along;
            Vec_FromAngles(along, it->second, CSVector(0, int16_t(it->first & 4095), 0));
            pCheck->mHitPoint = pCheck->mStart + along;
            return 1;
        };
        mSavedContest = ElsewhenContest;
        ElsewhenContest = 0;
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        ElsewhenContest = mSavedContest;
        PSXRegions[HERO_REGION] = SPSXRegion{};
        VraskWorldTest::TearDown();
    }

    // Put again after each trigger file's load, which clears the regions it does not keep.
    void HeroRegion() {
        SPSXRegion& h = PSXRegions[HERO_REGION];
        h = SPSXRegion{};
        std::strcpy(h.mName, "hero");
        h.mUsable = 1;
        h.mHasAnims = 1;
        h.mAnims = std::span<uint8_t>(mHeroAnims);
        h.mAnimType = 42;
    }
    // A fought boss at the origin facing yaw 0, stepping a frame of its animations an update, its list over, waiting for the state a test gives it.
    CVrask* Fighter() {
        Load({-1, 255});
        HeroRegion();
        CVrask* p = Make("l5a2_t");
        if (!p) return nullptr;
        p->mAnimSpeed = 0x20000;  // one frame an update
        Step(p, 2);
        p->mReact = 0;
        p->mFlags &= ~CBody::BODYFLAG_HIDDEN;
        p->mPos = CVector();
        p->mAngles = CSVector();
        p->mSpin = CSVector();
        p->mSpinAccel = CSVector();
        p->mEngageTick = GameTicks.load();
        mWorld.mPositional.clear();
        mWorld.mSpeech.clear();
        Stub_StartRecording();
        return p;
    }
    // whole units along yaw from the origin
    static CVector Along(int32_t yaw, int32_t units, int32_t y = 0) {
        CVector v;
        Vec_FromAngles(v, units, CSVector(0, int16_t(yaw & 4095), 0));
        v.y = y << 12;
        return v;
    }
    // The hero's frame: his animation steps and, while the boss lends him one, he runs its hold.
    void HeroFrame() {
        mpHero->mFrames = 1;
        mpHero->StepAnim();
        if (mpHero->mpUpdateState == &CPlayer::RunLentState) mpHero->RunLentState();
    }
    void Both(CVrask* p, int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            Step(p);
            HeroFrame();
        }
    }
    bool HeroHeld() const { return mpHero->mpUpdateState == &CPlayer::RunLentState; }
    bool HeroOwn() const { return mpHero->mpUpdateState == &CPlayer::UpdateStates && !mpHero->mpLentState; }
    static CVraskBits* Bits(CVrask* p) { return static_cast<CVraskBits*>(Mem_GetHandlePtr(p->mhBits)); }
    size_t Hits(const std::string& text) const {
        size_t n = 0;
        for (const std::string& c : Stub_Log())
            n += c == "CPlayer::Hit(" + text + ")";
        return n;
    }
    bool Played(uint16_t id) const {
        for (const auto& s : mWorld.mPositional)
            if (s.first == id) return true;
        return false;
    }
    template <typename T>
    static int32_t CountBits(CBit* pList) {
        int32_t n = 0;
        for (CBit* b = pList; b; b = b->mpNext)
            n += dynamic_cast<T*>(b) != nullptr && !b->mDead;
        return n;
    }
    // The grab's lunge caught the hero: he stands 50 units from the hold point in front of the boss.
    CVrask* Caught() {
        CVrask* p = Fighter();
        if (!p) return nullptr;
        mpHero->mState = 1;
        mpHero->mVel = CVector();
        mpHero->mPos = Along(0, 200);
        Hooks[14] = Hooks[11] = Along(0, 150);
        p->SetState(VRASK_GRAB);
        for (int32_t i = 0; i < 20 && p->mSubState != 4; ++i)
            Both(p);
        return p;
    }

    std::vector<uint8_t> mHeroAnims;
    uint8_t mSavedContest = 0;
    static inline CVector Hooks[32] = {};
    static inline std::map<int32_t, int32_t> Walls;  // yaw -> whole units to the wall
};

// The hero's posed model and what rides on it: the part list from his model file, the hooks through the
// posed hierarchy, the head that turns to what he looks at, the object in his hands, the embers of
// fire-coated fists and the clear colour the danger sense puts back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/hero/hero_fixture.h"
#include "world/baddy.h"
#include "world/trig.h"

namespace {
class CHeroPoseTest : public CHeroTest {
protected:
    void TearDown() override {
        PSXRegions[HERO_REGION].mHierarchy = {};
        CHeroTest::TearDown();
    }
    // Right hand at hook 0, left at 1, feet at 5 and 6, the head at 8: all on the one part.
    CPlayer* MakeRiggedHero() {
        SetLevel();
        SetHeroHooks(
            {{640, 0, 0, 0}, {-392, 0, 0, 0}, {}, {}, {}, {0, 0, 800, 0}, {0, 0, -488, 0}, {}, {0, -1200, 0, 0}});
        return MakeHero(CVector(-500 * U, -96 * U, 0));
    }
    static CVector Hook(CPlayer* p, int32_t hook) {
        CVector at;
        M3dUtils_GetHookPosition(&at, p, hook);
        return at;
    }
};

uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST_F(CHeroPoseTest, HisOwnFramePosesTheHierarchySoTheShadowReachesHisHandsAndFeet) {
    CPlayer* p = MakeRiggedHero();
    new CCamera(p);
    Frame(p, {}, 0);
    Frame(p, {}, 2);
    EXPECT_EQ(p->mpHierarchy, p->mPartList);
    ASSERT_NE(p->mpTransforms, nullptr);
    ASSERT_NE(p->mpShadowQuad, nullptr);
    const CQuadBit& q = *p->mpShadowQuad;
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
    for (const CVector& v : {q.mPos, q.mCorner[0], q.mCorner[1], q.mCorner[2]}) {
        minX = std::min(minX, (v.x - p->mPos.x) / U);
        maxX = std::max(maxX, (v.x - p->mPos.x) / U);
        minZ = std::min(minZ, (v.z - p->mPos.z) / U);
        maxZ = std::max(maxZ, (v.z - p->mPos.z) / U);
    }
    // Not the least shadow of 16 units: 40 and 24 to the sides, 50 and 30 ahead and behind.
    EXPECT_EQ(std::max(-minX, maxX), 40);
    EXPECT_EQ(std::min(-minX, maxX), 24);
    EXPECT_EQ(std::max(-minZ, maxZ), 50);
    EXPECT_EQ(std::min(-minZ, maxZ), 30);
    // The hands hang off the posed part where the hook table puts them.
    EXPECT_EQ(std::abs(Hook(p, 0).x - p->mPos.x) / U, 40);
}

TEST_F(CHeroPoseTest, ThePartListPutsEveryParentBeforeItsChildren) {
    CPlayer* p = MakeRiggedHero();
    // Part 2 is the root; 0 hangs from 2 and 1 from 0; part 3 names a parent past the model (a root of
    // its own); 4 and 5 name each other and reach no root.
    std::vector<uint8_t> hier;
    for (uint16_t parent : {2, 0, 2, 9, 5, 4}) {
        hier.push_back(uint8_t(parent));
        hier.push_back(uint8_t(parent >> 8));
    }
    PSXRegions[HERO_REGION].mPartCount = 6;
    PSXRegions[HERO_REGION].mHierarchy = std::span<uint8_t>(hier);
    ASSERT_TRUE(p->BuildPartList());
    EXPECT_EQ(U16At(p->mPartList + 2), 6);
    const uint16_t want[6][2] = {{2, 2}, {3, 3}, {0, 2}, {1, 0}, {4, 4}, {5, 5}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* pRecord = p->mPartList + 4 + 12 * i;
        EXPECT_EQ(U16At(pRecord), want[i][0]);
        EXPECT_EQ(U16At(pRecord + 2), want[i][1]);
    }
    PSXRegions[HERO_REGION].mPartCount = 1;
    delete p;
}

TEST_F(CHeroPoseTest, ANewModelGetsAPartListOfItsOwn) {
    CPlayer* p = MakeRiggedHero();
    Frame(p, {}, 0);
    ASSERT_EQ(p->mPartCount, 1u);
    // The costume's model: two parts, the second hanging from the first.
    constexpr int OTHER_REGION = 10;
    std::vector<SPsxTransformAnim> anims(MAX_ANIMS);
    for (SPsxTransformAnim& a : anims) {
        a.frameWord = ANIM_FRAMES;
        a.transforms.assign(2 * ANIM_FRAMES, SPsxAnimTransform{});
    }
    std::vector<uint8_t> animBytes = PsxAnim_WriteTransformTable(anims);
    std::vector<uint8_t> hier = {0, 0, 0, 0};
    SPSXRegion& r = PSXRegions[OTHER_REGION];
    std::strcpy(r.mName, "vantor2");
    r.mUsable = r.mHasAnims = 1;
    r.mAnims = std::span<uint8_t>(animBytes);
    r.mAnimType = 42;
    r.mItemCount = 2;
    r.mPartCount = 2;
    r.mHierarchy = std::span<uint8_t>(hier);
    r.mpHookTable = PSXRegions[HERO_REGION].mpHookTable;
    p->mRegion = OTHER_REGION;
    Frame(p, {}, 2);
    EXPECT_EQ(p->mpHierarchy, p->mPartList);
    EXPECT_EQ(p->mPartCount, 2u);
    EXPECT_EQ(U16At(p->mPartList + 2), 2);
    EXPECT_EQ(U16At(p->mPartList + 4 + 12 + 2), 0);  // part 1's parent
    p->mRegion = HERO_REGION;
    delete p;
    r = SPSXRegion{};
}

TEST_F(CHeroPoseTest, TheHeadTurnsTowardHisTargetAtMost64AFrameWithinItsReach) {
    // His target must be a baddy in his 45-degree cone, so the points past the neck's reach are look nodes:
    // he stands at (-500, -96, 0) with his head 75 above.
    PSXRegions[HERO_REGION].mResident = 1;
    STrgFile f;
    f.mNodes = {Trg_Point({}, {0, 0, 0}), Trg_Point({}, {300, -171, 0}), Trg_Point({}, {-1300, -171, 0}),
                Trg_Point({}, {-500, -2596, 800}), Trg_Point({}, {-500, 2404, 800})};
    ASSERT_TRUE(Trig_LoadTriggerImage("look.trg", Trg_WriteFile(f)));
    CPlayer* p = MakeRiggedHero();
    auto* pTarget = new CBaddy;
    pTarget->mHealth = 100;
    pTarget->AddToList(&BaddyList);
    Frame(p, {}, 0);
    struct SRow {
        const char* what;
        uint8_t look;
        uint8_t node;    // the look node, or 0 for the target
        CVector offset;  // of the target from the hero, whole units
        int16_t yaw;     // the head's yaw target
        int16_t pitch;
    } rows[] = {
        // He faces +z: ahead is no turn; 600 aside at 800 ahead is 419 round; the side is beyond the
        // neck's 512, so is straight up.
        {"ahead", 1, 0, CVector(0, -75, 800), 0, 0},
        {"ahead to his left", 1, 0, CVector(600, -75, 800), 419, 0},
        {"ahead to his right", 1, 0, CVector(-600, -75, 800), 4096 - 419, 0},
        {"to his left", 1, 1, CVector(0, -75, 800), 512, 0},
        {"to his right", 1, 2, CVector(0, -75, 800), 3584, 0},
        {"above", 1, 3, CVector(0, -75, 800), 0, 3328},
        {"below", 1, 4, CVector(0, -75, 800), 0, 768},
        {"without head look", 0, 0, CVector(-600, -75, 800), 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        p->mHeadLook = row.look;
        p->mLookNode = row.node;
        pTarget->mPos = p->mPos + row.offset * U;
        SPoseRecord* pHead = p->PartRecord(0);
        ASSERT_NE(pHead, nullptr);
        for (int32_t t = 0; t < 40; ++t) {
            const CSVector before = pHead->mRotation;
            Frame(p, {}, 2 + 2 * t);
            EXPECT_LE(std::abs(Math_AngleDelta(pHead->mRotation.y & 0xfff, before.y & 0xfff)), 64);
            EXPECT_LE(std::abs(Math_AngleDelta(pHead->mRotation.x & 0xfff, before.x & 0xfff)), 64);
        }
        EXPECT_EQ(p->GetTarget(), pTarget);
        // Within the rounding of the hero's 4.12 frame and the sway of the head hook as the head turns.
        EXPECT_LE(std::abs(Math_AngleDelta(p->mHeadYaw, row.yaw)), 4);
        EXPECT_LE(std::abs(Math_AngleDelta(p->mHeadPitch, row.pitch)), 4);
        EXPECT_EQ(pHead->mRotation.y, p->mHeadYaw);
        EXPECT_EQ(pHead->mRotation.x, p->mHeadPitch);
    }
    Trig_FreeTriggerFile();
    Trig_ClearCommandPoints();
    Trig_ClearRestartPoints();
    PSXRegions[HERO_REGION].mResident = 0;
    delete p;
}

TEST_F(CHeroPoseTest, ALookNodeTakesTheHeadBeforeHisTarget) {
    // Node 1 stands to his left. The hero's model stays loaded through the trigger file's load.
    PSXRegions[HERO_REGION].mResident = 1;
    STrgFile f;
    f.mNodes = {Trg_Point({}, {0, 0, 0}), Trg_Point({}, {300, -171, 0})};
    ASSERT_TRUE(Trig_LoadTriggerImage("look.trg", Trg_WriteFile(f)));
    CPlayer* p = MakeRiggedHero();
    auto* pTarget = new CBaddy;
    pTarget->mHealth = 100;
    pTarget->AddToList(&BaddyList);
    pTarget->mPos = p->mPos + CVector(0, -75, 800) * U;  // straight ahead
    p->mHeadLook = 1;
    p->mLookNode = 1;
    for (int32_t t = 0; t < 20; ++t)
        Frame(p, {}, 2 * t);
    EXPECT_LE(std::abs(Math_AngleDelta(p->mHeadYaw, 512)), 4);
    EXPECT_EQ(p->GetTarget(), pTarget);
    // The node let go of, the target has the head again.
    p->mLookNode = 0;
    for (int32_t t = 20; t < 40; ++t)
        Frame(p, {}, 2 * t);
    EXPECT_LE(std::abs(Math_AngleDelta(p->mHeadYaw, 0)), 4);
    Trig_FreeTriggerFile();
    Trig_ClearCommandPoints();
    Trig_ClearRestartPoints();
    PSXRegions[HERO_REGION].mResident = 0;
    delete p;
}

TEST_F(CHeroPoseTest, TheCarriedObjectSitsBetweenHisHandsAndTurnsWithHim) {
    CPlayer* p = MakeRiggedHero();
    Frame(p, {}, 0);
    auto* pBox = new CItem;
    pBox->AddToList(&EnvironmentalObjectList);
    pBox->mAngles.y = 100;
    p->mhCarried = Mem_MakeHandle(pBox);
    p->mHeadingDelta = 30;
    const CVector left = p->mPos + CVector(-40 * U, -20 * U, 0), right = p->mPos + CVector(20 * U, -20 * U, 0);
    p->PlaceCarried(left, right);
    EXPECT_EQ(pBox->mPos, p->mPos + CVector(-10 * U, -20 * U, 0) + p->mForward * 32);
    EXPECT_EQ(pBox->mAngles.y, 130);
    // Every frame he puts it back in his hands.
    pBox->mPos = CVector();
    Frame(p, {}, 2);
    const CVector l = Hook(p, 1), r = Hook(p, 0);
    EXPECT_EQ(pBox->mPos, l + ((r - l) >> 1) + p->mForward * 32);
    delete p;
}

std::vector<CVector> Embers;
intptr_t RecordEmber(intptr_t a, intptr_t) {
    const auto* pRecord = reinterpret_cast<const SEmberRecord*>(a);
    EXPECT_EQ(pRecord->mStrength, 256);
    Embers.push_back(*pRecord->mpPos);
    return 0;
}

TEST_F(CHeroPoseTest, FireCoatedFistsShedEmbersFromTheXenoformModule) {
    Module_Load("xenny", 1);
    ASSERT_NE(LoadedModules, nullptr);
    LoadedModules->mpUser[5] = RecordEmber;
    CPlayer* p = MakeRiggedHero();
    const CVector left(1, 2, 3), right(4, 5, 6);
    struct SRow {
        uint16_t anim;
        uint8_t fire;
        int32_t boosted;
        size_t lefts, rights;  // bursts; 0 for none
    } rows[] = {
        {106, 1, 5, 3, 3}, {213, 1, 1, 3, 3}, {102, 1, 5, 3, 0}, {104, 1, 5, 3, 0},
        {100, 1, 5, 0, 3}, {106, 0, 5, 0, 0}, {106, 1, 0, 0, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.anim);
        p->mAnim = row.anim;
        p->mFireWeb = row.fire;
        p->mBoostedStrikes = row.boosted;
        Embers.clear();
        p->SpawnEmbers(left, right);
        if (!row.fire || !row.boosted) {
            EXPECT_TRUE(Embers.empty());
            continue;
        }
        EXPECT_GE(size_t(std::count(Embers.begin(), Embers.end(), left)), row.lefts);
        EXPECT_GE(size_t(std::count(Embers.begin(), Embers.end(), right)), row.rights);
        EXPECT_LE(Embers.size(), std::max<size_t>(row.lefts, 1) + std::max<size_t>(row.rights, 1));
    }
    // Outside the punches one ember a hand now and then: about one frame in four.
    Rand_Seed(7);
    p->mAnim = 0;
    p->mFireWeb = 1;
    p->mBoostedStrikes = 5;
    Embers.clear();
    for (int i = 0; i < 400; ++i)
        p->SpawnEmbers(left, right);
    const auto lefts = std::count(Embers.begin(), Embers.end(), left);
    EXPECT_GT(lefts, 60);
    EXPECT_LT(lefts, 140);
    EXPECT_EQ(Embers.size() - size_t(lefts), size_t(std::count(Embers.begin(), Embers.end(), right)));
    Module_Unload("xenny");
    delete p;
}

TEST_F(CHeroPoseTest, TheDangerSenseOfKindOnePutsTheLevelsClearColourBack) {
    const int32_t savedClear = ClearColour;
    const uint32_t savedSky = SkyColour;
    const int32_t savedHandedOn = ClearColourHandedOn;
    const uint8_t savedPickup = ClearColourPickup;
    const uint8_t savedEnable[2] = {DrawBuffer[0].mClearEnable, DrawBuffer[1].mClearEnable};
    SkyColour = 0x123456;
    CPlayer* p = MakeRiggedHero();
    Frame(p, {}, 0);
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ClearColour = 0x0000ff;
        p->mSenseKind = kind;
        p->mSenseFrames = 20;
        Frame(p, {}, 2);
        EXPECT_EQ(ClearColour, 0x0000ff);
        EXPECT_EQ(ClearColourRestore, kind == 1);
        Frame(p, {}, 4);
        EXPECT_EQ(ClearColour, kind == 1 ? 0x123456 : 0x0000ff);
    }
    p->Reset(CVector(0, 0, -4096));
    EXPECT_EQ(ClearColourRestore, 0);
    delete p;
    ClearColour = savedClear;
    SkyColour = savedSky;
    // The frame set-up of a later test would take the colour handed on here.
    ClearColourHandedOn = savedHandedOn;
    ClearColourPickup = savedPickup;
    DrawBuffer[0].mClearEnable = savedEnable[0];
    DrawBuffer[1].mClearEnable = savedEnable[1];
}
}  // namespace

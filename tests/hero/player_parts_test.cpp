// What the hero finds, sets up and lets go of: the reticle and armour portrait, the armour and its suit,
// the trail colour, and the webs, marker and trails that reset and deletion drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/reader.h"
#include "core/util/stublog.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "core/config/cfg.h"
#include "hero/costume.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "tests/hero/hero_fixture.h"

namespace {
// These tests put a hero together by hand, call one of his methods and check what it leaves in his
// members, in the costume and marker globals and in the item, web and bit lists. The first fixture
// saves the globals it overwrites and can register two texture animations, which construction and
// armour changes look up by name. The second builds on it with a hero whose hooks have known
// places, so glows, marker and swing web can be compared with hook positions. Animations, hooks
// and costume are set before the hero is made.
constexpr int32_t ANIM_REGION = 12;

// A swing web hanging 1000 units below its anchor.
CSwingWeb* TestSwing() {
    // 4096 stands for one in this fixed point, so the frame is the identity matrix.
    SMatrix frame{};
    frame.m[0][0] = frame.m[1][1] = frame.m[2][2] = 4096;
    return new CSwingWeb(CVector(0, -1000 * 4096, 0), 1000, frame, CVector(0, 4096, 0), 0);
}

// Forces known costume, portrait and renderer globals for each test and puts the old values back
// afterwards, so a failed check cannot leak armour into the next test.
class CHeroPartsTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedArmourWorn = CostumeArmourWorn;
        mSavedPortrait = ArmourPortrait;
        CostumeArmourWorn = 0;
        // Starting from null means a portrait seen later was found by the hero under test.
        ArmourPortrait = nullptr;
        // The software renderer's suit swap shows in CostumeSuitSwapped.
        mSavedSoft = SoftRenderMode;
        SoftRenderMode = 1;
        CostumeSuitSwapped = 0;
        Stub_StartRecording();
    }
    void TearDown() override {
        Stub_StopRecording();
        // Only tests that called AddAnims have a region to remove. The span given to the spool
        // does not own its bytes, so the region goes while mChunk is still alive.
        if (mAnimsAdded) Spool_RemoveSequencers(ANIM_REGION);
        CHeroTest::TearDown();
        CostumeArmourWorn = mSavedArmourWorn;
        ArmourPortrait = mSavedPortrait;
        SoftRenderMode = mSavedSoft;
        CostumeSuitSwapped = 0;
    }

    // A file's texture animations "Reticle" and "costarm", one frame each.
    void AddAnims() {
        // Four bytes of count, then two records of 20 bytes, 44 in all. The zero fill also ends
        // the names: each has seven letters, which leaves byte 7 of its record as the terminator.
        mChunk.assign(4 + 2 * 20, 0);
        Put_U32(mChunk.data(), 2);
        const char* names[2] = {"Reticle", "costarm"};
        for (int i = 0; i < 2; ++i) {
            uint8_t* p = mChunk.data() + 4 + 20 * i;
            std::memcpy(p, names[i], std::strlen(names[i]));
            // The frame count sits at byte 8 of a record, just past the name: at 12 in the chunk
            // for the first and at 32 for the second.
            Put_U32(p + 8, 1);
        }
        Spool_AddSequencer(ANIM_REGION, std::span<uint8_t>(mChunk));
        mAnimsAdded = true;
    }
    static long Count(const char* pName) { return std::count(Stub_Log().begin(), Stub_Log().end(), pName); }

    std::vector<uint8_t> mChunk;
    bool mAnimsAdded = false;
    uint8_t mSavedArmourWorn = 0;
    uint8_t mSavedSoft = 0;
    const uint8_t* mSavedPortrait = nullptr;
};

TEST_F(CHeroPartsTest, ConstructionFindsTheReticleAndSetsItsCorners) {
    // The hero looks the reticle up while he is constructed, so the animations must be registered
    // first.
    AddAnims();
    CPlayer* p = MakeHero(CVector());
    ASSERT_NE(p->mpReticleTexture, nullptr);
    EXPECT_EQ(p->mpReticleTexture, Spool_FindPSXAnim("Reticle"));
    for (const CPlayer::SReticleRecord& r : p->mReticles) {
        EXPECT_EQ(r.mCornerSize[0], 96);
        EXPECT_EQ(r.mCornerSize[1], 72);
        EXPECT_EQ(r.mCornerSize[2], 48);
        EXPECT_EQ(r.mCornerSize[3], 24);
    }
    delete p;
}

TEST_F(CHeroPartsTest, CarriedArmourFindsItsPortraitAndSwapsTheSuitOnce) {
    AddAnims();
    struct SRow {
        const char* what;
        uint8_t worn;
        uint8_t swapped;  // the suit shows the armour already
        uint8_t armourOn;
        // The expected CostumeSuitSwapped. It is 0 when a row begins, so in the third row a 0
        // shows that no second swap was made.
        long swapsOn;
        bool portrait;
    } rows[] = {
        {"no armour", 0, 0, 0, 0, false},
        {"armour swaps the suit", 1, 0, 1, 1, true},
        {"a suit swapped already is not swapped again", 1, 1, 1, 0, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Stub_StartRecording();
        CostumeArmourWorn = row.swapped;
        ArmourPortrait = nullptr;
        GameState.ArmourOn = row.worn;
        GameState.ArmourPoints = 50;
        CPlayer* p = MakeHero(CVector());
        EXPECT_EQ(p->mArmourOn, row.armourOn);
        // Points are taken over only with the armour: the first row also carries 50 and must end
        // with 0.
        EXPECT_EQ(p->mArmour, row.worn ? 50 : 0);
        EXPECT_EQ(ArmourPortrait, row.portrait ? Spool_FindPSXAnim("costarm") : nullptr);
        EXPECT_EQ(CostumeSuitSwapped, row.swapsOn);
        EXPECT_EQ(CostumeArmourWorn, row.worn || row.swapped);
        delete p;
        // The hero who wore it swaps the suit back.
        EXPECT_EQ(CostumeSuitSwapped, 0);
        // A hero without armour leaves the flag as he found it; one who wore it clears it, even
        // when the suit was swapped before he was made.
        EXPECT_EQ(CostumeArmourWorn, row.worn ? 0 : row.swapped);
    }
}

TEST_F(CHeroPartsTest, SetArmour) {
    AddAnims();
    struct SRow {
        const char* what;
        uint8_t before;
        int32_t on;
        uint8_t after;
        uint8_t swappedAfter;  // the suit shows the armour
        bool portrait;
    } rows[] = {
        {"on", 0, 1, 1, 1, true},
        {"on again", 1, 1, 1, 1, true},
        {"off", 1, 0, 0, 0, false},
        {"off again", 0, 0, 0, 0, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CPlayer* p = MakeHero(CVector());
        // The hero's flag, the costume flag, the suit and the portrait are set together, so each
        // row starts from a state that agrees with itself and the "again" rows test a repeated
        // call.
        p->mArmourOn = row.before;
        p->mArmour = 7;
        CostumeArmourWorn = row.before;
        CostumeSuitSwapped = row.before;
        ArmourPortrait = row.before ? Spool_FindPSXAnim("costarm") : nullptr;
        Stub_StartRecording();
        EXPECT_TRUE(p->SetArmour(row.on));
        EXPECT_EQ(p->mArmourOn, row.after);
        EXPECT_EQ(CostumeArmourWorn, row.after);
        // Switching on fills the armour to 100 from 7, also when it was on already; switching off
        // leaves the 7 alone.
        EXPECT_EQ(p->mArmour, row.on ? 100 : 7);
        EXPECT_EQ(ArmourPortrait, row.portrait ? Spool_FindPSXAnim("costarm") : nullptr);
        EXPECT_EQ(CostumeSuitSwapped, row.swappedAfter);
        // Keeps the suit's swap back at deletion out of this test; the next row sets the costume
        // globals afresh.
        p->mArmourOn = 0;
        delete p;
    }
}

TEST_F(CHeroPartsTest, TrailColourByCostume) {
    const uint32_t colours[10] = {0x202040, 0x402020, 0x200000, 0x404040, 0x402020,
                                  0x403030, 0x202040, 0x402020, 0x200000, 0x200000};
    for (int32_t costume = 1; costume <= 10; ++costume) {
        SCOPED_TRACE(costume);
        // The stored costume counts from 0, so costume 10 is stored as 9. It is set before
        // MakeHero because the colour is checked straight after construction.
        GameState.CurrentCostume = uint8_t(costume - 1);
        CPlayer* p = MakeHero(CVector());
        EXPECT_EQ(p->mTrailColour, colours[costume - 1]);
        delete p;
    }
}

TEST_F(CHeroPartsTest, ResetDropsTheMarkerWebsDomeAndTrails) {
    CPlayer* p = MakeHero(CVector());
    p->mpTargetMarker = new CItem;
    p->mpTargetMarker->AddToList(&MiscList);
    p->mpSwingWeb = TestSwing();
    p->mpYankWeb = new CYankWeb(0, 0);
    p->mpYankWeb->AddToList(&WebList);
    auto* pDome = new CWebDome(p, 0);
    p->mhWebDome = Mem_MakeHandle(pDome);
    // Reset clears the hero's trail pointers without deleting the trails, so these copies are
    // needed to check them and to free them.
    CBitTrail* trails[4];
    for (CBitTrail*& t : trails)
        t = new CBitTrail(CVector(), 4, 2, 0, 0, 4, 1);
    p->mpDiveTrail[0] = trails[0];
    p->mpDiveTrail[1] = trails[1];
    p->mpPunchTrail[0] = trails[2];
    p->mpPunchTrail[1] = trails[3];

    Stub_StartRecording();
    p->Reset(CVector(0, -4096, 0));
    EXPECT_EQ(p->mpTargetMarker, nullptr);
    // Left in MiscList: the burst dome, dead, and its ring.
    EXPECT_TRUE(pDome->IsDead());
    // The ring stands ahead of the dome and nothing follows, which also proves that the target
    // marker has left the list.
    EXPECT_EQ(MiscList, CurrentDomeRing);
    EXPECT_EQ(MiscList->Next(), pDome);
    EXPECT_EQ(MiscList->Next()->Next(), nullptr);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    // The swing web itself goes, but its line stays behind as one released line. The cast picks it
    // out from other kinds of bit in the same list.
    int32_t dropped = 0;
    for (CBit* b = GPolyLineList; b; b = b->mpNext)
        dropped += dynamic_cast<CReleasedWebLine*>(b) != nullptr;
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(p->mpYankWeb, nullptr);
    EXPECT_EQ(WebList, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p->mpDiveTrail[i], nullptr);
        EXPECT_EQ(p->mpPunchTrail[i], nullptr);
    }
    for (CBitTrail* t : trails) {
        // Released trails live on without the hero, so the test deletes them itself.
        EXPECT_EQ(t->mReleased, 1);
        delete t;
    }
    delete p;
    Bit_DeleteAll();
}

// Unlike a reset, deletion destroys the punch trails outright instead of releasing them, so the
// test keeps no pointers to them.
TEST_F(CHeroPartsTest, DeletionDropsTheMarkerAndPunchTrailsAndHidesTheScreenMarker) {
    CPlayer* p = MakeHero(CVector());
    p->mpTargetMarker = new CItem;
    p->mpTargetMarker->AddToList(&MiscList);
    p->mpPunchTrail[0] = new CBitTrail(CVector(), 4, 2, 0, 0, 4, 1);
    p->mpPunchTrail[1] = new CBitTrail(CVector(), 4, 2, 0, 0, 4, 1);
    p->mpSwingWeb = TestSwing();
    Screen_ShowTargetMarker(1);
    delete p;
    EXPECT_EQ(MiscList, nullptr);
    EXPECT_EQ(NonRenderedBitList, nullptr);  // the trails are gone
    EXPECT_EQ(TargetMarker.mShown, 0);
}

TEST_F(CHeroPartsTest, SuspendHidesTheScreenMarker) {
    CPlayer* p = MakeHero(CVector());
    Screen_ShowTargetMarker(1);
    p->OnSuspend();
    // Checked before the delete, since deletion hides the marker too and would mask a failure
    // here.
    EXPECT_EQ(TargetMarker.mShown, 0);
    delete p;
}

TEST_F(CHeroPartsTest, DiveTrailsFollowHooksFiveAndSix) {
    SetLevel();
    // A hook's number is its place in this list, so five empty entries come before hooks 5 and 6.
    // Their different z offsets keep the two trails apart.
    SetHeroHooks({{}, {}, {}, {}, {}, {0, 0, 800, 0}, {0, 0, -488, 0}});
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    const ByteVec parts = PsxAnim_WritePartList({{0, 0}});
    M3dUtils_InitHierarchy(p, parts.data());
    CBitTrail* trails[2] = {new CBitTrail(CVector(), 4, 2, 0, 0, 4, 1), new CBitTrail(CVector(), 4, 2, 0, 0, 4, 1)};
    p->mpDiveTrail[0] = trails[0];
    p->mpDiveTrail[1] = trails[1];
    Frame(p, {}, 0);
    Frame(p, {}, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CVector hook;
        M3dUtils_GetHookPosition(&hook, p, i == 0 ? 5 : 6);
        const CBitTrail& t = *trails[i];
        EXPECT_EQ(t.mpPoints[t.mHeadIndex], hook);
        // The trails were created at the origin, so a hook lying there would let a trail that
        // never moved pass.
        EXPECT_NE(hook, CVector());
    }
    // The test deletes these trails itself; clearing the pointers first keeps the hero's deletion
    // from reaching them.
    p->mpDiveTrail[0] = p->mpDiveTrail[1] = nullptr;
    for (CBitTrail* t : trails)
        delete t;
    delete p;
}

TEST_F(CHeroPartsTest, TheSwingWebGoesOutsideTheSwing) {
    SetLevel();
    CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
    // The web is attached by hand to a hero who is not swinging, so a single frame has to remove
    // it. No released line may remain, in contrast to a reset.
    p->mpSwingWeb = TestSwing();
    Frame(p, {}, 0);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    EXPECT_EQ(GPolyLineList, nullptr);  // its line went with it
    delete p;
}
}  // namespace

namespace {
class CHeroAttachTest : public CHeroPartsTest {
protected:
    // Hands at hooks 1 (left) and 0 (right), fists at 4 and 3, the head at 8.
    CPlayer* MakeRiggedHero() {
        SetLevel();
        SetHeroHooks({{-392, 0, 0, 0}, {640, 0, 0, 0}, {}, {160, 16, 0, 0}, {-160, 16, 0, 0}, {}, {}, {},
                      {0, -1200, 0, 0}});
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        // InitHierarchy receives a bare pointer into these bytes, so they are held in the fixture
        // and outlast this helper.
        mParts = PsxAnim_WritePartList({{0, 0}});
        M3dUtils_InitHierarchy(p, mParts.data());
        Frame(p, {}, 0);
        return p;
    }
    static CVector Hook(CPlayer* p, int32_t hook) {
        CVector at;
        M3dUtils_GetHookPosition(&at, p, hook);
        return at;
    }
    static CItem* NewPart() {
        auto* p = new CItem;
        p->AddToList(&MiscList);
        return p;
    }
    ByteVec mParts;
};

TEST_F(CHeroAttachTest, TheSenseMarkerAndFistGlowsSitAtTheirHooks) {
    CPlayer* p = MakeRiggedHero();
    CItem* pMarker = NewPart();
    CItem* glows[2] = {NewPart(), NewPart()};
    p->mhSenseMarker = Mem_MakeHandle(pMarker);
    p->mhFistGlow[0] = Mem_MakeHandle(glows[0]);
    p->mhFistGlow[1] = Mem_MakeHandle(glows[1]);
    // The marker's pulse is driven by the global tick, which the loop overwrites and must hand
    // back.
    const uint32_t savedTicks = GameTicks;
    for (uint32_t tick : {0u, 8u, 16u, 40u}) {
        SCOPED_TRACE(tick);
        GameTicks = tick;
        p->PlaceAttachments();
        EXPECT_EQ(pMarker->mPos, Hook(p, 8));
        // The pulse runs between half size, 2048, and full size, 4096. A sine turn takes 64 ticks,
        // and dropping the sign makes the pulse repeat every 32. Tick 0 gives 2048; tick 16 is a
        // quarter turn and gives 2048 + 4096 / 2 = 4096; tick 40 is past the half turn and gives
        // the same size as tick 8.
        const int16_t s = int16_t(2048 + std::abs(Math_Sin(int32_t(tick & 63) * 64)) / 2);
        EXPECT_EQ(pMarker->mScale, CSVector(s, s, s));
    }
    GameTicks = savedTicks;
    EXPECT_EQ(glows[0]->mPos, Hook(p, 4));
    EXPECT_EQ(glows[1]->mPos, Hook(p, 3));
    // Were both fist hooks at one place, swapped glows would go unnoticed.
    EXPECT_NE(glows[0]->mPos, glows[1]->mPos);
    delete p;
}

TEST_F(CHeroAttachTest, AFistGlowGreysOutCloseToTheCamera) {
    CPlayer* p = MakeRiggedHero();
    CItem* pGlow = NewPart();
    p->mhFistGlow[0] = Mem_MakeHandle(pGlow);
    auto* pCam = new CCamera(p);
    // From 256 units outwards the glow keeps its plain 0x80 and neither flag. Nearer, the expected
    // grey is the distance less 170, not below zero: 255 gives 85, 200 gives 30 and 169 gives 0.
    // All rows share one hero, so the last, far again after a near one, also checks that flag and
    // colour are restored.
    struct SRow {
        int32_t distance;
        uint8_t fire;
        uint16_t flags;  // of 0x400 and 0x800
        uint32_t grey;   // the red byte
    } rows[] = {
        {300, 0, 0, 0x80}, {256, 0, 0, 0x80}, {255, 0, 0xC00, 85}, {200, 0, 0xC00, 30},
        {169, 0, 0xC00, 0}, {100, 0, 0xC00, 0}, {200, 1, 0x400, 30}, {300, 1, 0, 0x80},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.distance);
        p->mFireWeb = row.fire;
        // The camera is moved sideways from the left fist's hook, so the row's distance is the
        // exact gap in units.
        pCam->mPos = Hook(p, 4) + CVector(row.distance * U, 0, 0);
        p->PlaceAttachments();
        EXPECT_EQ(pGlow->mFlags & 0xC00, row.flags);
        EXPECT_EQ(pGlow->mColour & 0xff, row.grey);
        if (row.fire && row.flags) {
            // With fire the near glow keeps its red, but green is at most half of it and blue is
            // gone: for red 30, green must be below 16.
            EXPECT_LT(pGlow->mColour >> 8 & 0xff, row.grey / 2 + 1);
            EXPECT_EQ(pGlow->mColour >> 16, 0u);
        } else {
            // The multiplication copies the grey into all three colour bytes, so 85, or 0x55,
            // becomes 0x555555.
            EXPECT_EQ(pGlow->mColour, row.grey * 0x010101);
        }
    }
    delete p;
}

TEST_F(CHeroAttachTest, TheSwingWebHangsFromAHand) {
    CPlayer* p = MakeRiggedHero();
    p->mpSwingWeb = TestSwing();
    for (uint16_t anim : {uint16_t(280), uint16_t(0)}) {
        SCOPED_TRACE(anim);
        p->mAnim = anim;
        // PlaceAttachments moves the end of the line, so the old end is read first, and again for
        // the second animation.
        const CVector before = p->mpSwingWeb->mpLine->LastPoint();
        p->PlaceAttachments();
        // Animation 280 hangs the web from the left hand at hook 1, animation 0 from the right at
        // hook 0. The end sits slightly behind the hand, by eight times the forward vector.
        const CVector at = Hook(p, anim == 280 ? 1 : 0) - p->mForward * 8;
        EXPECT_EQ(p->mpSwingWeb->mHandOffset, at - before);
        EXPECT_LE((p->mpSwingWeb->mpLine->LastPoint() - at).Length(), 1);  // evenly spaced, to a unit
    }
    delete p;
}
}  // namespace

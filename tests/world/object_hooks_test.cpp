// The object class tree's hooks into the layers above it: what each install fills, the calls the
// items and messages make through them, and nothing made while an entry is empty.
#include "effects/bit.h"
#include "hero/hero.h"
#include "tests/world/world_fixture.h"
#include "world/baddy.h"
#include "world/base/message.h"
#include "world/base/object_hooks.h"
#include "world/coll.h"

namespace {

// Checks the table of function pointers, ObjectHooks, through which items and messages reach the
// effects, collision, baddy and hero code. Some tests look at which entries the install functions
// fill; others swap in recording hooks, or empty the table, and then run shadows, bursts, messages
// and trap webs. The recorders write to the SSeen that the global Seen points to, which the
// fixture sets before a test and clears after it. A test that changes the table first makes a
// CHooksScope, which restores the table when it goes out of scope.
bool SameHooks(const SObjectHooks& a, const SObjectHooks& b) {
    return a.mpNewShadow == b.mpNewShadow && a.mpPlaceShadow == b.mpPlaceShadow &&
           a.mpDeleteShadow == b.mpDeleteShadow && a.mpNewBurstPiece == b.mpNewBurstPiece &&
           a.mpGroundHeight == b.mpGroundHeight && a.mpMessageQueue == b.mpMessageQueue &&
           a.mpDeleteTrapWeb == b.mpDeleteTrapWeb;
}

// Puts the table back as the test main installed it.
class CHooksScope {
public:
    CHooksScope() : mSaved(ObjectHooks) {}
    // Runs on any way out of the test, an early return from a failed ASSERT included, so the next
    // test finds the table as it was.
    ~CHooksScope() { ObjectHooks = mSaved; }
    // A copy would write the table back a second time, at the end of its own life.
    CHooksScope(const CHooksScope&) = delete;
    CHooksScope& operator=(const CHooksScope&) = delete;

private:
    SObjectHooks mSaved;
};

// What the recording hooks saw.
struct SSeen {
    std::vector<std::string> mCalls;
    uint16_t mDepthBias = 0;
    CVector mCentre;
    CSVector mAngles;
    int32_t mHalfSize = 0;
    // Starts at -1 because 0 is a real result, the grey of a shadow above the fade height.
    int32_t mGrey = -1;
    std::vector<int32_t> mFloors;
    std::vector<CVector> mVelocities;
    std::vector<size_t> mFaceBytes;
    CVector mGroundAsked;
    // Head of the message queue while the recorders are installed, in place of the baddy's own
    // mpMessages.
    CMessage* mpQueue = nullptr;
    void* mpWeb = nullptr;
};
// The hooks are plain function pointers, so their lambdas can capture nothing and need a global to
// find the running test's record.
SSeen* Seen = nullptr;

// Call it with a CHooksScope alive and Seen set: the recorders use Seen without a check and must
// be out of the table before TearDown clears it.
void InstallRecorders() {
    ObjectHooks.mpNewShadow = [](uint16_t depthBias) -> CQuadBit* {
        Seen->mCalls.push_back("new shadow");
        Seen->mDepthBias = depthBias;
        // A real quad, since the item keeps the pointer in mpShadow and later passes it to the
        // delete hook, which frees it.
        return new CQuadBit;
    };
    ObjectHooks.mpPlaceShadow = [](CQuadBit*, const CVector& centre, const CSVector& angles, int32_t halfSize,
                                   int32_t grey) {
        Seen->mCalls.push_back("place shadow");
        Seen->mCentre = centre;
        Seen->mAngles = angles;
        Seen->mHalfSize = halfSize;
        Seen->mGrey = grey;
    };
    ObjectHooks.mpDeleteShadow = [](CQuadBit* pShadow) {
        Seen->mCalls.push_back("delete shadow");
        delete pShadow;
    };
    ObjectHooks.mpNewBurstPiece = [](std::span<const uint8_t> face, std::span<const CVector>, const CVector& velocity,
                                     int32_t floorHeight) {
        // Records the call and makes no piece, so a burst under the recorders leaves nothing in
        // the effect lists to clean up.
        Seen->mFaceBytes.push_back(face.size());
        Seen->mVelocities.push_back(velocity);
        Seen->mFloors.push_back(floorHeight);
    };
    ObjectHooks.mpGroundHeight = [](const CVector& point) {
        Seen->mGroundAsked = point;
        // A fixed height, so that the floors recorded by the burst hook show that Burst passes
        // this answer on.
        return -77 * U;
    };
    // Returns the address of the head pointer, not the head itself, because queuing and unlinking
    // a message both have to change it.
    ObjectHooks.mpMessageQueue = [](CBaddy*) { return &Seen->mpQueue; };
    ObjectHooks.mpDeleteTrapWeb = [](void* pWeb) {
        Seen->mpWeb = pWeb;
        // The hook gets an untyped pointer; the cast holds because the web in these tests is a
        // CItem.
        delete static_cast<CItem*>(pWeb);
    };
}

class ObjectHooksTest : public CWorldTest {
protected:
    void SetUp() override {
        CWorldTest::SetUp();
        Seen = &mSeen;
    }
    void TearDown() override {
        // By now the CHooksScope in the test body has been destroyed, so no recorder is left that
        // could use the null pointer.
        Seen = nullptr;
        CWorldTest::TearDown();
    }

    // A model of two quad faces leaving the item's origin and one triangle.
    void SetBurstModel() {
        SPsxModel model;
        model.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}, {10, 10, 0, 0}};
        model.normals.resize(4);
        SPsxFace quad;
        // The last corner is repeated as in the triangle below, yet this face still bursts as a
        // quad: the flag 0x10 makes a triangle, not the repeated index. Its first corner is vertex
        // 1, at (10, 0, 0).
        quad.v = {1, 2, 3, 3};
        SPsxFace triangle;
        triangle.flags = 0x10;
        triangle.v = {3, 2, 1, 1};
        SPsxFace down = quad;
        // Starts at vertex 2, (0, 10, 0), so this piece flies along y while the other flies along
        // x.
        down.v = {2, 0, 1, 3};
        model.faces = {quad, triangle, down};
        SetModelRegion({Psx_WriteModel(model)});
    }

    SSeen mSeen;
};

TEST_F(ObjectHooksTest, EachInstallFillsItsOwnEntries) {
    // The test main ran every install, as the start-up does.
    EXPECT_NE(ObjectHooks.mpNewShadow, nullptr);
    EXPECT_NE(ObjectHooks.mpPlaceShadow, nullptr);
    EXPECT_NE(ObjectHooks.mpDeleteShadow, nullptr);
    EXPECT_NE(ObjectHooks.mpNewBurstPiece, nullptr);
    EXPECT_EQ(ObjectHooks.mpGroundHeight, &Coll_GetGroundHeight);
    EXPECT_NE(ObjectHooks.mpMessageQueue, nullptr);
    EXPECT_NE(ObjectHooks.mpDeleteTrapWeb, nullptr);
    const SObjectHooks installed = ObjectHooks;
    {
        CHooksScope scope;
        // From an empty table, an entry that is set afterwards must come from the install just
        // called.
        ObjectHooks = {};
        Effects_Install();
        EXPECT_NE(ObjectHooks.mpNewShadow, nullptr);
        EXPECT_NE(ObjectHooks.mpNewBurstPiece, nullptr);
        EXPECT_EQ(ObjectHooks.mpGroundHeight, nullptr);
        EXPECT_EQ(ObjectHooks.mpMessageQueue, nullptr);
        EXPECT_EQ(ObjectHooks.mpDeleteTrapWeb, nullptr);
        // Emptied again so that the effects' entries do not hide what the other three installs
        // fill or leave alone.
        ObjectHooks = {};
        Coll_Install();
        Baddy_Install();
        Hero_Install();
        EXPECT_EQ(ObjectHooks.mpNewShadow, nullptr);
        EXPECT_EQ(ObjectHooks.mpDeleteShadow, nullptr);
        EXPECT_EQ(ObjectHooks.mpGroundHeight, &Coll_GetGroundHeight);
        EXPECT_NE(ObjectHooks.mpMessageQueue, nullptr);
        EXPECT_NE(ObjectHooks.mpDeleteTrapWeb, nullptr);
        // A second round of installs changes nothing.
        Effects_Install();
        EXPECT_TRUE(SameHooks(ObjectHooks, installed));
        // Without this the table would already equal the saved one, and the comparison after the
        // scope would pass even if nothing were restored.
        ObjectHooks = {};
    }
    EXPECT_TRUE(SameHooks(ObjectHooks, installed));
}

TEST_F(ObjectHooksTest, TheShadowGoesThroughTheEffects) {
    CHooksScope scope;
    InstallRecorders();
    auto* p = new CItem;
    p->AddToList(&MiscList);
    p->EnableShadow();
    p->mShadowPos = CVector(5 * U, 7 * U, 9 * U);
    p->mShadowSize = 40;
    p->mHeightAboveGround = 100;  // half the fade height: grey 64
    Frame(&MiscList);
    EXPECT_EQ(mSeen.mCalls, (std::vector<std::string>{"new shadow", "place shadow"}));
    EXPECT_EQ(mSeen.mDepthBias, 32);
    EXPECT_EQ(mSeen.mCentre, p->mShadowPos);
    // As a signed 16-bit value 0xF000 is -4096, a whole turn, so the shadow is not rotated.
    EXPECT_EQ(mSeen.mAngles, CSVector(0, int16_t(0xF000), 0));
    EXPECT_EQ(mSeen.mHalfSize, 40);
    EXPECT_EQ(mSeen.mGrey, 64);
    ASSERT_NE(p->mpShadow, nullptr);
    // Above the fade height the grey stops at 0; the quad is made once.
    p->mHeightAboveGround = 300;
    Frame(&MiscList);
    // New and place from the first update, and one more place from this one. At height 300 the
    // fade would go below 0 and is held there.
    EXPECT_EQ(mSeen.mCalls.size(), 3u);
    EXPECT_EQ(mSeen.mGrey, 0);
    p->mItemFlags &= ~CItem::ITEMFLAG_SHADOW;
    Frame(&MiscList);
    EXPECT_EQ(mSeen.mCalls.back(), "delete shadow");
    EXPECT_EQ(p->mpShadow, nullptr);
    // An item deleted with its shadow hands the quad back too.
    p->EnableShadow();
    // This update makes and places a second quad, so the last call is "place shadow" again and the
    // check after the delete cannot pass on the old entry.
    Frame(&MiscList);
    delete p;
    EXPECT_EQ(mSeen.mCalls.back(), "delete shadow");
    EXPECT_EQ(QuadBitList, nullptr);
}

TEST_F(ObjectHooksTest, TheBurstAsksTheWorldForTheGroundAndTheEffectsForThePieces) {
    CHooksScope scope;
    InstallRecorders();
    SetBurstModel();
    auto* p = new CItem;
    p->mRegion = REGION;
    p->mPos = CVector(3 * U, 4 * U, 5 * U);
    p->Burst(4, 0);
    EXPECT_EQ(mSeen.mGroundAsked, p->mPos);
    // The triangle is skipped; each quad's piece flies out from the item along its first corner.
    EXPECT_EQ(mSeen.mFloors, (std::vector<int32_t>{-77 * U, -77 * U}));
    // The first corners lie 10 from the origin, but the speed is 4 * U, the first argument of
    // Burst: the corner gives the direction and not the length. The item's own position does not
    // enter into it.
    EXPECT_EQ(mSeen.mVelocities, (std::vector<CVector>{CVector(4 * U, 0, 0), CVector(0, 4 * U, 0)}));
    EXPECT_EQ(mSeen.mFaceBytes.size(), 2u);
    delete p;
}

TEST_F(ObjectHooksTest, MessagesQueueWhereTheBaddyClassSays) {
    CHooksScope scope;
    InstallRecorders();
    auto* pBaddy = new CBaddy;
    auto* a = new CMessage(nullptr, pBaddy, 1, nullptr);
    auto* b = new CMessage(nullptr, pBaddy, 2, nullptr);
    EXPECT_EQ(mSeen.mpQueue, b);
    EXPECT_EQ(b->mpNext, a);
    // The baddy's own list stays empty, which shows that the message takes its queue from the hook
    // and not from the receiver's field.
    EXPECT_EQ(pBaddy->mpMessages, nullptr);
    // Unlinking goes through the hook as well: the head in mSeen moves on to the older message.
    delete b;
    EXPECT_EQ(mSeen.mpQueue, a);
    delete a;
    EXPECT_EQ(mSeen.mpQueue, nullptr);
    delete pBaddy;
}

TEST_F(ObjectHooksTest, ASuperitemHandsItsTrapWebsBack) {
    CHooksScope scope;
    InstallRecorders();
    auto* pSuper = new CSuper;
    auto* pWeb = new CItem;  // any game-heap object will do as the web
    // The superitem holds a handle, while the hook must receive the object itself. This test uses
    // slot 1, and the one with the empty table uses slot 0.
    pSuper->mTrapWeb[1] = Mem_MakeHandle(pWeb);
    delete pSuper;
    EXPECT_EQ(mSeen.mpWeb, pWeb);
}

TEST_F(ObjectHooksTest, NothingInstalledNothingIsMade) {
    SetBurstModel();
    // Made outside the scope because it has to outlive the superitem that refers to it.
    auto* pWeb = new CItem;
    {
        CHooksScope scope;
        ObjectHooks = {};
        auto* p = new CItem;
        p->AddToList(&MiscList);
        p->EnableShadow();
        Frame(&MiscList);
        EXPECT_EQ(p->mpShadow, nullptr);
        EXPECT_EQ(QuadBitList, nullptr);
        p->mRegion = REGION;
        p->Burst(4, 0);
        EXPECT_EQ(QuadBitList, nullptr);
        delete p;

        auto* pBaddy = new CBaddy;
        auto* m = new CMessage(nullptr, pBaddy, 1, nullptr);
        EXPECT_EQ(pBaddy->mpMessages, nullptr);
        // With no queue to join, the message also keeps no receiver. Nothing owns it then, so the
        // test deletes it by hand.
        EXPECT_EQ(m->mpReceiver, nullptr);
        delete m;
        delete pBaddy;

        auto* pSuper = new CSuper;
        pSuper->mTrapWeb[0] = Mem_MakeHandle(pWeb);
        // Copied out first, since the superitem's own handle is gone after the delete. That the
        // copy still resolves shows the web was not freed.
        SMemHandle web = pSuper->mTrapWeb[0];
        delete pSuper;
        EXPECT_EQ(Mem_GetHandlePtr(web), pWeb);  // left alone
    }
    delete pWeb;
    // The table is back: the real shadow quad is made again.
    auto* p = new CItem;
    p->AddToList(&MiscList);
    p->EnableShadow();
    Frame(&MiscList);
    ASSERT_NE(p->mpShadow, nullptr);
    EXPECT_EQ(QuadBitList, p->mpShadow);
    delete p;
}

}  // namespace

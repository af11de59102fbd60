// The Xenoform generator: creation from its node, hits, the pulse of its links, trap webs thrown off after
// 180 frames, and the signal that destroys it.
#include "hero/web.h"
#include "tests/enemies/xenoform/xenny_fixture.h"

using namespace xenny_test;

// Builds a generator from real nodes and makes the pulse of its links visible as a recorded
// command that can be counted.
class PunchObTest : public XennyTest {
protected:
    // A generator at node 1 whose links reach a command point that runs one recorded command.
    CPunchOb* Generator(const std::string& script = "V_HEALTH 100 C_END") {
        if (!LoadNodes({PunchNode({0, 0, 300}, script, {2}), Trg_CommandPoint({}, 0x51, STrgList().Op(150))}))
            return nullptr;
        for (CItem* p = BaddyList; p; p = p->Next())
            if (p->mType == PUNCHOB) {
                p->mFrames = 1;
                return static_cast<CPunchOb*>(p);
            }
        return nullptr;
    }
    // The linked commands wait in pending lists, so these are run before counting. Recording has
    // to be started before the generator pulses.
    static size_t Pulses() {
        Trig_ExecutePendingLists();
        return Count("Training_SetTimeAttackComplete");
    }
    // The level counter advances with each update because the generator's web check depends on it.
    // One frame per update makes update numbers and frame counts the same.
    static void Frame(CPunchOb* p) {
        ++FakeWorld->mLevelFrameCount;
        p->mFrames = 1;
        p->Update();
    }
};

TEST_F(PunchObTest, ANodeBuildsAGenerator) {
    CPunchOb* p = Generator();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, PUNCHOB);
    EXPECT_EQ(p->mRegion, Spool_FindPSX("xen_gen"));
    EXPECT_EQ(p->mPos, CVector(0, 0, 300 * U));
    EXPECT_EQ(p->mNode, 1);
    EXPECT_EQ(p->mRadius, 100);
    EXPECT_EQ(p->mHealth, 100) << "whatever its script sets";
    EXPECT_NE(p->mItemFlags & CItem::ITEMFLAG_TARGETABLE, 0);
    EXPECT_NE(p->mBaddyFlags & CBaddy::BADDYFLAG_WEB_IMMUNE, 0u);
    EXPECT_EQ(XennyCount, 0) << "no creature";
}

TEST_F(PunchObTest, HitsByDamageAndFire) {
    struct SRow {
        const char* pName;
        uint8_t flags;
        int32_t kind, damage;
        int32_t health;
        int32_t result;
        int32_t drips;
        // Flag 0x04 decides whether the damage counts: 0x06 takes 100 to 70, while 0x02 leaves it
        // at 100. Health is not clamped, so 150 damage leaves -50, but kind 7 sets it to 0 with a
        // damage of only 1.
        bool dead;
    } rows[] = {
        {"a blow", 0x06, 2, 30, 70, 1, 8, false},
        {"no damage given", 0x02, 2, 30, 100, 1, 0, false},
        {"a fire hit destroys it whatever its health", 0x06, 7, 1, 0, 1, 16, true},
        {"a lethal blow", 0x06, 2, 150, -50, 1, 16, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // Old drips and flashes are removed first, so that each row counts only its own.
        Bit_DeleteAll();
        Stub_StartRecording();
        CPunchOb* p = Generator();
        ASSERT_NE(p, nullptr);
        HITINFO hit;
        hit.mFlags = row.flags;
        hit.mKind = row.kind;
        hit.mDamage = int16_t(row.damage);
        EXPECT_EQ(p->Hit(&hit), row.result);
        EXPECT_EQ(p->mHealth, row.health);
        EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), row.drips);
        EXPECT_EQ(CountBits<CGlowFlash>(GlowList), row.drips ? 1 : 0);
        EXPECT_EQ(p->IsDead(), row.dead);
        EXPECT_EQ(Pulses(), row.dead ? 1u : 0u) << "one pulse of its links";
        // A second hit comes after the counts are checked, so it cannot disturb them. A destroyed
        // generator answers 0, a surviving one 1.
        EXPECT_EQ(p->Hit(&hit), row.dead ? 0 : 1);
        Fix_DeleteAllItems();
        Stub_StopRecording();
    }
}

TEST_F(PunchObTest, AGeneratorWithoutHealthIgnoresHitsAndSignals) {
    // This script sets no health. The hit has the kind that destroys a healthy generator at once,
    // yet neither it nor the signal has any effect.
    CPunchOb* p = Generator("C_END");
    ASSERT_NE(p, nullptr);
    HITINFO hit;
    hit.mFlags = 0x06;
    hit.mKind = 7;
    hit.mDamage = 100;
    EXPECT_EQ(p->Hit(&hit), 0);
    p->mSignals |= 0x01;
    Frame(p);
    EXPECT_FALSE(p->IsDead());
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 0);
}

TEST_F(PunchObTest, ASignalDestroysIt) {
    Stub_StartRecording();
    CPunchOb* p = Generator();
    ASSERT_NE(p, nullptr);
    // A queued message alone must not destroy the generator; only the signal bit set afterwards
    // does.
    new CMessage(nullptr, p, MESSAGE_HIT, nullptr);
    Frame(p);
    EXPECT_EQ(p->mpMessages, nullptr) << "messages are deleted unread";
    EXPECT_FALSE(p->IsDead());
    p->mSignals |= 0x01;
    Frame(p);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(CountBits<CXennyDrip>(QuadBitList), 16);
    EXPECT_EQ(Pulses(), 1u);
}

TEST_F(PunchObTest, ATrapWebBurstsAfter180FramesWebbed) {
    CPunchOb* p = Generator();
    ASSERT_NE(p, nullptr);
    // Starts the count at 0 so that the web check, made on multiples of 16, first falls on update
    // 16.
    mWorld.mLevelFrameCount = 0;
    auto* pWeb = new CTrapWebEffect(p, 0);
    ASSERT_NE(pWeb, nullptr);
    // Kept set while the test still reads the effect, and cleared just before the delete.
    pWeb->mProtected = 1;
    // Found at the 16th update; 181 frames webbed; then four updates of growth to 1.5 times.
    struct SRow {
        int32_t frame;
        int32_t state, subState;
        int32_t scale;
        bool broken;
    } rows[] = {{15, 0, 0, 4096, false},  {16, 1, 0, 4096, false},  {195, 1, 0, 4096, false},
                {196, 1, 1, 4096, false}, {199, 1, 1, 5632, false}, {200, 1, 2, 6144, true},
                {207, 1, 2, 4352, true},  {208, 0, 0, 4096, true}};
    // Carries on from row to row, so the rows must be in rising order. Growth adds 512 an update,
    // 4096 + 3 * 512 = 5632 at 199 and 6144 at 200. Then 256 is taken off each time: 4352 at 207
    // and 4096 at 208.
    int32_t frame = 0;
    for (const SRow& row : rows) {
        while (frame < row.frame) {
            Frame(p);
            ++frame;
        }
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(p->mState, row.state);
        EXPECT_EQ(p->mSubState, row.subState);
        EXPECT_EQ(p->mScale.x, row.scale);
        EXPECT_EQ(pWeb->mBroken != 0, row.broken);
    }
    EXPECT_EQ(p->mFlags & CBody::BODYFLAG_SCALED, 0);
    // A later web bursts at the next check: the webbed time is never reset.
    pWeb->mProtected = 0;
    delete pWeb;
    auto* pSecond = new CTrapWebEffect(p, 0);
    pSecond->mProtected = 1;
    // Stops one short of a multiple of 16, so that the next Frame makes the check and finds the
    // second web.
    while (mWorld.mLevelFrameCount % 16 != 15) {
        Frame(p);
    }
    Frame(p);
    EXPECT_EQ(p->mState, 1);
    EXPECT_EQ(p->mSubState, 1) << "past 180 frames already";
    for (int32_t i = 0; i < 4; ++i)
        Frame(p);
    EXPECT_TRUE(pSecond->mBroken);
    pSecond->mProtected = 0;
}

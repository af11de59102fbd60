// Scripted runs of the hero on a level with web anchors at chosen distances and a gap: he swings across
// the gap from a jump, zips up to a ledge's face, and raises and bursts the web dome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/sound/speech.h"
#include "core/util/stublog.h"
#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "tests/hero/hero_fixture.h"
#include "world/baddy.h"

namespace {

constexpr int32_t U = 4096;
constexpr uint32_t JUMP = 1u << BTN_JUMP, SWING = 1u << BTN_SWING, ZIPUP = 1u << BTN_ZIPUP;

struct STapeRow {
    int32_t t;
    uint32_t state;
    CVector pos;
    uint8_t onWall, crawling;
    const CYankWeb* pYank;  // his yank web, its state, hand, target and the far end of its line
    int32_t yankState, hook;
    CVector yankTarget, lineStart;
    int32_t fluid;
};

class CWebTraceTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        SetHeroRig({{273, 20}, {270, 20}, {275, 40}, {282, 20}});
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        Bit_DeleteAll();
        if (CurrentDomeRing) delete CurrentDomeRing;
        CHeroTest::TearDown();
    }

    // Floor A ends at z = 100; the gap runs to floor B at z = 3790. The swing's anchor is the face of a
    // beam at z = 2000, 700 to 2000 units up; the zip's is the face of a ledge at z = 5500, 200 to 1200
    // units up.
    void SetGapLevel() {
        const ByteVec floorA =
            FaceModel({{{-1000, 0, -1000}, {-1000, 0, 100}, {1000, 0, -1000}, {1000, 0, 100}}}, {0, -4096, 0});
        const ByteVec beam =
            FaceModel({{{-1000, -2000, 0}, {1000, -2000, 0}, {-1000, -700, 0}, {1000, -700, 0}}}, {0, 0, -4096});
        const ByteVec floorB =
            FaceModel({{{-1000, 0, 3790}, {-1000, 0, 6500}, {1000, 0, 3790}, {1000, 0, 6500}}}, {0, -4096, 0});
        const ByteVec ledge =
            FaceModel({{{-1000, -1200, 0}, {1000, -1200, 0}, {-1000, -200, 0}, {1000, -200, 0}}}, {0, 0, -4096});
        SetEnviro({floorA, beam, floorB, ledge},
                  {CVector(), CVector(0, 0, 2000 * U), CVector(), CVector(0, 0, 5500 * U)});
        SZoneChunk z{-8000 * U, -8000 * U, 8000 * U, 8000 * U, 4, 4, {}};
        z.cells.assign(16, {0, 1, 2, 3});
        mZone = Zone_WriteChunk(z);
        Zone_Build(0, mZone);
    }

    // Floor A under a crawlable ceiling 1500 units up.
    void SetCeilingLevel() {
        const ByteVec ceiling =
            FaceModel({{{-1000, 0, -1000}, {1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}}}, {0, 4096, 0});
        const ByteVec floorA =
            FaceModel({{{-1000, 0, -1000}, {-1000, 0, 100}, {1000, 0, -1000}, {1000, 0, 100}}}, {0, -4096, 0});
        SetEnviro({floorA, ceiling}, {CVector(), CVector(0, -1500 * U, 0)});
    }

    std::vector<STapeRow> Run(CPlayer* p, const std::vector<SPadScript>& script, int32_t from, int32_t to) {
        std::vector<STapeRow> tape;
        for (int32_t t = from; t < to; t += 2) {
            Frame(p, script, t);
            const CYankWeb* pYank = p->mpYankWeb;
            tape.push_back({t, p->mState, p->mPos, p->mOnWall, p->mCrawling, pYank,
                            pYank ? pYank->mYankState : -1, pYank ? pYank->mHook : -1,
                            pYank ? pYank->mTargetEnd : CVector(), pYank && pYank->mpLine ? pYank->mpLine->mStart : CVector(),
                            p->mWebFluid});
        }
        return tape;
    }
    static bool Saw(const std::vector<STapeRow>& tape, uint32_t state) {
        return std::any_of(tape.begin(), tape.end(), [&](const STapeRow& r) { return r.state == state; });
    }
    // The rows where a yank web was newly fired: a fired web that was not there, or not fired, the frame before.
    static std::vector<STapeRow> Fired(const std::vector<STapeRow>& tape) {
        std::vector<STapeRow> out;
        for (size_t i = 0; i < tape.size(); ++i) {
            const bool fired = tape[i].pYank && tape[i].yankState == CYankWeb::FIRED;
            const bool before = i > 0 && tape[i - 1].pYank == tape[i].pYank && tape[i - 1].yankState == CYankWeb::FIRED;
            if (fired && !before) out.push_back(tape[i]);
        }
        return out;
    }
};

// Jump at the gap's edge with the swing button held: the web takes the beam, and the hero swings from the
// first control point of the way to it, high above the gap, to the beam's face, where he clings.
TEST_F(CWebTraceTest, HeSwingsAcrossTheGapToTheBeamsFace) {
    SetGapLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    p->AddToList(&MechList);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {40, JUMP, 0, 0}, {44, SWING, 0, 0}, {260, 0, 0, 0}};
    const std::vector<STapeRow> swing = Run(p, script, 0, 260);
    for (uint32_t state : {PS_TAKEOFF, PS_JUMP, PS_SWINGFIRED, PS_SWING})
        EXPECT_TRUE(Saw(swing, state)) << std::hex << state;
    EXPECT_FALSE(Saw(swing, PS_FALL));
    EXPECT_EQ(p->mAimPoint.z / U, 1998);  // the beam's face, 15 degrees up
    // Never down in the gap: the swing hangs from above the way to the beam.
    for (const STapeRow& r : swing)
        if (r.pos.z > 100 * U) {
            EXPECT_LT(r.pos.y / U, -96) << r.t;
        }
    // Clinging to the beam's face, near where the web took it.
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mOnWall, 1);
    EXPECT_EQ(p->mCrawling, 1);
    EXPECT_EQ(p->mPos.z / U, 2000 - 96 - 1);
    EXPECT_NEAR(p->mPos.y / U, p->mAimPoint.y / U, 200);
    EXPECT_EQ(p->mpSwingWeb, nullptr);
    // The swing shoots no yank web.
    EXPECT_TRUE(Fired(swing).empty());
    // The swing web costs 128 of the full cartridge, once, as the swing begins.
    const auto swung = std::find_if(swing.begin(), swing.end(), [](const STapeRow& r) { return r.state == PS_SWING; });
    ASSERT_NE(swung, swing.end());
    for (const STapeRow& r : swing)
        EXPECT_EQ(r.fluid, r.t >= swung->t ? 4096 - 128 : 4096) << r.t;
    p->RemoveFromList(&MechList);
    delete p;
}

// Standing on floor B with the swing button held, the zip-line climb pulls him to the ledge's face, where
// he clings.
TEST_F(CWebTraceTest, HeZipsToTheLedge) {
    SetGapLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 4000 * U));
    p->AddToList(&MechList);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {30, SWING, 0, 0}};
    const int32_t fluid = p->mWebFluid;
    const std::vector<STapeRow> zip = Run(p, script, 0, 160);
    EXPECT_TRUE(Saw(zip, PS_ZIPUP));
    EXPECT_EQ(p->mAimPoint.z / U, 5498);
    const CVector onFace = p->mAimPoint + p->mAimNormal * p->mFootHeight;
    const auto arrived = std::find_if(zip.begin(), zip.end(), [&](const STapeRow& r) { return r.pos == onFace; });
    ASSERT_NE(arrived, zip.end());
    EXPECT_EQ(arrived->state, PS_ZIPUP);
    EXPECT_TRUE(arrived->crawling);
    // Clinging to the face once the landing animation has ended.
    const auto clinging = std::find_if(arrived, zip.end(), [&](const STapeRow& r) {
        return r.state == PS_STAND && r.onWall && r.crawling && r.pos == onFace;
    });
    EXPECT_NE(clinging, zip.end());
    // One zip line: from his right hand to the ledge's face.
    const std::vector<STapeRow> fired = Fired(zip);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].state, PS_ZIPUP);
    EXPECT_EQ(fired[0].lineStart, p->mAimPoint);
    EXPECT_EQ(fired[0].yankTarget, p->mAimPoint);
    EXPECT_EQ(fired[0].hook, 0);
    // The zip line costs 128 of fluid, spent once as it is fired.
    for (const STapeRow& r : zip)
        EXPECT_EQ(r.fluid, fluid - (r.t >= fired[0].t ? 128 : 0)) << r.t;
    delete p->mpYankWeb;
    p->mpYankWeb = nullptr;
    p->RemoveFromList(&MechList);
    delete p;
}

// A baddy 400 units off while the hero raises the dome: the pieces go up, and 150 ticks on the burst's
// wave strikes it once for 32.
TEST_F(CWebTraceTest, TheDomeRisesAndBurstsOnItsOwn) {
    SetGapLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    p->AddToList(&MechList);
    struct CCountingBaddy : CItem {
        int32_t Hit(HITINFO* pHit) override {
            damage.push_back(pHit->mDamage);
            return 1;
        }
        std::vector<int32_t> damage;
    };
    auto* pBaddy = new CCountingBaddy;
    pBaddy->mPos = CVector(400 * U, -96 * U, 0);
    pBaddy->AddToList(&BaddyList);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}};
    Run(p, script, 0, 40);
    ASSERT_EQ(p->mState, PS_STAND);
    // What the web starter does for the dome.
    p->mState = PS_DOME;
    p->SetMove(283, 0, -1);
    p->mDomeStartTick = GameTicks;
    p->mhWebDome = Mem_MakeHandle(new CWebDome(p, 0));
    std::vector<int32_t> stages, states;
    for (int32_t t = 40; t < 260; t += 2) {
        Frame(p, script, t);
        Item_UpdateList(&MiscList);
        Bit_UpdateAll();
        Bit_Reap();
        auto* pDome = static_cast<CWebDome*>(Mem_GetHandlePtr(p->mhWebDome));
        stages.push_back(pDome ? pDome->mStage : -1);
        states.push_back(int32_t(p->mState));
    }
    EXPECT_NE(std::find(stages.begin(), stages.end(), 2), stages.end());  // the pieces faded in
    // Bursts after 150 ticks: frame 76 of 110 is the first without the dome.
    EXPECT_EQ(std::find(stages.begin(), stages.end(), -1) - stages.begin(), 75);
    EXPECT_EQ(pBaddy->damage, std::vector<int32_t>{32});
    EXPECT_EQ(p->mState, PS_STAND);
    EXPECT_EQ(p->mRadius, 100);
    EXPECT_EQ(WebDomeCount, 0);
    p->RemoveFromList(&MechList);
    delete p;
}

// Button 6 under open sky finds no anchor, and the climb does not fire at the last one found.
TEST_F(CWebTraceTest, TheClimbNeedsAnAcceptedAnchorAbove) {
    SetGapLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    p->AddToList(&MechList);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {40, ZIPUP, 0, 0}};
    Stub_StartRecording();
    p->mAimPoint = CVector(0, -2000 * U, 0);  // left from an earlier shot
    const std::vector<STapeRow> open = Run(p, script, 0, 60);
    EXPECT_FALSE(Saw(open, PS_ZIPUP));
    EXPECT_EQ(p->mpYankWeb, nullptr);
    EXPECT_TRUE(Stub_Log().empty());
    Stub_StopRecording();
    p->RemoveFromList(&MechList);
    delete p;
}

// A crawlable ceiling straight above is refused by the swing for its elevation; the climb takes it.
TEST_F(CWebTraceTest, TheClimbTakesACeilingStraightAbove) {
    SetCeilingLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    p->AddToList(&MechList);
    const std::vector<SPadScript> script = {{0, 0, 0, 0}, {40, ZIPUP, 0, 0}};
    Run(p, script, 0, 30);
    SLineCheck up = {};
    ASSERT_TRUE(Player_Probe(up, p->mPos, p->mPos + p->mUp * 3072));
    p->mState = PS_JUMP;
    EXPECT_FALSE(p->CheckWebAnchor(up));
    p->mState = PS_STAND;
    const std::vector<STapeRow> under = Run(p, script, 30, 60);
    EXPECT_TRUE(Saw(under, PS_ZIPUP));
    EXPECT_EQ(p->mAimPoint, up.mHitPoint);
    delete p->mpYankWeb;  // the zip line's web, fired when the shot animation ended
    p->mpYankWeb = nullptr;
    p->RemoveFromList(&MechList);
    delete p;
}

// The yo-yo needs more than 3600 idle ticks and a crawlable surface within 2048 units overhead; it is
// thrown from frame 4 of its animation and ends when the pad is touched.
TEST_F(CWebTraceTest, TheYoyoNeedsLongIdlingUnderASurface) {
    SetCeilingLevel();
    CPlayer* p = MakeHero(CVector(0, -96 * U, 0));
    p->AddToList(&MechList);
    Run(p, {{0, 0, 0, 0}}, 0, 30);
    const struct {
        uint16_t idle;
        uint8_t crawling;
        int32_t chance;
    } rows[] = {{3600, 0, 0}, {3601, 0, 50}, {3601, 1, 0}};
    for (const auto& r : rows) {
        p->mIdleTicks = r.idle;
        p->mCrawling = r.crawling;
        EXPECT_EQ(p->YoyoChance(), r.chance) << r.idle << " " << int(r.crawling);
    }
    p->mCrawling = 0;
    EXPECT_EQ(p->mYoyoPoint.y / U, -1500);

    p->SetMove(290, 3, -1);
    p->StartYoyo();
    EXPECT_EQ(p->mpYankWeb, nullptr);
    p->mFrame = 4;
    p->StartYoyo();
    ASSERT_NE(p->mpYankWeb, nullptr);
    // A plain line from his right hand up to the surface overhead, on no target.
    CYankWeb& yoyo = *p->mpYankWeb;
    EXPECT_EQ(yoyo.mHook, 0);
    EXPECT_EQ(yoyo.mFireWeb, 0);
    EXPECT_EQ(yoyo.mYankState, CYankWeb::FIRED);
    EXPECT_EQ(yoyo.Contact(), nullptr);
    EXPECT_EQ(yoyo.mTargetEnd, p->mYoyoPoint);
    ASSERT_NE(yoyo.mpLine, nullptr);
    EXPECT_EQ(yoyo.mpLine->mStart, p->mYoyoPoint);
    EXPECT_EQ(yoyo.mpLine->LastPoint(), yoyo.mHandEnd);
    // Fired as a trap line (kind 1), whose jitter the yo-yo's line does without.
    EXPECT_EQ(p->mWebKind, 1);
    EXPECT_EQ(yoyo.mpLine->mJitter, 0);
    EXPECT_TRUE(p->YoyoStep());
    EXPECT_EQ(p->mAnim, 290);
    EXPECT_EQ(yoyo.mHook, 0);
    // From frame 29 the line hangs between both hands.
    p->mFrame = 29;
    EXPECT_TRUE(p->YoyoStep());
    EXPECT_EQ(yoyo.mHook, 2);
    // A yo-yo line being spoken stops when the pad is touched.
    SpeechPlaying = 1;
    SpeechLine = ' ';
    SpeechVariant = 9;
    p->mStickX = 20;
    EXPECT_TRUE(p->YoyoStep());
    EXPECT_EQ(p->mAnim, 292);
    EXPECT_EQ(SpeechPlaying.load(), 0);
    Speech_ResetState();
    delete p->mpYankWeb;
    p->mpYankWeb = nullptr;
    p->RemoveFromList(&MechList);
    delete p;
}

}  // namespace

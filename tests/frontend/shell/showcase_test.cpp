// The posed showcase character: its sequences, greeting, remarks and keys, the lighting and hidden parts
// of its type, the dark fade, what its deletion unloads, and the front end's own effects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bosses/phantaze/phantaze.h"
#include "bosses/vespator/vespator.h"
#include "core/system/play_flags.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "hero/web_swing.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "tests/frontend/shell/showcase_fixture.h"
#include "world/base/hero_record.h"

namespace {
// The tests build shell characters from small test models, step them one update at a time, and
// check their fields, the lines in Spoken and the global effect lists. For effects tied to a
// moment of an animation they set mAnim, mFrame or the sequence pointers by hand and call
// UpdateTypeEffects, so the moment is reached without playing up to it. Effects live in shared
// lists such as QuadBitList and GlowList, so counts are often taken as differences. Globals that a
// test changes, such as ActiveCostume or ElsewhenContest, are saved first and put back at its end.
constexpr uint16_t END = SHOWCASE_LIST_END;

using ShowcaseTest = CShowcaseTest;

TEST_F(ShowcaseTest, SequencesPlayAsTheListsSay) {
    static constexpr uint16_t TWO[] = {2, 3, END};
    static constexpr uint16_t EMPTY[] = {END};
    static constexpr uint16_t FIVE[] = {5, END};
    static constexpr uint16_t KEY[] = {9, 10, END};
    struct SCase {
        const char* name;
        // These are the three idle lists. Null and a list that starts with END must both count as
        // absent.
        const uint16_t *a, *b, *c;
        int32_t startAnim;
        int32_t pressAt;  // update before which the web key goes down; -1 never
        std::vector<int32_t> expected;
    };
    const SCase cases[] = {
        {"one idle list loops", TWO, nullptr, nullptr, 0, -1, {2, 3, 2, 3}},
        {"no idle list repeats the start animation", nullptr, nullptr, nullptr, 7, -1, {7, 7, 7, 7}},
        {"a list that begins with the end is no list", EMPTY, FIVE, EMPTY, 0, -1, {5, 5, 5, 5}},
        {"only such lists: the start animation", EMPTY, EMPTY, EMPTY, 7, -1, {7, 7, 7, 7}},
        {"the web key's sequence replaces the idle one, then idles again",
         TWO,
         nullptr,
         nullptr,
         0,
         1,
         {2, 9, 10, 2, 3}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CShellCharacter> p(Make("vantor", 50, c.a, c.b, c.c, KEY, nullptr, 0, nullptr, c.startAnim));
        std::vector<int32_t> anims;
        // An animation lasts three updates here, so twelve updates give four plays. In the key
        // case the press cuts the first play short, which is why five starts fit: 2, 9, 10, 2, 3.
        for (int32_t i = 0; i < 12; ++i) {
            if (i == c.pressAt) Press(0);
            p->Update();
            // A play passes frame 1 once, so each start is recorded a single time.
            if (p->mFrame == 1) anims.push_back(p->mAnim);
        }
        EXPECT_EQ(anims, c.expected);
        // Update clears the press once it has acted on it, so one press starts the sequence once.
        EXPECT_EQ(Pads[0].mButtons[0].mPressed, 0);
    }
}

TEST_F(ShowcaseTest, ARandomStartTakesAnotherAnimationOrTheFirstEntryAfterAHundredDraws) {
    static constexpr uint16_t SAME[] = {4, 4, 4, END};
    static constexpr uint16_t OTHER[] = {4, 6, END};
    // The same list in all three places makes the random choice of list irrelevant; what remains
    // is the choice of an entry.
    std::unique_ptr<CShellCharacter> p(Make("vantor", 50, SAME, SAME, SAME));
    ASSERT_EQ(p->mAnim, 4);
    Rand_Seed(7);
    p->PickSequence(1);
    // The next random number serves as a fingerprint of how many draws PickSequence used. The same
    // seed advanced by 101 draws below must give the same number, which also shows that the search
    // stops when each entry equals the running animation.
    const int32_t after = Rand_Int(1 << 20);
    EXPECT_EQ(p->mpSeqCur, SAME);
    EXPECT_EQ(p->mpSeqBegin, SAME);
    Rand_Seed(7);
    for (int32_t i = 0; i < 101; ++i)  // the list's choice, then the hundred draws
        Rand_Int(3);
    EXPECT_EQ(Rand_Int(1 << 20), after);

    // Now just one entry differs from the running 4, so each pick has to end on 6, at index 1.
    p->mpIdleSeq[0] = p->mpIdleSeq[1] = p->mpIdleSeq[2] = OTHER;
    for (int32_t i = 0; i < 5; ++i) {
        // The last pick left 6 running. Starting 4 again restores the condition that entry 0 is to
        // be avoided.
        p->RunAnim(4, 0, -1);
        p->PickSequence(1);
        EXPECT_EQ(p->mpSeqCur, OTHER + 1);
        EXPECT_EQ(p->mAnim, 6);
    }
}

TEST_F(ShowcaseTest, TheGreetingIsSaidOnceMoreThanThirtyTicksAfterConstruction) {
    static constexpr uint16_t IDLE[] = {1, END};
    std::unique_ptr<CShellCharacter> p(Make("vantor", 50, IDLE, nullptr, nullptr, nullptr, nullptr, (12u << 16) | 7));
    // Tick 1030 is still silent and 1031 speaks, so the wait must be exceeded, not just reached.
    // The second update at 1031 shows that the line is not repeated.
    TickCount = 1030;
    p->Update();
    EXPECT_TRUE(Spoken.empty());
    EXPECT_EQ(p->mGreetingSaid, 0);
    TickCount = 1031;
    p->Update();
    p->Update();
    EXPECT_EQ(Spoken, (std::vector<std::pair<int32_t, int32_t>>{{12, 7}}));
    EXPECT_EQ(p->mGreetingSaid, 1);

    std::unique_ptr<CShellCharacter> q(Make("vantor", 50, IDLE));
    TickCount = 5000;
    Spoken.clear();
    // A remark's wait is below 600 updates, so 700 would be enough for one to fall due if there
    // were anything to say.
    for (int32_t i = 0; i < 700; ++i)
        q->Update();
    EXPECT_TRUE(Spoken.empty());  // no greeting and no speech record: silent
}

TEST_F(ShowcaseTest, RemarksTakeTheFirstNonEmptyPairInTheShuffledOrder) {
    static constexpr uint16_t IDLE[] = {1, END};
    struct SCase {
        const char* name;
        int32_t quip;  // the one non-empty remark, -1 none
        uint8_t speaking;
        std::vector<std::pair<int32_t, int32_t>> expected;
    };
    const SCase cases[] = {
        {"only empty pairs", -1, 0, {}},
        {"a pair with track 0 is played", 3, 0, {{0, 9}}},
        {"nothing while a line plays", 3, 1, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SCharacterSpeech speech{};
        // Only the line number is set and the track stays 0. A pair counts as empty only when both
        // are 0, so {0, 9} must be played.
        if (c.quip >= 0) speech.Quips[c.quip][1] = 9;
        std::unique_ptr<CShellCharacter> p(Make("vantor", 50, IDLE, nullptr, nullptr, nullptr, nullptr, 0, &speech));
        EXPECT_GE(p->mQuipTimer, 300);
        EXPECT_LT(p->mQuipTimer, 600);
        // The cursor into the shared shuffled order is set to a known place, so the number of
        // steps taken can be read from where it stops.
        QuipCursor = 0;
        SpeechPlaying = c.speaking;
        Spoken.clear();
        p->mQuipTimer = 1;
        p->Update();
        EXPECT_EQ(Spoken, c.expected);
        // A new wait of 300 to 599 is drawn even if nothing was said; a character with only empty
        // pairs therefore does not search again on the next update.
        EXPECT_GE(p->mQuipTimer, 300);
        EXPECT_LT(p->mQuipTimer, 600);
        if (c.quip < 0) {
            EXPECT_EQ(QuipCursor, 1);  // eleven steps round five places
        }
        if (c.quip >= 0 && !c.speaking) {
            // The cursor stops on the remark that was played, whatever order the shuffle gave.
            EXPECT_EQ(QuipOrder[QuipCursor], c.quip);
        }
        // This flag is global; left set, it would silence the cases and tests that follow.
        SpeechPlaying = 0;
    }
}

TEST_F(ShowcaseTest, KeysPlayTheirLinesOnlyAfterTheGreetingAndThePunchKeyIsIgnoredForTheXenoform) {
    static constexpr uint16_t IDLE[] = {1, END};
    static constexpr uint16_t EMPTY[] = {END};
    static constexpr uint16_t PUNCH[] = {11, END};
    // The first pair belongs to the punch key and the second to the web key, the reverse of the
    // buttons' order: Press(0) gives {5, 6} and Press(1) gives {3, 4}.
    const SCharacterSpeech speech{{3, 4}, {5, 6}, {}};
    std::unique_ptr<CShellCharacter> p(Make("vantor", 50, IDLE, nullptr, nullptr, EMPTY, PUNCH, 0, &speech));
    p->Update();
    Press(0);
    p->Update();  // before the greeting was attempted: no line
    EXPECT_TRUE(Spoken.empty());
    // The greeting is marked as said by hand, which lets key lines through without moving the
    // clock.
    p->mGreetingSaid = 1;
    Press(0);
    p->Update();
    EXPECT_EQ(p->mAnim, 1);  // the empty web-key sequence keeps the running animation
    EXPECT_EQ(Spoken, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}}));
    Press(1);
    p->Update();
    EXPECT_EQ(p->mAnim, 11);
    EXPECT_EQ(p->mpSeqBegin, PUNCH);
    EXPECT_EQ(Spoken.back(), (std::pair<int32_t, int32_t>{3, 4}));

    // Type 324 gets the same lists and speech, so the type alone accounts for the different
    // result.
    std::unique_ptr<CShellCharacter> x(Make("vantor", 324, IDLE, nullptr, nullptr, EMPTY, PUNCH, 0, &speech));
    x->mGreetingSaid = 1;
    Spoken.clear();
    Press(1);
    x->Update();
    EXPECT_EQ(x->mAnim, 1);
    // The press is left standing instead of being cleared, so ignoring the key also means not
    // consuming it.
    EXPECT_EQ(Pads[0].mButtons[1].mPressed, 1);
    EXPECT_TRUE(Spoken.empty());
}

TEST_F(ShowcaseTest, TheDarkFadeTakesThirtyTwoUpdatesEachWay) {
    static constexpr uint16_t IDLE[] = {1, END};
    std::unique_ptr<CShellCharacter> p(Make("vantor", 50, IDLE));
    p->StartDarkFade();
    EXPECT_EQ(p->mColour, 0x202020u);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_LIT);
    EXPECT_TRUE(p->mSuperFlags & CSuper::SUPERFLAG_OUTLINE);
    // Each channel starts at 0x20, which is 32, and loses one an update, reaching 0 after 32. Over
    // the same span the outline climbs to 128, on average 4 an update.
    for (int32_t i = 0; i < 32; ++i)
        p->Update();
    EXPECT_EQ(p->mColour, 0u);
    EXPECT_EQ(p->mOutlineRGB[0], 128);
    p->Update();  // it stays black
    EXPECT_EQ(p->mColour, 0u);
    p->ReturnFromDarkFade();
    for (int32_t i = 0; i < 32; ++i)
        p->Update();
    EXPECT_EQ(p->mColour, 0x202020u);
    EXPECT_EQ(p->mOutlineRGB[0], 0);
    // The colour is back after 32 updates, but the fade ends one update later. Only then do the
    // lit, semi-transparent and outline flags return to normal, so the flags must not be expected
    // at the 32nd.
    EXPECT_EQ(p->mFadingIn, 1);
    p->Update();
    EXPECT_EQ(p->mFadingIn, 0);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_LIT);
    EXPECT_FALSE(p->mFlags & CBody::BODYFLAG_SEMITRANS);
    EXPECT_FALSE(p->mSuperFlags & CSuper::SUPERFLAG_OUTLINE);
}

TEST_F(ShowcaseTest, LightingAndHiddenPartsFollowTheType) {
    struct SCase {
        const char* model;
        uint16_t type;
        uint16_t flags;  // of 0x480
        int16_t colour00, direction01;
        int32_t ambient0;
        // The two words hold one bit for each part, the low word for parts 0 to 31. For type 308,
        // 0xFFFC0000 and 0x3FFF hide parts 18 to 45; for 309 the range is 17 to 44. These are the
        // parts the arm ribbons are later strung along.
        uint32_t hiddenLow, hiddenHigh;
    };
    const SCase cases[] = {
        {"lit", 0, 0x480, 2880, -2896, 1920, 0, 0},           // lit default
        {"vantor", 0, 0, 0, 0, 0, 0, 0},                      // no lit face: the default record
        {"vantor", 50, 0, 1500, 3000, 1024, 0x420, 0},        // the hero's record
        {"lit", 307, 0x480, 3392, -2896, 1600, 0, 0},         //
        {"lit", 310, 0x480, 3200, -2228, 1200, 0xFE0000, 0},  //
        {"lit", 314, 0x480, 3120, -2896, 1024, 0x44000, 0},   //
        {"lit", 324, 0x480, 2880, -2896, 1920, 0x8000, 0},    // keeps the lit default
        {"lit", 704, 0x480, 0, -2896, 3072, 0, 0},            //
        {"kru", 308, 0x480, 2880, -2896, 1440, 0xFFFC0000u, 0x3FFF},
        {"kru", 309, 0x480, 3600, -2896, 1024, 0xFFFE0000u, 0x1FFF},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.type);
        std::unique_ptr<CShellCharacter> p(Make(c.model, c.type, nullptr));
        EXPECT_EQ(p->mFlags & 0x480, c.flags);
        EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_SCALED);
        // Positions carry 12 fraction bits, so this is 32 whole units, and negative y is upwards.
        EXPECT_EQ(p->mPos.y, -32 * 4096);
        EXPECT_EQ(p->mFireRegion >= 0, c.type == 324);  // the region of "fire"
        // Zeros in both columns mean the shared default record. Type 704 has colour 0 but
        // direction -2896, so it still takes this branch and has its own record checked.
        if (c.colour00 || c.direction01) {
            const auto* pLight = static_cast<const SLightingRecord*>(p->mpLighting);
            EXPECT_EQ(pLight->mColours[0][0], c.colour00);
            EXPECT_EQ(pLight->mDirections[0][1], c.direction01);
            EXPECT_EQ(pLight->mAmbient[0], c.ambient0);
        } else {
            EXPECT_EQ(p->mpLighting, CBody::BodyDefaultLighting);
        }
        EXPECT_EQ(p->mHiddenParts[0], c.hiddenLow);
        EXPECT_EQ(p->mHiddenParts[1], c.hiddenHigh);
    }
}

TEST_F(ShowcaseTest, DeletingKeepsTheHerosFileAndUnloadsAnyOther) {
    const int32_t savedCostume = ActiveCostume;
    Mount(
        {{"vantor.psx", ModelFile(12, false)}, {"vt2417.psx", ModelFile(12, false)}, {"lit.psx", ModelFile(2, true)}});
    // With costume 2, vantor is drawn from vt2417, so that file is the one that must survive the
    // deletion. The lit model below is unloaded by the same step.
    ActiveCostume = 2;  // the costume's file stands for "vantor"
    delete Make("vantor", 50, nullptr);
    EXPECT_GE(Spool_FindPSX("vt2417"), 0);
    delete Make("lit", 0, nullptr);
    EXPECT_LT(Spool_FindPSX("lit"), 0);
    ActiveCostume = savedCostume;
}

TEST_F(ShowcaseTest, AModelThatFailedToLoadIsNeitherDrawnNorUnloaded) {
    // Something real is put in region 0 on purpose. A character without a model points there too,
    // so a careless unload in its destructor would remove this model, and the lookup at the end
    // would no longer find it.
    ASSERT_EQ(Spool_PSX("lit", 0), 0);  // region 0, where a body without a model points
    static constexpr uint16_t IDLE[] = {1, END};
    CShellCharacter* p = Make("missing", 308, IDLE);
    EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_HIDDEN);
    for (int32_t i = 0; i < 5; ++i)
        p->Update();
    // Type 308 normally grows arms on its first update; with no model there are no parts to hang
    // them on.
    EXPECT_EQ(p->mpArmRibbon[0], nullptr);
    delete p;
    EXPECT_EQ(Spool_FindPSX("lit"), 0);

    // A model without the arm parts gets no arms rather than hooks on parts it does not have.
    std::unique_ptr<CShellCharacter> q(Make("lit", 309, IDLE));
    q->Update();
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(q->mpArmRibbon[r], nullptr);
        EXPECT_EQ(q->mpClaw[r], nullptr);
    }
}

TEST_F(ShowcaseTest, TheArmCurveIsTheTailsBezierAndTheClawsPointAlongTheLastSegment) {
    std::unique_ptr<CShellCharacter> p(Make("kru", 309, nullptr));
    // Ten points leave nine steps along a curve of length 4096, and 4096 / 9 is 455 in whole
    // numbers.
    EXPECT_EQ(p->mArmCurveStep, 455);
    const CVector control[4] = {{10, -20, 30}, {200, 5, -70}, {-90, 300, 12}, {1000, -400, 77}};
    SSimpleRibbonPoint points[10]{};
    p->CalcArmCurve(control, 10, points);
    CVector bezier[10];
    Vespator_CalcBezier(control, 10, bezier);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(points[k].mPos, bezier[k]) << k;
    }
    // Control points are whole units while the results carry 12 fraction bits, hence the shift.
    // Nine steps of 455 make only 4095, so it is worth checking that the last point still lands
    // exactly on the last control point.
    EXPECT_EQ(points[0].mPos, control[0] << 12);
    EXPECT_EQ(points[9].mPos, control[3] << 12);

    p->Update();
    for (int32_t r = 0; r < 4; ++r) {
        ASSERT_NE(p->mpArmRibbon[r], nullptr);
        ASSERT_NE(p->mpClaw[r], nullptr);
        // Eighteen faces need nineteen points, 0 to 18. They come from two curves of ten points
        // that share point 9.
        EXPECT_EQ(p->mpArmRibbon[r]->mNumFaces, 18);
        EXPECT_EQ(p->mpArmRibbon[r]->mpPoints[5].mHalfWidth, 10);
        const SSimpleRibbonPoint* pPoints = p->mpArmRibbon[r]->mpPoints;
        EXPECT_EQ(p->mpClaw[r]->mPos, pPoints[18].mPos);
        CSVector angles{};
        // The claw's direction is recomputed from the ribbon's last two points, 17 and 18, so the
        // claw continues the arm's final segment.
        Math_AnglesToPoint(angles, pPoints[17].mPos, pPoints[18].mPos);
        EXPECT_EQ(p->mpClaw[r]->mAngles.x, angles.x);
        EXPECT_EQ(p->mpClaw[r]->mAngles.y, angles.y);
        EXPECT_EQ(p->mpClaw[r]->mAngles.z, 0);
        // The four claws form a chain of their own through mpNext, ending in null.
        EXPECT_EQ(p->mpClaw[r]->mpNext, r < 3 ? p->mpClaw[r + 1] : nullptr);
        EXPECT_FALSE(p->mpClaw[r]->mFlags & CBody::BODYFLAG_SUPER);
    }
    // Ribbon 0 of the powered-up form runs from part 17 to part 23.
    auto origin = [&](int32_t part) {
        // A hook with no offset gives the part's own origin.
        const SHookRecord hook{CSVector{0, 0, 0}, uint16_t(part)};
        CVector v;
        M3dUtils_GetDynamicHookPosition(&v, p.get(), &hook);
        // The shifts drop the fraction, because the arm curves start from whole-unit control
        // points; without this the comparison would miss by less than a unit.
        return (v >> 12) << 12;
    };
    EXPECT_EQ(p->mpArmRibbon[0]->mpPoints[0].mPos, origin(17));
    // Seven parts carry each ribbon. The first curve spans parts 17 to 20 and the second 20 to 23,
    // so part 20 is the shared point 9. Four ribbons of seven parts end at part 44.
    EXPECT_EQ(p->mpArmRibbon[0]->mpPoints[9].mPos, origin(20));
    EXPECT_EQ(p->mpArmRibbon[0]->mpPoints[18].mPos, origin(23));
    EXPECT_EQ(p->mpArmRibbon[3]->mpPoints[18].mPos, origin(44));

    std::unique_ptr<CShellCharacter> q(Make("kru", 308, nullptr));
    q->Update();
    EXPECT_EQ(q->mpArmRibbon[0]->mpPoints[0].mPos, origin(18));  // the same pose: parts one further on
    EXPECT_EQ(q->mpArmRibbon[3]->mpPoints[18].mPos, origin(45));
}

TEST_F(ShowcaseTest, ABreathPuffLivesThirtyOneUpdatesGreyingByTwo) {
    CShellBrontPuff* pPuff = new CShellBrontPuff;
    ASSERT_NE(pPuff, nullptr);
    // The starting velocity is cleared so that after k updates the upward speed is exactly 1024
    // times k.
    pPuff->mVel = CVector(0, 0, 0);
    for (int32_t k = 1; k <= 30; ++k) {
        pPuff->Update();
        ASSERT_FALSE(pPuff->mDead) << k;
        // The grey runs 62, 60, 58 and so on down to 4 at the 30th update; the 31st kills the
        // puff.
        EXPECT_EQ(int32_t(pPuff->mColour & 0xFF), 62 - 2 * (k - 1)) << k;
        EXPECT_EQ(pPuff->mVel.y, -1024 * k);
    }
    pPuff->Update();
    EXPECT_TRUE(pPuff->mDead);
}

TEST_F(ShowcaseTest, AGooControllerSpawnsAStrandEveryUpdateAndDiesSilentlyWithoutItsCharacter) {
    auto count = [] {
        int32_t n = 0;
        for (CBit* b = QuadBitList; b; b = b->mpNext)
            ++n;
        return n;
    };
    CShellCharacter* p = Make("vantor", 313, nullptr);
    CShellVraskElectrified* pGoo = new CShellVraskElectrified(p);
    ASSERT_NE(pGoo, nullptr);
    // The count is taken after the controller exists, so the difference shows strands alone.
    const int32_t before = count();
    pGoo->Update();
    pGoo->Update();
    EXPECT_EQ(count(), before + 2);
    EXPECT_EQ(pGoo->mSpawnCounter, 0);
    // The controller outlives its character here. Its next update has to notice the loss, mark
    // itself dead and add no last strand.
    delete p;
    pGoo->Update();
    EXPECT_TRUE(pGoo->mDead);
    EXPECT_EQ(count(), before + 2);
}

TEST_F(ShowcaseTest, TheBowlGlowBreathesAroundItsRingAndSpins) {
    CShellSpinningGlow* pGlow = new CShellSpinningGlow(CVector(0, 0, 0), 150, 120, 90, 255, 255, 255, 128, 0, 255);
    ASSERT_NE(pGlow, nullptr);
    pGlow->mSpin = 30;
    // 150 x 90 is 13500, and 13500 / 256 cuts down to 52.
    EXPECT_EQ(pGlow->mWobble, 52);  // 150 x 90 / 256
    EXPECT_EQ(pGlow->mBaseRadius, 150);
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_GE(pGlow->mPointSpeed[k], 200);
        EXPECT_LT(pGlow->mPointSpeed[k], 250);
    }
    const int32_t phase0 = pGlow->mPointPhase[0];
    pGlow->Update();
    pGlow->Update();
    EXPECT_EQ(pGlow->mPointPhase[0], phase0 + 2 * pGlow->mPointSpeed[0]);
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t s = Math_Sin(pGlow->mPointPhase[k]);
        // The sine runs from -4096 to 4096, so a ring point stays between 98 and 202 units. The
        // division comes last; dividing the sine first would lose nearly all of its precision.
        EXPECT_EQ(pGlow->mpRing[k].mLength, 150 + s * 52 / 4096) << k;
    }
    // The spin was set after construction, so two updates of 30 give 60.
    EXPECT_EQ(pGlow->mStartAngle, 60);
}
}  // namespace

namespace {
int32_t CountBits(CBit* pList) {
    int32_t n = 0;
    for (CBit* b = pList; b; b = b->mpNext)
        ++n;
    return n;
}
// The lists mix several kinds of effect, so this counts the objects of one type by their dynamic
// type, derived ones included.
template <typename T>
int32_t CountOf(CBit* pList) {
    int32_t n = 0;
    for (CBit* b = pList; b; b = b->mpNext)
        n += dynamic_cast<T*>(b) != nullptr;
    return n;
}

TEST_F(ShowcaseTest, EachTypeMakesItsEffectsAtItsAnimationsAndFrames) {
    struct SCase {
        uint16_t type;
        int32_t anim, frame;
        int32_t updates;
        int32_t flats, glows, lines, impacts;  // glows: the tail flash's shock ring is one
    };
    // Rows pair a frame that fires with a neighbour that does not: type 307 in animation 0 acts at
    // frames 21 and 38 but not at 20 or 39. Rows with two updates show the effect is made again on
    // each update while the frame stands, as with 4 flats instead of 2.
    const SCase cases[] = {
        {307, 0, 21, 1, 2, 0, 0, 0},  {307, 0, 38, 1, 2, 0, 0, 0},  {307, 0, 20, 1, 0, 0, 0, 0},
        {307, 0, 39, 1, 0, 0, 0, 0},  {307, 9, 0, 1, 2, 0, 0, 0},   {307, 9, 10, 1, 0, 0, 0, 0},
        {307, 15, 1, 2, 4, 0, 0, 0},  {307, 15, 0, 1, 0, 0, 0, 0},  {307, 15, 13, 1, 0, 0, 0, 0},
        {312, 8, 6, 1, 0, 1, 0, 0},   {312, 8, 15, 2, 0, 2, 0, 0},  {312, 8, 7, 1, 0, 0, 0, 0},
        {312, 21, 30, 1, 0, 0, 6, 0}, {312, 21, 29, 1, 0, 0, 0, 0}, {310, 29, 4, 2, 0, 2, 0, 2},
        {310, 29, 5, 1, 0, 0, 0, 0},  {310, 28, 4, 1, 0, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " anim " << c.anim << " frame " << c.frame);
        std::unique_ptr<CShellCharacter> p(Make("kru", c.type, nullptr));
        // Making the character may already add bits, so these counts are the baseline to subtract.
        const int32_t flats = CountBits(FlatBitList), glows = CountBits(GlowList);
        const int32_t impacts = CountOf<CShellTailImpact>(NonRenderedBitList);
        p->mAnim = uint16_t(c.anim);
        p->mFrame = int16_t(c.frame);
        for (int32_t i = 0; i < c.updates; ++i)
            p->UpdateTypeEffects();
        EXPECT_EQ(CountBits(FlatBitList) - flats, c.flats);
        EXPECT_EQ(CountBits(GlowList) - glows, c.glows);
        EXPECT_EQ(CountOf<CShellTailImpact>(NonRenderedBitList) - impacts, c.impacts);
        // No baseline is taken for the streaks; this relies on the lists being emptied at the end
        // of each round.
        EXPECT_EQ(CountOf<CMovingGLine>(GLineList), c.lines);
        for (CBit* b = GLineList; b; b = b->mpNext) {
            if (auto* pLine = dynamic_cast<CMovingGLine*>(b)) {
                EXPECT_EQ(pLine->mVel.y, 0);  // the streaks leave horizontally
                EXPECT_EQ(pLine->mStartColour & 0x2000000u, 0x2000000u);
            }
        }
        Bit_DeleteAll();
    }
}

TEST_F(ShowcaseTest, TheHerosStrandLivesOnlyThroughTheWebAnimations) {
    std::unique_ptr<CShellCharacter> p(Make("kru", 50, nullptr));
    const struct {
        int32_t anim, frame;
        bool strand;
    } steps[] = {{290, 3, false}, {290, 4, true}, {290, 30, true}, {291, 0, true}, {0, 0, false}, {291, 2, true}};
    // Animation 290 gets its strand from frame 4, and 291 has it from frame 0. The step to
    // animation 0 takes the strand away, and the final step shows that a new one can be made
    // afterwards.
    CWebLine* pFirst = nullptr;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.anim << " " << s.frame);
        p->mAnim = uint16_t(s.anim);
        p->mFrame = int16_t(s.frame);
        p->UpdateTypeEffects();
        EXPECT_EQ(p->mpWebLine != nullptr, s.strand);
        if (!p->mpWebLine) continue;
        EXPECT_TRUE(p->mpWebLine->mProtected);
        // Only the strand just made in animation 290 is checked for its twang.
        if (!pFirst) {
            pFirst = p->mpWebLine;
            EXPECT_EQ(p->mpWebLine->mTwang, 1);
        }
        const SHookRecord hook{CSVector{0, 0, 0}, 11};
        CVector start;
        M3dUtils_GetDynamicHookPosition(&start, p.get(), &hook);
        // The start is compared at each step with part 11 as it is posed now, so the strand has to
        // follow the part and not keep its first position.
        EXPECT_EQ(p->mpWebLine->mStart, start);
    }
}

TEST_F(ShowcaseTest, TheBowlCirclesTurnOppositeWaysAndGiveBackTheirCount) {
    const int32_t saved = BowlCircleCount;
    const uint8_t savedContest = ElsewhenContest;
    ElsewhenContest = 0;
    // Starting from 0 makes the two circles of each round the whole count. Four rounds show that
    // nothing is left over from one character to the next, and sample the random spins more than
    // once.
    BowlCircleCount = 0;
    for (int32_t round = 0; round < 4; ++round) {
        CShellCharacter* p = Make("kru", 311, nullptr);
        ASSERT_NE(p->mpBowlGlow, nullptr);
        EXPECT_EQ(p->mpBowlGlow->mSpin, 30);
        EXPECT_EQ(p->mpBowlGlow->mBaseRadius, 150);
        std::vector<CShellBowlCircle*> circles;
        for (CBit* b = QuadBitList; b; b = b->mpNext)
            if (auto* pCircle = dynamic_cast<CShellBowlCircle*>(b)) circles.push_back(pCircle);
        ASSERT_EQ(circles.size(), 2u);
        EXPECT_EQ(BowlCircleCount, 2);
        // Newest first in the list: the second made turns the other way, faster.
        EXPECT_GE(circles[1]->mSpin, 50);
        // The two ranges, 50 to 149 and -249 to -150, do not meet even in size, so the circles
        // never turn at matching speeds.
        EXPECT_LE(circles[1]->mSpin, 149);
        EXPECT_GE(circles[0]->mSpin, -249);
        EXPECT_LE(circles[0]->mSpin, -150);
        const int32_t phase = circles[0]->mPhase;
        Bit_UpdateAll();
        EXPECT_EQ(circles[0]->mPhase, phase + circles[0]->mSpin);
        delete p;
        // Deleting the character is not the end of its circles. They get an update and then a reap
        // before the count is expected back at 0, so the order of these two calls matters.
        Bit_UpdateAll();
        Bit_Reap();
        EXPECT_EQ(BowlCircleCount, 0);
    }
    BowlCircleCount = saved;
    ElsewhenContest = savedContest;
}
}  // namespace

namespace {
TEST_F(ShowcaseTest, TheEffectQuadsStartAtTheirCornersAndBreatheWithinReach) {
    const CVector base(1000 * 4096, 50 * 4096, -300 * 4096);
    CShellEffectQuads* pQuads = new CShellEffectQuads(base, CSVector{0, 0, 0}, 256);
    ASSERT_NE(pQuads, nullptr);
    const CVector u(4096, 0, 0), w(0, 0, 4096);
    // Each corner starts 80 units out along both axes: 0 at (-x, +z), 1 at (-x, -z), 2 at (+x, +z)
    // and 3 at (+x, -z).
    EXPECT_EQ(pQuads->mCorner[0], base - u * 80 + w * 80);
    EXPECT_EQ(pQuads->mCorner[1], base - u * 80 - w * 80);
    EXPECT_EQ(pQuads->mCorner[2], base + u * 80 + w * 80);
    EXPECT_EQ(pQuads->mCorner[3], base + u * 80 - w * 80);
    // The first quad runs from the first corner to the centre.
    EXPECT_EQ(pQuads->mPos, pQuads->mCorner[0]);
    // Two members share the name mCorner. The qualified one holds the corners of this single quad;
    // the plain one holds the corners of the whole patch.
    EXPECT_EQ(pQuads->CQuadBit::mCorner[2], base);
    EXPECT_EQ(pQuads->Quad(3)->CQuadBit::mCorner[2], pQuads->mCorner[3]);
    for (int32_t i = 1; i < 4; ++i) {
        ASSERT_NE(pQuads->Quad(i), nullptr);
        EXPECT_TRUE(pQuads->Quad(i)->mProtected);
        EXPECT_EQ(pQuads->Quad(i)->mType, 39);
    }
    // A corner at most 100 units out on both axes lies at most 100 times the square root of 2 from
    // the centre. The factor is rounded up slightly to allow for rounding, and doubles are used
    // since the squares would overflow 32 bits.
    const double reach = 100.0 * 1.41422 * 4096;
    for (int32_t n = 0; n < 400; ++n) {
        pQuads->Update();
        for (int32_t k = 0; k < 4; ++k) {
            const double dx = pQuads->mCorner[k].x - base.x, dz = pQuads->mCorner[k].z - base.z;
            ASSERT_LE(dx * dx + dz * dz, reach * reach) << n << " " << k;
            EXPECT_EQ(pQuads->mCorner[k].y, base.y);
        }
    }
    // Corners 1 and 3 sit on their targets: 60 to 100 units out along each axis.
    EXPECT_EQ(pQuads->mCorner[1].x - base.x, pQuads->mCorner[1].z - base.z);
    EXPECT_GE(pQuads->mCorner[3].x - base.x, 60 * 4096);
    EXPECT_LE(pQuads->mCorner[3].x - base.x, 100 * 4096);
    // The first quad owns the other three, so deleting it must empty the list.
    delete pQuads;
    EXPECT_EQ(CountBits(QuadBitList), 0);
}

TEST_F(ShowcaseTest, TheXenoformKeepsAPatchUnderItself) {
    std::unique_ptr<CShellCharacter> p(Make("kru", 324, nullptr));
    p->UpdateTypeEffects();
    ASSERT_NE(p->mpEffectQuads, nullptr);
    // Positive y points down, so the patch lies 100 units beneath the character's position.
    EXPECT_EQ(p->mpEffectQuads->mBase, p->mPos + CVector(0, 100 * 4096, 0));
    EXPECT_TRUE(p->mpEffectQuads->mProtected);
    CShellEffectQuads* pFirst = p->mpEffectQuads;
    p->UpdateTypeEffects();
    // The second update must keep the existing patch; a new one each time would pile up quads.
    EXPECT_EQ(p->mpEffectQuads, pFirst);
}
}  // namespace

namespace {
TEST_F(ShowcaseTest, TheBlackXenoformWearsGooOnItsWebSequenceAndDarkensOnItsPunchSequence) {
    static constexpr uint16_t IDLE[] = {1, END};
    static constexpr uint16_t WEB[] = {5, END};
    static constexpr uint16_t PUNCH[] = {2, 13, 3, 3, 3, 3, 3, 3, 3, 3, 12, END};
    std::unique_ptr<CShellCharacter> p(Make("kru", 313, IDLE, nullptr, nullptr, WEB, PUNCH));
    // The effects go by which sequence is running, so pointing both cursors at a list is enough to
    // make it current.
    p->mpSeqBegin = p->mpSeqCur = WEB;
    p->UpdateTypeEffects();
    ASSERT_NE(p->mpVraskGoo, nullptr);
    EXPECT_TRUE(p->mpVraskGoo->mProtected);
    p->mpSeqBegin = p->mpSeqCur = IDLE;
    p->UpdateTypeEffects();
    EXPECT_EQ(p->mpVraskGoo, nullptr);
    EXPECT_EQ(p->mFadingIn, 1);  // any other sequence brings the model back

    struct SStep {
        int32_t index, frame;
        int32_t fadingOut, fadingIn;
    };
    // In the punch list, index 1 is animation 13 and index 10 is animation 12. Darkening starts at
    // index 1 once frame 45 is reached, holds through the entries between, and turns back at index
    // 10 from frame 2. The last step returns to index 0, which ends the fade-in at once.
    const SStep steps[] = {{0, 0, 0, 0},  {1, 44, 0, 0}, {1, 45, 1, 0}, {2, 45, 1, 0},
                           {10, 1, 1, 0}, {10, 2, 0, 1}, {0, 3, 0, 0}};
    // Leaving the web sequence has just set the fade-in, so it is cleared to let the steps start
    // neutral.
    p->mFadingIn = 0;
    for (const SStep& s : steps) {
        SCOPED_TRACE(testing::Message() << s.index << " " << s.frame);
        p->mpSeqBegin = PUNCH;
        p->mpSeqCur = PUNCH + s.index;
        p->mFrame = int16_t(s.frame);
        p->UpdateTypeEffects();
        EXPECT_EQ(p->mFadingOut, s.fadingOut);
        EXPECT_EQ(p->mFadingIn, s.fadingIn);
        if (s.index == 0) {
            EXPECT_EQ(p->mColour, 0x202020u);
            EXPECT_TRUE(p->mFlags & CBody::BODYFLAG_LIT);
        }
    }
    // The first entry again while dark: grey 32 every update, the fade-out left set.
    p->mpSeqCur = PUNCH + 1;
    p->mFrame = 45;
    p->UpdateTypeEffects();
    p->mpSeqCur = PUNCH;
    p->UpdateTypeEffects();
    EXPECT_EQ(p->mFadingOut, 1);
    EXPECT_EQ(p->mColour, 0x202020u);
    EXPECT_FALSE(p->mSuperFlags & CSuper::SUPERFLAG_OUTLINE);
}
}  // namespace

namespace {
TEST_F(ShowcaseTest, AFullFireDeathLeavesScorchMarksAndStandsTheXenoformAgain) {
    static constexpr uint16_t IDLE[] = {1, END};
    static constexpr uint16_t PUNCH[] = {7, END};
    std::unique_ptr<CShellCharacter> p(Make("kru", 324, IDLE, nullptr, nullptr, nullptr, PUNCH));
    ASSERT_GE(p->mFireRegion, 0);
    const int32_t startY = p->mPos.y;
    // The flags are noted before any burning, for the comparison after the character has been
    // stood up again.
    const uint16_t flags = p->mFlags;
    p->UpdateTypeEffects();
    ASSERT_NE(p->mpEffectQuads, nullptr);
    p->mpSeqBegin = p->mpSeqCur = PUNCH;
    p->UpdateTypeEffects();
    ASSERT_NE(p->mpFireDeath, nullptr);
    // The patch is dropped as the fire begins.
    EXPECT_EQ(p->mpEffectQuads, nullptr);
    EXPECT_EQ(p->mFlags & 0x408, 0x408);
    // The burn height is in whole units, so the fixed-point start is divided by 4096; it lies 100
    // units lower than the start.
    EXPECT_EQ(p->mpFireDeath->mBurnHeight, startY / 4096 + 100);
    EXPECT_EQ(p->mpFireDeath->mSampleCount, 46);
    // Both keys are pressed during the fire, to show that the presses are discarded when it ends
    // and not acted on late.
    Press(1);
    Press(2);
    int32_t updates = 0, lowest = startY;
    // The limit of 500 keeps the loop finite if the fire never finishes. The expected length is
    // 81: 30 updates of glowing, 50 to sink 200 units at 4 each, and one more to pass that depth.
    while (p->mpFireDeath && updates < 500) {
        // The bits move first, then the character looks at its fire. The reverse order would see
        // the finished fire an update later and change the count.
        Bit_UpdateAll();
        p->UpdateTypeEffects();
        // Once the fire is gone the character has already been put back, so the depth is read only
        // while it lasts.
        if (p->mpFireDeath) lowest = std::max(lowest, p->mPos.y);
        ++updates;
    }
    ASSERT_EQ(p->mpFireDeath, nullptr);
    // 30 frames of glowing, then 4 units a frame until 200 units below where it stood.
    EXPECT_EQ(updates, 30 + 51);
    EXPECT_GT(lowest, startY + 199 * 4096);
    EXPECT_EQ(p->mPos.y, startY);
    EXPECT_EQ(p->mFlags & 0x408, 0);  // the burning look goes, the lit tint with it
    // The mask leaves out the bits that burning and lighting touch; each of the others must be as
    // before.
    EXPECT_EQ(p->mFlags & ~0x40Cu, flags & ~0x40Cu);
    EXPECT_FALSE(p->mSuperFlags & 0x08);
    EXPECT_EQ(p->mpSeqBegin, IDLE);
    EXPECT_EQ(Pads[0].mButtons[1].mPressed, 0);
    EXPECT_EQ(Pads[0].mButtons[2].mPressed, 0);
    // One scorch quad is left for each of the 46 samples.
    EXPECT_EQ(CountOf<CShellXennyGrowQuad>(QuadBitList), 46);
    EXPECT_GT(CountOf<CShellXennyEmber>(FlatBitList), 0);
}

TEST_F(ShowcaseTest, AFireDeathRefusesAnythingButTheXenoform) {
    std::unique_ptr<CShellCharacter> p(Make("kru", 50, nullptr));
    const uint16_t flags = p->mFlags;
    CShellXennyFireDeath* pDeath = new CShellXennyFireDeath(p.get());
    ASSERT_NE(pDeath, nullptr);
    // For another type the fire is finished at birth, and it has left the character's flags alone.
    EXPECT_EQ(pDeath->mDone, 1);
    EXPECT_EQ(p->mFlags, flags);
    delete pDeath;
}
}  // namespace

namespace {
// A region with an empty name is free.
int32_t FreeRegions() {
    int32_t n = 0;
    for (const SPSXRegion& r : PSXRegions)
        n += r.mName[0] == 0;
    return n;
}

TEST_F(ShowcaseTest, TheTailWaitsForItsTextureWithoutClaimingARegion) {
    std::unique_ptr<CShellCharacter> p(Make("kru", 310, nullptr));
    EXPECT_EQ(p->mTailBody.mRegion, CShellCharacter::TAIL_NONE);
    const int32_t free = FreeRegions();
    for (int32_t i = 0; i < 3; ++i) {
        p->Update();
        // The attempt is repeated on each update until the texture turns up, so a region claimed
        // by a failed attempt would soon use up the table.
        EXPECT_EQ(FreeRegions(), free);
        EXPECT_EQ(p->mTailBody.mRegion, CShellCharacter::TAIL_NONE);
        EXPECT_TRUE(Traced("No texture"));
    }
    p->DrawTail();  // nothing built: nothing drawn
}

TEST_F(ShowcaseTest, TheTailIsBuiltOnceIntoAFreeRegionBentAlongItsPartsAndReleased) {
    {
        std::unique_ptr<CShellCharacter> p(Make("kru", 310, nullptr));
        constexpr int32_t ENTRY = 450;
        constexpr uint32_t CHECKSUM = 0x7A11C0DE;
        STextureEntry& e = TextureEntries[ENTRY];
        e = STextureEntry{};
        e.mX0 = 16, e.mY0 = 32, e.mX3 = 80, e.mY3 = 96;
        e.mHandle = 7;
        e.mChecksum = CHECKSUM;
        // The entry is put at the head of its bucket, chosen by the low nine bits of the checksum:
        // 0x7A11C0DE gives 0x0DE. The old head is kept in mpNext so the chain stays whole and can
        // be restored.
        e.mpNext = TextureHash[CHECKSUM & 0x1FF];
        TextureHash[CHECKSUM & 0x1FF] = &e;
        STexNameRow* pRow = nullptr;
        for (STexNameRow& row : TexNameTable)
            if (!row.mUsed) {
                row.mUsed = 1;
                // The tail finds its texture by this name, then reaches the entry through the
                // checksum the two share. Both must be in place before the update.
                std::strcpy(row.mName, "new_vspt_tail");
                row.mChecksum = CHECKSUM;
                row.mRegion = 0;
                pRow = &row;
                break;
            }
        ASSERT_NE(pRow, nullptr);
        // Taken after the character is made, so the difference is the tail's region alone.
        const int32_t free = FreeRegions();
        p->Update();
        ASSERT_NE(p->mTailBody.mRegion, CShellCharacter::TAIL_NONE);
        const int32_t region = p->mTailBody.mRegion;
        EXPECT_STREQ(PSXRegions[region].mName, "S");
        EXPECT_EQ(FreeRegions(), free - 1);
        // The figures match the 23 tail points: 23 x 4 is 92, and the 22 spans between them give
        // 22 x 4 = 88.
        EXPECT_EQ(Get_U16(p->mpTailModel + 2), 92);
        EXPECT_EQ(Get_U16(p->mpTailModel + 6), 88);
        EXPECT_EQ(p->mTailBody.mFlags & 0x480, 0x480);
        p->Update();
        EXPECT_EQ(p->mTailBody.mRegion, region);  // built once
        auto origin = [&](int32_t part) {
            const SHookRecord hook{CSVector{0, 0, 0}, uint16_t(part)};
            CVector v;
            M3dUtils_GetDynamicHookPosition(&v, p.get(), &hook);
            return (v >> 12) << 12;
        };
        EXPECT_EQ(p->mTailPoints[0], origin(17));
        // Point 11 is the middle of 0 to 22 and sits on part 20, where the stretch from part 17
        // meets the one to part 23.
        EXPECT_EQ(p->mTailPoints[11], origin(20));
        EXPECT_EQ(p->mTailPoints[22], origin(23));
        p->DrawTail();
        // Drawing the tail must leave this global switch at 0 for whatever is drawn next.
        EXPECT_EQ(RawModelDraw, 0);
        // The character goes first, while the texture entry still exists; only then is the table
        // searched for its region and the entry taken out.
        p.reset();
        for (const SPSXRegion& r : PSXRegions)
            EXPECT_STRNE(r.mName, "S");
        *pRow = STexNameRow{};
        // The bucket gets its old head back before the entry is cleared, because clearing wipes
        // the mpNext it is read from.
        TextureHash[CHECKSUM & 0x1FF] = e.mpNext;
        e = STextureEntry{};
    }
}
}  // namespace

namespace {
TEST_F(ShowcaseTest, WithTheContestTheBowlHoldsAGoldfishInsteadOfCircles) {
    const uint8_t savedContest = ElsewhenContest;
    const int32_t savedCount = BowlCircleCount;
    ElsewhenContest = 1;
    CShellCharacter* p = Make("kru", 311, nullptr);
    EXPECT_GE(Spool_FindPSX("goldfish"), 0);
    EXPECT_EQ(CountOf<CShellBowlCircle>(QuadBitList), 0);
    // The fish does not touch the circles' count, so it is compared with the value saved before.
    EXPECT_EQ(BowlCircleCount, savedCount);
    CShellBowlFish* pFish = nullptr;
    for (CItem* i = MiscList; i; i = static_cast<CItem*>(i->mpNext))
        if (auto* f = dynamic_cast<CShellBowlFish*>(i)) pFish = f;
    ASSERT_NE(pFish, nullptr);
    EXPECT_EQ(pFish->mType, 506);
    EXPECT_EQ(pFish->mScale.x, 10000);
    for (int32_t i = 0; i < 30; ++i) {
        pFish->Update();
        // The fish may turn either way, so the size of the turn is compared, not its sign.
        const int32_t step = pFish->mSpin.y < 0 ? -pFish->mSpin.y : pFish->mSpin.y;
        // The first update is left out of the check; from the second on the turn stays between 40
        // and 129.
        if (i >= 1) {
            EXPECT_GE(step, 40);
            EXPECT_LE(step, 129);  // never doubled
        }
    }
    delete p;
    EXPECT_LT(Spool_FindPSX("goldfish"), 0);
    // The fish outlives its character and the model file, which has just been unloaded. Its next
    // update must see that and mark it dead; the test then frees it itself.
    pFish->Update();
    EXPECT_TRUE(pFish->IsDead());
    delete pFish;
    ElsewhenContest = savedContest;
}
}  // namespace

namespace {
TEST_F(ShowcaseTest, AFireDeathTakesNoSampleFromAPartWithoutVertices) {
    std::unique_ptr<CShellCharacter> p(Make("holed", 324, nullptr));
    ASSERT_EQ(int32_t(PSXRegions[p->mRegion].mPartCount), 46);
    CShellXennyFireDeath* pDeath = new CShellXennyFireDeath(p.get());
    ASSERT_NE(pDeath, nullptr);
    // The model has 46 parts and one has no vertices to pick from, so that part is skipped and 45
    // samples remain.
    EXPECT_EQ(pDeath->mSampleCount, 45);
    // A whole fire takes about 81 updates, so 100 is enough to finish and still ends the loop if
    // it does not.
    for (int32_t i = 0; i < 100 && !pDeath->mDone; ++i)
        pDeath->Update();
    EXPECT_EQ(pDeath->mDone, 1);
    delete pDeath;
}
}  // namespace

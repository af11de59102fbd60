// The swing web and web lines, the segment test against part boxes, and the anchor tests of the swing
// and zip starters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/bit.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "render/spool.h"
#include "tests/hero/hero_fixture.h"

namespace {

// World positions are fixed point, with 4096 to the unit.
constexpr int32_t U = 4096;

SMatrix Identity() {
    SMatrix m{};
    // 4096 stands for 1.0 in the matrix; the braces above have zeroed all the rest.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    return m;
}

// ---- The segment against one box. ----
struct SBoxRow {
    const char* what;
    int32_t s[3], e[3];
    bool hit;
    // Read for rows that hit; the others leave it empty.
    int32_t entry[3];
};

TEST(WebSegmentBox, EntersThroughTheFirstFaceItCrosses) {
    // The three half sizes differ, so a test that mixed up two axes would give a wrong entry
    // point.
    const int32_t max[3] = {100, 50, 20}, min[3] = {-100, -50, -20};
    const SBoxRow rows[] = {
        {"max x", {200, 0, 0}, {0, 0, 0}, true, {100, 0, 0}},
        {"min x", {-200, 10, 5}, {0, 10, 5}, true, {-100, 10, 5}},
        {"max y", {0, 90, 0}, {0, 0, 0}, true, {0, 50, 0}},
        {"min y", {30, -90, 0}, {30, 10, 0}, true, {30, -50, 0}},
        {"max z", {0, 0, 60}, {0, 0, -60}, true, {0, 0, 20}},
        {"min z", {0, 0, -60}, {0, 0, 60}, true, {0, 0, -20}},
        {"inside", {-10, 0, 0}, {10, 0, 0}, false, {}},
        {"both beyond max x", {150, 0, 0}, {120, 40, 0}, false, {}},
        {"both beyond min z", {0, 0, -30}, {50, 20, -25}, false, {}},
        {"crosses max x outside the y range", {200, 0, 0}, {0, 200, 0}, false, {}},
        {"leaves only", {0, 0, 0}, {200, 0, 0}, false, {}},
    };
    for (const SBoxRow& r : rows) {
        SCOPED_TRACE(r.what);
        // The end point is passed in and comes back as the entry point, so a copy is handed over
        // and the row stays intact. In the first row (0, 0, 0) becomes (100, 0, 0). A segment that
        // starts inside the box is no hit, even where it leaves through a face.
        int32_t end[3] = {r.e[0], r.e[1], r.e[2]};
        ASSERT_EQ(Web_TestSegmentBox(max, min, r.s, end), r.hit);
        if (r.hit) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(end[k], r.entry[k]);
        }
    }
}

// ---- Web lines and the swing web. ----
class CWebTest : public CHeroTest {
protected:
    void TearDown() override {
        // The bits go before the base fixture is taken down, so none is left on the lists for the
        // next test.
        Bit_DeleteAll();
        CHeroTest::TearDown();
    }
};

// The number of points is the length divided by 80 and rounded down, kept between 1 and 40: 79
// gives 0 and is raised to 1, 3199 gives 39, and 3300 would give 41 but is cut to 40. The strand
// carries two points for each of them, and the last glint sits at index points - 1.
TEST_F(CWebTest, AWebLineHasAPointEightyUnitsUpToForty) {
    const struct { int32_t length, points; } rows[] = {{79, 1}, {80, 1}, {160, 2}, {3199, 39}, {3300, 40}, {9000, 40}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.length);
        auto* pLine = new CWebLine(CVector(), CVector(0, 0, r.length * U));
        EXPECT_EQ(pLine->mNumPoints, r.points);
        EXPECT_EQ(pLine->mpStrand->mNumPoints, 2 * r.points);
        // The mask takes off the top byte, which is not part of the colour being compared.
        EXPECT_EQ(pLine->mLineColour & 0xFFFFFF, 0xA2A2A2u);
        EXPECT_EQ(pLine->mGlints[r.points - 1].mpSprite->mProtected, 1);
        delete pLine;
    }
    EXPECT_EQ(NumBits, 0);  // the strand and the glints went with their lines
}

TEST_F(CWebTest, ALongSwingRunsAtRateThirtyAndEndsPastPhase4095) {
    auto* pSwing = new CSwingWeb(CVector(), 3600, Identity(), CVector(0, 4096, 0), 0);
    EXPECT_EQ(pSwing->mRate, 30);
    EXPECT_EQ(pSwing->mPhase, 2048);
    // The phase moves by ticks passed, not by updates: one update after 68 ticks adds 68 * 30 =
    // 2040 and reaches 4088, still short of 4096. One more tick makes 4118 and the swing is done.
    GameTicks += 68;
    pSwing->Update();
    EXPECT_EQ(pSwing->mPhase, 2048 + 68 * 30);
    EXPECT_FALSE(pSwing->IsSwingDone());
    GameTicks += 1;
    pSwing->Update();
    EXPECT_TRUE(pSwing->IsSwingDone());
    delete pSwing;
    EXPECT_EQ(NumBits, 0);
}

// The hero hangs 45 degrees behind the anchor: the swing passes under it and ends 45 degrees ahead.
TEST_F(CWebTest, TheSwingPassesUnderTheAnchorToTheMirroredSide) {
    CPlayer* p = MakeHero(CVector(0, 0, 0));
    // The anchor is 1000 units up and 1000 ahead, so the line is 1414 long and the angle 45
    // degrees, which is 512 of 4096.
    const CVector anchor(0, -1000 * U, 1000 * U);
    p->mAimNormal = CVector(0, -4096, 0);  // the anchor search's normal of a level way
    p->NewSwingWeb(anchor);
    CSwingWeb* pSwing = p->mpSwingWeb;
    ASSERT_NE(pSwing, nullptr);
    CVector hand;
    pSwing->GetHandPoint(&hand);
    // The hand has to start where the hero already is, or he would jump on the first frame of the
    // swing.
    EXPECT_LE((hand - p->mPos).Length(), 2);
    EXPECT_NEAR(pSwing->mAngles.x, 512, 2);
    // Holds the hand's position after each tick, to be searched for the lowest point and for the
    // end.
    std::vector<CVector> tape;
    while (!pSwing->IsSwingDone()) {
        GameTicks += 1;
        pSwing->Update();
        pSwing->GetHandPoint(&hand);
        tape.push_back(hand);
    }
    // Lowest under the anchor, level with the start at the end, on the far side.
    const auto lowest = std::max_element(tape.begin(), tape.end(), [](auto& a, auto& b) { return a.y < b.y; });
    EXPECT_NEAR(lowest->z / U, 1000, 30);
    // Y grows downwards, so the lowest point is the one with the largest y: -1000 + 1414 = 414,
    // straight under the anchor at z 1000. The end mirrors the start, from z 0 to z 2000 at the
    // same height.
    EXPECT_NEAR(lowest->y / U, -1000 + pSwing->mLength, 10);
    EXPECT_NEAR(tape.back().z / U, 2000, 60);
    EXPECT_NEAR(tape.back().y / U, 0, 60);
    delete p;
}

// The total shows that the first web is deleted and not merely forgotten: both together would be
// 19 + 18 = 37 bits, but 18 are left. Deleting the hero takes his web along, which brings the
// count to 0.
TEST_F(CWebTest, ASecondSwingWebTakesThePlaceOfTheFirst) {
    CPlayer* p = MakeHero(CVector(0, 0, 0));
    // A line is itself, its strand and a glint a point: 17 points for 1414 units, 16 for 1345.
    p->NewSwingWeb(CVector(0, -1000 * U, 1000 * U));
    EXPECT_EQ(NumBits, 17 + 2);
    p->NewSwingWeb(CVector(0, -1000 * U, 900 * U));
    EXPECT_EQ(NumBits, 16 + 2);
    delete p;
    EXPECT_EQ(NumBits, 0);
}

TEST_F(CWebTest, ADroppedLineFallsUnderItsStartAndFades) {
    auto* pLine = new CReleasedWebLine(CVector(), CVector(0, 0, 1000 * U));
    const uint32_t grey = pLine->mLineColour & 0xff;
    int32_t updates = 0;
    // The bound of 100 keeps a line that never died from hanging the test. Nothing is reaped here,
    // so the dead line can still be read and is deleted by hand at the end.
    while (!pLine->mDead && updates < 100) {
        pLine->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(pLine->mSettled, 1);
    // The far end started 1000 units out along z. It has come in under the start, where z is small
    // and y, which grows downwards, is positive.
    EXPECT_LT(pLine->LastPoint().z / U, 100);
    EXPECT_GT(pLine->LastPoint().y / U, 0);
    // The line is grey, so its lowest byte is enough to show that it has darkened.
    EXPECT_LT(pLine->mLineColour & 0xff, grey);
    delete pLine;
}

// ---- The segment against an animated model's parts. ----
class CSegmentModelTest : public CHeroTest {
protected:
    // Two parts, each a box of +-50 units; part 1 sits 200 units along z.
    CSuper* MakeBody() {
        // One slanted face is enough: its four corners reach -50 and 50 on all three axes, so the
        // part's box spans the full cube.
        const ByteVec box = FaceModel({{{-50, -50, -50}, {50, 50, 50}, {-50, 50, 50}, {50, -50, -50}}}, {0, 0, 4096});
        SPSXRegion& r = SetModels({box, box});
        std::vector<SPsxTransformAnim> anims(1);
        anims[0].frameWord = 1;
        anims[0].transforms.resize(2);
        // Translations are stored in sixteenths of a unit, so 200 units are written as 200 * 16.
        anims[0].transforms[1].trans = {0, 0, 200 * 16};
        mAnims = PsxAnim_WriteTransformTable(anims);
        // The region keeps a view and not a copy, so the bytes live in a member that outlasts this
        // method.
        r.mAnims = std::span<uint8_t>(mAnims);
        r.mAnimType = 42;
        r.mHasAnims = 1;
        r.mItemCount = 2;
        r.mPartCount = 2;
        auto* p = new CSuper;
        p->mRegion = REGION;
        p->mPos = CVector(1000 * U, 0, 0);
        p->mMatrix = Identity();
        p->AddToList(&BaddyList);
        return p;
    }
    // PSXRegions is global and would go on pointing into mAnims after the fixture is gone, so the
    // view and the counts are cleared before the base fixture is taken down.
    void TearDown() override {
        SPSXRegion& r = PSXRegions[REGION];
        r.mAnims = {};
        r.mItemCount = 0;
        r.mPartCount = 0;
        CHeroTest::TearDown();
    }
    // Backs the region's view of the animation table; it must not be resized while the region is
    // in use.
    ByteVec mAnims;
};

// The hit point is given in the struck part's own space and in sixteenths of a unit. The first row
// enters part 1 at its -x face, so x is -50 * 16, and z is 0 although the part sits 200 units
// along z. A segment right through part 0 reports nothing.
TEST_F(CSegmentModelTest, OnlyPartsAfterTheFirstAreStruck) {
    CSuper* pBody = MakeBody();
    const CVector at = pBody->mPos;
    const struct {
        const char* what;
        CVector a, b;
        int32_t hit;
        uint8_t part;
        CVector point;
    } rows[] = {
        {"through part 1", at + CVector(-300 * U, 0, 200 * U), at + CVector(0, 0, 200 * U), 1, 1,
         CVector(-50 * 16, 0, 0)},
        {"through part 0 only", at + CVector(-300 * U, 0, 0), at + CVector(300 * U, 0, 0), 0, SEGMENT_NO_PART, {}},
        {"inside part 1", at + CVector(-10 * U, 0, 200 * U), at + CVector(10 * U, 0, 200 * U), 0, SEGMENT_NO_PART, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh record for each row, so that a miss cannot show the part found by the row
        // before.
        SSegmentHit hit;
        EXPECT_EQ(Web_TestSegmentModel(pBody, r.a, r.b, &hit, 4096), r.hit);
        EXPECT_EQ(hit.mPart, r.part);
        if (r.hit) {
            EXPECT_EQ(hit.mPoint, r.point);
        }
    }
    // A hidden part is not struck; a doubled box is met sooner.
    SSegmentHit hit;
    // The value is a bit mask: 2 is bit 1, which hides part 1.
    pBody->mHiddenParts[0] = 2;
    EXPECT_EQ(Web_TestSegmentModel(pBody, rows[0].a, rows[0].b, &hit, 4096), 0);
    pBody->mHiddenParts[0] = 0;
    // The last argument scales the box, with 4096 for its normal size. At 8192 it is doubled and
    // met at -100 units instead of -50.
    EXPECT_EQ(Web_TestSegmentModel(pBody, rows[0].a, rows[0].b, &hit, 8192), 1);
    EXPECT_EQ(hit.mPoint, CVector(-100 * 16, 0, 0));
}

// ---- Anchors. ----
class CAnchorTest : public CHeroTest {
protected:
    // A hit on a crawlable face (no face record) at the point, its distance from the hero given.
    static SLineCheck Hit(const CVector& point, const CSVector& normal, int32_t distance) {
        SLineCheck c = {};
        // Any pointer that is not null marks a hit. This one points at nothing and must never be
        // dereferenced.
        c.mpHitItem = reinterpret_cast<CBody*>(1);
        c.mHitPoint = point;
        c.mHitNormal = normal;
        // The distance is taken as given and not worked out from the point, so the two can be set
        // apart from each other.
        c.mBest = distance;
        return c;
    }
};

TEST_F(CAnchorTest, BeyondThreeThousandAndSeventyTwoTheZipTakesTwoControlPoints) {
    CPlayer* p = MakeHero(CVector());
    p->mState = PS_JUMP;
    // The two sides of the limit: 3072 itself still counts as near.
    for (int32_t d : {3072, 3073}) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(p->CheckWebAnchor(Hit(CVector(0, -500 * U, d * U), CSVector(0, 0, -4096), d)));
        EXPECT_EQ(p->mZipFar, d > 3072 ? 1 : 0);
        EXPECT_EQ(p->mAimPoint, CVector(0, -500 * U, d * U));
        EXPECT_LT(p->mAimNormal.y, -3000);  // the bulge lies above the line
        if (d > 3072) {
            // The path runs 1/32 past the anchor, and the two control points lie half of that
            // lengthened line apart. For z that is 3073 + 96 = 3169, halved to about 1584 units.
            const CVector v = CVector(0, -500 * U, d * U) + CVector(0, -500 * U, d * U) / 32;
            EXPECT_EQ(p->mZipPath[1] - p->mZipPath[0], v / 2);
        }
    }
    delete p;
}

// The first anchor is 1500 up and 100 ahead, far steeper than 45 degrees; the swing refuses it but
// CanAnchor takes it. The second, 1000 up and 1100 ahead, is at about 42 degrees and passes. The
// distances 1503 and 1486 are the lengths of those lines, rounded down.
TEST_F(CAnchorTest, AnAnchorAboveFortyFiveDegreesIsRefusedByTheSwingAndTakenByTheClimb) {
    CPlayer* p = MakeHero(CVector());
    p->mState = PS_JUMP;
    const SLineCheck above = Hit(CVector(0, -1500 * U, 100 * U), CSVector(0, 0, -4096), 1503);
    EXPECT_FALSE(p->CheckWebAnchor(above));
    EXPECT_TRUE(p->CanAnchor(above, 3072));
    const SLineCheck low = Hit(CVector(0, -1000 * U, 1100 * U), CSVector(0, 0, -4096), 1486);
    EXPECT_TRUE(p->CheckWebAnchor(low));
    delete p;
}

TEST_F(CAnchorTest, AnAnchorAtTheHerosOwnPointIsRefused) {
    CPlayer* p = MakeHero(CVector(0, 0, 0));
    p->mState = PS_FALL;
    // The distance is given as 1000, well inside the accepted range, so it cannot be the ground
    // for refusal. An anchor on the hero himself leaves no direction to swing in.
    EXPECT_FALSE(p->CheckWebAnchor(Hit(CVector(0, 0, 0), CSVector(0, -4096, 0), 1000)));
    delete p;
}

// Both distance limits are exclusive: 512 and 4096 are refused, 513 is taken. The ceiling's normal
// points down, which is +y. The last two rows differ in the hero's state alone.
TEST_F(CAnchorTest, AnchorDistancesAndFaces) {
    CPlayer* p = MakeHero(CVector());
    p->mState = PS_JUMP;
    const struct {
        const char* what;
        int32_t distance;
        CSVector normal;
        uint32_t state;
        bool ok;
    } rows[] = {
        {"near", 512, {0, 0, -4096}, PS_JUMP, false},          {"just far enough", 513, {0, 0, -4096}, PS_JUMP, true},
        {"too far", 4096, {0, 0, -4096}, PS_JUMP, false},      {"a ceiling", 2000, {0, 4096, 0}, PS_JUMP, false},
        {"while moving", 2000, {0, 0, -4096}, PS_MOVE, false}, {"landing", 2000, {0, 0, -4096}, PS_LAND, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        p->mState = r.state;
        // All the anchors lie 200 units up, so even the nearest, 512 ahead, stays well below 45
        // degrees and the angle never decides a row.
        EXPECT_EQ(p->CheckWebAnchor(Hit(CVector(0, -200 * U, r.distance * U), r.normal, r.distance)), r.ok);
    }
    delete p;
}

// A swing that is done lets the hero go, unless a re-fire is asked for: then he steps 192 units back along
// the line and swings on from the second anchor point on a new web, for 128 of fluid.
TEST_F(CAnchorTest, ADoneSwingReFiresOnRequestAndLetsGoWithout) {
    const CVector anchor(0, -1500 * U, 1000 * U), second(0, -1500 * U, 2500 * U);
    for (const uint8_t request : {0, 1}) {
        SCOPED_TRACE(int(request));
        CPlayer* p = MakeHero(CVector(0, -300 * U, 0));
        p->mState = PS_SWING;
        p->mWebFluid = 1000;
        p->mZipPath[1] = second;
        p->mSwingRefireRequest = request;
        p->NewSwingWeb(anchor);
        ASSERT_NE(p->mpSwingWeb, nullptr);
        // Puts the phase past 4095, so the swing counts as done without being run through.
        p->mpSwingWeb->mPhase = 4096;
        // Direction and position are copied first, because StateSwing replaces or drops the web
        // and moves the hero.
        const CVector dir = p->mpSwingWeb->mDir;
        const CVector before = p->mPos;
        p->StateSwing(-1);
        if (request) {
            EXPECT_EQ(p->mState, PS_SWING);
            EXPECT_EQ(p->mAnim, 280);
            // 192 units back along the line, measured from where he hung before the call.
            EXPECT_EQ(p->mPos, before - dir * 192);
            ASSERT_NE(p->mpSwingWeb, nullptr);
            EXPECT_EQ(p->mpSwingWeb->mAnchor, second);
            EXPECT_FALSE(p->mpSwingWeb->IsSwingDone());
            EXPECT_EQ(p->mWebFluid, 1000 - 128);
            EXPECT_EQ(p->mSwingRefireRequest, 0);
        } else {
            EXPECT_EQ(p->mState, PS_FALL);
            EXPECT_EQ(p->mFallFromWeb, 1);
            EXPECT_EQ(p->mpSwingWeb, nullptr);
            EXPECT_EQ(p->mWebFluid, 1000);
        }
        // The old web's line is left hanging from its anchor either way.
        int32_t released = 0;
        for (CBit* pBit = GPolyLineList; pBit; pBit = pBit->mpNext)
            released += dynamic_cast<CReleasedWebLine*>(pBit) ? 1 : 0;
        EXPECT_EQ(released, 1);
        delete p->mpSwingWeb;
        // The hero deletes his web along with himself, so the pointer has to be cleared once the
        // web is gone or it would be freed twice. In the row without a request it is already null
        // and the delete does nothing.
        p->mpSwingWeb = nullptr;
        delete p;
        Bit_DeleteAll();
    }
}

}  // namespace

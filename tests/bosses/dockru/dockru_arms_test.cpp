// The tentacle arms: the Bezier points against the integer weights, the hit radius by distance, the
// swept test, a window's first frame, the arm sounds, the claws and the windows' bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/bosses/dockru/dockru_fixture.h"

namespace {
// Drives the boss's arms apart from the rest of the fight: the tests write part positions in whole
// units into the global Hooks, let UpdateArms or a frame turn them into 19 ribbon points per arm,
// and read back points, claws, hit masks and sounds. A hit window is opened with SetArmCollision
// and tested with TestArmCollision, which needs the points rebuilt first or the arm seems to stand
// still. Hooks, WorldServices, PSXRegions, ArmCollSettings and Scales live outside the boss, so a
// test sets the ones it depends on.
class DocKruArmsTest : public DocKruTest {
protected:
    // Arm 0's seven control parts along a line out from the boss, the others folded in.
    static void StraightArm0(int32_t step) {
        for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i)
            Hooks[size_t(DOCKRU_ARM_PARTS[0] + i)] = CVector(step * i, 0, 0);
    }
    // Finds the hero when the segment passes within his radius scaled, noting the scale asked for.
    static CItem* SweepHero(const CVector& a, const CVector& b, CVector*, CItem* pList, const CItem*, int32_t scale) {
        Scales.push_back(scale);
        for (CItem* p = pList; p; p = p->Next()) {
            // 4096 stands for a scale of 1: a radius of 50 at 3092 becomes about 37.7 units.
            const double r = double(p->mRadius) * scale / 4096.0;
            const double ax = a.x / 4096.0, az = a.z / 4096.0, bx = b.x / 4096.0, bz = b.z / 4096.0;
            const double px = p->mPos.x / 4096.0, pz = p->mPos.z / 4096.0;
            const double dx = bx - ax, dz = bz - az, len = dx * dx + dz * dz;
            // The hero's centre is projected onto the segment in the xz plane, height ignored. A
            // point that has not moved gives a segment of no length, and t is then 0 instead of a
            // division by zero.
            double t = len > 0 ? ((px - ax) * dx + (pz - az) * dz) / len : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            const double cx = ax + t * dx - px, cz = az + t * dz - pz;
            if (std::sqrt(cx * cx + cz * cz) <= r) return p;
        }
        return nullptr;
    }
    // Static because SweepHero is installed as a plain function pointer and has no fixture to
    // write to. The contents outlive a test, hence the clear before use.
    static inline std::vector<int32_t> Scales;
};

TEST_F(DocKruArmsTest, TheWeightsAreTheIntegerCubicOfTheStep) {
    // t = k x 455 in 4.12 and g = 4096 - t; point 8 is at t = 3640.
    const int32_t rows[8][5] = {{455, 2876, 1078, 134, 5},   {910, 1927, 1651, 471, 44},
                                {1365, 1213, 1819, 909, 151}, {1820, 702, 1684, 1347, 359},
                                {2275, 359, 1348, 1685, 701}, {2730, 151, 909, 1820, 1212},
                                {3185, 44, 471, 1652, 1925},  {3640, 5, 133, 1079, 2873}};
    // The rows fit a shift after each multiplication. For t = 455, g = 3641: g x g >> 12 is 3236,
    // and 3236 x 3641 >> 12 is the 2876 of the first row, where one shift of the full cube would
    // give 2877. The weights so add up to a little under 4096, in the first row to 4093.
    for (const auto& row : rows) {
        int32_t w[4];
        BossArms_Weights(row[0], w);
        EXPECT_EQ(w[0], row[1]) << row[0];
        EXPECT_EQ(w[1], row[2]) << row[0];
        EXPECT_EQ(w[2], row[3]) << row[0];
        EXPECT_EQ(w[3], row[4]) << row[0];
    }
}

TEST_F(DocKruArmsTest, EachArmIsTwoCurvesThroughItsSevenControlParts) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector(100 << 12, -500 << 12, 20 << 12);
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm)
        for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i)
            Hooks[size_t(DOCKRU_ARM_PARTS[arm] + i)] = CVector(10 * arm + 100 * i, -30 * i, 7 * i * i);
    p->UpdateArms(*p, DOCKRU_ARM_PARTS, "doc_arms1");
    const int32_t parts[4] = {18, 32, 25, 39};
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        SCOPED_TRACE(arm);
        ASSERT_EQ(DOCKRU_ARM_PARTS[arm], parts[arm]);
        CSimpleTexturedRibbon* pArm = p->mpArms[arm];
        ASSERT_NE(pArm, nullptr);
        ASSERT_EQ(pArm->mNumFaces, 18);
        for (int32_t curve = 0; curve < 2; ++curve) {
            CVector c[4];
            // Curve 0 takes parts 0 to 3 and curve 1 parts 3 to 6, so the two meet in part 3.
            for (int32_t i = 0; i < 4; ++i)
                c[i] = Hooks[size_t(parts[arm] + 3 * curve + i)];
            for (int32_t k = 0; k <= 9; ++k) {
                // The ends are the control parts themselves, shifted to 4.12. Weights that add up
                // to less than 4096 would leave the ends short of their parts.
                CVector want = p->mPos + (k == 0 ? c[0] << 12 : k == 9 ? c[3] << 12 : CVector());
                if (k > 0 && k < 9) {
                    int32_t w[4];
                    BossArms_Weights(k * 455, w);
                    for (int32_t i = 0; i < 4; ++i)
                        want += c[i] * w[i];
                }
                EXPECT_EQ(pArm->mpPoints[9 * curve + k].mPos, want) << "curve " << curve << " point " << k;
            }
        }
        EXPECT_EQ(pArm->mpPoints[9].mPos, p->mPos + (Hooks[size_t(parts[arm] + 3)] << 12)) << "point 9 is P3";
        EXPECT_EQ(pArm->mpPoints[0].mHalfWidth, 10);
        EXPECT_EQ(pArm->mpColours[5], 0x808080u);
        EXPECT_NE(pArm->mpFaces[3].mFlags & CSimpleTexturedRibbon::FACE_ADDITIVE, 0);
    }
}

// The level's object file holds no claw model here, nor the texture: the arms still show, untextured,
// with no claws, and the draw has nothing to draw.
TEST_F(DocKruArmsTest, WithoutTheClawModelOrTheTextureThereAreNoClawsAndPlainRibbons) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    Frame(p);
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        EXPECT_EQ(p->mpArmTips[arm], nullptr);
        ASSERT_NE(p->mpArms[arm], nullptr);
        EXPECT_EQ(p->mpArms[arm]->mpFaces[0].mHandle, 0) << "no stale texture";
    }
    // Nothing is asserted afterwards: the check is that drawing gets through with four null claws.
    p->DrawArms();
}

TEST_F(DocKruArmsTest, TheClawsFormAChainAtTheArmsEndsLookingAlongThem) {
    constexpr int32_t OBJ_REGION = 8;
    // The claw model is the second entry, so the model number 1 expected below shows that it was
    // found by its checksum and not left at 0.
    std::vector<uint32_t> checksums = {0x12345678, ARM_CLAW_MODEL};
    SPSXRegion& r = PSXRegions[OBJ_REGION];
    r = SPSXRegion{};
    std::strcpy(r.mName, "objects");
    r.mUsable = 1;
    r.mpImage = reinterpret_cast<uint8_t*>(checksums.data());
    r.mChecksums = 0;
    r.mModelCount = uint32_t(checksums.size());
    ObjFileRegion = OBJ_REGION;
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm)
        for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i)
            Hooks[size_t(DOCKRU_ARM_PARTS[arm] + i)] = CVector(0, 0, 100 * i + arm);
    Frame(p);
    for (int32_t arm = 0; arm < BOSS_ARMS; ++arm) {
        SCOPED_TRACE(arm);
        CItem* pTip = p->mpArmTips[arm];
        ASSERT_NE(pTip, nullptr);
        EXPECT_EQ(pTip->mModel, 1);
        EXPECT_EQ(pTip->mRegion, OBJ_REGION);
        EXPECT_EQ(pTip->mFlags & CBody::BODYFLAG_SUPER, 0);
        EXPECT_EQ(pTip->mppOwnerList, nullptr) << "in no item list";
        EXPECT_EQ(pTip->mpNext, arm < 3 ? p->mpArmTips[arm + 1] : nullptr);
        EXPECT_EQ(pTip->mPos, p->mpArms[arm]->mpPoints[18].mPos);
        CSVector look;
        Math_AnglesToPoint(look, p->mpArms[arm]->mpPoints[17].mPos, p->mpArms[arm]->mpPoints[18].mPos);
        EXPECT_EQ(pTip->mAngles.x, look.x) << "looking from point 17 to 18";
        EXPECT_EQ(pTip->mAngles.y, look.y);
    }
    delete p;  // the claws go with the boss
    // mpImage points into the local vector, which is freed when the test returns, so the region
    // must not keep it.
    r.mpImage = nullptr;
    r = SPSXRegion{};
}

TEST_F(DocKruArmsTest, TheHitRadiusFallsWithTheDistanceFromTheBoss) {
    // The scale is 8092 up to 400 units and 3092 from 700 on, with a straight line between: at
    // 550, halfway, 8092 - 5000 x 150 / 300 = 5592.
    const int32_t rows[][2] = {{0, 8092}, {400, 8092}, {550, 5592}, {700, 3092}, {2000, 3092}};
    for (const auto& row : rows)
        EXPECT_EQ(DocKru_ArmHitScale(row[0]), row[1]) << row[0];
    // Raising the near distance to 700 leaves no span to interpolate over; the near scale is then
    // used and the settings are reported.
    ArmCollSettings.MinDist = 700;
    EXPECT_EQ(DocKru_ArmHitScale(550), 8092);
    EXPECT_TRUE(mCapture->Saw("Bad ArmCollSettings."));
}

TEST_F(DocKruArmsTest, ABlowThatPassesThroughTheHeroBetweenFramesIsFound) {
    WorldServices.mpFindItemOnLine = SweepHero;
    Scales.clear();
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    p->mPos = CVector();
    mpHero->mRadius = 50;
    mpHero->mPos = CVector(900 << 12, 0, 0);
    // The tip (point 18) sweeps from z -300 to z +300 past the hero at x 900.
    StraightArm0(150);
    for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i)
        Hooks[size_t(DOCKRU_ARM_PARTS[0] + i)].z = -300;
    p->UpdateArms(*p, DOCKRU_ARM_PARTS, "doc_arms1");
    p->SetArmCollision(0, 1, 1u << 18);
    p->TestArmCollision();
    EXPECT_EQ(p->mArmHits[0], 0u);
    EXPECT_TRUE(Scales.empty()) << "the window's first frame only records";
    // SetArmCollision sets bit 31 on a new window; the first test stores the points to sweep from
    // and clears it.
    EXPECT_EQ(p->mArmCollMask[0], 1u << 18);
    for (int32_t i = 0; i < ARM_CONTROL_PARTS; ++i)
        Hooks[size_t(DOCKRU_ARM_PARTS[0] + i)].z = 300;
    p->UpdateArms(*p, DOCKRU_ARM_PARTS, "doc_arms1");
    p->TestArmCollision();
    EXPECT_EQ(p->mArmHits[0], 1u << 18) << "neither end touches him, the sweep does";
    ASSERT_EQ(Scales.size(), 1u);
    EXPECT_EQ(Scales[0], 3092) << "the previous point lay 900 units out";
    // The stored point has moved on to z +300, so this sweep has no length and stays 300 units
    // from the hero. If -300 were still the start, he would be hit again.
    p->TestArmCollision();
    EXPECT_EQ(p->mArmHits[0], 0u) << "standing still beside him";
    p->SetArmCollision(0, 0, 0);
    p->TestArmCollision();
    EXPECT_EQ(Scales.size(), 2u) << "a closed window tests nothing";
}

TEST_F(DocKruArmsTest, AWindowIsSizedByItsMaskAndABadArmChangesNothing) {
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    // The count said and the mask's points disagree: the mask's points are the ones tested and stored.
    const struct {
        int32_t count;
        uint32_t mask;
    } rows[] = {{1, 0x7u << 16}, {0, 0x1Fu << 14}, {19, 1u << 18}, {3, 0x7FFFF}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        // From the second row on, a window opens over the one the row before left open. The sizes
        // are 3, 5, 1 and 19 points, whatever count is passed.
        p->SetArmCollision(1, row.count, row.mask);
        EXPECT_EQ(p->mArmCollMask[1], row.mask | 0x80000000u);
        EXPECT_NE(p->mpArmPrevPoints[1], nullptr);
        // The first frame records the points and drops bit 31, the second sweeps from them, so the
        // stored points are both written and read.
        Frame(p);
        Frame(p);
        EXPECT_EQ(p->mArmCollMask[1], row.mask);
    }
    for (int32_t arm : {4, 5, -1}) {
        mCapture->Clear();
        p->SetArmCollision(arm, 19, 0x7FFFF);
        EXPECT_TRUE(mCapture->Saw("Bad arm"));
    }
    EXPECT_EQ(p->mArmCollMask[1], 0x7FFFFu);
    EXPECT_EQ(p->mArmCollMask[0], 0u);
    EXPECT_EQ(p->mArmCollMask[3], 0u);
    EXPECT_EQ(p->mpArmPrevPoints[0], nullptr) << "nothing written past the records";
    // A zero mask closes the window and gives up the stored points; a zero count alone did not, as
    // the second row above shows.
    p->SetArmCollision(1, 0, 0);
    EXPECT_EQ(p->mpArmPrevPoints[1], nullptr);
    EXPECT_EQ(p->mArmCollMask[1], 0u);
}

TEST_F(DocKruArmsTest, EachAnimationPlaysItsArmSoundsOnceInOrder) {
    struct SRow {
        int32_t anim, frame;
        uint32_t played;  // before
        uint32_t bit;     // the entry that plays, 0 none
        int32_t low, high;
    };
    // An entry is due from its frame on, but one plays per call and the earlier ones go first:
    // animation 10 at frame 60 with bit 1 set plays bit 2, and with 3 set plays bit 4. The mask
    // carries over between paired animations, so 12 and 13 take turns at bits 1, 2, 4 and 8.
    const SRow rows[] = {
        {10, 3, 0, 0, 0, 0},         {10, 4, 0, 1, 235, 237},   {10, 60, 1, 2, 233, 234},
        {10, 60, 3, 4, 235, 237},    {10, 53, 3, 0, 0, 0},      {10, 60, 7, 0, 0, 0},
        {11, 7, 0, 0, 0, 0},         {11, 8, 0, 1, 235, 237},   {12, 0, 0, 1, 233, 234},
        {13, 7, 1, 0, 0, 0},         {13, 8, 1, 2, 235, 237},   {12, 14, 3, 4, 233, 234},
        {13, 22, 7, 8, 235, 237},    {16, 4, 0, 1, 235, 237},   {17, 0, 0, 1, 230, 232},
        {18, 8, 1, 2, 235, 237},     {17, 15, 3, 0, 0, 0},      {18, 16, 3, 4, 230, 232},
        {17, 24, 7, 8, 235, 237},    {0, 30, 0, 0, 0, 0},       {23, 30, 0, 0, 0, 0},
    };
    CDocKru* p = MakeDoc();
    ASSERT_NE(p, nullptr);
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "anim " << row.anim << " frame " << row.frame);
        Pose(p, row.anim, row.frame);
        p->mSoundsPlayed = row.played;
        mWorld.mPositional.clear();
        p->PlayArmSounds(*p, DocKruArmSounds);
        if (!row.bit) {
            EXPECT_TRUE(mWorld.mPositional.empty());
            EXPECT_EQ(p->mSoundsPlayed, row.played);
            continue;
        }
        ASSERT_EQ(mWorld.mPositional.size(), 1u) << "one a frame";
        const int32_t id = mWorld.mPositional[0].first;
        EXPECT_EQ(id & 0x8000, 0x8000) << "the level's bank";
        EXPECT_GE(id & 0x7FFF, row.low);
        EXPECT_LE(id & 0x7FFF, row.high);
        EXPECT_EQ(mWorld.mPositional[0].second, p->mPos);
        EXPECT_EQ(p->mSoundsPlayed, row.played | row.bit);
    }
}
}  // namespace

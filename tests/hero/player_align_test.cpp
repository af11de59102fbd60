// The camera's re-align-on-hit flag: a blow the hero takes and a strike of his own turn the follow
// camera behind him at once while the flag is set, unless he crawls.
#include <gtest/gtest.h>

#include <vector>

#include "effects/bit.h"
#include "hero/move.h"
#include "hero/player.h"
#include "hero/player_internal.h"
#include "tests/hero/hero_fixture.h"
#include "world/camera.h"
#include "world/base/object_types.h"

namespace {
constexpr int32_t AWAY = 1000;  // the camera's yaw off the hero's heading before the blow

// A baddy that takes every strike and notes where the follow camera looked when it came.
class CYawBaddy : public CSuper {
public:
    explicit CYawBaddy(const CVector& pos) {
        mPos = pos;
        mType = THUG;
        mRadius = 60;
        AddToList(&BaddyList);
    }
    int32_t Hit(HITINFO*) override {
        mYawAtHit.push_back(FollowYaw.mValue);
        return 1;
    }
    std::vector<int32_t> mYawAtHit;
};

int32_t TouchAlways(CItem* pItem, const CVector&, const CVector&, SSegmentHit* pHit, int32_t) {
    pHit->mPoint = pItem->mPos;
    pHit->mPart = 1;
    return 1;
}

struct SAlignRow {
    const char* what;
    uint8_t flag;
    uint8_t crawling;
    bool aligns;
};
constexpr SAlignRow ALIGN_ROWS[] = {{"flag set", 1, 0, true},
                                    {"flag clear", 0, 0, false},
                                    {"flag set, crawling", 1, 1, false},
                                    {"flag clear, crawling", 0, 1, false}};

class CAlignTest : public CHeroTest {
protected:
    void SetUp() override {
        CHeroTest::SetUp();
        mSavedYaw = FollowYaw;
        SetLevel();
    }
    void TearDown() override {
        Move_SegmentTest = &Web_TestSegmentModel;
        delete mpCam;
        Bit_DeleteAll();
        FollowYaw = mSavedYaw;
        CHeroTest::TearDown();
    }
    CPlayer* Hero() {
        CPlayer* p = MakeHero(CVector(-500 * U, -96 * U, 0));
        mpCam = new CCamera(p);
        Frame(p, {}, 0);
        p->mIgnoreInputFrames = 0;
        return p;
    }
    void TurnCameraAway(CPlayer* p) {
        FollowYaw.mValue = (p->GetHeading() + AWAY) & 0xfff;
        FollowYaw.mFrames = 0;
    }
    int32_t Expected(CPlayer* p, bool aligns) { return (p->GetHeading() + (aligns ? 0 : AWAY)) & 0xfff; }
    CCamera* mpCam = nullptr;
    SCamParam mSavedYaw{0};
};
}  // namespace

TEST_F(CAlignTest, TheCameraStartsWithoutTheFlag) {
    CCamera cam(nullptr);
    EXPECT_EQ(cam.mAlignOnHit, 0);
}

TEST_F(CAlignTest, ABlowTakenAlignsTheCameraByTheFlagUnlessCrawling) {
    for (const SAlignRow& row : ALIGN_ROWS) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        mpCam->mAlignOnHit = row.flag;
        p->mCrawling = row.crawling;
        TurnCameraAway(p);
        HITINFO hit;
        hit.mFlags = 0x04;
        hit.mDamage = 1;
        EXPECT_EQ(p->Hit(&hit), 1);
        EXPECT_EQ(FollowYaw.mValue, Expected(p, row.aligns));
        delete p;
        delete mpCam;
        mpCam = nullptr;
    }
}

TEST_F(CAlignTest, AStrikeAlignsTheCameraBeforeItLandsByTheFlagUnlessCrawling) {
    Move_SegmentTest = &TouchAlways;
    for (const SAlignRow& row : ALIGN_ROWS) {
        SCOPED_TRACE(row.what);
        CPlayer* p = Hero();
        auto* pBaddy = new CYawBaddy(p->mPos + CVector(100 * U, 0, 0));
        mpCam->mAlignOnHit = row.flag;
        p->mState = PS_ATTACK;
        Move_Start(p, 0, 0);
        p->mCrawling = row.crawling;
        TurnCameraAway(p);
        const int32_t expected = Expected(p, row.aligns);
        for (int32_t t = 0; t < 40 && pBaddy->mYawAtHit.empty(); ++t) {
            p->mAge += 1;
            GameTicks += 1;
            p->mFrames = 1;
            Move_Update(p);
        }
        ASSERT_EQ(pBaddy->mYawAtHit.size(), 1u);
        EXPECT_EQ(pBaddy->mYawAtHit[0], expected);
        delete pBaddy;
        delete p;
        delete mpCam;
        mpCam = nullptr;
    }
}

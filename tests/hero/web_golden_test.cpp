// The picture of a webbed and pulled baddy: the trap wrap spiralling round it and the pull line from it
// to the hero's hand, drawn through the frame set-up and the back end onto the reference device.
#include <algorithm>

#include "core/util/rand.h"
#include "hero/web.h"
#include "tests/effects/effect_golden_rig.h"
#include "world/baddy.h"
#include "world/world_services.h"

namespace {
constexpr int32_t U = 4096;

// The wrap's probes meet the model at their outer ends, so the wrap lies on its 400-unit circle.
int32_t HitAtOuterEnd(CItem* pItem, const CVector& a, const CVector&, SSegmentHit* pHit, int32_t) {
    pHit->mPoint = (a - pItem->mPos) >> 12;
    pHit->mPart = 0;
    return 1;
}
void HookAtOffset(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
    *pOut = pSuper->mPos + CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) * U;
}

class WebGoldenTest : public CEffectGoldenTest {
protected:
    void SetUp() override {
        CEffectGoldenTest::SetUp();
        Rand_Seed(0x12a6cc58);
        mSavedServices = WorldServices;
        WorldServices.mpTestSegmentModel = HitAtOuterEnd;
        WorldServices.mpHookPosition = HookAtOffset;
    }
    void TearDown() override {
        WorldServices = mSavedServices;
        CEffectGoldenTest::TearDown();
    }

    SGoldenImage Draw() {
        SetDeviceStates(0xFF202040);
        const SGoldenImage image = Shoot(1);
        SGoldenImage small;
        small.mWidth = image.mWidth / 4;
        small.mHeight = image.mHeight / 4;
        // Each pixel the brightest of its 4 x 4 block, so that lines one pixel wide stay in the picture.
        for (int32_t y = 0; y < small.mHeight; ++y)
            for (int32_t x = 0; x < small.mWidth; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    uint8_t v = 0;
                    for (int32_t dy = 0; dy < 4; ++dy)
                        for (int32_t dx = 0; dx < 4; ++dx)
                            v = std::max(v, image.mBgr[size_t(((4 * y + dy) * image.mWidth + 4 * x + dx) * 3 + c)]);
                    small.mBgr.push_back(v);
                }
        return small;
    }

    SWorldServices mSavedServices{};
};

TEST_F(WebGoldenTest, AWebbedBaddyPulledOnItsLine) {
    auto* pHero = new CPlayer;
    pHero->mPos = CVector(0, 300 * U, 200 * U);
    auto* pBaddy = new CBaddy;
    pBaddy->mPos = CVector(100 * U, 450 * U, 2000 * U);  // below the view: the wrap seen from above
    pBaddy->mHealth = 100;
    pBaddy->AddToList(&BaddyList);
    for (int32_t shot = 0; shot < 3; ++shot)
        Web_Trap(pBaddy, 0);
    auto* pTrap = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[0]));
    ASSERT_NE(pTrap, nullptr);
    pTrap->Update();
    // Fixed colours, not the update's random greys: a white wrap on a dark blue ground.
    pTrap->mpStrand->mLineColour = (pTrap->mpStrand->mLineColour & 0xFF000000u) | 0xE0E0E0;
    for (int32_t i = 0; i < pTrap->NumPoints(); ++i)
        pTrap->mpStrand->mpPoints[i].mColour = (pTrap->mpStrand->mpPoints[i].mColour & 0xFF000000u) | 0xE0E0E0;

    pHero->mWebKind = 2;
    auto* pWeb = new CYankWeb(0, 0);
    pHero->mpYankWeb = pWeb;
    ASSERT_TRUE(pWeb->Fire(CVector(-300 * U, -60 * U, 700 * U), pBaddy->mPos, pBaddy, 0, CVector()));
    // The line is laid from the baddy to the hand; one fixed colour along it.
    CWebLine& line = *pWeb->mpLine;
    ASSERT_EQ(line.mStart, pBaddy->mPos);
    ASSERT_EQ(line.LastPoint(), CVector(-300 * U, -60 * U, 700 * U));
    line.mLineColour = (line.mLineColour & 0xFF000000u) | 0x40C0FF;
    for (int32_t i = 0; i < line.mNumPoints; ++i)
        line.mpPoints[i].mColour = (line.mpPoints[i].mColour & 0xFF000000u) | 0x40C0FF;

    const SGoldenImage image = Draw();
    EXPECT_EQ(Golden_Compare("web_pull.bmp", image), "");
    // The wrap's grey 0xE0 goes through the gamma ramp to white; the baddy lies below the view, so every
    // white pixel lies below the picture's centre line. Its corners show the clear colour.
    int32_t white = 0;
    for (int32_t y = 0; y < image.mHeight; ++y)
        for (int32_t x = 0; x < image.mWidth; ++x)
            if (Golden_Pixel(image, x, y) == 0xFFFFFFu) {
                ++white;
                EXPECT_GT(y, 60) << x << ", " << y;
            }
    EXPECT_GT(white, 0);
    ExpectClearAt(image, 0x202040, {{150, 20}});
    delete pHero;
    delete pBaddy;
    Bit_DeleteAll();  // the owners delete what they own before the rig clears the lists
}
}  // namespace

// The golden picture of the flat-drawn bits: an opaque checker sprite and an additive tinted one, a
// three-segment strip, a shaded line and a flat polyline, through the frame set-up and the back end onto
// the reference device.
#include "tests/effects/effect_golden_rig.h"

namespace {
using BitFlatGoldenTest = CEffectGoldenTest;

TEST_F(BitFlatGoldenTest, SpritesAStripAndLinesOnTheReferenceDevice) {
    STextureEntry& entry = Checker();
    entry.mX1 = 16;
    entry.mY2 = 16;

    CFlatBit* pOpaque = new CFlatBit;
    pOpaque->SetTexture(&entry);
    pOpaque->mPos = CVector(-80 * U, -40 * U, 600 * U);
    pOpaque->mSize = 1500;
    pOpaque->mBlendCode = 0;
    CFlatBit* pGlow = new CFlatBit;
    pGlow->SetTexture(&entry);
    pGlow->mPos = CVector(40 * U, -20 * U, 500 * U);
    pGlow->mSize = 1200;
    pGlow->mAngle = 512;
    pGlow->SetRGB(200, 60, 60);

    const CVector strip[4] = {CVector(-150, 60, 600), CVector(-60, 90, 600), CVector(30, 60, 600),
                              CVector(120, 90, 600)};
    for (int32_t i = 2; i >= 0; --i) {
        auto* p = new CLinked2EndedBit;
        p->SetTexture(&entry);
        p->mEnd0 = strip[i] * U;
        p->mEnd1 = strip[i + 1] * U;
        p->mSize = 300;
        p->SetRGB(60, 200, 60);
        if (i == 0) p->mDrawFlags = CLinked2EndedBit::END_CHAIN_START;
    }
    auto* pLine = new CGLine;
    pLine->mEnd0 = CVector(-150 * U, -100 * U, 400 * U);
    pLine->mEnd1 = CVector(150 * U, -80 * U, 400 * U);
    pLine->SetStartRGB(255, 255, 0);
    pLine->SetEndRGB(0, 255, 255);
    pLine->mStartColour &= ~0x02000000u;
    auto* pPoly = new CPolyLine(3);
    pPoly->mStart = CVector(-150 * U, 130 * U, 500 * U);
    for (int32_t i = 0; i < 3; ++i) {
        pPoly->mpPoints[i].mPos = CVector((-50 + 100 * i) * U, (110 + 20 * (i & 1)) * U, 500 * U);
        pPoly->mpPoints[i].mColour = 0x40FFFFFFu;
    }

    // Every fourth pixel of every fourth row: a 160 x 120 golden, fine enough to keep the lines.
    const SGoldenImage image = Shoot(4);
    EXPECT_EQ(Golden_Compare("bit_flat_ref.bmp", image), "");
    // Both sprites are drawn about their points (left of and right of the middle, above the centre line);
    // far left and far right of everything the clear colour.
    ExpectDrawnAt(image, 0x202040, 70, 51);
    ExpectDrawnAt(image, 0x202040, 88, 54);
    ExpectClearAt(image, 0x202040, {{20, 60}, {140, 60}, {80, 110}});
}
}  // namespace

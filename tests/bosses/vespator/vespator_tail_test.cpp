// The tailed boss's tail model: its header and faces against the layout, its region claimed and released,
// the spare face word, and bounds that hold a bent tail; the tail points from the hidden parts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/util/reader.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "tests/bosses/vespator/vespator_fixture.h"

namespace {
using namespace vespator_test;

constexpr int32_t ENTRY = 450;
constexpr uint32_t TAIL_CHECKSUM = 0x7A11C0DE;

// The hidden tail parts 17-23 bend out to x = 300 between a root at z = 0 and a tip at z = 600; every
// other hook is the boss's position plus its offset.
void BentHooks(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
    static const CVector parts[7] = {{0, 0, 0}, {200, 0, 100}, {300, 0, 200}, {300, 0, 300},
                                     {300, 0, 400}, {200, 0, 500}, {0, 0, 600}};
    const uint16_t part = pHook->mPart;
    if (part >= 17 && part <= 23) {
        *pOut = pSuper->mPos + (parts[part - 17] << 12);
        return;
    }
    const CVector tip = part == 0 ? CVector(0, 0, 600) : CVector();
    *pOut = pSuper->mPos + (tip << 12) + (CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) << 8);
}

class VespatorTailTest : public VespatorTest {
protected:
    void SetUp() override {
        VespatorTest::SetUp();
        mRegion = mFilled.back();
        PSXRegions[mRegion] = SPSXRegion{};
        STextureEntry& e = TextureEntries[ENTRY];
        e = STextureEntry{};
        e.mX0 = 16, e.mY0 = 32, e.mX3 = 80, e.mY3 = 96;
        e.mHandle = 7;
        e.mChecksum = TAIL_CHECKSUM;
        e.mpNext = TextureHash[TAIL_CHECKSUM & 0x1FF];
        TextureHash[TAIL_CHECKSUM & 0x1FF] = &e;
        for (STexNameRow& row : TexNameTable)
            if (!row.mUsed) {
                row.mUsed = 1;
                std::strcpy(row.mName, "new_vspt_tail");
                row.mChecksum = TAIL_CHECKSUM;
                row.mRegion = REGION;
                mpRow = &row;
                break;
            }
        mSavedEmit = DCRenderEmit;
        DCRenderEmit = [](uint8_t*, uint32_t, const DCModel*, const SFloatMatrix&, bool raw) { Emitted += raw ? 1 : 100; };
        Emitted = 0;
    }
    void TearDown() override {
        DCRenderEmit = mSavedEmit;
        if (mpRow) *mpRow = STexNameRow{};
        TextureHash[TAIL_CHECKSUM & 0x1FF] = TextureEntries[ENTRY].mpNext;
        TextureEntries[ENTRY] = STextureEntry{};
        VespatorTest::TearDown();
    }
    int32_t mRegion = 0;
    STexNameRow* mpRow = nullptr;
    DCRenderEmitFn mSavedEmit = nullptr;
    static inline int32_t Emitted = 0;
};

TEST_F(VespatorTailTest, TheModelHoldsItsHeaderAndFacesInItsOwnRegion) {
    // The heap fills fresh blocks with a non-zero byte, so a face word left as allocated shows.
    CVespator* p = Make();
    p->BuildTailModel();
    ASSERT_EQ(p->mTailBody.mRegion, mRegion);
    ASSERT_NE(p->mpTailModel, nullptr);
    const SPSXRegion& r = PSXRegions[mRegion];
    EXPECT_STREQ(r.mName, "S");
    EXPECT_EQ(r.mUsable, 1);
    EXPECT_EQ(r.mResident, 1);
    EXPECT_EQ(r.mModelCount, 1u);
    EXPECT_EQ(r.mPartCount, 1);
    EXPECT_EQ(r.mVertexColours.size(), 1024u);
    EXPECT_EQ(Get_U32(r.mVertexColours.data() + 1020), 0x808080u);
    EXPECT_EQ(p->mTailModelCount, 1u);

    const uint8_t* m = p->mpTailModel;
    EXPECT_EQ(Get_U16(m), 8);
    EXPECT_EQ(Get_U16(m + 2), 92);
    EXPECT_EQ(Get_U16(m + 4), 92);
    EXPECT_EQ(Get_U16(m + 6), 88);
    EXPECT_EQ(Get_U32(m + 8), 0x200000u);
    EXPECT_EQ(Get_U16(m + 24), 0x7fff);
    EXPECT_EQ(Get_U16(m + 26), 0xffff);

    // du = (80 - 16) / 4 = 16, dv = (96 - 32) / 4 = 16; rows repeat every four segments.
    struct SFace {
        int32_t j, k;
        uint8_t v[4];
        uint16_t uv[4];
    } faces[] = {
        {0, 0, {0, 4, 1, 5}, {16 | 32 << 8, 16 | 48 << 8, 32 | 32 << 8, 32 | 48 << 8}},
        {5, 3, {23, 27, 20, 24}, {64 | 48 << 8, 64 | 64 << 8, 80 | 48 << 8, 80 | 64 << 8}},
        {21, 2, {86, 90, 87, 91}, {48 | 48 << 8, 48 | 64 << 8, 64 | 48 << 8, 64 | 64 << 8}},
    };
    for (const SFace& f : faces) {
        SCOPED_TRACE(testing::Message() << "segment " << f.j << " side " << f.k);
        const uint8_t* q = m + 28 + 8 * 92 * 2 + 28 * (4 * f.j + f.k);
        EXPECT_EQ(Get_U16(q), 0x887);
        EXPECT_EQ(Get_U16(q + 2), 28);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(q[4 + i], f.v[i]) << i;
        EXPECT_EQ(Get_U32(q + 8), 0u);
        EXPECT_EQ(Get_U32(q + 12), 0u) << "the spare word";
        EXPECT_EQ(Get_U32(q + 16), uint32_t(ENTRY));
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Get_U16(q + 20 + 2 * i), f.uv[i]) << i;
    }

    delete p;
    EXPECT_EQ(PSXRegions[mRegion].mName[0], 0) << "the region is released";
    EXPECT_EQ(PSXRegions[mRegion].mpImage, nullptr);
}

TEST_F(VespatorTailTest, TheBoundsHoldABentTail) {
    WorldServices.mpHookPosition = BentHooks;
    CVespator* p = Make();
    p->BuildTailModel();
    ASSERT_NE(p->mpTailModel, nullptr);
    p->UpdateTailPoints();
    EXPECT_EQ(p->mTailPoints[0], CVector());
    EXPECT_EQ(p->mTailPoints[22], CVector(0, 0, 600 * U));
    EXPECT_EQ(p->mTailPoints[11], CVector(300 * U, 0, 300 * U)) << "the two curves meet at part 20";
    p->DrawTail();
    EXPECT_EQ(p->mTailBody.mPos, CVector(0, 0, 300 * U)) << "midway between root and tip";
    const uint8_t* m = p->mpTailModel;
    const int32_t xLo = int16_t(Get_U32(m + 12) >> 16), xHi = int16_t(Get_U32(m + 12) & 0xFFFF);
    const int32_t zLo = int16_t(Get_U32(m + 20) >> 16), zHi = int16_t(Get_U32(m + 20) & 0xFFFF);
    // The curve bulges to x = 300 (less the radius on its inner side), well beyond its end points.
    EXPECT_GE(xHi, 200);
    EXPECT_LE(xLo, -7);
    EXPECT_LE(zLo, -280);  // the root ring's hooks lie 14 units and more along z
    EXPECT_GE(zHi, 300);
    // Ring 8 lies on the curve with its radius of 12.
    const uint8_t* v = m + 28 + 8 * 32;
    const CVector centre = (p->mTailPoints[8] >> 12) - (p->mTailBody.mPos >> 12);
    const int32_t dx = Get_S16(v) - centre.x, dy = Get_S16(v + 2) - centre.y, dz = Get_S16(v + 4) - centre.z;
    EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 144, 30);
}

// The bent curve of BentHooks, but every other hook is its offset in whole units, so the root ring's
// vertices are its hook offsets exactly.
void UnitHooks(CVector* pOut, CSuper* pSuper, const SHookRecord* pHook) {
    if (pHook->mPart >= 17 && pHook->mPart <= 23) {
        BentHooks(pOut, pSuper, pHook);
        return;
    }
    *pOut = pSuper->mPos + (CVector(pHook->mOffset.x, pHook->mOffset.y, pHook->mOffset.z) << 12);
}

TEST_F(VespatorTailTest, TheRootRingSitsOnItsFourHooks) {
    WorldServices.mpHookPosition = UnitHooks;
    CVespator* p = Make();
    p->BuildTailModel();
    ASSERT_NE(p->mpTailModel, nullptr);
    p->UpdateTailPoints();
    p->DrawTail();
    ASSERT_EQ(p->mTailBody.mPos, CVector(0, 0, 300 * U));
    const uint8_t* m = p->mpTailModel;
    // Vertex = hook - body (z 300); the fourth corner is -239, one short of mirroring the second.
    const struct {
        int32_t x, y, z, nx, nz;
    } corners[4] = {{0, 368, 404, 0, 1}, {240, 368, 164, 1, 0}, {0, 368, -76, 0, -1}, {-239, 368, 164, -1, 0}};
    for (int32_t k = 0; k < 4; ++k) {
        const uint8_t* v = m + TAIL_HEADER + 8 * k;
        EXPECT_EQ(Get_S16(v), corners[k].x) << k;
        EXPECT_EQ(Get_S16(v + 2), corners[k].y) << k;
        EXPECT_EQ(Get_S16(v + 4), corners[k].z) << k;
        // The normal points from the centre (0, 368, 464) out through the corner.
        const uint8_t* n = m + TAIL_HEADER + 8 * TAIL_VERTICES + 8 * k;
        EXPECT_EQ(Get_S16(n + 2), 0) << k;
        EXPECT_GT(Get_S16(n) * corners[k].nx + Get_S16(n + 4) * corners[k].nz, 4000) << k;
        EXPECT_EQ(corners[k].nx == 0 ? Get_S16(n) : Get_S16(n + 4), 0) << k;
    }
}

TEST_F(VespatorTailTest, NoFreeRegionNoTail) {
    std::strcpy(PSXRegions[mRegion].mName, "y");
    CVespator* p = Make();
    p->BuildTailModel();
    EXPECT_EQ(p->mTailBody.mRegion, TAIL_NO_REGION);
    EXPECT_EQ(p->mpTailModel, nullptr);
    p->DrawTail();  // nothing to draw
    EXPECT_EQ(Emitted, 0);
    PSXRegions[mRegion].mName[0] = 0;
    p->BuildTailModel();
    EXPECT_EQ(p->mTailBody.mRegion, mRegion) << "tried again once a region is free";
}
}  // namespace

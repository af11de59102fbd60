// A stand-in superitem for the body effects: a posed hierarchy of parts laid out along x, its parent table
// in a region of its own, over fresh bit lists.
#pragma once

#include <cstring>
#include <vector>

#include "core/math/matrix.h"
#include "core/util/rand.h"
#include "effects/fx.h"
#include "render/spool.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_writer.h"

class CStandInSuper : public CSuper {
public:
    static constexpr int32_t REGION = 37;
    // parents: each part's parent index, -1 for the root; part p sits 100 p units along x.
    explicit CStandInSuper(const std::vector<int16_t>& parents) {
        mParents.resize(2 * parents.size());
        for (size_t i = 0; i < parents.size(); ++i) {
            mParents[2 * i] = uint8_t(parents[i]);
            mParents[2 * i + 1] = uint8_t(uint16_t(parents[i]) >> 8);
        }
        // One small model a part: four vertices around the part's origin.
        mImage.assign(16 + 4 * parents.size(), 0);
        for (size_t i = 0; i < parents.size(); ++i) {
            SPsxModel m;
            m.vertices = {{-20, 0, 0, 0}, {20, 0, 0, 0}, {0, -40, 0, 0}, {0, 0, 30, 0}};
            const ByteVec bytes = Psx_WriteModel(m);
            Fix_Patch32(mImage, 16 + 4 * i, uint32_t(mImage.size()));
            mImage.insert(mImage.end(), bytes.begin(), bytes.end());
        }
        SPSXRegion& r = PSXRegions[REGION];
        std::strcpy(r.mName, "standin");
        r.mUsable = 1;
        r.mpImage = mImage.data();
        r.mImageSize = uint32_t(mImage.size());
        r.mModelTable = 16;
        r.mModelCount = uint32_t(parents.size());
        r.mPartCount = uint16_t(parents.size());
        r.mHierarchy = std::span<uint8_t>(mParents);
        mTransforms.resize(parents.size());
        for (size_t i = 0; i < parents.size(); ++i) {
            SShortMatrix& m = mTransforms[i];
            m = SShortMatrix{};
            for (int32_t k = 0; k < 3; ++k)
                m.m[k][k] = 4096;
            m.t = CSVector(int16_t(100 * i), 0, 0);
        }
        mRegion = REGION;
        mFlags |= BODYFLAG_POSED;
        mpTransforms = mTransforms.data();
        mPartCount = uint32_t(parents.size());
    }
    ~CStandInSuper() override {
        mpTransforms = nullptr;
        PSXRegions[REGION] = SPSXRegion{};
    }

private:
    std::vector<uint8_t> mParents;
    ByteVec mImage;
    std::vector<SShortMatrix> mTransforms;
};

class CBodyFxTest : public CBitTest {
protected:
    static constexpr int32_t U = 4096;
    void SetUp() override {
        CBitTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(31);
    }
    static int32_t CountType(CBit* pList, uint8_t type) {
        int32_t n = 0;
        for (CBit* p = pList; p; p = p->mpNext)
            n += p->mType == type;
        return n;
    }
    static int32_t Arcs() {
        int32_t n = 0;
        for (CBit* p = SpecialDisplayList; p; p = p->mpNext)
            n += dynamic_cast<CElectrify*>(p) != nullptr;
        return n;
    }
};

// An environment model file of breakable models loaded through the Spool manager, over fresh bit lists.
#pragma once

#include <vector>

#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "render/model.h"
#include "render/spool.h"
#include "tests/effects/bit_spool_fixture.h"
#include "tests/fixtures/breakable_writer.h"

class CShatterTest : public CBitSpoolTest {
protected:
    static constexpr int32_t U = 4096;
    void SetUp() override {
        CBitSpoolTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(99);
        mOldControl = ControlBaddyList;
        ControlBaddyList = nullptr;
    }
    void TearDown() override {
        while (ControlBaddyList)
            delete ControlBaddyList;
        ControlBaddyList = mOldControl;
        MemNearFull = 0;
        CBitSpoolTest::TearDown();
    }
    // Loads the models as the environment, one placed item each at x = 1000 units per model index.
    void LoadEnvironment(const std::vector<SPsxModel>& models, const std::vector<uint32_t>& checksums = {},
                         const ByteVec& ruinTable = {}) {
        SPsxFile file;
        for (size_t i = 0; i < models.size(); ++i) {
            file.models.push_back(Psx_WriteModel(models[i]));
            SPsxItem item;
            item.model = uint16_t(i);
            item.pos = {int32_t(1000 * i), 0, 0};
            file.items.push_back(item);
        }
        file.modelChecksums = checksums;
        file.textures = {0x7E57};
        file.records.push_back({0, 16, 0, 0, 16, 16, ByteVec(128, 0x11)});
        file.palettes16.push_back({0, std::vector<uint16_t>(16, 0x7FFF)});
        if (!ruinTable.empty()) file.chunks.push_back({PSX_CHUNK_CHNK, ruinTable});
        Mount({{"env.psx", Psx_WriteFile(file)}});
        mRegion = Spool_PSX("env", 1);
        ASSERT_GE(mRegion, 0);
        for (int32_t i = 0; i < PSXRegions[mRegion].mItemCount; ++i)
            PSXRegions[mRegion].mpItems[i].mRegion = uint8_t(mRegion);
    }
    CBody* Item(int32_t i) const { return &PSXRegions[mRegion].mpItems[i]; }
    uint8_t* Model(int32_t i) const { return Item_GetModelBytes(mRegion, uint32_t(i)).data(); }
    // Face f of model i, found by the faces' length fields.
    uint8_t* Face(int32_t model, int32_t f) const {
        uint8_t* p = Model(model);
        size_t at = PSXMODEL_HEADER_SIZE + 8 * size_t(Get_U16(p + 2) + Get_U16(p + 4));
        for (int32_t k = 0; k < f; ++k)
            at += size_t(Get_U32(p + at) >> 18) * 4;
        return p + at;
    }
    static uint32_t FaceFlags(const uint8_t* pFace) { return Get_U32(pFace) & 0x3FFFF; }
    static uint32_t Surface(const uint8_t* pFace) { return Get_U32(pFace + 12); }
    static int32_t CountList(CBit* p) {
        int32_t n = 0;
        for (; p; p = p->mpNext)
            ++n;
        return n;
    }
    static int32_t Fragments() { return CountList(ChunkBitList); }
    static int32_t Shards() { return CountList(GlassList); }
    static int32_t Glows() { return CountList(GlowList); }

    int32_t mRegion = -1;
    CItem* mOldControl = nullptr;
};

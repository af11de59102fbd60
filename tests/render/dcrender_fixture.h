// A fixture for the model renderer: a region of models built in the test (their bytes and converted
// models), a view at the origin looking along +z, and the back end's submissions captured.
#pragma once

#include <optional>
#include <vector>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "render/dcrender.h"
#include "render/model.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/render/pcrender_fixture.h"
#include "world/base/item.h"

// Tests build models with Quad, place them with MakeRegion, then call SetupFrame before drawing.
// Raw bytes live in mImage and converted models in memory from Sys_Malloc, and both are reached
// through the global tables at REGION, so TearDown has to clear those entries.
class CDCRenderTest : public CPCRenderTest {
protected:
    static constexpr int32_t REGION = 30;
    static constexpr size_t HEAP_SIZE = 1 << 20;

    void SetUp() override {
        CPCRenderTest::SetUp();
        mHeap.emplace(HEAP_SIZE);
        Math_BuildSinCosTable();
        Model_BuildColourTable(1.0f);
        RenderView = SRenderView{};
        ViewPoint = SViewPoint{};
        // Matrix entries have 12 fraction bits, so 4096 is 1.0 and this is the identity.
        for (int32_t i = 0; i < 3; ++i)
            ViewPoint.mOrientation.m[i][i] = 4096;
        FogColour = 0;
        Wibble_SetFog(0, 488, 512);  // far 1000
        ViewScaleX = 6553;
        ViewScaleY = 4096;
        FaceModeMask = 0xFFFF0000u;
        DCRenderLit = DCRenderTinted = DCRenderFaded = DCRenderSuperPass = DCRenderHidden = DCRenderMirrored = 0;
        DCRender_ResetStitches();
    }
    void TearDown() override {
        // Done while mHeap still exists, since the converted models were allocated with
        // Sys_Malloc.
        Wibble_FreeRegion(REGION);
        PSXRegions[REGION] = SPSXRegion{};
        // A derived fixture may have put a spy here, which must not reach later tests.
        DCRenderEmit = DCRender_Emit;
        FogColour = 0;
        FogWhiteFade = 0;
        LetterboxSize = 0;
        mHeap.reset();
        CPCRenderTest::TearDown();
    }

    // The region holds these models (header first), each converted as it stands.
    void MakeRegion(const std::vector<ByteVec>& models) {
        mImage.clear();
        SPSXRegion& r = PSXRegions[REGION];
        r = SPSXRegion{};
        std::snprintf(r.mName, sizeof r.mName, "test");
        for (const ByteVec& m : models) {
            // Each model starts on a multiple of 4: after one of 10 bytes the next begins at 12,
            // while the recorded size stays 10.
            while (mImage.size() % 4)
                mImage.push_back(0);
            r.mModelOffsets.push_back(uint32_t(mImage.size()));
            r.mModelSizes.push_back(uint32_t(m.size()));
            mImage.insert(mImage.end(), m.begin(), m.end());
        }
        mImage.resize(mImage.size() + 64);
        // Taken after the last resize, because growing mImage could move its bytes and leave this
        // pointer dangling.
        r.mpImage = mImage.data();
        r.mImageSize = uint32_t(mImage.size());
        r.mModelCount = uint32_t(models.size());
        r.mUsable = 1;
        r.mPartCount = uint16_t(models.size());
        // A test may call MakeRegion repeatedly, so the previous models go before mpModels is
        // overwritten.
        Wibble_FreeRegion(REGION);
        SConvertedModels& c = ConvertedModels[REGION];
        c.mpModels = static_cast<DCModel*>(Sys_Malloc(sizeof(DCModel) * models.size()));
        c.mCount = uint32_t(models.size());
        for (uint32_t i = 0; i < c.mCount; ++i) {
            // Sys_Malloc returns raw memory, so each model is constructed in place before
            // conversion.
            new (&c.mpModels[i]) DCModel();
            Model_Convert(&c.mpModels[i], {Model(i), r.mModelSizes[i]}, 0, PulseColourList, int32_t(i));
        }
    }
    uint8_t* Model(uint32_t i) { return Spool_GetModelData(REGION, i); }
    DCModel* Converted(uint32_t i) { return &ConvertedModels[REGION].mpModels[i]; }

    // A model of a quad across (-s, -s) .. (s, s) at z 0 (one untextured visible face), with the header
    // fields the renderer reads.
    static SPsxModel Quad(int16_t s, uint32_t faceFlags = 0x80, uint32_t colour = 0x00332211) {
        SPsxModel m;
        m.flags = 0x08;
        m.vertices = {{int16_t(-s), int16_t(-s), 0, 0}, {s, int16_t(-s), 0, 0}, {int16_t(-s), s, 0, 0}, {s, s, 0, 0}};
        // Four normals are fewer than vertices plus faces (5), so this quad draws unlit; lit tests
        // assign five.
        m.normals.assign(4, SPsxVertex{0, 0, -4096, 0});
        SPsxFace f;
        f.flags = faceFlags;
        f.v = {0, 1, 2, 3};
        f.colour = colour;
        m.faces = {f};
        m.radius = int32_t(s) * 2 << 12;
        // Each word packs the minimum above the maximum: s = 10 gives 0xFFF6000A.
        m.bounds = {uint32_t(-s) << 16 | uint16_t(s), uint32_t(-s) << 16 | uint16_t(s), 0};
        m.word24 = 6000;
        // No lower-detail model follows, so beyond the distance in word24 nothing is drawn in
        // hardware mode.
        m.word26 = -1;
        return m;
    }

    // Call again after changing the fog or ViewPoint, so the next draw uses the new values.
    void SetupFrame() {
        GameTicks = 0;
        DCRender_SetupFrame(&ViewPoint, &RenderView, nullptr);
    }

    std::vector<uint8_t> mImage;
    std::optional<CFixHeap> mHeap;
};

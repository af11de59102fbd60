// Model conversion: golden converted models (shared output vertices, triangles, stitching, 16-bit
// coordinates), model flags, the colour table, and faulty models that are reported and survived.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/memory/mem.h"
#include "render/model.h"
#include "render/pack.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/model_dump.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/text_golden.h"
#include "tests/fixtures/trace_capture.h"

namespace {

constexpr uint32_t DRAWN = 0x80;
constexpr uint32_t TEXTURED = FACEFLAG_TEXTURED | DRAWN;

SPsxFace Plain(std::array<uint8_t, 4> v, uint32_t colour, uint32_t flags = DRAWN) {
    SPsxFace f;
    f.flags = flags;
    f.v = v;
    f.colour = colour;
    return f;
}

SPsxFace Textured(std::array<uint8_t, 4> v, uint32_t texture, std::array<uint8_t, 8> uv, uint32_t colour = 0x808080,
                  uint32_t flags = TEXTURED) {
    SPsxFace f = Plain(v, colour, flags);
    f.texture = texture;
    f.uv = uv;
    return f;
}

SPsxFace Wide(std::array<uint8_t, 4> v, uint32_t texture, std::array<uint16_t, 4> u, std::array<uint16_t, 4> vv,
              uint32_t flags = TEXTURED) {
    SPsxFace f = Plain(v, 0x808080, flags);
    f.texture = texture;
    f.u = u;
    f.vv = vv;
    return f;
}

// A model with the given vertices, one upward normal each, and faces.
SPsxModel Model(std::vector<SPsxVertex> vertices, std::vector<SPsxFace> faces) {
    SPsxModel m;
    m.flags = 0x08;
    m.vertices = std::move(vertices);
    m.normals.assign(m.vertices.size(), SPsxVertex{0, -4096, 0, 0});
    for (size_t i = 0; i < m.vertices.size(); ++i)
        m.normals[i].flags = m.vertices[i].flags & (VERTFLAG_STITCH_SOURCE | VERTFLAG_STITCHED);
    m.faces = std::move(faces);
    return m;
}

std::vector<SPsxVertex> Grid(int32_t count) {
    std::vector<SPsxVertex> v;
    for (int32_t i = 0; i < count; ++i)
        v.push_back({int16_t(100 * (i % 3)), int16_t(100 * (i / 3)), int16_t(-i), 0});
    return v;
}

// The file faces after conversion: what the conversion rewrote in place.
std::string FileFaces(const ByteVec& bytes, bool wide) {
    const uint32_t nv = uint32_t(bytes[2] | bytes[3] << 8), nn = uint32_t(bytes[4] | bytes[5] << 8);
    const uint32_t nf = uint32_t(bytes[6] | bytes[7] << 8);
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::string out;
    size_t at = PSXMODEL_HEADER_SIZE + 8 * size_t(nv + nn);
    char line[160];
    for (uint32_t i = 0; i < nf; ++i) {
        std::snprintf(line, sizeof line, "file f%u corners %u %u %u %u colour 0x%08x", i, bytes[at + 4], bytes[at + 5],
                      bytes[at + 6], bytes[at + 7], u32(at + 8));
        out += line;
        if ((u32(at) & FACEFLAG_TEXTURED) == FACEFLAG_TEXTURED) {
            if (wide) {
                std::snprintf(line, sizeof line, " u %u %u %u %u v %u %u %u %u", u16(at + 20), u16(at + 22),
                              u16(at + 24), u16(at + 26), u16(at + 28), u16(at + 30), u16(at + 32), u16(at + 34));
            } else {
                std::snprintf(line, sizeof line, " uv %u %u %u %u %u %u %u %u word28 0x%08x", bytes[at + 20],
                              bytes[at + 21], bytes[at + 22], bytes[at + 23], bytes[at + 24], bytes[at + 25],
                              bytes[at + 26], bytes[at + 27], u32(at + 28));
            }
            out += line;
        }
        out += "\n";
        at += 4 * size_t(u32(at) >> 18);
    }
    return out;
}

class CModelTest : public ::testing::Test {
public:
    static constexpr size_t HEAP_SIZE = 4 << 20;

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        StitchCount = 0;
        std::memset(StitchNormals, 0, sizeof StitchNormals);
        std::snprintf(PSXRegions[0].mName, sizeof PSXRegions[0].mName, "testmdl");
        SpoolLoadingRegion = 0;
        mCapture.emplace();
    }
    void TearDown() override {
        for (auto& m : mModels)
            Model_Free(m.get());
        mCapture.reset();
        for (STextureEntry& e : TextureEntries)
            e = {};
        PSXRegions[0] = {};
        SpoolLoadingRegion = -1;
        StitchCount = 0;
        mHeap.reset();
    }

    // Texture entry `index` with its pack record: depth one of PACKFLAG_4BIT/8BIT/16BIT (or 0), the pack
    // size in 16-bit units.
    uint32_t Texture(uint32_t index, uint16_t handle, uint8_t depth, uint16_t width, uint16_t height,
                     uint32_t window = 0) {
        SRecord& r = mRecords[mRecordCount++];
        r.mPack = {0, 0, width, height, nullptr};
        r.mRect = {depth, &r.mPack, 0, 0, nullptr};
        STextureEntry& e = TextureEntries[index];
        e = {};
        e.mHandle = handle;
        e.mTextureWindow = window;
        e.pVRAMRect = &r.mRect;
        return index;
    }

    DCModel& Convert(ByteVec& bytes, uint32_t flags = 0, const int32_t* pColours = nullptr, int32_t index = 0) {
        mModels.push_back(std::make_unique<DCModel>());
        Model_Convert(mModels.back().get(), bytes, flags, pColours, index);
        return *mModels.back();
    }

    struct SRecord {
        SPack mPack;
        SPackedTexture mRect;
    };
    std::array<SRecord, 8> mRecords{};
    int32_t mRecordCount = 0;
    std::optional<CFixHeap> mHeap;
    std::vector<std::unique_ptr<DCModel>> mModels;
    std::optional<CTraceCapture> mCapture;
};

TEST_F(CModelTest, QuadsShareOutputVerticesOfEqualColourCoordinatesAndHandle) {
    const uint32_t wall = Texture(5, 9, PACKFLAG_8BIT, 32, 64);     // 64 x 64 texels
    const uint32_t floor = Texture(6, 10, PACKFLAG_16BIT, 32, 16);  // 32 x 16
    SPsxModel m = Model(Grid(6), {
                                     Textured({0, 1, 3, 4}, wall, {0, 0, 32, 0, 0, 32, 32, 32}),
                                     Textured({1, 2, 4, 5}, wall, {32, 0, 64, 0, 32, 32, 64, 32}),
                                     Textured({0, 1, 3, 4}, wall, {1, 0, 32, 0, 0, 32, 32, 32}),  // u of v0 differs
                                     Plain({0, 1, 3, 4}, 0x00204060),
                                     Plain({3, 4, 0, 1}, 0x00204060),
                                     Textured({0, 1, 3, 4}, floor, {0, 0, 32, 0, 0, 32, 32, 32}),
                                 });
    m.normals[5] = {0, -2048, -2048, 0};
    ByteVec bytes = Psx_WriteModel(m);
    const DCModel& out = Convert(bytes);
    EXPECT_EQ(Golden_CompareText("model_shared_quads.txt", ModelDump_Text(out, 6)), "");
    EXPECT_EQ(out.mOutputVertexCount, 15u);
    EXPECT_EQ(out.mpFaces[2].mOut[0], 6u);  // a new output vertex for the other u
    EXPECT_EQ(out.mpFaces[2].mOut[1], 0x8001u);
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CModelTest, TrianglesRepeatTheirThirdCornerAndCornerColoursShareOnlyWhenTheWordIsTheByte) {
    const uint32_t tex = Texture(7, 11, PACKFLAG_4BIT, 16, 64, 0x12345678);  // 64 x 64 texels
    std::vector<SPsxVertex> vertices = Grid(4);
    vertices.push_back({80, -16, 7, VERTFLAG_INTEGER});
    SPsxModel m =
        Model(vertices, {
                            Textured({0, 1, 2, 9}, tex, {0, 0, 64, 0, 0, 64, 99, 99}, 0x808080,
                                     TEXTURED | FACEFLAG_TRIANGLE | FACEFLAG_WINDOW),
                            Plain({2, 1, 3, 0}, 0x09030201, DRAWN | FACEFLAG_TRIANGLE | FACEFLAG_CORNER_COLOURS),
                            Plain({3, 2, 1, 0}, 0x00000005, DRAWN | FACEFLAG_TRIANGLE | FACEFLAG_CORNER_COLOURS),
                            Plain({3, 2, 1, 0}, 0x00000005, DRAWN | FACEFLAG_TRIANGLE | FACEFLAG_CORNER_COLOURS),
                        });
    ByteVec bytes = Psx_WriteModel(m);
    const DCModel& out = Convert(bytes);
    EXPECT_EQ(Golden_CompareText("model_triangles.txt", ModelDump_Text(out, 5) + FileFaces(bytes, false)), "");
    const SDCFace& t = out.mpFaces[0];
    EXPECT_EQ(t.mSource[3], t.mSource[2]);
    EXPECT_EQ(t.mOut[3], t.mOut[2]);
    EXPECT_EQ(t.mU[3], t.mU[2]);
    EXPECT_EQ(t.mV[3], t.mV[2]);
    EXPECT_EQ(out.mpFaces[1].mColour, 0x03030201u);
    EXPECT_EQ(out.mpFaces[3].mOut[0], out.mpFaces[2].mOut[0] | 0x8000u);
    EXPECT_EQ(out.mpFaces[3].mOut[1] & 0x8000u, 0u);
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CModelTest, StitchedVerticesAndNormalsCarryAcrossTheModelsOfARegion) {
    // Model A records two stitch normals and raises the running stitch count to 4.
    SPsxModel a = Model({{10, 20, 30, VERTFLAG_STITCH_SOURCE},
                         {0, 0, 0, VERTFLAG_STITCHED},
                         {24, 0, 0, VERTFLAG_STITCHED},
                         {1, 2, 3, VERTFLAG_STITCH_SOURCE}},
                        {Plain({0, 1, 2, 3}, 0x10)});
    a.normals[0].z = 4096;
    a.normals[0].y = 0;
    a.normals[3] = {4096, 0, 0, VERTFLAG_STITCH_SOURCE};
    // Model B, a lower-detail model: its stitch indices are relative to the count.
    SPsxModel b = Model({{40, 0, 0, VERTFLAG_STITCHED}, {8, 0, 0, VERTFLAG_STITCHED}}, {});
    // Model C: an index beyond 255 raises the count but is kept as 255.
    SPsxModel c = Model({{2400, 0, 0, VERTFLAG_STITCHED}}, {});
    ByteVec ab = Psx_WriteModel(a), bb = Psx_WriteModel(b), cb = Psx_WriteModel(c);
    std::string text = ModelDump_Text(Convert(ab, 0, nullptr, 0), 4);
    text += "stitch count " + std::to_string(StitchCount) + "\n";
    text += ModelDump_Text(Convert(bb, MODELCONVERT_RELATIVE_STITCH, nullptr, 1), 2);
    text += "stitch count " + std::to_string(StitchCount) + "\n";
    text += ModelDump_Text(Convert(cb, 0, nullptr, 2), 1);
    text += "stitch count " + std::to_string(StitchCount) + "\n";
    EXPECT_EQ(Golden_CompareText("model_stitching.txt", text), "");
    EXPECT_EQ(StitchCount, 301);
    EXPECT_EQ(uint32_t(mModels[1]->mpVertices[1].mFlags), 0xFFFD0002u);  // 1 - 4: every high bit set
    EXPECT_EQ(mModels[1]->mpNormals[0].mX, 1.0f);                        // the second normal model A recorded
    EXPECT_EQ(mCapture->Traces(), std::vector<std::string>{"Bad index for stitch normals."});
}

TEST_F(CModelTest, SixteenBitCoordinatesAreRewrittenInTexels) {
    const uint32_t tex = Texture(8, 12, PACKFLAG_16BIT, 64, 32);
    SPsxModel m =
        Model(Grid(4), {
                           Wide({0, 1, 2, 3}, tex, {0, 256, 512, 512}, {0, 0, 512, 512}),
                           Wide({3, 2, 1, 0}, tex, {512, 0, 256, 999}, {0, 512, 256, 77}, TEXTURED | FACEFLAG_TRIANGLE),
                       });
    ByteVec bytes = Psx_WriteModel(m, true);
    const DCModel& out = Convert(bytes, MODELCONVERT_WIDE_UV);
    EXPECT_EQ(Golden_CompareText("model_wide_uv.txt", ModelDump_Text(out, 4) + FileFaces(bytes, true)), "");
    EXPECT_EQ(out.mFlags & DCMODEL_BYTE_UV, 0u);
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CModelTest, ModelFlagsFollowVerticesFacesColourListAndTextures) {
    CPCTexRig rig;
    ASSERT_EQ(CPCTexRig::Upload(20, 8, 8, 0x10), 1);
    const uint32_t a = Texture(1, 9, PACKFLAG_16BIT, 8, 8), b = Texture(2, 10, PACKFLAG_16BIT, 8, 8);
    const uint32_t marked = Texture(3, 20, PACKFLAG_16BIT, 8, 8);
    const int32_t colours[] = {7, 3, -1};
    const uint32_t corner = DRAWN | FACEFLAG_CORNER_COLOURS;
    struct SRow {
        const char* mWhat;
        std::vector<SPsxVertex> mVertices;
        std::vector<SPsxFace> mFaces;
        uint32_t mConvertFlags;
        uint32_t mFlags;
    };
    const SRow rows[] = {
        {"plain, byte coordinates", Grid(4), {Plain({0, 1, 2, 3}, 3)}, 0, 0x400},
        {"plain, 16-bit coordinates", Grid(4), {Plain({0, 1, 2, 3}, 3)}, MODELCONVERT_WIDE_UV, 0},
        {"a stitch source", {{0, 0, 0, VERTFLAG_STITCH_SOURCE}}, {}, 0, 0x401},
        {"a stitched vertex", {{0, 0, 0, VERTFLAG_STITCHED}}, {}, 0, 0x401},
        {"an integer vertex", {{0, 0, 0, VERTFLAG_INTEGER}}, {}, 0, 0x404},
        {"one handle", Grid(4), {Textured({0, 1, 2, 3}, a, {}), Textured({0, 1, 2, 3}, a, {})}, 0, 0x400},
        {"two handles", Grid(4), {Textured({0, 1, 2, 3}, a, {}), Textured({0, 1, 2, 3}, b, {})}, 0, 0x402},
        {"a pulsed corner colour", Grid(4), {Plain({0, 1, 2, 3}, 0x00030201, corner)}, 0, 0x480},
        {"only the fourth corner pulsed", Grid(4), {Plain({0, 1, 2, 3}, 0x07000000, corner)}, 0, 0x400},
        {"a flat colour of a pulsed index", Grid(4), {Plain({0, 1, 2, 3}, 3)}, 0, 0x400},
        {"a marked PC texture", Grid(4), {Textured({0, 1, 2, 3}, marked, {})}, 0, 0xC00},
    };
    for (const SRow& row : rows) {
        ByteVec bytes = Psx_WriteModel(Model(row.mVertices, row.mFaces), row.mConvertFlags & MODELCONVERT_WIDE_UV);
        EXPECT_EQ(Convert(bytes, row.mConvertFlags, colours).mFlags, row.mFlags) << row.mWhat;
    }
}

TEST_F(CModelTest, AZeroNormalPointsUpAndOthersAreUnitLength) {
    SPsxModel m = Model(Grid(2), {});
    m.normals[0] = {0, 0, 0, 0};
    m.normals[1] = {0, 3 * 4096, 4 * 4096, 0};
    ByteVec bytes = Psx_WriteModel(m);
    const DCModel& out = Convert(bytes);
    EXPECT_EQ(out.mpNormals[0].mX, 0.0f);
    EXPECT_EQ(out.mpNormals[0].mY, 1.0f);
    EXPECT_EQ(out.mpNormals[0].mZ, 0.0f);
    EXPECT_NEAR(out.mpNormals[1].mY, 0.6f, 1e-6f);
    EXPECT_NEAR(out.mpNormals[1].mZ, 0.8f, 1e-6f);
}

TEST_F(CModelTest, A512OnA64TexelTextureBecomes64) {
    struct SRow {
        uint8_t mDepth;
        uint16_t mPackWidth;
    } const rows[] = {{PACKFLAG_16BIT, 64}, {PACKFLAG_8BIT, 32}, {PACKFLAG_4BIT, 16}};
    for (const SRow& row : rows) {
        mRecordCount = 0;
        const uint32_t tex = Texture(4, 9, row.mDepth, row.mPackWidth, 64);
        ByteVec bytes = Psx_WriteModel(Model(Grid(4), {Wide({0, 1, 2, 3}, tex, {512, 0, 0, 0}, {512, 0, 0, 0})}), true);
        const DCModel& out = Convert(bytes, MODELCONVERT_WIDE_UV);
        EXPECT_EQ(out.mpFaces[0].mU[0], 1.0f);
        EXPECT_EQ(FileFaces(bytes, true).find(" u 64 0 0 0 v 64 0 0 0") != std::string::npos, true)
            << FileFaces(bytes, true);
    }
}

TEST_F(CModelTest, TheColourTableFollowsTheGammaAndConversionUsesGammaOne) {
    Model_BuildColourTable(1.0f);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(VertexColourTable[i], i);
    Model_BuildColourTable(2.0f);
    EXPECT_EQ(VertexColourTable[128], 64);
    EXPECT_EQ(VertexColourTable[255], 255);
    Model_BuildColourTable(0.5f);
    EXPECT_EQ(VertexColourTable[64], 127);
    EXPECT_EQ(VertexColourTable[0], 0);
    ByteVec bytes = Psx_WriteModel(Model(Grid(4), {Plain({0, 1, 2, 3}, 0x9C405010)}));
    EXPECT_EQ(Convert(bytes).mpFaces[0].mColour, 0x9C405010u);
    EXPECT_EQ(VertexColourTable[64], 64);
}

TEST_F(CModelTest, FaultyTexturesAndFacesAreReportedAndConvertedSafely) {
    const std::array<uint8_t, 8> uv{8, 16, 8, 16, 8, 16, 8, 16};
    struct SRow {
        const char* mWhat;
        std::function<uint32_t(CModelTest&)> mSetUp;  // gives the face's texture word
        bool mWide;
        const char* mTrace;
        uint16_t mHandle;
        float mU;  // of corner 0
    };
    const SRow rows[] = {
        {"no entry", [](CModelTest&) { return SPOOL_NO_ENTRY; }, false, "No Texture data", 1, 8.0f},
        {"an index beyond the table", [](CModelTest&) { return 600u; }, false, "No Texture data", 1, 8.0f},
        {"no packed record",
         [](CModelTest& t) {
             t.Texture(3, 9, PACKFLAG_16BIT, 8, 8);
             TextureEntries[3].pVRAMRect = nullptr;
             return 3u;
         },
         false, "Texture has no pVRAMRect info", 9, 8.0f},
        {"no pack",
         [](CModelTest& t) {
             t.Texture(3, 9, PACKFLAG_16BIT, 8, 8);
             TextureEntries[3].pVRAMRect->mpPack = nullptr;
             return 3u;
         },
         false, "pVRAMRect info has no pack info", 9, 8.0f},
        {"no depth", [](CModelTest& t) { return t.Texture(3, 9, 0, 8, 32); }, false, "TexInfo bogus", 9, 8.0f},
        {"zero width", [](CModelTest& t) { return t.Texture(3, 9, PACKFLAG_8BIT, 0, 32); }, false, "Zero Tex Width", 9,
         8.0f},
        {"zero height", [](CModelTest& t) { return t.Texture(3, 9, PACKFLAG_8BIT, 4, 0); }, false, "Zero Tex Height", 9,
         1.0f},
        {"no entry, 16-bit", [](CModelTest&) { return SPOOL_NO_ENTRY; }, true, "No Texture data", 1, 2048.0f / 512},
        {"zero width, 16-bit", [](CModelTest& t) { return t.Texture(3, 9, PACKFLAG_16BIT, 0, 8); }, true,
         "Zero Tex Width", 9, 2048.0f / 512},
    };
    for (const SRow& row : rows) {
        mRecordCount = 0;
        mCapture->Clear();
        const uint32_t word = row.mSetUp(*this);
        SPsxFace face =
            row.mWide ? Wide({0, 1, 2, 3}, word, {2048, 0, 0, 0}, {16, 0, 0, 0}) : Textured({0, 1, 2, 3}, word, uv);
        ByteVec bytes = Psx_WriteModel(Model(Grid(4), {face}), row.mWide);
        const DCModel& out = Convert(bytes, row.mWide ? MODELCONVERT_WIDE_UV : 0);
        ASSERT_EQ(out.mFaceCount, 1u) << row.mWhat;
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << row.mWhat;
        EXPECT_EQ(out.mpFaces[0].mHandle, row.mHandle) << row.mWhat;
        EXPECT_EQ(out.mpFaces[0].mU[0], row.mU) << row.mWhat;
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(out.mpFaces[0].mV[c])) << row.mWhat;
        for (STextureEntry& e : TextureEntries)
            e = {};
    }
}

TEST_F(CModelTest, CoordinatesBeyondTheTexelRangeAreReportedAndKeptInRange) {
    const uint32_t tex = Texture(3, 9, PACKFLAG_4BIT, 64, 512);  // 256 x 512 texels
    ByteVec bytes = Psx_WriteModel(Model(Grid(4), {Wide({0, 1, 2, 3}, tex, {65535, 0, 0, 0}, {0, 65535, 0, 0})}), true);
    Convert(bytes, MODELCONVERT_WIDE_UV);
    EXPECT_TRUE(mCapture->Saw("Bad uVal"));
    EXPECT_TRUE(mCapture->Saw("Bad vVal"));
    EXPECT_NE(FileFaces(bytes, true).find(" u 16383 0 0 0 v 0 16383 0 0"), std::string::npos);
}

TEST_F(CModelTest, BadCountsCornersAndFaceLengthsAreReported) {
    struct SRow {
        const char* mWhat;
        std::function<ByteVec()> mBytes;
        const char* mTrace;
        uint32_t mVertices, mFaces;
    };
    const SRow rows[] = {
        {"a cut header", [] { return ByteVec(20, 0); },
         "testmdl.psx model 0: its header and arrays run past its 20 bytes", 0, 0},
        {"arrays past the end",
         [] {
             ByteVec b = Psx_WriteModel(Model(Grid(4), {}));
             b.resize(b.size() - 2);
             return b;
         },
         "its header and arrays run past its 90 bytes", 0, 0},
        {"a face past the end",
         [] {
             ByteVec b = Psx_WriteModel(Model(Grid(4), {Plain({0, 1, 2, 3}, 1), Plain({0, 1, 2, 3}, 1)}));
             b.resize(b.size() - 4);
             return b;
         },
         "face 1 of 2 is cut short or runs past the model's end", 4, 1},
        {"a face shorter than its fields",
         [] {
             SPsxFace f = Textured({0, 1, 2, 3}, SPOOL_NO_ENTRY, {});
             f.lengthWords = 5;
             return Psx_WriteModel(Model(Grid(4), {f, f}));
         },
         "face 0 of 2 is cut short", 4, 0},
        {"a zero face length",
         [] {
             ByteVec b = Psx_WriteModel(Model(Grid(4), {Plain({0, 1, 2, 3}, 1)}));
             b[PSXMODEL_HEADER_SIZE + 64 + 2] &= 0x03;
             b[PSXMODEL_HEADER_SIZE + 64 + 3] = 0;
             return b;
         },
         "face 0 of 1 is cut short", 4, 0},
        {"a corner beyond the vertices",
         [] {
             return Psx_WriteModel(Model(Grid(4), {Plain({0, 1, 4, 3}, 1)}));
         },
         "Bad face", 4, 1},
        {"256 vertices",
         [] {
             return Psx_WriteModel(Model(Grid(256), {Plain({255, 1, 2, 3}, 1)}));
         },
         "More vertices than planned for.", 256, 1},
    };
    for (const SRow& row : rows) {
        mCapture->Clear();
        ByteVec bytes = row.mBytes();
        const DCModel& out = Convert(bytes);
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << row.mWhat;
        EXPECT_EQ(out.mVertexCount, row.mVertices) << row.mWhat;
        EXPECT_EQ(out.mFaceCount, row.mFaces) << row.mWhat;
        if (!row.mVertices) {
            EXPECT_EQ(out.mpVertices, nullptr) << row.mWhat;
        }
    }
    // The face with a bad corner is kept but never drawn, its corner at vertex 0.
    const SDCFace& bad = mModels[5]->mpFaces[0];
    EXPECT_EQ(bad.mSource[2], 0u);
    EXPECT_EQ(bad.mFlags & 0xC0u, 0u);
    EXPECT_EQ(mModels[6]->mpFaces[0].mOut[0], 255u);
}

TEST_F(CModelTest, NormalFlagsMustMatchTheirVerticesAndStitchNormalsAreLimited) {
    SPsxModel m = Model({{0, 0, 0, VERTFLAG_STITCHED}, {0, 0, 0, VERTFLAG_STITCH_SOURCE}}, {});
    m.normals[0].flags = 0;
    m.normals[1].flags = 0;
    ByteVec bytes = Psx_WriteModel(m);
    Convert(bytes);
    EXPECT_TRUE(mCapture->Saw("Vertflags != NormalFlags case 1"));
    EXPECT_TRUE(mCapture->Saw("Vertflags != NormalFlags case 2"));

    // 258 normals that record themselves (the face normals beyond the one vertex have no vertex).
    mCapture->Clear();
    SPsxModel many = Model(Grid(1), {});
    many.normals.assign(258, SPsxVertex{0, 4096, 0, VERTFLAG_STITCH_SOURCE});
    many.normals[0].flags = 0;
    many.normals[257] = {1, 2, 3, VERTFLAG_STITCH_SOURCE};
    ByteVec manyBytes = Psx_WriteModel(many);
    Convert(manyBytes);
    EXPECT_EQ(mCapture->Traces(), std::vector<std::string>{"More normals than planned for."});
    EXPECT_EQ(StitchNormals[255].y, 4096);

    // A stitched normal beyond the vertices has no stitch index: it keeps its own direction.
    mCapture->Clear();
    for (SStitchNormal& s : StitchNormals)
        s = {4096, 0, 0, 0};
    SPsxModel extra = Model(Grid(1), {});
    extra.normals.push_back({0, 0, 4096, VERTFLAG_STITCHED});
    ByteVec extraBytes = Psx_WriteModel(extra);
    const DCModel& out = Convert(extraBytes);
    EXPECT_EQ(mCapture->Traces(), std::vector<std::string>{"Bad index for stitch normals."});
    EXPECT_EQ(out.mpNormals[1].mX, 0.0f);
    EXPECT_EQ(out.mpNormals[1].mZ, 1.0f);
}

TEST_F(CModelTest, ManyFacesStayWithinTheSharingTableAndTheOutputNumbers) {
    std::vector<SPsxFace> faces;
    for (uint32_t i = 0; i < 9000; ++i)
        faces.push_back(Plain({uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3)}, i));
    SPsxModel m = Model(Grid(256), faces);
    ByteVec bytes = Psx_WriteModel(m);
    const DCModel& out = Convert(bytes);
    ASSERT_EQ(out.mFaceCount, 9000u);
    EXPECT_EQ(out.mOutputVertexCount, 0x8000u);
    for (uint32_t i = 0; i < out.mFaceCount; ++i)
        for (uint16_t o : out.mpFaces[i].mOut)
            ASSERT_LT(o, 0x8000u);
    EXPECT_TRUE(mCapture->Saw("testmdl.psx model 0: more output vertices than 32767"));
    EXPECT_TRUE(mCapture->Saw("too many faces for the vertex sharing table"));
}

TEST_F(CModelTest, FreeingAModelReleasesItsBlockAndClearsTheRecord) {
    ByteVec bytes = Psx_WriteModel(Model(Grid(4), {Plain({0, 1, 2, 3}, 1)}));
    DCModel& out = Convert(bytes);
    ASSERT_NE(out.mpVertices, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(out.mpFaces), reinterpret_cast<uint8_t*>(out.mpVertices) + 4 * 16);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(out.mpNormals), reinterpret_cast<uint8_t*>(out.mpFaces) + 56);
    const uint32_t used = MemHeap[1].mUsed;
    Model_Free(&out);
    EXPECT_LT(MemHeap[1].mUsed, used);
    EXPECT_EQ(out.mpVertices, nullptr);
    EXPECT_EQ(out.mFaceCount, 0u);
}

}  // namespace

// Fog settings and ramps, white fog, colour pulses and texture wibble on synthetic packets.
#include "core/util/reader.h"
#include "render/pack.h"
#include "tests/render/dcrender_fixture.h"

TEST_F(CDCRenderTest, FogRampOfThirtyFrames) {
    FogColour = 0;
    Wibble_SetFog(0, 6000, 2048);
    Wibble_SetFog(30, 4000, 1024);
    EXPECT_EQ(FogStartStep, -66);
    EXPECT_EQ(FogEndStep, -100);
    EXPECT_EQ(FogStart, 6000);  // the ramp runs with the frames
    const int32_t expected[][2] = {{5934, 7948}, {5868, 7848}};
    for (const auto& e : expected) {
        SetupFrame();
        EXPECT_EQ(FogStart, e[0]);
        EXPECT_EQ(FogEnd, e[1]);
    }
    for (int i = 2; i < 35; ++i)
        SetupFrame();
    EXPECT_EQ(FogStart, 4020);
    EXPECT_EQ(FogEnd, 5048);
    EXPECT_EQ(RenderView.mFar, 5048);
    EXPECT_FLOAT_EQ(PCFogEnd, 5048.0f * 0.98f);
}

TEST_F(CDCRenderTest, WhiteFogIsFadedByTheEmitters) {
    FogColour = 0xFFFFFF;
    Wibble_SetFog(0, 4, 8);
    EXPECT_EQ(FogWhiteFade, 1);
    EXPECT_FLOAT_EQ(PCFogStart, 400.0f);
    EXPECT_FLOAT_EQ(PCFogEnd, 1200.0f);
    EXPECT_EQ(PCFogColour, 0x00FFFFFFu);
    SetupFrame();
    EXPECT_EQ(FogStart, 10);  // corrected for the reciprocals
    EXPECT_EQ(FogEnd, 15);
    EXPECT_FLOAT_EQ(FogRecipStart, 0.1f);
    EXPECT_FLOAT_EQ(FogFadeScale, 255.0f / (0.1f - 1.0f / 15.0f));
    // A coloured fog is the hardware's, asking for the back end's default start with 0x80.
    FogColour = 0x80332211u;
    Wibble_SetFog(0, 1000, 1024);
    EXPECT_EQ(FogWhiteFade, 0);
    EXPECT_EQ(PCFogColour, 0x00112233u);
    EXPECT_FLOAT_EQ(PCFogStart, 2024.0f * 0.98f * 0.89f);
}

TEST_F(CDCRenderTest, FogRangeMustBeAPowerOfTwo) {
    Wibble_SetFog(0, 1000, 1024);
    CTraceCapture capture;
    for (int32_t range : {0, 1000, -4}) {
        Wibble_SetFog(0, 50, range);
        EXPECT_EQ(FogStart, 1000) << range;
        EXPECT_EQ(FogEnd, 2024) << range;
    }
    EXPECT_TRUE(capture.Saw("Fogging range must be a power of two"));
}

TEST_F(CDCRenderTest, StartUpDefaults) {
    Wibble_InitRender();
    EXPECT_EQ(ViewScaleX, 6553);
    EXPECT_EQ(FogStart, 6000);
    EXPECT_EQ(FogEnd, 8048);
    EXPECT_EQ(FogColour, 0x80000000u);
    EXPECT_FLOAT_EQ(PCFogEnd, 8048.0f * 0.98f);
    for (int k = 0; k < WIBBLE_STEPS; ++k)
        EXPECT_EQ(WibbleSineTable[0][k], 0);
    EXPECT_EQ(WibbleSineTable[15][16], (Math_Sin(1024) * 15) >> 4);
    EXPECT_EQ(WibbleSineTable[1][16], Math_Sin(1024) >> 4);
}

namespace {
// A pulse packet: colour index, keys of {r, g, b, interval}.
ByteVec Pulse(uint8_t colour, std::vector<std::array<uint8_t, 4>> keys) {
    ByteVec out = {colour, uint8_t(keys.size()), 0, 0};
    for (const auto& k : keys)
        out.insert(out.end(), k.begin(), k.end());
    return out;
}
}  // namespace

TEST_F(CDCRenderTest, TwoKeyPulseCyclesEverySixtyTicks) {
    MakeRegion({Psx_WriteModel(Quad(10))});
    ByteVec colours(8, 0);
    ByteVec pulse = Pulse(1, {{0, 100, 200, 30}, {60, 0, 0, 30}});
    SPSXRegion& r = PSXRegions[REGION];
    r.mVertexColours = colours;
    r.mPulse = pulse;
    struct SRow {
        uint32_t mTick;
        uint8_t r, g, b;
    } rows[] = {{0, 0, 100, 200},  {15, 30, 50, 100}, {30, 60, 0, 0},    {45, 30, 50, 100},
                {60, 0, 100, 200}, {90, 60, 0, 0},    {120, 0, 100, 200}};
    DCRenderTick = 0;
    for (const SRow& row : rows) {
        DCRenderPrevTick = DCRenderTick;
        DCRenderTick = row.mTick;
        DCRender_PreProcessColourPulses(REGION);
        EXPECT_EQ(colours[4], row.r) << row.mTick;
        EXPECT_EQ(colours[5], row.g) << row.mTick;
        EXPECT_EQ(colours[6], row.b) << row.mTick;
    }
    EXPECT_EQ(colours[0], 0);  // other entries untouched
}

TEST_F(CDCRenderTest, BadPulsePacketsNeitherHangNorWriteOutside) {
    MakeRegion({Psx_WriteModel(Quad(10))});
    ByteVec colours(8, 7);
    SPSXRegion& r = PSXRegions[REGION];
    r.mVertexColours = colours;
    CTraceCapture capture;
    struct SRow {
        const char* mpWhat;
        ByteVec mPulse;
        const char* mpTrace;
    } rows[] = {
        {"no keys", {1, 0, 0, 0}, "Zero list length"},
        {"every interval 0", Pulse(1, {{9, 9, 9, 0}, {9, 9, 9, 0}}), nullptr},
        {"colour beyond the table", Pulse(5, {{9, 9, 9, 10}}), "pulse colour 5 beyond its 2 colours"},
        {"key beyond the count", {1, 1, 7, 0, 9, 9, 9, 10}, nullptr},
    };
    for (SRow& row : rows) {
        r.mPulse = row.mPulse;
        DCRenderPrevTick = 0;
        DCRenderTick = 5;
        DCRender_PreProcessColourPulses(REGION);
        if (row.mpTrace) {
            EXPECT_TRUE(capture.Saw(row.mpTrace)) << row.mpWhat;
        }
    }
    EXPECT_EQ(colours[4], 9);  // only the last row's sound packet wrote its colour
    EXPECT_EQ(colours[0], 7);
    // A table-less region is refused.
    r.mVertexColours = {};
    DCRender_PreProcessColourPulses(REGION);
    EXPECT_TRUE(capture.Saw("Pulsing a non-existent colour table"));
}

TEST_F(CDCRenderTest, WibbledTextureCoordinates) {
    // One textured quad whose texels run 4 to 8 in u; the texture is a 4-bit 32 x 32 page.
    SPsxModel m = Quad(10, 0x80 | 0x23);
    m.faces[0].uv = {4, 0, 8, 0, 4, 8, 8, 8};
    MakeRegion({Psx_WriteModel(m)});
    SPack pack{0, 0, 8, 32, nullptr};
    SPackedTexture rect{PACKFLAG_4BIT, &pack, 0, 0, nullptr};
    STextureEntry& entry = TextureEntries[MAXTEXTUREENTRIES - 1];
    entry = STextureEntry{};
    entry.pVRAMRect = &rect;
    uint8_t* pFace = Model(0) + PSXMODEL_HEADER_SIZE + 64;
    Put_U32(pFace + 16, Spool_EntryWord(&entry));
    DCModel& dc = *Converted(0);
    ASSERT_EQ(dc.mFaceCount, 1u);
    dc.mFlags |= DCMODEL_BYTE_UV;
    CBody item;
    SPSXRegion& r = PSXRegions[REGION];
    r.mpItems = &item;
    r.mItemCount = 1;
    // U speed 256, no V, wobble speed 1024; corner 1 wobbles its u with amplitude 4; the packet claims
    // three faces of a one-face model.
    ByteVec packet;
    Fix_PutU32(packet, 12);
    Fix_PutU16(packet, 256);
    Fix_PutU16(packet, 0);
    Fix_PutU32(packet, 1024);
    Fix_PutU16(packet, 3);
    Fix_PutU16(packet, 0);
    for (int i = 0; i < 3 * 16; ++i)
        packet.push_back(i == 6 ? 0x40 : 0);
    Fix_PutU32(packet, 0);
    r.mWibble = packet;
    DCRenderTick = 15;  // t = 16: du = 256, phase 16
    PreProcessWibblyTextures(REGION);
    const int32_t wobble = WibbleSineTable[4][16];
    EXPECT_FLOAT_EQ(dc.mpFaces[0].mU[0], float((4 * 256 + 512) >> 8) / 32.0f);
    EXPECT_FLOAT_EQ(dc.mpFaces[0].mU[1], float((8 * 256 + 512 + wobble) >> 8) / 32.0f);
    EXPECT_FLOAT_EQ(dc.mpFaces[0].mV[2], 8.0f / 32.0f);  // no V speed, no V wobble
    // A culled item is left as it was.
    dc.mpFaces[0].mU[0] = 0.5f;
    item.mFlags = 0x8000;
    PreProcessWibblyTextures(REGION);
    EXPECT_FLOAT_EQ(dc.mpFaces[0].mU[0], 0.5f);
    // An item offset past the file's items is refused.
    item.mFlags = 0;
    Put_U32(packet.data(), 12 + 36);
    CTraceCapture capture;
    PreProcessWibblyTextures(REGION);
    EXPECT_TRUE(capture.Saw("PreProcessWibblyTextures(): itemIndex not computed correctly."));
    EXPECT_FLOAT_EQ(dc.mpFaces[0].mU[0], 0.5f);
    r.mpItems = nullptr;
    entry = STextureEntry{};
}

// The animation codec: channel round trips of every type, truncated streams, a three-part hierarchy
// composed against hand-worked transforms, the decode cache, stored-transform animations and bad data.
#include "render/decomp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/m3dutils.h"
#include "tests/render/anim_fixture.h"

namespace {

// Decodes one channel and returns its frame values widened to 32 bits. The output starts as
// 0x5555, so a frame the decoder did not write shows up as 21845 and cannot pass for a zero. The
// spare element keeps the buffer from being empty when there are no frames. ppAfter, if given,
// receives the decoder's end pointer, which is null for a truncated stream.
std::vector<int32_t> Decode(const ByteVec& stream, uint32_t frames, const uint8_t** ppAfter = nullptr,
                            int32_t stride = 1) {
    std::vector<int16_t> out(frames * stride + 1, 0x5555);
    const uint8_t* pAfter =
        Decomp_DecodeFrame(stream.data(), stream.data() + stream.size(), out.data(), stride, frames);
    if (ppAfter) *ppAfter = pAfter;
    std::vector<int32_t> values;
    for (uint32_t f = 0; f < frames; ++f)
        values.push_back(out[f * stride]);
    return values;
}

// One channel case. mInterval is the distance in frames between keys; mExpected stays empty in the
// round-trip test, which compares with mValues instead.
struct SChannelRow {
    const char* mName;
    uint8_t mType;
    uint32_t mInterval;
    std::vector<int32_t> mValues;    // frame values the keys are taken from
    std::vector<int32_t> mExpected;  // what decodes
};

// Every frame a key: the values come back exactly, and the stream ends where the encoder stopped.
TEST(DecompChannelTest, EveryTypeRoundTripsItsKeys) {
    // Type 14 stores a single value and type 15 none, so their rows must be constant and zero to
    // come back unchanged. The type 0 row includes both ends of the 16-bit range.
    std::vector<SChannelRow> rows = {
        {"type 0 signed keys", 0, 1, {0, -5, 300, -32768, 32767, 12}, {}},
        {"type 14 one value", 14, 1, {-77, -77, -77, -77}, {}},
        {"type 15 nothing", 15, 1, {0, 0, 0}, {}},
    };
    for (uint8_t type = 1; type <= 13; ++type) {
        // The row built from these limits uses the deltas most, least, +1 and -1. For type 1, with
        // limits 1 and -2, the values are 1000, 1001, 999, 1000, 999. Both extremes of the signed
        // field are therefore exercised at every width.
        const int32_t most = (1 << type) - 1, least = -(1 << type);  // width type + 1
        rows.push_back({"packed", type, 1, {1000, 1000 + most, 1000 + most + least, 1000 + least + most + 1, 999}, {}});
    }
    for (const SChannelRow& row : rows) {
        SCOPED_TRACE(std::string(row.mName) + " type " + std::to_string(row.mType));
        const ByteVec stream = PsxAnim_EncodeChannel(row.mType, row.mInterval, PsxAnim_KeysOf(row.mValues, 1));
        const uint8_t* pAfter = nullptr;
        EXPECT_EQ(Decode(stream, static_cast<uint32_t>(row.mValues.size()), &pAfter), row.mValues);
        // Channels are stored back to back with no length field, so the returned pointer is the
        // only way to find the next one.
        EXPECT_EQ(pAfter, stream.data() + stream.size());
    }
}

TEST(DecompChannelTest, KeyIntervalsInterpolateBetweenKeys) {
    // The step is the key difference divided by the interval, truncated, and each key is then
    // written exactly. From 0 to 10 over four frames the step is 2, giving 0, 2, 4, 6 and then 10.
    // Frames left after the last full interval form a shorter one ending in its own key: 9 to 13
    // over two frames passes through 11. The difference -30000 to 30000 is 60000, so it needs more
    // than 16 bits.
    const std::vector<SChannelRow> rows = {
        {"type 0, K 4, keys 0 and 10", 0, 4, {0, 0, 0, 0, 10}, {0, 2, 4, 6, 10}},
        {"type 0, a falling step truncates toward zero", 0, 4, {10, 0, 0, 0, 0}, {10, 8, 6, 4, 0}},
        {"type 0, keys differ across the sign", 0, 4, {-100, 0, 0, 0, 100}, {-100, -50, 0, 50, 100}},
        {"type 0, wide signed keys", 0, 2, {-30000, 0, 30000}, {-30000, 0, 30000}},
        {"type 0, a rest after the steps", 0, 3, {0, 0, 0, 9, 0, 13}, {0, 3, 6, 9, 11, 13}},
        {"type 5, a step and a rest", 5, 3, {0, 0, 0, 9, 0, 13}, {0, 3, 6, 9, 11, 13}},
        {"type 7, falling deltas", 7, 4, {100, 0, 0, 0, 90}, {100, 98, 96, 94, 90}},
        {"type 3, one frame is the first key", 3, 1, {42}, {42}},
        {"type 0, one frame is the first key", 0, 4, {-7}, {-7}},
        {"type 14 repeats", 14, 4, {9, 1, 2, 3, 4}, {9, 9, 9, 9, 9}},
        {"type 15 zeros", 15, 2, {5, 5, 5}, {0, 0, 0}},
    };
    for (const SChannelRow& row : rows) {
        SCOPED_TRACE(row.mName);
        // Only the values at multiples of the interval, and the last frame's, become keys; the
        // zeros written between them in the rows are placeholders.
        const ByteVec stream =
            PsxAnim_EncodeChannel(row.mType, row.mInterval, PsxAnim_KeysOf(row.mValues, row.mInterval));
        const uint8_t* pAfter = nullptr;
        EXPECT_EQ(Decode(stream, static_cast<uint32_t>(row.mValues.size()), &pAfter), row.mExpected);
        EXPECT_EQ(pAfter, stream.data() + stream.size());
    }
}

TEST(DecompChannelTest, ThirteenBitDeltasEndingInsideAByteSkipToTheNextByte) {
    // Two 13-bit deltas take 26 bits: four bytes after the header and first key.
    ByteVec stream = PsxAnim_EncodeChannel(12, 1, {0, 4000, -96});
    // One header byte, two for the first key and four for the deltas. The second delta is -96 -
    // 4000 = -4096, the lowest a 13-bit field can hold.
    ASSERT_EQ(stream.size(), 7u);
    // This byte must stay unread: the six unused bits of the fourth delta byte are dropped, and
    // the end pointer lands here.
    stream.push_back(0xEE);  // the next channel
    const uint8_t* pAfter = nullptr;
    EXPECT_EQ(Decode(stream, 3, &pAfter), (std::vector<int32_t>{0, 4000, -96}));
    EXPECT_EQ(pAfter, stream.data() + 7);
}

TEST(DecompChannelTest, FramesAreWrittenStrideValuesApart) {
    const ByteVec stream = PsxAnim_EncodeChannel(0, 1, {1, 2, 3});
    // Three frames at stride 4 end at index 8, so nine elements are just enough. The -1 values
    // show that the slots between, which belong to other channels when rows are interleaved, are
    // left alone.
    std::vector<int16_t> out(9, -1);
    Decomp_DecodeFrame(stream.data(), stream.data() + stream.size(), out.data(), 4, 3);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, -1, -1, 2, -1, -1, -1, 3}));
}

TEST(DecompChannelTest, AStreamCutShortGivesNullAndZeros) {
    struct SRow {
        const char* mName;
        ByteVec mStream;
        uint32_t mFrames;
    };
    // The header's low four bits are the type and the high four the interval less one. So 0x10 is
    // type 0 with interval 2: four frames need keys at 0 and 2 and a rest key at 3, but only two
    // keys are present. The last row has one byte where a 13-bit delta needs two.
    const std::vector<SRow> rows = {
        {"empty", {}, 3},
        {"type 14 without its value", {0x0E, 0x01}, 3},
        {"type 0 missing its last key", {0x00, 1, 0, 2, 0}, 3},
        {"type 0 missing the rest key", {0x10, 1, 0, 2, 0}, 4},
        {"type 5 missing a delta", {0x05, 1, 0}, 2},
        {"type 12 missing half a delta", {0x0C, 1, 0, 0xFF}, 2},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        // A non-null starting value proves that the null was really returned.
        const uint8_t* pAfter = reinterpret_cast<const uint8_t*>(1);
        // Zeros are expected for every frame, even those whose keys were present, so a caller
        // never sees a half-decoded channel.
        EXPECT_EQ(Decode(row.mStream, row.mFrames, &pAfter), std::vector<int32_t>(row.mFrames, 0));
        EXPECT_EQ(pAfter, nullptr);
    }
}

// Six channels of one part: rotation x, y, z, pivot x, y, z, each given as its frame values.
ByteVec PartChannels(const std::array<std::vector<int32_t>, 6>& values) {
    // Appends the six channels in the order given, each in the smallest fitting form: type 15 for
    // all zeros, type 14 for another constant, otherwise type 11. Type 11 has 12-bit deltas, so
    // neighbouring frames may differ by -2048 to 2047; the 1024 turns used here fit. A channel
    // needs at least one frame, because its first value is read.
    ByteVec out;
    for (const auto& channel : values) {
        bool constant = true;
        for (int32_t v : channel)
            constant = constant && v == channel[0];
        const ByteVec stream = constant && channel[0] == 0 ? PsxAnim_EncodeChannel(15, 1, {})
                               : constant                  ? PsxAnim_EncodeChannel(14, 1, {channel[0]})
                                                           : PsxAnim_EncodeChannel(11, 1, channel);
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
}

// Fixture for whole animations: it places a three-part file in the region, and the tests then vary
// the item, the region or the raw bytes.
class CDecompTest : public CAnimTest {
protected:
    // Parts 0, 1, 2 with parents 1, 1, 0: part 1 is the root, then part 0, then part 2. Two frames;
    // in frame 1 the root turns 1024 about y and part 0 1024 about x.
    void SetThreeParts() {
        // Parts are appended by part number, not in hierarchy order; the codec has to work out the
        // composing order from the parents.
        ByteVec channels;
        const auto add = [&](const ByteVec& part) { channels.insert(channels.end(), part.begin(), part.end()); };
        add(PartChannels({{{0, 1024}, {0, 0}, {0, 0}, {400, 400}, {0, 0}, {0, 0}}}));
        add(PartChannels({{{0, 0}, {0, 1024}, {0, 0}, {100, 100}, {200, 200}, {300, 300}}}));
        add(PartChannels({{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {800, 800}}}));
        // Animation 1: everything still at the origin for three frames.
        ByteVec still;
        // Three parts of six channels make 18, and a type 15 channel is its header byte alone.
        for (int i = 0; i < 18; ++i)
            still.push_back(0x0F);
        SetRegion(ANIMCHUNK_COMPRESSED, PsxAnim_WriteCompressedTable({{2, channels}, {3, still}}), 3,
                  PsxAnim_WriteHierarchy({1, 1, 0}));
    }
};

TEST_F(CDecompTest, ThreePartsComposeDownTheHierarchy) {
    SetThreeParts();
    CSuper super;
    Place(super, 0, 0);
    // The result is indexed by part number, whatever the composing order. At rest the pivots
    // simply add up: part 0 is 100 + 400 = 500 in x, and part 2 adds 800 to part 0's z, giving
    // 1100.
    const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    EXPECT_EQ(super.mRootPart, 1);
    // A parent has to come before its children, because a child's position is built from the
    // parent's finished transform.
    EXPECT_EQ(super.CalculationOrder[0], 1);
    EXPECT_EQ(super.CalculationOrder[1], 0);
    EXPECT_EQ(super.CalculationOrder[2], 2);
    EXPECT_TRUE(Same(pParts[1], Identity({100, 200, 300})));
    EXPECT_TRUE(Same(pParts[0], Identity({500, 200, 300})));
    EXPECT_TRUE(Same(pParts[2], Identity({500, 200, 1100})));

    // Only the frame changes, so this call composes again from rows already decoded. A parent's
    // rotation turns the child's pivot but is not passed on to the child's own matrix.
    super.mFrame = 1;
    pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    // Ry(1024) = [-8 0 4095; 0 4096 0; -4095 0 -8], Rx(1024) = [4096 0 0; 0 -8 -4095; 0 4095 -8].
    const std::array<int16_t, 9> ry = {-8, 0, 4095, 0, 4096, 0, -4095, 0, -8};
    const std::array<int16_t, 9> rx = {4096, 0, 0, 0, -8, -4095, 0, 4095, -8};
    EXPECT_TRUE(Same(pParts[1], Transform(ry, {100, 200, 300})));
    // Ry (400, 0, 0) >> 12 = (-3200 >> 12, 0, -1638000 >> 12) = (-1, 0, -400), plus the root's.
    EXPECT_TRUE(Same(pParts[0], Transform(rx, {99, 200, -100})));
    // Its own angles only; Rx (0, 0, 800) >> 12 = (0, -800, -2), plus part 0's.
    EXPECT_TRUE(Same(pParts[2], Identity({99, -600, -102})));
    EXPECT_TRUE(mCapture->Traces().empty());
}

TEST_F(CDecompTest, TheSameAnimationAndFrameTwiceDecodesAndComposesNothing) {
    SetThreeParts();
    CSuper super;
    Place(super, 0, 1);
    const SShortMatrix* pFirst = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pFirst, nullptr);
    const SShortMatrix before = pFirst[2];

    // Change the stream and the decoded frame behind the codec's back: neither is looked at again.
    mAnims[4 + 16 + 1] ^= 0xFF;
    // The buffer begins with one matrix per part, followed by the decoded rows, frame after frame
    // with one row per part. Row 3 + 2 is therefore frame 1 of part 2. The byte flipped above lies
    // in the first key of the stream, past the 4-byte count and two 8-byte table entries.
    auto* pRows = reinterpret_cast<SEulerPivot*>(super.mpAnimBuffer + 3 * sizeof(SShortMatrix));
    pRows[3 + 2].mPivot.z = 1;  // frame 1, part 2
    // The answer is remembered by animation and frame together, so the same matrices come back
    // although both sources have changed.
    EXPECT_EQ(Decomp_GetAnimTransform(&super), pFirst);
    EXPECT_TRUE(Same(pFirst[2], before));

    // A new frame composes again from the decoded rows (not from the changed stream).
    super.mFrame = 0;
    // Visiting frame 0 is what makes the remembered frame differ; asking for frame 1 straight away
    // would return the old matrices.
    Decomp_GetAnimTransform(&super);
    super.mFrame = 1;
    // Rx (0, 0, 1) >> 12 = (0, -1, -1), plus part 0's.
    EXPECT_TRUE(Same(Decomp_GetAnimTransform(&super)[2], Identity({99, 199, -101})));

    // Another animation decodes into the same buffer.
    super.mAnim = 1;
    // The pointer stays the same because the buffer was sized for the longest animation from the
    // start. The decoded rows of animation 0 are overwritten.
    const SShortMatrix* pStill = Decomp_GetAnimTransform(&super);
    EXPECT_EQ(pStill, pFirst);
    EXPECT_TRUE(Same(pStill[0], Identity()));
    EXPECT_EQ(super.mDecodedAnim, 1);
}

TEST_F(CDecompTest, TheBufferIsSizedByTheLongestAnimationsFrameCount) {
    SetThreeParts();
    // A high half in a chunk-44 frame word is not part of the frame count.
    Put_U32(mAnims.data() + 8, 0x00070002);
    CSuper super;
    Place(super, 0, 1);
    ASSERT_NE(Decomp_GetAnimTransform(&super), nullptr);
    // Animation 1 is the longest with 3 frames, though animation 0 is playing. Each part needs 3
    // rows of 12 bytes and a 24-byte matrix, which counts as two more rows: 5 x 3 x 12 = 180
    // bytes.
    EXPECT_EQ(super.mAnimBufferSize, (3u + 2) * 3 * 12);
    // Frame 2 would fit the buffer, but animation 0 has only frames 0 and 1. The limit is the
    // playing animation's own count, taken from the low half of its frame word.
    super.mFrame = 2;
    EXPECT_EQ(Decomp_GetAnimTransform(&super), nullptr);
    EXPECT_TRUE(mCapture->Saw("Bad frame number in pSuper"));
}

TEST_F(CDecompTest, PartsTheRootDoesNotReachStayTheIdentity) {
    // Part 0 the root; parts 2 and 3 are each other's parents; part 4 a second root.
    ByteVec channels;
    for (int p = 0; p < 5; ++p) {
        // Parts 1 to 4 get a rotation and a pivot, so an identity result for them can only mean
        // that they were never composed, not that their data was zero.
        const ByteVec part = PartChannels({{{0}, {0}, {p * 100}, {10}, {20}, {30}}});
        channels.insert(channels.end(), part.begin(), part.end());
    }
    SetRegion(ANIMCHUNK_COMPRESSED, PsxAnim_WriteCompressedTable({{1, channels}}), 5,
              PsxAnim_WriteHierarchy({0, 0, 3, 2, 4}));
    CSuper super;
    Place(super, 0, 0);
    const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    // A second root is reported but not fatal: the parts under the first root are still composed.
    // Parts 2 and 3 point at each other and must not cause an endless walk.
    EXPECT_TRUE(mCapture->Saw("More than one root in hierarchy"));
    EXPECT_TRUE(Same(pParts[0], Identity({10, 20, 30})));
    // The root's 10 plus the part's own 10, as the root is not turned.
    EXPECT_EQ(pParts[1].t.x, 20);
    for (int p : {2, 3, 4})
        EXPECT_TRUE(Same(pParts[p], Identity())) << "part " << p;
}

TEST_F(CDecompTest, StoredTransformsAreReadFrameByFrame) {
    // Transforms lie frame by frame, so frame 1 of two parts uses elements 2 and 3. Only element 3
    // gets a rotation, which shows that each part receives its own entry. No hierarchy is
    // supplied, since stored transforms need no composing.
    std::vector<SPsxAnimTransform> frames(4);  // 2 frames of 2 parts
    for (int i = 0; i < 4; ++i)
        frames[i].trans = {static_cast<int16_t>(i * 10), static_cast<int16_t>(-i), 7};
    frames[3].rot = {0, -4096, 0, 4096, 0, 0, 0, 0, 4096};
    SetRegion(ANIMCHUNK_TRANSFORMS, PsxAnim_WriteTransformTable({{2, frames}}), 2);
    CSuper super;
    Place(super, 0, 1);
    const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    EXPECT_TRUE(Same(pParts[0], Identity({20, -2, 7})));
    EXPECT_TRUE(Same(pParts[1], Transform({0, -4096, 0, 4096, 0, 0, 0, 0, 4096}, {30, -3, 7})));
}

TEST_F(CDecompTest, AKeyframedStoredAnimationIsAnsweredFromTheTweenBuffer) {
    // Three frames are described by two stored transforms, so frame 1 lies halfway and x is 100 /
    // 2 = 50. The answer is in the global TweenBuffer, not in memory owned by the item.
    std::vector<SPsxAnimTransform> keys(2);  // keys at frames 0 and 2, one part
    keys[1].trans = {100, 0, 0};
    SetRegion(ANIMCHUNK_TRANSFORMS, PsxAnim_WriteTransformTable({{0x00010003, keys}}), 1);
    CSuper super;
    Place(super, 0, 1);
    EXPECT_EQ(Decomp_GetAnimTransform(&super), TweenBuffer);
    EXPECT_EQ(TweenBuffer[0].t.x, 50);
}

TEST_F(CDecompTest, BadDataGivesATraceAndNull) {
    // mBreak damages one thing in a good setup, and mTrace is the text the codec must then report.
    struct SRow {
        const char* mName;
        std::function<void(CDecompTest&, CSuper&)> mBreak;
        const char* mTrace;
    };
    // Some values sit on awkward edges. An animation count of 0x20000000 times 8-byte entries is
    // exactly 2^32, which wraps to 0 in 32 bits, so a size check has to avoid that. A 4-byte
    // hierarchy holds two of the three 16-bit parents. Giving part 1 the parent 2 closes the ring
    // 1, 2, 0, so no part is its own parent and no root exists. Cutting the chunk to 30 bytes
    // leaves ten bytes of stream after the 20-byte table.
    const std::vector<SRow> rows = {
        {"no animations", [](CDecompTest&, CSuper&) { PSXRegions[REGION].mAnims = {}; }, "NULL pAnimFile in pSuper"},
        {"region out of range", [](CDecompTest&, CSuper& s) { s.mRegion = 200; }, "NULL pAnimFile in pSuper"},
        {"animation number", [](CDecompTest&, CSuper& s) { s.mAnim = 2; }, "Bad anim number in pSuper"},
        {"frame number", [](CDecompTest&, CSuper& s) { s.mFrame = 2; }, "Bad frame number in pSuper"},
        {"negative frame", [](CDecompTest&, CSuper& s) { s.mFrame = -1; }, "Bad frame number in pSuper"},
        {"chunk type", [](CDecompTest&, CSuper&) { PSXRegions[REGION].mAnimType = 43; }, "Bad packet"},
        {"models and items differ", [](CDecompTest&, CSuper&) { PSXRegions[REGION].mItemCount = 2; },
         "LOD models in zapped PSXs not supported yet"},
        {"no hierarchy", [](CDecompTest&, CSuper&) { PSXRegions[REGION].mHierarchy = {}; },
         "Hierarchy required to decompress anim"},
        {"short hierarchy",
         [](CDecompTest& t, CSuper&) { PSXRegions[REGION].mHierarchy = std::span<uint8_t>(t.mHierarchy.data(), 4); },
         "Hierarchy required to decompress anim"},
        {"no root", [](CDecompTest& t, CSuper&) { Put_U16(t.mHierarchy.data() + 2, 2); }, "No root found in hierarchy"},
        {"count beyond the chunk", [](CDecompTest& t, CSuper&) { Put_U32(t.mAnims.data(), 0x20000000); },
         "does not fit its chunk"},
        {"offset beyond the chunk", [](CDecompTest& t, CSuper&) { Put_U32(t.mAnims.data() + 4, 0x7FFFFFF0); },
         "starts past the end of its chunk"},
        {"stream cut short",
         [](CDecompTest& t, CSuper&) { PSXRegions[REGION].mAnims = std::span<uint8_t>(t.mAnims.data(), 30); },
         "runs past the end of its chunk"},
        {"stored frames cut short",
         [](CDecompTest& t, CSuper&) {
             // Read as stored transforms, the same table claims two frames of three parts, and six
             // transforms cannot fit in 40 bytes.
             PSXRegions[REGION].mAnimType = ANIMCHUNK_TRANSFORMS;
             PSXRegions[REGION].mAnims = std::span<uint8_t>(t.mAnims.data(), 40);
         },
         "runs past the end of its chunk"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mName);
        // The region is rebuilt for each row because the previous one damaged its bytes, spans or
        // type.
        SetThreeParts();
        CSuper super;
        Place(super, 0, 1);
        row.mBreak(*this, super);
        // Clearing comes after the damage and just before the call, so a trace found below was
        // made by the codec.
        mCapture->Clear();
        EXPECT_EQ(Decomp_GetAnimTransform(&super), nullptr);
        EXPECT_TRUE(mCapture->Saw(row.mTrace)) << "traces: " << ::testing::PrintToString(mCapture->Traces());
        // Nothing half made is left behind.
        EXPECT_TRUE(super.mpAnimBuffer == nullptr || super.CalculationOrder == nullptr || super.mAnimBufferParts != 0);
    }
    mCapture->Clear();
    EXPECT_EQ(Decomp_GetAnimTransform(nullptr), nullptr);
    EXPECT_TRUE(mCapture->Saw("NULL pSuper sent to Decomp_GetAnimTransform"));
}

TEST_F(CDecompTest, AFullHeapGivesATraceAndNull) {
    SetThreeParts();
    // Blocks are taken until the allocator returns null, and kept so that they can be given back
    // afterwards.
    std::vector<void*> blocks;
    while (void* p = Mem_NewAligned(4096, 0, 0, 0, 0))
        blocks.push_back(p);
    CSuper super;
    Place(super, 0, 0);
    EXPECT_EQ(Decomp_GetAnimTransform(&super), nullptr);
    EXPECT_TRUE(mCapture->Saw("No memory to decompress the animations of animtest"));
    // A failed allocation leaves both pointers null, so the item does not look prepared.
    EXPECT_EQ(super.mpAnimBuffer, nullptr);
    EXPECT_EQ(super.CalculationOrder, nullptr);
    for (void* p : blocks)
        Mem_Free(p);
    // The same item succeeds once memory is free again, so the failure has left nothing that
    // blocks a retry.
    EXPECT_NE(Decomp_GetAnimTransform(&super), nullptr);
}

TEST_F(CDecompTest, ASuperitemMovedToAnotherFileRemakesItsBuffer) {
    SetThreeParts();
    CSuper super;
    Place(super, 0, 1);
    ASSERT_NE(Decomp_GetAnimTransform(&super), nullptr);
    // The same region now holds a five-part file with a longer animation.
    ByteVec channels;
    for (int p = 0; p < 5; ++p)
        for (int c = 0; c < 6; ++c)
            channels.push_back(0x0F);
    // Region and animation numbers stay as they were, so they alone cannot tell that the item's
    // buffer is out of date. The new file needs 11 x 5 x 12 = 660 bytes where the old buffer had
    // 180, and decoding into that one would run past its end.
    SetRegion(ANIMCHUNK_COMPRESSED, PsxAnim_WriteCompressedTable({{9, channels}}), 5,
              PsxAnim_WriteHierarchy({0, 0, 1, 2, 3}));
    // Frame 8 exists only in the new nine-frame animation, so a leftover frame count would refuse
    // it.
    super.mFrame = 8;
    const SShortMatrix* pParts = Decomp_GetAnimTransform(&super);
    ASSERT_NE(pParts, nullptr);
    EXPECT_EQ(super.mAnimBufferParts, 5);
    EXPECT_EQ(super.mAnimBufferSize, (9u + 2) * 5 * 12);
    // Part 4 ends a chain through all the other parts, so reaching it shows that the order was
    // rebuilt for five parts.
    EXPECT_TRUE(Same(pParts[4], Identity()));
}

}  // namespace

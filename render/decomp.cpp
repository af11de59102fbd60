// The animation codec: the per-channel stream decoder, the superitem's decode buffer with its part
// order, and the composition of a frame's part transforms down the hierarchy.
#include "render/decomp.h"

#include <cstring>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/base/item.h"

namespace {

// Turns a superitem's current animation and frame into one matrix per part.
// Decomp_GetAnimTransform validates the region and the table entry, then follows the chunk type:
// stored frames are copied out or tweened, compressed animations are decoded whole and composed
// one frame at a time. The superitem's buffer holds the composed matrices first and the decoded
// rows behind them. The superitem also remembers which animation and frame the buffer holds, so
// asking for the same compressed frame again costs no decoding. Apart from tweened frames the
// result points into that buffer, and a later call for the same superitem may overwrite or free
// it.
constexpr uint16_t ORDER_UNUSED = 0xFFFF;  // CalculationOrder slots of parts the root does not reach
// Nine rotation values and three translation values of 2 bytes each.
constexpr uint32_t TRANSFORM_BYTES = 24;
// Three angles and three pivot coordinates, 12 bytes for each part and frame.
constexpr uint32_t CHANNELS = 6;

// A bounded little-endian u16 read; false past pEnd.
bool Decomp_ReadU16(const uint8_t*& p, const uint8_t* pEnd, uint16_t* pOut) {
    // The pointer moves only on success.
    if (pEnd - p < 2) return false;
    *pOut = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return true;
}

// The next `width`-bit signed delta, most significant bit first from bit `bit` of *p. Only the bytes
// that hold the delta's bits must lie before pEnd; the rest of the 24-bit window reads as 0.
bool Decomp_ReadDelta(const uint8_t*& p, const uint8_t* pEnd, int32_t& bit, int32_t width, int32_t* pOut) {
    // Rounds up to whole bytes: bit 6 and width 13 need 26 / 8 = 3. The widest delta is 14 bits
    // and the bit position at most 7, so 21 bits fit the 24-bit window.
    const ptrdiff_t need = (bit + width + 7) / 8;
    const ptrdiff_t have = pEnd - p;
    if (have < need) return false;
    // The left shift drops the bits already used and puts the delta's top bit in bit 31; the
    // signed right shift then extends the sign. Byte 0x5E read from bit 4 with width 4 leaves
    // 0xE0000000, which shifts down to -2.
    uint32_t window = 0;
    for (int i = 0; i < 3; ++i)
        window = window << 8 | (i < have ? p[i] : 0u);
    *pOut = static_cast<int32_t>(window << (bit + 8)) >> (32 - width);
    // Carries the position over to whole bytes: bit 4 plus 13 is 17, so p advances by 2 and the
    // next delta starts at bit 1.
    bit += width;
    p += bit / 8;
    bit %= 8;
    return true;
}

// Frames of a channel written in the order they are decoded.
struct SChannelOut {
    // The stride counts int16 values, so one channel fills a single column of a table that
    // interleaves all parts.
    int16_t* mpOut;
    int32_t mStride;
    uint32_t mNext = 0;
    void Put(int32_t value) { mpOut[static_cast<ptrdiff_t>(mNext++) * mStride] = Fixed_Wrap16(value); }
};

void Decomp_SetIdentity(SShortMatrix& m) {
    m = SShortMatrix{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
}

void Decomp_RotationOf(const CSVector& angles, SShortMatrix& out) {
    SMatrix r{};
    Math_AnglesToRotMatrix(angles, r);
    std::memcpy(out.m, r.m, sizeof out.m);
}

// Clearing the sizes with the pointers makes the reuse test in Decomp_PrepareBuffer fail, so the
// next compressed use starts afresh. mDecodedAnim keeps its old value, which is why a new buffer
// forces a decode.
void Decomp_FreeBuffers(CSuper* pSuper) {
    if (pSuper->mpAnimBuffer) Mem_Free(pSuper->mpAnimBuffer);
    if (pSuper->CalculationOrder) Mem_Free(pSuper->CalculationOrder);
    pSuper->mpAnimBuffer = nullptr;
    pSuper->CalculationOrder = nullptr;
    pSuper->mAnimBufferSize = 0;
    pSuper->mAnimBufferParts = 0;
}

// Parent of part p from the validated hierarchy span.
uint16_t Decomp_Parent(const SPSXRegion& region, uint32_t p) {
    return static_cast<uint16_t>(region.mHierarchy[2 * p] | (region.mHierarchy[2 * p + 1] << 8));
}

// The root first, then every part whose parent is already listed, in part order. Parts no chain of
// parents links to the root stay ORDER_UNUSED (their transforms remain the identity).
bool Decomp_BuildOrder(CSuper* pSuper, const SPSXRegion& region, uint32_t parts) {
    // A root is a part that names itself as its parent. The first one found is used.
    int32_t root = -1;
    for (uint32_t p = 0; p < parts; ++p) {
        if (Decomp_Parent(region, p) != p) continue;
        if (root < 0)
            root = static_cast<int32_t>(p);
        else
            Sys_Assert("More than one root in hierarchy");
    }
    if (root < 0) {
        Sys_Assert("No root found in hierarchy");
        return false;
    }
    uint16_t* pOrder = pSuper->CalculationOrder;
    for (uint32_t i = 0; i < parts; ++i)
        pOrder[i] = ORDER_UNUSED;
    pOrder[0] = static_cast<uint16_t>(root);
    uint32_t filled = 1;
    // The list is extended while it is walked, which gives breadth-first order. Parents 0, 0, 1, 0
    // yield the order 0, 1, 3, 2. Decomp_ComposeFrame depends on a parent always preceding its
    // children.
    for (uint32_t i = 0; i < filled; ++i) {
        for (uint32_t p = 0; p < parts; ++p) {
            if (static_cast<int32_t>(p) == root || Decomp_Parent(region, p) != pOrder[i]) continue;
            if (filled >= parts) {
                Sys_Assert("Error in calculating order");
                return false;
            }
            pOrder[filled++] = static_cast<uint16_t>(p);
        }
    }
    pSuper->mRootPart = static_cast<uint16_t>(root);
    return true;
}

// The largest frame count (low 16 bits of the frame words) of the region's animations.
uint32_t Decomp_LongestAnim(const SPSXRegion& region) {
    // The table is a count followed by pairs of offset and frame word; a truncated table ends the
    // loop through the reader's state.
    CByteReader reader(region.mAnims.data(), region.mAnims.size());
    const uint32_t count = reader.u32();
    uint32_t longest = 0;
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        reader.u32();
        const uint32_t frames = reader.u32() & 0xFFFF;
        if (reader.ok() && frames > longest) longest = frames;
    }
    return longest;
}

// Makes (or remakes, when the region needs another shape) the decode buffer and the part order.
bool Decomp_PrepareBuffer(CSuper* pSuper, const SPSXRegion& region, uint32_t parts, bool* pMade) {
    // The 2 extra rows of 12 bytes make room for the 24-byte composed matrix of each part. Ten
    // parts and 30 frames need 32 * 10 * 12 = 3840 bytes: 240 for matrices and 3600 for rows. The
    // sum is 64-bit so that it cannot wrap before the size check.
    const uint64_t need = (static_cast<uint64_t>(Decomp_LongestAnim(region)) + 2) * parts * 12;
    *pMade = false;
    if (pSuper->mpAnimBuffer && pSuper->CalculationOrder && pSuper->mAnimBufferParts == parts &&
        pSuper->mAnimBufferSize >= need)
        return true;

    const bool hadBuffer = pSuper->mpAnimBuffer != nullptr;
    if (pSuper->mpAnimBuffer) Mem_Free(pSuper->mpAnimBuffer);
    pSuper->mpAnimBuffer = nullptr;
    // Decomp_Parent reads 2 bytes per part without a check of its own, so the span is measured
    // here.
    if (region.mHierarchy.size() < 2 * static_cast<size_t>(parts)) {
        Sys_Assert("Hierarchy required to decompress anim");
        Decomp_FreeBuffers(pSuper);
        return false;
    }
    if (pSuper->CalculationOrder) {
        if (!hadBuffer) Sys_Assert("CalculationOrder array already exists?");
        Mem_Free(pSuper->CalculationOrder);
        pSuper->CalculationOrder = nullptr;
    }
    // A size above the limit becomes a null pointer and takes the same path as a failed
    // allocation.
    pSuper->mpAnimBuffer =
        need <= MEM_MAX_SIZE ? static_cast<uint8_t*>(Mem_NewAligned(static_cast<size_t>(need), 0, 0, 0, 0)) : nullptr;
    pSuper->CalculationOrder = static_cast<uint16_t*>(Mem_NewAligned(parts * sizeof(uint16_t), 0, 0, 0, 0));
    if (!pSuper->mpAnimBuffer || !pSuper->CalculationOrder) {
        Sys_Assert("No memory to decompress the animations of %s", region.mName);
        Decomp_FreeBuffers(pSuper);
        return false;
    }
    pSuper->mAnimBufferSize = static_cast<uint32_t>(need);
    pSuper->mAnimBufferParts = static_cast<uint16_t>(parts);
    auto* pComposed = reinterpret_cast<SShortMatrix*>(pSuper->mpAnimBuffer);
    // Composing touches only the parts the root reaches, so the others must hold a valid matrix
    // from the start.
    for (uint32_t p = 0; p < parts; ++p)
        Decomp_SetIdentity(pComposed[p]);
    if (!Decomp_BuildOrder(pSuper, region, parts)) {
        Decomp_FreeBuffers(pSuper);
        return false;
    }
    *pMade = true;
    return true;
}

bool Decomp_DecodeAnim(CSuper* pSuper, const SPSXRegion& region, const SAnimEntry& entry, uint32_t parts) {
    const uint8_t* pEnd = region.mAnims.data() + region.mAnims.size();
    const uint8_t* pStream = region.mAnims.data() + entry.mOffset;
    // The rows start right behind the composed matrices.
    auto* pRows = reinterpret_cast<int16_t*>(pSuper->mpAnimBuffer + parts * TRANSFORM_BYTES);
    const uint32_t frames = entry.mFrameWord & 0xFFFF;
    // The stream holds the six channels of part 0, then those of part 1, and so on. Where a
    // channel starts is known only once the one before it is decoded. In the output, with 10
    // parts, frame 5 of part 2, channel 3 lands at 5 * 60 + 2 * 6 + 3 = 315.
    for (uint32_t p = 0; p < parts && pStream; ++p)
        for (uint32_t c = 0; c < CHANNELS && pStream; ++c)
            pStream = Decomp_DecodeFrame(pStream, pEnd, pRows + p * CHANNELS + c,
                                         static_cast<int32_t>(parts * CHANNELS), frames);
    if (!pStream) {
        Sys_Assert("Animation %u of %s runs past the end of its chunk", pSuper->mAnim, region.mName);
        return false;
    }
    // Recorded only after every channel has decoded, so a failed decode is not taken for a
    // finished one.
    pSuper->mDecodedAnim = pSuper->mAnim;
    return true;
}

void Decomp_ComposeFrame(CSuper* pSuper, const SPSXRegion& region, uint32_t parts) {
    auto* pOut = reinterpret_cast<SShortMatrix*>(pSuper->mpAnimBuffer);
    const auto* pRows = reinterpret_cast<const SEulerPivot*>(pSuper->mpAnimBuffer + parts * TRANSFORM_BYTES);
    const SEulerPivot* pFrame = pRows + static_cast<size_t>(static_cast<uint16_t>(pSuper->mFrame)) * parts;
    const uint16_t* pOrder = pSuper->CalculationOrder;

    const uint16_t root = pOrder[0];
    // The root has no parent, so its pivot is used directly as its translation.
    Decomp_RotationOf(pFrame[root].mRotation, pOut[root]);
    pOut[root].t = pFrame[root].mPivot;
    for (uint32_t i = 1; i < parts && pOrder[i] != ORDER_UNUSED; ++i) {
        const uint16_t p = pOrder[i];
        const SShortMatrix& parent = pOut[Decomp_Parent(region, p)];
        // The part's angles are not combined with the parent's rotation: they already apply to the
        // whole model. Only the pivot is relative to the parent.
        Decomp_RotationOf(pFrame[p].mRotation, pOut[p]);
        SMatrix rot{};
        std::memcpy(rot.m, parent.m, sizeof rot.m);
        // Rotates the pivot by the parent's composed rotation; the parent's translation is added
        // afterwards. The matrix, the vector and the multiply must come in this order, because
        // they share the GTE registers.
        Gte_SetRotMatrix(&rot);
        Gte_LoadV0Short(&pFrame[p].mPivot);
        Gte_MulMatrixVector(1, 0, 0, 3, 0);
        CSVector offset;
        Gte_StoreIRShort(offset);
        pOut[p].t = CSVector(offset.x + parent.t.x, offset.y + parent.t.y, offset.z + parent.t.z);
    }
    pSuper->mComposedFrame = static_cast<uint16_t>(pSuper->mFrame);
}

// Chunk 42 frames are parsed out of the file into the superitem's buffer rather than handed out in place.
const SShortMatrix* Decomp_StoredFrame(CSuper* pSuper, const SPSXRegion& region, const SAnimEntry& entry) {
    if (region.mItemCount <= 0) {
        Sys_Assert("No parts in the animated model %s", region.mName);
        return nullptr;
    }
    const uint32_t parts = static_cast<uint32_t>(region.mItemCount);
    const uint64_t frameBytes = static_cast<uint64_t>(parts) * TRANSFORM_BYTES;
    // With 10 parts a frame takes 240 bytes, so frame 3 starts 720 bytes after the entry's offset.
    // The sum is 64-bit so that a large offset cannot wrap past the check below.
    const uint64_t start = entry.mOffset + static_cast<uint64_t>(static_cast<uint16_t>(pSuper->mFrame)) * frameBytes;
    if (start + frameBytes > region.mAnims.size()) {
        Sys_Assert("Animation %u of %s runs past the end of its chunk", pSuper->mAnim, region.mName);
        return nullptr;
    }
    // The buffer no longer holds a decoded animation: a later chunk-44 use rebuilds it.
    if (pSuper->CalculationOrder) {
        Mem_Free(pSuper->CalculationOrder);
        pSuper->CalculationOrder = nullptr;
    }
    // A large enough buffer is reused, including one left over from a compressed animation.
    if (!pSuper->mpAnimBuffer || pSuper->mAnimBufferSize < frameBytes) {
        Decomp_FreeBuffers(pSuper);
        pSuper->mpAnimBuffer = static_cast<uint8_t*>(Mem_NewAligned(static_cast<size_t>(frameBytes), 0, 0, 0, 0));
        if (!pSuper->mpAnimBuffer) {
            Sys_Assert("No memory for the animation frame of %s", region.mName);
            return nullptr;
        }
        pSuper->mAnimBufferSize = static_cast<uint32_t>(frameBytes);
    }
    // Zero never equals a real part count, so the compressed path cannot take this buffer for its
    // own.
    pSuper->mAnimBufferParts = 0;
    CByteReader reader(region.mAnims.data(), region.mAnims.size());
    reader.at(static_cast<size_t>(start));
    auto* pOut = reinterpret_cast<SShortMatrix*>(pSuper->mpAnimBuffer);
    for (uint32_t p = 0; p < parts; ++p) {
        for (auto& row : pOut[p].m)
            for (int16_t& e : row)
                e = reader.s16();
        pOut[p].t.x = reader.s16();
        pOut[p].t.y = reader.s16();
        pOut[p].t.z = reader.s16();
    }
    return pOut;
}

}  // namespace

bool Decomp_ReadAnimEntry(const SPSXRegion& region, uint32_t anim, SAnimEntry* pOut) {
    CByteReader reader(region.mAnims.data(), region.mAnims.size());
    const uint32_t count = reader.u32();
    // The failed read is tested first, so the size is at least 4 and the subtraction cannot wrap.
    // Dividing avoids overflowing count * 8: a chunk of 36 bytes has room for 4 entries.
    if (!reader.ok() || (region.mAnims.size() - 4) / 8 < count) {
        Sys_Assert("The animation table of %s does not fit its chunk", region.mName);
        return false;
    }
    if (anim >= count) {
        Sys_Assert("Bad anim number in pSuper");
        return false;
    }
    reader.at(4 + 8 * static_cast<size_t>(anim));
    pOut->mOffset = reader.u32();
    pOut->mFrameWord = reader.u32();
    // An offset equal to the size passes here; whoever reads the frames checks the bounds again.
    if (pOut->mOffset > region.mAnims.size()) {
        Sys_Assert("Animation %u of %s starts past the end of its chunk", anim, region.mName);
        return false;
    }
    return true;
}

// Decodes one channel and returns the position just past it, where the next channel begins. On
// failure it returns null and the channel is all zeros, even if some frames had already been
// written.
const uint8_t* Decomp_DecodeFrame(const uint8_t* pStream, const uint8_t* pEnd, int16_t* pOut, int32_t stride,
                                  uint32_t frames) {
    SChannelOut out{pOut, stride};
    auto fail = [&]() -> const uint8_t* {
        for (uint32_t i = 0; i < frames; ++i)
            pOut[static_cast<ptrdiff_t>(i) * stride] = 0;
        return nullptr;
    };
    const uint8_t* p = pStream;
    if (!p || !pEnd || p >= pEnd) return fail();
    // The low half of the header byte is the type, the high half the key interval minus 1. A byte
    // of 0x34 means type 4 with a key every 4 frames.
    const uint32_t type = *p & 0xF;
    const int32_t interval = (*p >> 4) + 1;
    ++p;
    if (type == 15) {
        for (uint32_t i = 0; i < frames; ++i)
            out.Put(0);
        return p;
    }
    uint16_t first;
    if (!Decomp_ReadU16(p, pEnd, &first)) return fail();
    // A constant channel: one value repeated. An animation of 0 frames also stops here, which
    // keeps frames - 1 below from wrapping.
    if (type == 14 || frames == 0) {
        for (uint32_t i = 0; i < frames; ++i)
            out.Put(first);
        return p;
    }
    // With 10 frames and interval 4 there are 2 full stretches and a rest of 1: frame 0, frames 1
    // to 4, 5 to 8, and 9.
    const uint32_t steps = (frames - 1) / interval;
    const int32_t rest = static_cast<int32_t>((frames - 1) % interval);
    int32_t current = static_cast<int16_t>(first);
    out.Put(current);

    // One stretch of `span` frames from the current key to `next`: span - 1 frames stepped by `step`,
    // then the key itself.
    auto stretch = [&](int32_t next, int32_t span, int32_t step) {
        // The step is a truncated quotient, so ending on the key itself stops the error from
        // building up. From 0 to 10 over 4 frames the step is 2 and the output is 2, 4, 6, 10.
        int32_t value = current;
        for (int32_t i = 1; i < span; ++i) {
            value = Fixed_Wrap16(value + step);
            out.Put(value);
        }
        current = Fixed_Wrap16(next);
        out.Put(current);
    };

    if (type == 0) {
        // Keys are signed: the step between two keys is the difference of their 16-bit values.
        uint16_t key;
        for (uint32_t s = 0; s < steps; ++s) {
            if (!Decomp_ReadU16(p, pEnd, &key)) return fail();
            const int32_t next = static_cast<int16_t>(key);
            stretch(next, interval, (next - current) / interval);
        }
        if (rest) {
            if (!Decomp_ReadU16(p, pEnd, &key)) return fail();
            const int32_t next = static_cast<int16_t>(key);
            stretch(next, rest, (next - current) / rest);
        }
        return p;
    }

    // Types 1 to 13 store deltas of 2 to 14 bits, each relative to the previous key, where type 0
    // stores absolute keys.
    const int32_t width = static_cast<int32_t>(type) + 1;
    int32_t bit = 0;
    int32_t delta;
    for (uint32_t s = 0; s < steps; ++s) {
        if (!Decomp_ReadDelta(p, pEnd, bit, width, &delta)) return fail();
        stretch(current + delta, interval, delta / interval);
    }
    if (rest) {
        if (!Decomp_ReadDelta(p, pEnd, bit, width, &delta)) return fail();
        stretch(current + delta, rest, delta / rest);
    }
    // A partly used byte is skipped, because the next channel starts on a whole byte.
    if (bit) ++p;
    return p;
}

const SShortMatrix* Decomp_GetAnimTransform(CSuper* pSuper) {
    if (!pSuper) {
        Sys_Assert("NULL pSuper sent to Decomp_GetAnimTransform");
        return nullptr;
    }
    if (pSuper->mRegion >= MAXPSXS || PSXRegions[pSuper->mRegion].mAnims.empty()) {
        Sys_Assert("NULL pAnimFile in pSuper");
        return nullptr;
    }
    const SPSXRegion& region = PSXRegions[pSuper->mRegion];
    SAnimEntry entry;
    if (!Decomp_ReadAnimEntry(region, pSuper->mAnim, &entry)) return nullptr;
    // The frame count is the low half of the frame word; negative frames compare as huge.
    if (static_cast<uint32_t>(static_cast<int32_t>(pSuper->mFrame)) >= (entry.mFrameWord & 0xFFFF)) {
        Sys_Assert("Bad frame number in pSuper");
        return nullptr;
    }

    if (region.mAnimType == ANIMCHUNK_TRANSFORMS) {
        // A non-zero high half of the frame word selects tweening, and the result is then
        // TweenBuffer, not the superitem's own buffer.
        if (entry.mFrameWord >> 16) return M3dUtils_TweenCurrentFrame(pSuper) ? TweenBuffer : nullptr;
        return Decomp_StoredFrame(pSuper, region, entry);
    }
    if (region.mAnimType != ANIMCHUNK_COMPRESSED) {
        Sys_Assert("Bad packet");
        return nullptr;
    }
    // One hierarchy entry and one set of channels is expected per model, so extra models would
    // upset the part count.
    if (region.mItemCount < 0 || region.mModelCount != static_cast<uint32_t>(region.mItemCount)) {
        Sys_Assert("LOD models in zapped PSXs not supported yet");
        return nullptr;
    }
    const uint32_t parts = region.mModelCount;
    // The upper limit keeps part numbers clear of the ORDER_UNUSED marker.
    if (parts == 0 || parts >= ORDER_UNUSED) {
        Sys_Assert("Bad part count %u in the animated model %s", parts, region.mName);
        return nullptr;
    }

    bool made;
    if (!Decomp_PrepareBuffer(pSuper, region, parts, &made)) return nullptr;
    // A new buffer holds no rows yet, whatever mDecodedAnim says, so it forces a decode too.
    const bool decode = made || pSuper->mDecodedAnim != pSuper->mAnim;
    if (decode && !Decomp_DecodeAnim(pSuper, region, entry, parts)) {
        Decomp_FreeBuffers(pSuper);
        return nullptr;
    }
    // After a decode the frame is composed even if its number is unchanged, since the matrices
    // still belong to the previous animation.
    if (decode || pSuper->mComposedFrame != static_cast<uint16_t>(pSuper->mFrame))
        Decomp_ComposeFrame(pSuper, region, parts);
    return reinterpret_cast<const SShortMatrix*>(pSuper->mpAnimBuffer);
}

// The software rasteriser's frame: set-up, the polygon entries, the pools, the background fill and the
// writing of every line at the frame's end; and the processor test.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/math/fixed.h"
#include "core/system/sys.h"
#include "platform/cpu.h"
#include "render/softrend.h"

SSoftClipBuffer SoftClipBuffer;
SSoftLine* SoftLineTable = nullptr;
int32_t SoftUncoveredPixels = 0;
alignas(16) uint16_t SoftLineScratch[SOFT_MAX_LINE_PIXELS + SOFT_SCRATCH_SPARE];
int32_t SoftFrameWidth = 0, SoftFrameHeight = 0;
uint64_t* SoftWrittenBits = nullptr;
int32_t SoftWrittenWords = 0;

namespace {

uint16_t* FramePixels = nullptr;
int32_t FramePitch = 0;  // bytes
uint16_t FrameClear565 = 0;
int32_t LineTableHeight = -1;  // the height SoftLineTable was made for
std::unique_ptr<SSoftLine[]> LineTable;

// The pools are made with the line table, never during a frame. The counts of records handed out stop
// at SOFT_SPAN_POOL and SOFT_COVER_POOL; the span store holds one part-used block a line beyond that.
// A line's coverage array doubles when full and leaves its old copy behind, so the cover store holds
// four times the intervals a frame may make, plus the first array of every line.
std::unique_ptr<SSoftSpan[]> SpanStore;
std::unique_ptr<int32_t[]> SpanBlockBefore;  // per block of the span store: the line's block before it, or -1
std::unique_ptr<SSoftCover[]> CoverStore;
std::unique_ptr<uint64_t[]> WrittenStore;  // SOFT_WRITTEN_WORDS a line
int32_t SpansUsed = 0, CoverNodesUsed = 0;
int32_t SpanBlocksUsed = 0;
size_t CoverStoreSize = 0, CoverStoreUsed = 0;

size_t StoreBlocks(int32_t pool, int32_t block, int32_t height) {
    return size_t(pool / block) + size_t(height > 0 ? height : 1) + 1;
}
size_t CoverEntries(int32_t height) {
    return size_t(SOFT_COVER_POOL) * 4 + size_t(height > 0 ? height : 1) * size_t(SOFT_COVER_FIRST) * 2;
}

void FreeTables() {
    LineTable.reset();
    SpanStore.reset();
    SpanBlockBefore.reset();
    CoverStore.reset();
    WrittenStore.reset();
    SoftWrittenBits = nullptr;
    CoverStoreSize = CoverStoreUsed = 0;
    SoftLineTable = nullptr;
    LineTableHeight = -1;
}

// byte / 255 for every byte: the same floats as the division, without dividing four times a vertex.
struct SByteFractions {
    float mValue[256];
    SByteFractions() {
        for (int i = 0; i < 256; ++i)
            mValue[i] = float(i) / 255.0f;
    }
};
const SByteFractions ByteFraction;

void ToSoftVertex(const SDXVertex& in, SSoftVertex* pOut) {
    pOut->x = in.x;
    pOut->y = in.y;
    pOut->z = in.z;
    pOut->rhw = in.rhw;
    pOut->mColour = in.mColour;
    pOut->u = in.u;
    pOut->v = in.v;
    pOut->red = ByteFraction.mValue[(in.mColour >> 16) & 0xFF];
    pOut->green = ByteFraction.mValue[(in.mColour >> 8) & 0xFF];
    pOut->blue = ByteFraction.mValue[in.mColour & 0xFF];
    pOut->alpha = ByteFraction.mValue[in.mColour >> 24];
}

// Shared by both entries: a polygon with a coordinate that is not a number or infinite is dropped, as
// is one with more corners than a polygon record holds.
bool ConvertPoly(const SDXVertex* pVertices, uint32_t count, SSoftVertex* pOut) {
    if (!pVertices || count < 3 || count > DXPOLY_MAX_VERTICES) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!std::isfinite(pVertices[i].x) || !std::isfinite(pVertices[i].y)) return false;
        ToSoftVertex(pVertices[i], &pOut[i]);
    }
    return true;
}

// The spans of one of a line's lists, in list order: its blocks from the newest record back, which
// reads the records in memory order rather than by their links, fetching well ahead of the fills.
constexpr size_t FETCH_AHEAD = 16;  // records

void Fetch(const SSoftSpan* p, size_t back) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) - back * sizeof(SSoftSpan)));
}

void FillLine(const SSoftLine& line, uint16_t* pTarget, uint8_t overlay) {
    const SSoftSpan* pStore = SpanStore.get();
    int32_t block = int32_t((line.mpSpanEnd - pStore) / SOFT_SPAN_BLOCK) - 1;
    const SSoftSpan* p = line.mpSpanFree;
    for (;;) {
        const SSoftSpan* pFirst = &pStore[size_t(block) * SOFT_SPAN_BLOCK];
        const int32_t before = SpanBlockBefore[size_t(block)];
        if (before >= 0) {
            const SSoftSpan* pNextEnd = &pStore[size_t(before) * SOFT_SPAN_BLOCK + SOFT_SPAN_BLOCK];
            for (size_t k = 1; k <= FETCH_AHEAD; ++k)
                Fetch(pNextEnd, k);
        }
        while (p != pFirst) {
            --p;
            Fetch(p, FETCH_AHEAD);
            if (p->mOverlay == overlay) {
                const SoftFillRoutine fill = SoftRend_FillRoutine(*p);
                fill(p, pTarget + p->mX);
            }
        }
        if (before < 0) return;
        block = before;
        p = &pStore[size_t(block) * SOFT_SPAN_BLOCK + SOFT_SPAN_BLOCK];
    }
}

// The first pixel from 'from' on whose written bit is 'written', or width when there is none.
int32_t NextWritten(const uint64_t* pBits, int32_t from, int32_t width, bool written) {
    while (from < width) {
        uint64_t word = pBits[from >> 6];
        if (!written) word = ~word;
        word &= ~uint64_t(0) << (from & 63);
        if (word) {
            const int32_t at = (from & ~63) + std::countr_zero(word);
            return at < width ? at : width;
        }
        from = (from & ~63) + 64;
    }
    return width;
}

// The background is the farthest polygon, flat in the clear colour over the whole screen: its visible
// pieces are exactly the runs of pixels no opaque span writes.
void FillBackground() {
    // The clear colour through 8 bits a channel, truncated: 5-6-5 red 16 comes back as 15.
    const uint32_t red8 = uint32_t(FrameClear565 >> 11) * 255 / 31;
    const uint32_t green8 = uint32_t((FrameClear565 >> 5) & 0x3F) * 255 / 63;
    const uint32_t blue8 = uint32_t(FrameClear565 & 0x1F) * 255 / 31;
    SSoftSpanContext c{};
    c.mFlags = 0;
    c.mTexture = -1;
    c.mFlat565 = SoftRend_Flat565(ByteFraction.mValue[red8], ByteFraction.mValue[green8], ByteFraction.mValue[blue8]);
    const int32_t width = SoftFrameWidth;
    for (int32_t y = 0; y < SoftFrameHeight; ++y) {
        SSoftLine& line = SoftLineTable[y];
        if (line.mCovered >= width) continue;
        c.mpLine = &line;
        const uint64_t* pBits = SoftWrittenBits + size_t(y) * size_t(SoftWrittenWords);
        for (int32_t x = NextWritten(pBits, 0, width, false); x < width;) {
            const int32_t end = NextWritten(pBits, x, width, true);
            SSoftSpan* pSpan = SoftRend_AllocSpan(&line);
            if (!pSpan) return;
            pSpan->mX = uint16_t(x);
            pSpan->mCount = uint16_t(end - x);
            c.mCount = end - x;
            SoftRend_SetupOpaqueSpan(pSpan, &c);
            SoftRend_LinkSpan(&c, pSpan);
            x = NextWritten(pBits, end, width, false);
        }
    }
}

}  // namespace

bool SoftRend_HasMMX() { return Plat_CpuHasMMX(); }

SSoftSpan* SoftRend_AllocSpan(SSoftLine* pLine) {
    if (SpansUsed >= SOFT_SPAN_POOL) return nullptr;
    ++SpansUsed;
    if (pLine->mpSpanFree == pLine->mpSpanEnd) {
        SpanBlockBefore[size_t(SpanBlocksUsed)] =
            pLine->mpSpanEnd ? int32_t((pLine->mpSpanEnd - SpanStore.get()) / SOFT_SPAN_BLOCK) - 1 : -1;
        pLine->mpSpanFree = &SpanStore[size_t(SpanBlocksUsed++) * SOFT_SPAN_BLOCK];
        pLine->mpSpanEnd = pLine->mpSpanFree + SOFT_SPAN_BLOCK;
    }
    // The line's next record is written by a later polygon: claim its memory now, while it costs nothing.
    SSoftSpan* pNext = pLine->mpSpanFree + 1;
    __builtin_prefetch(pNext, 1);
    __builtin_prefetch(reinterpret_cast<const uint8_t*>(pNext) + sizeof(SSoftSpan) - 1, 1);
    return pLine->mpSpanFree++;
}

bool SoftRend_InsertCover(SSoftLine* pLine, int32_t at, float x0, float x1) {
    if (CoverNodesUsed >= SOFT_COVER_POOL) return false;
    const int32_t count = pLine->mCoverCount;
    if (count == pLine->mCoverCapacity) {
        const int32_t capacity = count ? count * 2 : SOFT_COVER_FIRST;
        if (CoverStoreSize - CoverStoreUsed < size_t(capacity)) return false;
        SSoftCover* pNew = &CoverStore[CoverStoreUsed];
        CoverStoreUsed += size_t(capacity);
        if (count) std::memcpy(pNew, pLine->mpCover, sizeof(SSoftCover) * size_t(count));
        pLine->mpCover = pNew;
        pLine->mCoverCapacity = capacity;
    }
    ++CoverNodesUsed;
    SSoftCover* c = pLine->mpCover;
    if (at < count) std::memmove(&c[at + 1], &c[at], sizeof(SSoftCover) * size_t(count - at));
    c[at] = {x0, x1};
    pLine->mCoverCount = count + 1;
    return true;
}

void SoftRend_BeginFrame(uint16_t* pPixels, int32_t width, int32_t height, int32_t pitch, uint16_t clear565) {
    FramePixels = pPixels;
    FramePitch = pitch;
    FrameClear565 = clear565;
    if (width < 0 || height < 0 || !pPixels) width = height = 0;
    if (width > SOFT_MAX_LINE_PIXELS) width = SOFT_MAX_LINE_PIXELS;
    SoftFrameWidth = width;
    SoftFrameHeight = height;
    if (height != LineTableHeight) {
        FreeTables();
        LineTable.reset(new (std::nothrow) SSoftLine[height > 0 ? height : 1]);
        const size_t spanBlocks = StoreBlocks(SOFT_SPAN_POOL, SOFT_SPAN_BLOCK, height);
        SpanStore.reset(new (std::nothrow) SSoftSpan[spanBlocks * SOFT_SPAN_BLOCK]);
        SpanBlockBefore.reset(new (std::nothrow) int32_t[spanBlocks]);
        CoverStoreSize = CoverEntries(height);
        CoverStore.reset(new (std::nothrow) SSoftCover[CoverStoreSize]);
        WrittenStore.reset(new (std::nothrow) uint64_t[size_t(height > 0 ? height : 1) * SOFT_WRITTEN_WORDS]);
        if (!LineTable || !SpanStore || !SpanBlockBefore || !CoverStore || !WrittenStore) {
            FreeTables();
            Sys_Assert("SoftRend: out of memory for the line table of %d lines\r\n", height);
            SoftFrameWidth = SoftFrameHeight = 0;
        } else {
            SoftLineTable = LineTable.get();
            SoftWrittenBits = WrittenStore.get();
            LineTableHeight = height;
        }
    }
    SoftWrittenWords = (SoftFrameWidth + 63) / 64;
    if (SoftLineTable) {
        std::memset(static_cast<void*>(SoftLineTable), 0, sizeof(SSoftLine) * size_t(SoftFrameHeight));
        std::memset(SoftWrittenBits, 0, sizeof(uint64_t) * size_t(SoftWrittenWords) * size_t(SoftFrameHeight));
    }
    SpansUsed = 0;
    CoverNodesUsed = 0;
    SpanBlocksUsed = 0;
    CoverStoreUsed = 0;
    SoftUncoveredPixels = SoftFrameWidth * SoftFrameHeight;
}

void SoftRend_DrawTexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t, uint32_t state, int32_t texture) {
    if (SoftUncoveredPixels <= 0) return;
    SSoftVertex vertices[DXPOLY_MAX_VERTICES];
    if (!ConvertPoly(pVertices, count, vertices)) return;
    if (SoftRend_ClipPoly(vertices, count, true, true) < 3) return;
    SoftRend_RasterisePoly(state | SOFTSTATE_GOURAUD | SOFTSTATE_TEXTURED, texture);
}

void SoftRend_DrawUntexturedPoly(const SDXVertex* pVertices, uint32_t count, int32_t, uint32_t state) {
    if (SoftUncoveredPixels <= 0) return;
    SSoftVertex vertices[DXPOLY_MAX_VERTICES];
    if (!ConvertPoly(pVertices, count, vertices)) return;
    if (SoftRend_ClipPoly(vertices, count, false, true) < 3) return;
    SoftRend_RasterisePoly(state | SOFTSTATE_GOURAUD, -1);
}

bool SoftRend_ScreenCovered() { return SoftUncoveredPixels <= 0; }

void SoftRend_EndFrame() {
    if (!SoftLineTable || !FramePixels) return;
    if (SoftUncoveredPixels > 0) FillBackground();
    const size_t rowBytes = size_t(SoftFrameWidth) * 2;
    for (int32_t y = 0; y < SoftFrameHeight; ++y) {
        const SSoftLine& line = SoftLineTable[y];
        uint16_t* pRow =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(FramePixels) + ptrdiff_t(y) * FramePitch);
        // Lines with blending are composed in system memory, so the fills never read the frame buffer.
        uint16_t* pTarget = (line.mFlags & SOFTLINE_BLENDED) ? SoftLineScratch : pRow;
        if (y + 1 < SoftFrameHeight && SoftLineTable[y + 1].mpSpanFree) Fetch(SoftLineTable[y + 1].mpSpanFree, 1);
        if (line.mpOpaque) FillLine(line, pTarget, 0);
        if (line.mpOverlay) FillLine(line, pTarget, 1);
        if (pTarget != pRow) std::memcpy(pRow, SoftLineScratch, rowBytes);
    }
}

void SoftRend_ResetFrame() {
    FramePixels = nullptr;
    SoftFrameWidth = SoftFrameHeight = 0;
    FramePitch = 0;
    // The tables are freed, not merely forgotten, so that a reset without a release leaks nothing.
    FreeTables();
    SoftUncoveredPixels = 0;
}

void SoftRend_Release() { FreeTables(); }

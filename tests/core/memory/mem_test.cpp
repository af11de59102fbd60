// The game heap, handles and the tracked system allocations.
#include "core/memory/mem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/system/sys.h"
#include "tests/fixtures/trace_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#define MEM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call form sits in its own nested #if, because a compiler without __has_feature could not
// parse it in the same condition as the test for its existence.
#define MEM_TEST_ASAN 1
#endif
#endif
#ifdef MEM_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {
// Exercises the game heap, its handles and the tracked system allocations from outside, through
// block headers, the free list, the used count and the traced messages. One fixture points the
// global heap table at a buffer it owns and starts the heap there; the other starts each test with
// an empty list of system allocations. Tests then allocate, free or damage blocks and compare the
// heap's state before and after. This reference to the shared trace log is how they see refusals,
// so it has to be cleared between steps that are judged separately.
std::vector<std::string>& Traces = CTraceCapture::Log();

// Headers and fill bytes of free blocks are read through the heap's unchecked copy: under the address
// checker freed memory is poisoned.
SMemBlock Header(const uint8_t* pBlock) {
    SMemBlock b;
    Mem_CopyRaw(&b, pBlock, sizeof b);
    return b;
}
// The header word holds the size in its upper 28 bits and the heap index in the low four: 100
// bytes in heap 1 are stored as 100 * 16 + 1 = 1601. The size leaves out the 32-byte header.
uint32_t SizeOf(const uint8_t* pBlock) { return Header(pBlock).mHeader >> 4; }

// A free block as the tests compare it. Equality on both fields lets a whole free list be checked
// against a literal in one expectation.
struct SFree {
    uint8_t* mpBlock;
    uint32_t mSize;
    bool operator==(const SFree&) const = default;
};
// Follows the links from the head and keeps their order, which the expectations rely on: the block
// at the bottom of the heap comes first and higher ones follow. A heap with nothing free gives an
// empty vector.
std::vector<SFree> FreeList(int heap) {
    std::vector<SFree> out;
    for (uint8_t* p = MemHeap[heap].mpFreeList; p; p = Header(p).mpNext)
        out.push_back({p, SizeOf(p)});
    return out;
}

bool AllBytes(const uint8_t* p, size_t n, uint8_t value) {
    std::vector<uint8_t> bytes(n);
    Mem_CopyRaw(bytes.data(), p, n);
    for (uint8_t b : bytes)
        if (b != value) return false;
    return true;
}

// Whether the address checker sees the byte as poisoned; without the checker nothing is.
#ifdef MEM_TEST_ASAN
constexpr bool CHECKED = true;
bool Poisoned(const void* p) { return __asan_address_is_poisoned(p) != 0; }
#else
// Expecting Poisoned(p) to equal CHECKED lets one line serve both builds: it demands poisoning
// where the checker runs and none where it does not.
constexpr bool CHECKED = false;
bool Poisoned(const void*) { return false; }
#endif

// The Mem_New block behind an aligned pointer.
uint8_t* BlockOf(void* pAligned) {
    auto* p = static_cast<uint8_t*>(pAligned);
    uint8_t distance;
    Mem_CopyRaw(&distance, p - 1, 1);
    // The byte just below an aligned pointer holds its distance from the start of the block's user
    // part. If that part starts at offset 100, the aligned pointer is 128 and the byte is 28, so
    // the header lies at 128 - 28 - 32 = 68.
    return p - distance - 32;
}

// A heap table over a buffer of our own: heap 0 its first 64 bytes, heap 1 a span of the given size.
class MemTest : public ::testing::Test {
protected:
    // A multiple of 32, so the heap's top is aligned like its bottom, and small enough for the
    // expected sizes to be worked out by hand.
    static constexpr size_t SPAN = 100000;

    void SetUp() override { Build(SPAN); }
    void TearDown() override {
        mCapture.reset();
        // The buffer dies with the fixture, so the table is emptied and the heap started again
        // from it; otherwise the global heap state would go on pointing into freed memory.
        HeapTable[0] = HeapTable[1] = {nullptr, nullptr};
        Mem_Init();
    }

    // Can be called again within a test to start over. The old buffer goes away at the first
    // assignment, so pointers and lists taken earlier must not be used afterwards.
    void Build(size_t span) {
        mStorage = std::make_unique<uint8_t[]>(64 + span + 32);
        uintptr_t raw = reinterpret_cast<uintptr_t>(mStorage.get());
        // Rounds up to a multiple of 32: an address with remainder 8 moves by 24. The outer % 32
        // turns the 32 that remainder 0 would give into no move. At most 31 bytes are skipped,
        // which the extra 32 in the buffer cover.
        mpStart = mStorage.get() + ((32 - raw % 32) % 32);
        HeapTable[0] = {mpStart, mpStart + 64};
        HeapTable[1] = {mpStart + 64, mpStart + 64 + span};
        mCapture.emplace();
        Mem_Init();
        // Drops the lines that starting the heap has just traced, so a test sees none but its own.
        Traces.clear();
    }
    // Optional so that the capture can begin and end at chosen points of set-up and tear-down
    // instead of with the fixture object.
    std::optional<CTraceCapture> mCapture;
    uint8_t* Bot() const { return HeapTable[1].mpBot; }
    uint8_t* Top() const { return HeapTable[1].mpTop; }

    std::unique_ptr<uint8_t[]> mStorage;
    uint8_t* mpStart = nullptr;
};

TEST_F(MemTest, InitBuildsOneFreeBlockPerHeapAndTraces) {
    Build(SPAN);
    Traces.clear();
    Mem_Init();
    EXPECT_EQ(Traces, (std::vector<std::string>{"Heap sizes: ", "Heap 0: 64 bytes, ", "Heap 1: 100000 bytes, "}));
    // The free block's own header comes out of the span: 64 - 32 = 32 bytes here, and 100000 - 32
    // = 99968 in heap 1.
    EXPECT_EQ(FreeList(0), (std::vector<SFree>{{mpStart, 32}}));
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32}}));
    // This is 98 percent of the full span of 100000 bytes, header included.
    EXPECT_EQ(MemNearFullThreshold, 98000u);
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
}

TEST_F(MemTest, BadHeapTableIsTracedAndServesNothing) {
    // A span of 32 bytes holds a header and no user byte, which is too little for a heap.
    HeapTable[1].mpTop = HeapTable[1].mpBot + 32;
    Mem_Init();
    EXPECT_EQ(Traces.back(), "Bad values for HEAPBOT and HEAPTOP");
    EXPECT_TRUE(FreeList(1).empty());
    EXPECT_EQ(Mem_New(4), nullptr);
}

TEST_F(MemTest, CarvesFromTheTopOfTheHighestFit) {
    auto* a = static_cast<uint8_t*>(Mem_New(100));
    auto* b = static_cast<uint8_t*>(Mem_New(40));
    // The user part ends exactly at the top and the header sits below it. Mem_New aligns to 4
    // bytes only, as 100 is no multiple of 32; the aligned form exists for the stricter case.
    EXPECT_EQ(a, Top() - 100);
    EXPECT_EQ(b, a - 32 - 40);
    EXPECT_EQ(SizeOf(a - 32), 100u);
    EXPECT_EQ(Header(a - 32).mHeader & 0xF, 1u);
    // The counter is advanced before it is stored, so after an allocation it still equals the id
    // of the newest block.
    EXPECT_EQ(Header(b - 32).mId, MemUniqueId);
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32 - 132 - 72}}));
    // The used count includes headers: 100 + 32 and 40 + 32.
    EXPECT_EQ(MemHeap[1].mUsed, 132u + 72u);
}

TEST_F(MemTest, AlignedBlocksAreAlignedAndRecordTheirDistance) {
    for (size_t size : {0, 1, 3, 4, 5, 31, 32, 33, 100, 1000}) {
        auto* p = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 0, 0, 0));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << size;
        uint8_t d = p[-1];
        // The distance is never 0, even when the user part is already aligned: the pointer then
        // moves a full 32 bytes, so that the distance byte stays inside the block and off its
        // header.
        EXPECT_TRUE(d >= 4 && d <= 32 && d % 4 == 0) << size << " distance " << int(d);
        // An aligned request asks for 32 bytes more and rounds up to 4: size 5 gives 40. This is
        // also why size 0 is not traced here, as 32 bytes are really requested.
        EXPECT_EQ(SizeOf(BlockOf(p)), (size + 32 + 3) & ~size_t{3}) << size;
        EXPECT_EQ(Header(BlockOf(p)).mId, MemUniqueId) << size;
    }
    EXPECT_TRUE(Traces.empty());
}

TEST_F(MemTest, ReservedWordMustBeZero) {
    // A non-zero fourth argument is reported but does not stop the allocation.
    void* p = Mem_NewAligned(16, 0, 0, 1, 0);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(Traces, std::vector<std::string>{"Bad Mem_new"});
}

TEST_F(MemTest, ExactFitTakesTheWholeBlockAndFourMoreSplitsIt) {
    const uint32_t whole = SPAN - 32;
    struct SCase {
        uint32_t request;
        uint32_t blockSize;  // size recorded in the new header
        uint32_t remaining;  // free block left behind, 0 for none
    } cases[] = {
        {whole, whole, 0},
        {whole - 28, whole, 0},
        {whole - 32, whole, 0},
        {whole - 36, whole - 36, 4},
    };
    for (const SCase& c : cases) {
        Build(SPAN);
        auto* p = static_cast<uint8_t*>(Mem_New(c.request));
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(SizeOf(p - 32), c.blockSize) << c.request;
        EXPECT_EQ(MemHeap[1].mUsed, c.blockSize + 32) << c.request;
        if (c.remaining)
            EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), c.remaining}})) << c.request;
        else
            EXPECT_TRUE(FreeList(1).empty()) << c.request;
    }
}

TEST_F(MemTest, FreshMemoryReads0x33InTheRoundedSize) {
    auto* p = static_cast<uint8_t*>(Mem_New(5));
    // The request of 5 is rounded to 8, and the fill covers the rounding bytes too.
    EXPECT_TRUE(AllBytes(p, 8, 0x33));
    auto* q = static_cast<uint8_t*>(Mem_NewAligned(50, 0, 0, 0, 0));
    EXPECT_TRUE(AllBytes(q, 50, 0x33));
}

TEST_F(MemTest, FreeingACBMergesIntoOneBlockOfTheSumPlus64) {
    // Blocks are carved downwards, so allocating C, B and A in turn places A lowest and C against
    // the heap's top.
    void* c = Mem_NewAligned(200, 0, 0, 0, 0);
    void* b = Mem_NewAligned(100, 0, 0, 0, 0);
    void* a = Mem_NewAligned(300, 0, 0, 0, 0);
    void* guard = Mem_NewAligned(16, 0, 0, 0, 0);  // keeps A off the bottom free block
    uint8_t* blockA = BlockOf(a);
    uint8_t* blockB = BlockOf(b);
    uint8_t* blockC = BlockOf(c);
    const uint32_t sizes = SizeOf(blockA) + SizeOf(blockB) + SizeOf(blockC);
    ASSERT_EQ(blockA + 32 + SizeOf(blockA), blockB);
    ASSERT_EQ(blockB + 32 + SizeOf(blockB), blockC);

    Mem_Delete(a);
    Mem_Delete(c);
    // The bottom block, A and C. B still lies between the last two and keeps them apart.
    ASSERT_EQ(FreeList(1).size(), 3u);
    Mem_Delete(b);

    std::vector<SFree> free = FreeList(1);
    ASSERT_EQ(free.size(), 2u);
    // The merge gains the two headers that lay inside: 332 + 132 + 232 = 696, and 696 + 64 = 760.
    EXPECT_EQ(free[1], (SFree{blockA, sizes + 64}));
    EXPECT_EQ(Header(blockA).mId, 0u);
    EXPECT_TRUE(AllBytes(blockA + 32, sizes + 64, 0x55));
    EXPECT_EQ(MemHeap[1].mUsed, SizeOf(BlockOf(guard)) + 32);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(MemTest, FreedMemoryReads0x55) {
    // A block that touches no free block keeps its header, with id 0, and its user part is 0x55.
    void* a = Mem_NewAligned(64, 0, 0, 0, 0);
    // Lies between A and the free block at the bottom, so that freeing A has nothing to merge
    // with.
    Mem_NewAligned(16, 0, 0, 0, 0);
    uint8_t* blockA = BlockOf(a);
    uint32_t sizeA = SizeOf(blockA);
    Mem_Delete(a);
    EXPECT_EQ(Header(blockA).mId, 0u);
    EXPECT_EQ(SizeOf(blockA), sizeA);
    EXPECT_TRUE(AllBytes(blockA + 32, sizeA, 0x55));

    // A block absorbed by the free block below it is 0x55 header and all.
    Build(SPAN);
    void* lone = Mem_NewAligned(64, 0, 0, 0, 0);
    uint8_t* blockL = BlockOf(lone);
    uint32_t sizeL = SizeOf(blockL);
    Mem_Delete(lone);
    EXPECT_TRUE(AllBytes(blockL, sizeL + 32, 0x55));
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32}}));

    // A block that absorbs the free block above it fills that block's header with 0x55.
    Build(SPAN);
    void* upper = Mem_NewAligned(64, 0, 0, 0, 0);
    void* lower = Mem_NewAligned(64, 0, 0, 0, 0);
    Mem_NewAligned(16, 0, 0, 0, 0);
    uint8_t* blockU = BlockOf(upper);
    uint8_t* blockW = BlockOf(lower);
    Mem_Delete(upper);
    Mem_Delete(lower);
    EXPECT_TRUE(AllBytes(blockU, 32, 0x55));
    // Two blocks of 96 user bytes: the merged size is 96 + 32 + 96 = 224, which reaches the heap's
    // top.
    EXPECT_EQ(FreeList(1).back(), (SFree{blockW, static_cast<uint32_t>(Top() - blockW - 32)}));
}

TEST_F(MemTest, RandomChurnLeavesTheHeapWhole) {
    std::mt19937 rng(1234);
    std::vector<void*> live;
    for (int round = 0; round < 2000; ++round) {
        // Allocates on about two draws in three until 50 blocks are live, and then has to free. A
        // block costs at most 732 + 32 = 764 bytes, so 50 of them take up to 38200 of the 100000.
        // The fixed seed makes a failure repeatable.
        if (live.size() < 50 && rng() % 3 != 0) {
            void* p = Mem_NewAligned(rng() % 700, 0, 0, 0, 0);
            ASSERT_NE(p, nullptr);
            live.push_back(p);
        } else if (!live.empty()) {
            size_t i = rng() % live.size();
            Mem_Delete(live[i]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (void* p : live)
        Mem_Delete(p);
    // Getting back a single block of the original size proves that each neighbouring pair was
    // merged, whatever order the blocks were freed in.
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32}}));
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(MemTest, ExhaustedHeapReturnsNullAndChangesNothingButTheId) {
    uint32_t id = MemUniqueId;
    EXPECT_EQ(Mem_New(SPAN), nullptr);
    // The id is used up before the search for space, so a failed request leaves a gap in the
    // numbering. That does no harm, since ids need to be distinct, not consecutive.
    EXPECT_EQ(MemUniqueId, id + 1);
    // Misses by 4 bytes: 99937 + 32 rounds up to 99972, and the free block has 99968.
    EXPECT_EQ(Mem_NewAligned(SPAN - 32 - 31, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(Mem_NewObject(SPAN), nullptr);
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32}}));
    EXPECT_EQ(MemHeap[1].mUsed, 0u);

    ASSERT_NE(Mem_New(SPAN - 32), nullptr);
    // Even a size of 0 needs 32 bytes for alignment, and the whole block is taken. Running out of
    // space is signalled by the null result alone, without a trace.
    EXPECT_EQ(Mem_NewAligned(0, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(Traces.empty());
}

TEST_F(MemTest, UniqueIdSkipsZeroWhenItWraps) {
    // Ids stay within 31 bits. 0 marks a freed block and the top bit a free one, so after
    // 0x7FFFFFFF the count must go on at 1.
    MemUniqueId = 0x7FFFFFFE;
    auto* a = static_cast<uint8_t*>(Mem_New(4));
    auto* b = static_cast<uint8_t*>(Mem_New(4));
    EXPECT_EQ(Header(a - 32).mId, 0x7FFFFFFFu);
    EXPECT_EQ(Header(b - 32).mId, 1u);
}

TEST_F(MemTest, OversizedRequestsAreRefusedWithoutWrapping) {
    // The sizes sit where rounding or added alignment would go wrong if the check came later.
    // 0x0FFFFFFD rounds up to 2^28, one more than the size field holds. SIZE_MAX - 31 plus 32
    // wraps to 0, and so does SIZE_MAX - 2 when rounded up to 4. 2^32 would become 0 if cut to 32
    // bits.
    struct SCase {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so allocators with
        // different parameter lists fit one table.
        void* (*alloc)(size_t);
        size_t size;
    } cases[] = {
        {"Mem_New max", [](size_t s) { return Mem_New(s); }, SIZE_MAX},
        {"Mem_New 28 bits", [](size_t s) { return Mem_New(s); }, 0x0FFFFFFD},
        {"Mem_New 2^32", [](size_t s) { return Mem_New(s); }, size_t{1} << 32},
        {"Mem_NewAligned max", [](size_t s) { return Mem_NewAligned(s, 0, 0, 0, 0); }, SIZE_MAX},
        {"Mem_NewAligned max-31", [](size_t s) { return Mem_NewAligned(s, 0, 0, 0, 0); }, SIZE_MAX - 31},
        {"Mem_NewAligned 28 bits", [](size_t s) { return Mem_NewAligned(s, 0, 0, 0, 0); }, MEM_MAX_SIZE - 31},
        {"Mem_NewObject max", [](size_t s) { return Mem_NewObject(s); }, SIZE_MAX},
        {"Mem_NewObject max-2", [](size_t s) { return Mem_NewObject(s); }, SIZE_MAX - 2},
    };
    for (const SCase& c : cases) {
        Traces.clear();
        EXPECT_EQ(c.alloc(c.size), nullptr) << c.name;
        EXPECT_EQ(Traces, std::vector<std::string>{"size exceeds 28 bit range"}) << c.name;
    }
    EXPECT_EQ(FreeList(1), (std::vector<SFree>{{Bot(), SPAN - 32}}));
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
}

TEST_F(MemTest, ZeroSizeIsTraced) {
    // Size 0 is reported, yet a block is still handed out, so the caller must free it as usual.
    EXPECT_NE(Mem_New(0), nullptr);
    EXPECT_EQ(Traces, std::vector<std::string>{"Zero size sent to Mem_New"});
}

TEST_F(MemTest, NewObjectIsZeroFilledAndAligned) {
    auto* p = static_cast<uint8_t*>(Mem_NewObject(10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    // 10 rounds up to 12, and the zero fill reaches the rounded end.
    EXPECT_TRUE(AllBytes(p, 12, 0));
    Mem_DeleteObject(p);
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
}

TEST_F(MemTest, NearFullFollowsTheThreshold) {
    // An aligned block of size s costs s + 64 bytes of heap 1; the threshold is 98000.
    void* a = Mem_NewAligned(98000 - 64, 0, 0, 0, 0);
    EXPECT_EQ(MemHeap[1].mUsed, 98000u);
    // The flag is already set when the used count equals the threshold, not just above it.
    EXPECT_EQ(MemNearFull, 1);
    Mem_Delete(a);
    EXPECT_EQ(MemNearFull, 0);

    // 97932 + 64 = 97996, 4 bytes under the threshold. The empty aligned block that follows adds
    // 64 and crosses it, and deleting that block clears the flag again.
    a = Mem_NewAligned(98000 - 68, 0, 0, 0, 0);
    EXPECT_EQ(MemNearFull, 0);
    void* b = Mem_NewAligned(0, 0, 0, 0, 0);
    EXPECT_EQ(MemNearFull, 1);
    Mem_Delete(b);
    EXPECT_EQ(MemNearFull, 0);
    Mem_Delete(a);
}

TEST_F(MemTest, DeleteOfAFreedBlockIsDetectedAndChangesNothing) {
    struct SCase {
        const char* name;
        bool guardBelow;  // the freed block keeps its own header rather than merging down
        size_t reuse;     // size allocated after the free, 0 for none
    } cases[] = {
        {"kept header", true, 0},
        {"merged into the block below", false, 0},
        {"kept header, memory reused", true, 100},
        {"merged, memory reused", false, 100},
    };
    for (const SCase& c : cases) {
        Build(SPAN);
        void* a = Mem_NewAligned(1000, 0, 0, 0, 0);
        if (c.guardBelow) Mem_NewAligned(16, 0, 0, 0, 0);
        Mem_Delete(a);
        // The new block is carved from the top of the space just freed, so the stale pointer may
        // now lie below a live block.
        void* reused = c.reuse ? Mem_NewAligned(c.reuse, 0, 0, 0, 0) : nullptr;
        std::vector<SFree> before = FreeList(1);
        uint32_t used = MemHeap[1].mUsed;
        Traces.clear();
        Mem_Delete(a);
        // Just the number of messages is checked here, not the wording.
        EXPECT_EQ(Traces.size(), 1u) << c.name;
        EXPECT_EQ(FreeList(1), before) << c.name;
        EXPECT_EQ(MemHeap[1].mUsed, used) << c.name;
        if (reused) {
            // The block that reused the memory must still be freeable without complaint, which
            // shows that the refused delete left it whole.
            Traces.clear();
            Mem_Delete(reused);
            EXPECT_TRUE(Traces.empty()) << c.name;
        }
    }
}

TEST_F(MemTest, DeleteRefusesPointersThatAreNotHeapBlocks) {
    alignas(32) uint8_t local[64] = {};
    // Gives the stack buffer a believable distance byte, so the pointer has to be refused for
    // lying outside the heap and not for a malformed distance.
    local[31] = 8;
    void* p = Mem_NewAligned(100, 0, 0, 0, 0);
    void* mallocBlock = Sys_Malloc(64);
    // The aligned pointer inside the block fails on the byte before it: that is fill, 0x33 = 51,
    // and no distance exceeds 32. The heap top is aligned but one past the end, and the heap
    // bottom has no room for a header below it.
    struct SCase {
        const char* name;
        void* ptr;
        const char* trace;
    } cases[] = {
        {"null", nullptr, "NULL pointer sent to Mem_Delete"},
        {"stack", local + 32, "Invalid pointer sent to Mem_Delete"},
        {"system block", mallocBlock, "Invalid pointer sent to Mem_Delete"},
        {"misaligned", static_cast<uint8_t*>(p) + 4, "Invalid pointer sent to Mem_Delete"},
        {"inside the block", static_cast<uint8_t*>(p) + 64, "Invalid pointer sent to Mem_Delete"},
        {"heap top", Top(), "Invalid pointer sent to Mem_Delete"},
        {"past the heap", Top() + 32, "Invalid pointer sent to Mem_Delete"},
        {"heap bottom", Bot(), "Invalid pointer sent to Mem_Delete"},
    };
    uint32_t used = MemHeap[1].mUsed;
    for (const SCase& c : cases) {
        Traces.clear();
        Mem_Delete(c.ptr);
        EXPECT_EQ(Traces, std::vector<std::string>{c.trace}) << c.name;
        EXPECT_EQ(MemHeap[1].mUsed, used) << c.name;
    }
    // A foreign block (heap index with bit 3 set) is never freed.
    uint8_t* block = BlockOf(p);
    uint32_t header = Header(block).mHeader;
    uint32_t foreign = (header & ~0xFu) | 0xF;
    std::memcpy(block, &foreign, 4);
    Traces.clear();
    Mem_Delete(p);
    EXPECT_EQ(Traces, std::vector<std::string>{"Invalid pointer sent to Mem_Delete"});
    // With the true heap index back the same pointer is accepted, so the refusal depended on those
    // four bits alone.
    std::memcpy(block, &header, 4);
    Mem_Delete(p);
    EXPECT_EQ(MemHeap[1].mUsed, 0u);
    Sys_Free(mallocBlock);
}

TEST_F(MemTest, ShrinkRefusesOrReleasesTheTail) {
    // Shrinking to 172 would free 28 bytes, too few for a header. 164 frees 36, a 32-byte header
    // and 4 bytes. Growing to 204 and the odd size 102 are refused with a message, while a tail
    // too small to split is kept silently.
    struct SCase {
        size_t newSize;
        const char* trace;  // null for none
        uint32_t blockSize;
    } cases[] = {
        {204, "Illegal newsize 204 sent to Mem_Shrink", 200},
        {102, "newsize 102 not lword aligned", 200},
        {200, nullptr, 200},
        {172, nullptr, 200},
        {168, nullptr, 200},  // a 0-byte free block would remain: kept
        {164, nullptr, 164},
        {0, nullptr, 0},
    };
    for (const SCase& c : cases) {
        Build(SPAN);
        auto* p = static_cast<uint8_t*>(Mem_New(200));
        Mem_New(16);  // the tail must not touch the bottom free block
        for (int i = 0; i < 200; ++i)
            p[i] = static_cast<uint8_t>(i);
        uint32_t used = MemHeap[1].mUsed;
        Mem_Shrink(p, c.newSize);
        if (c.trace)
            EXPECT_EQ(Traces, std::vector<std::string>{c.trace}) << c.newSize;
        else
            EXPECT_TRUE(Traces.empty()) << c.newSize;
        EXPECT_EQ(SizeOf(p - 32), c.blockSize) << c.newSize;
        // The freed tail leaves the used count with its new header included: shrinking to 164
        // takes off the full 36 bytes.
        EXPECT_EQ(MemHeap[1].mUsed, used - (200 - c.blockSize)) << c.newSize;
        for (uint32_t i = 0; i < c.blockSize; ++i)
            ASSERT_EQ(p[i], i) << c.newSize;
        std::vector<SFree> free = FreeList(1);
        if (c.blockSize < 200) {
            ASSERT_EQ(free.size(), 2u) << c.newSize;
            // The tail's header is written directly after the last kept byte, so its size is what
            // was cut off less 32.
            EXPECT_EQ(free[1], (SFree{p + c.blockSize, 200 - c.blockSize - 32})) << c.newSize;
            EXPECT_TRUE(AllBytes(p + c.blockSize + 32, 200 - c.blockSize - 32, 0x55)) << c.newSize;
        } else {
            EXPECT_EQ(free.size(), 1u) << c.newSize;
        }
    }
}

TEST_F(MemTest, ShrinkMergesTheTailWithTheFreeBlockAbove) {
    auto* upper = static_cast<uint8_t*>(Mem_NewAligned(300, 0, 0, 0, 0));
    auto* p = static_cast<uint8_t*>(Mem_NewAligned(1000, 0, 0, 0, 0));
    Mem_NewAligned(16, 0, 0, 0, 0);
    Mem_Delete(upper);
    std::memset(p, 0xAB, 100);
    uint8_t* block = BlockOf(p);
    uint32_t used = MemHeap[1].mUsed;
    uint32_t size = SizeOf(block);
    Mem_ShrinkAligned(p, 100);
    EXPECT_TRUE(Traces.empty());
    // The aligned form adds the 32 bytes of alignment room to the new size, so 100 leaves a block
    // of 132.
    EXPECT_EQ(SizeOf(block), 132u);
    EXPECT_EQ(MemHeap[1].mUsed, used - (size - 132));
    EXPECT_TRUE(AllBytes(p, 100, 0xAB));
    std::vector<SFree> free = FreeList(1);
    ASSERT_EQ(free.size(), 2u);
    // The tail and the freed upper block become one that reaches the top. The two blocks took 1064
    // + 364 = 1428 bytes, and less 32 + 132 + 32 that leaves 1232.
    EXPECT_EQ(free[1], (SFree{block + 32 + 132, static_cast<uint32_t>(Top() - block - 32 - 132 - 32)}));
    Mem_Delete(p);
    EXPECT_EQ(FreeList(1).back().mpBlock, block);
}

TEST_F(MemTest, ShrinkRefusesBadPointersAndFreedBlocks) {
    alignas(32) uint8_t local[64] = {};
    Mem_Shrink(local + 32, 0);
    Mem_ShrinkAligned(local + 32, 0);
    Mem_ShrinkAligned(nullptr, 0);
    EXPECT_EQ(Traces, std::vector<std::string>(3, "Invalid pointer sent to Mem_Shrink"));

    auto* p = static_cast<uint8_t*>(Mem_New(200));
    Mem_New(16);
    uint32_t header = Header(p - 32).mHeader;
    // Index 2 is the first past the two heaps, 0 and 1.
    uint32_t bad = (header & ~0xFu) | 0x2;
    std::memcpy(p - 32, &bad, 4);
    Traces.clear();
    Mem_Shrink(p, 100);
    EXPECT_EQ(Traces, std::vector<std::string>{"Corrupt block header, parent heap (2) out of range"});
    std::memcpy(p - 32, &header, 4);

    void* a = Mem_NewAligned(200, 0, 0, 0, 0);
    Mem_NewAligned(16, 0, 0, 0, 0);
    uint8_t* blockA = BlockOf(a);
    Mem_Delete(a);
    std::vector<SFree> before = FreeList(1);
    Traces.clear();
    // Mem_Shrink takes the start of the user part, not the aligned pointer. The guard kept this
    // block from merging, so its header is still readable and its id of 0 gives it away.
    Mem_Shrink(blockA + 32, 0);
    EXPECT_EQ(Traces, std::vector<std::string>{"Freed block sent to Mem_Shrink"});
    EXPECT_EQ(FreeList(1), before);
}

TEST_F(MemTest, HandlesResolveUntilTheBlockIsFreedAndNeverAfterReuse) {
    // Both ways a freed header can look are covered: without the guard it is overwritten with 0x55
    // by the merge, with the guard it stays and has id 0.
    for (bool guardBelow : {false, true}) {
        Build(SPAN);
        void* p = Mem_NewAligned(64, 0, 0, 0, 0);
        if (guardBelow) Mem_NewAligned(16, 0, 0, 0, 0);
        SMemHandle h = Mem_MakeHandle(p);
        EXPECT_EQ(h.mpPtr, p);
        EXPECT_EQ(h.mId, Header(BlockOf(p)).mId);
        EXPECT_EQ(Mem_GetHandlePtr(h), p);

        // A failed lookup clears the handle it was given, so a second copy is kept to be tried
        // after the address is in use again.
        SMemHandle kept = h;
        Mem_Delete(p);
        EXPECT_EQ(Mem_GetHandlePtr(h), nullptr) << guardBelow;
        EXPECT_EQ(h.mpPtr, nullptr);

        void* again = Mem_NewAligned(64, 0, 0, 0, 0);
        ASSERT_EQ(again, p) << guardBelow;  // the same address handed out again
        // The address matches and the block is live, so the id is all that tells the new owner
        // from the old one.
        EXPECT_EQ(Mem_GetHandlePtr(kept), nullptr) << guardBelow;
        EXPECT_EQ(kept.mpPtr, nullptr);
        SMemHandle fresh = Mem_MakeHandle(again);
        EXPECT_EQ(Mem_GetHandlePtr(fresh), again);
        EXPECT_TRUE(Traces.empty());
    }
}

TEST_F(MemTest, HandleResolutionNeverReadsOutsideTheHeap) {
    alignas(32) uint8_t local[64] = {};
    local[31] = 4;
    void* p = Mem_NewAligned(64, 0, 0, 0, 0);
    uint32_t id = Header(BlockOf(p)).mId;
    uint8_t* inside = static_cast<uint8_t*>(p) + 32;
    // In turn: outside the heap with a believable distance byte, past the top, the bottom with no
    // header below it, inside a block where the byte before is fill, misaligned, a wrong id, and
    // id 0.
    SMemHandle handles[] = {
        {local + 32, 1}, {Top() + 64, id}, {Bot(), id}, {inside, id}, {static_cast<uint8_t*>(p) + 4, id},
        {p, id + 1},     {p, 0},
    };
    // Taken by reference because the lookup also clears the stored pointer.
    for (SMemHandle& h : handles) {
        EXPECT_EQ(Mem_GetHandlePtr(h), nullptr);
        EXPECT_EQ(h.mpPtr, nullptr);
    }
    SMemHandle none{nullptr, id};
    EXPECT_EQ(Mem_GetHandlePtr(none), nullptr);
}

TEST_F(MemTest, HandlesAreRefusedForBadBlocks) {
    Build(5 * 1024 * 1024);
    alignas(32) uint8_t local[64] = {};
    // The aligned form adds 32, so this block is exactly as large as a handle allows, and the next
    // one is 4 bytes over.
    void* big = Mem_NewAligned(MEM_HANDLE_MAX_BLOCK - 32, 0, 0, 0, 0);
    void* tooBig = Mem_NewAligned(MEM_HANDLE_MAX_BLOCK - 28, 0, 0, 0, 0);
    void* freed = Mem_NewAligned(64, 0, 0, 0, 0);
    Mem_NewAligned(16, 0, 0, 0, 0);
    // Saved before the delete, which overwrites this byte with 0x55. Since 0x55 = 85 is no valid
    // distance, the first attempt on the freed pointer ends as a bad address.
    uint8_t freedDistance = static_cast<uint8_t*>(freed)[-1];
    Mem_Delete(freed);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(tooBig, nullptr);
    EXPECT_EQ(Mem_MakeHandle(big).mpPtr, big);

    struct SCase {
        void* ptr;
        const char* trace;
    } cases[] = {
        {tooBig, "Tried to make handle out of invalid pointer\n bad size"},
        {local + 32, "Tried to make handle out of invalid pointer\n bad address"},
        {freed, "Tried to make handle out of invalid pointer\n bad address"},
    };
    for (const SCase& c : cases) {
        Traces.clear();
        SMemHandle h = Mem_MakeHandle(c.ptr);
        EXPECT_EQ(h.mpPtr, nullptr) << c.trace;
        EXPECT_EQ(h.mId, 0u) << c.trace;
        EXPECT_EQ(Traces, std::vector<std::string>{c.trace});
    }
    // A freed block whose distance byte is put back: its header carries id 0.
    Mem_CopyRaw(static_cast<uint8_t*>(freed) - 1, &freedDistance, 1);
    Traces.clear();
    EXPECT_EQ(Mem_MakeHandle(freed).mpPtr, nullptr);
    EXPECT_EQ(Traces, std::vector<std::string>{"A unique identifier has not been assigned to the memory block"});

    uint8_t* block = BlockOf(big);
    // Sets the top bit of the id, the mark of a free block, on a block that is otherwise live and
    // in order.
    uint32_t marked = Header(block).mId | 0x80000000u;
    std::memcpy(block + offsetof(SMemBlock, mId), &marked, 4);
    Traces.clear();
    EXPECT_EQ(Mem_MakeHandle(big).mpPtr, nullptr);
    EXPECT_EQ(Traces, std::vector<std::string>{"Tried to make handle out of a free block"});

    Traces.clear();
    // Null gives an empty handle without any message, unlike a null sent to Mem_Delete.
    SMemHandle none = Mem_MakeHandle(nullptr);
    EXPECT_EQ(none.mpPtr, nullptr);
    EXPECT_TRUE(Traces.empty());
}

// The system allocations are process-wide: each test starts from an empty list.
class SysMallocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reports and frees what earlier code left behind. It runs before the capture begins, so
        // those lines do not count against the test.
        Sys_ReportLeaks();
        mCapture.emplace();
    }
    void TearDown() override {
        mCapture.reset();
        Sys_ReportLeaks();
    }
    std::optional<CTraceCapture> mCapture;
};

std::string Hex(const void* p) {
    char text[32];
    // Mirrors the traced form: eight upper-case digits of the low 32 bits. On a 64-bit system
    // 0x7FFF12345678 appears as 12345678.
    std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

TEST_F(SysMallocTest, ReportLeaksReportsInAllocationOrderAndFreesEverything) {
    void* a = Sys_Malloc(10);
    void* b = Sys_Malloc(20);
    void* c = Sys_Malloc(30);
    ASSERT_TRUE(a && b && c);
    std::memset(b, 1, 20);
    // Taking out the middle of three entries also checks that the list still links the first to
    // the last.
    Sys_Free(b);
    EXPECT_TRUE(Traces.empty());
    Sys_ReportLeaks();
    EXPECT_EQ(Traces, (std::vector<std::string>{"MEMORY NOT FREE: " + Hex(a) + ", 10\n",
                                                "MEMORY NOT FREE: " + Hex(c) + ", 30\n"}));
    Traces.clear();
    // The first report freed the blocks and dropped their entries, so a second one has nothing to
    // say.
    Sys_ReportLeaks();
    EXPECT_TRUE(Traces.empty());
}

TEST_F(SysMallocTest, FreeOfNullOrUnknownPointersIsTracedAndFreesNothing) {
    void* a = Sys_Malloc(16);
    int local = 0;
    Sys_Free(nullptr);
    Sys_Free(&local);
    EXPECT_EQ(Traces, (std::vector<std::string>{"MEMORY FREE of NULL\n", "MEMORY NOT FOUND: " + Hex(&local) + "\n"}));
    Traces.clear();
    Sys_Free(a);
    Sys_Free(a);  // already gone from the list: not freed twice
    EXPECT_EQ(Traces, std::vector<std::string>{"MEMORY NOT FOUND: " + Hex(a) + "\n"});
}

TEST_F(SysMallocTest, ZeroAndOversizedRequestsAreRefused) {
    EXPECT_EQ(Sys_Malloc(0), nullptr);
    EXPECT_EQ(Traces, std::vector<std::string>{"MEMORY ALLOC of size 0\n"});
    Traces.clear();
    EXPECT_EQ(Sys_Malloc(SIZE_MAX), nullptr);
    // On a 64-bit system this would become 0 if cut to 32 bits, so the size has to be checked at
    // full width.
    EXPECT_EQ(Sys_Malloc(size_t{1} << 32), nullptr);
    EXPECT_EQ(Traces.size(), 2u);
    Traces.clear();
    Sys_ReportLeaks();
    EXPECT_TRUE(Traces.empty());
}

TEST_F(SysMallocTest, ResetTrackingEmptiesTheList) {
    void* a = Sys_Malloc(8);
    // Forgets the entries without freeing the memory, so the block is still valid and still has to
    // be released.
    Sys_ResetTracking();
    Sys_ReportLeaks();
    EXPECT_TRUE(Traces.empty());
    std::free(a);  // no longer tracked: its owner frees it directly
}
}  // namespace

TEST_F(MemTest, FreeBlocksArePoisonedForTheAddressCheckerAndLiveOnesAreNot) {
    // The span never handed out is free memory too.
    EXPECT_EQ(Poisoned(Bot() + 64), CHECKED);
    auto* a = static_cast<uint8_t*>(Mem_NewAligned(100, 0, 0, 0, 0));
    // Sits below a, so that a does not merge into the bottom block when freed, and shows that
    // poisoning stops at the freed block's edge.
    auto* guard = static_cast<uint8_t*>(Mem_NewAligned(16, 0, 0, 0, 0));
    ASSERT_TRUE(a && guard);
    EXPECT_FALSE(Poisoned(a));
    EXPECT_FALSE(Poisoned(a + 99));
    EXPECT_FALSE(Poisoned(BlockOf(a)));  // the header too
    SMemHandle h = Mem_MakeHandle(a);
    Mem_Delete(a);
    EXPECT_EQ(Poisoned(a), CHECKED);
    EXPECT_EQ(Poisoned(a + 99), CHECKED);
    EXPECT_FALSE(Poisoned(guard));
    // The heap's own checks of a stale pointer still read through, and report as before.
    EXPECT_EQ(Mem_GetHandlePtr(h), nullptr);
    Traces.clear();
    Mem_Delete(a);
    EXPECT_EQ(Traces.size(), 1u);
    // Handed out again, the bytes are the game's to use.
    auto* b = static_cast<uint8_t*>(Mem_NewAligned(100, 0, 0, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(Poisoned(b));
    EXPECT_FALSE(Poisoned(b + 99));
    // A heap given up leaves nothing poisoned behind in its buffer.
    uint8_t* pBot = Bot();
    Mem_Shutdown();
    EXPECT_FALSE(Poisoned(pBot + 64));
    EXPECT_EQ(Mem_NewAligned(16, 0, 0, 0, 0), nullptr);
}

// Feeds trigger files to the loader and the command interpreter: the header and node checks, the
// start-up lists and the parse, then a pulse to every node, a touch of every command point, the pending
// lists and the restart, then a few frames of the objects made. Whatever the loader accepts must run
// without reading outside the file, and leave the heap as it found it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/trig_fuzz_run.h"

namespace {
constexpr size_t HEAP_SIZE = 16 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFixHeap heap(HEAP_SIZE);
    static CTrigFuzzWorld world;
    static const uint32_t baseline = MemHeap[1].mUsed;
    world.Run({data, size});
    // A block an input leaves behind fills the heap over a long run: it is a fault of its own.
    if (MemHeap[1].mUsed != baseline) {
        std::fprintf(stderr, "trig_fuzz: the input left %ld bytes on the game heap\n",
                     static_cast<long>(MemHeap[1].mUsed) - static_cast<long>(baseline));
        std::abort();
    }
    return 0;
}

// Feeds arbitrary bytes to the reader of the .tex lists, as a model file's list served through the file
// API, after another file's list has taken some rows. Every row the list makes carries a lower-case name
// without a folder, terminated in its field; the other file's rows stay as they were; unloading each
// file frees exactly its own rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/output.h"
#include "render/spool.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fuzz/fuzz_archive.h"

namespace {
constexpr int32_t FUZZ_REGION = 2, OTHER_REGION = 5;

ByteVec OtherList() {
    const std::string text = Psx_WriteTexList({{0x1234, "art\\wall.bmp"}, {0xBEEF, "sky.bmp"}}, true);
    return ByteVec(text.begin(), text.end());
}

bool SameRow(const STexNameRow& a, const STexNameRow& b) {
    return a.mUsed == b.mUsed && (!a.mUsed || (std::strncmp(a.mName, b.mName, sizeof a.mName) == 0 &&
                                               a.mChecksum == b.mChecksum && a.mRegion == b.mRegion));
}
bool SameTable(const STexNameRow* pBefore) {
    for (int32_t i = 0; i < TEXNAME_ROWS; ++i)
        if (!SameRow(pBefore[i], TexNameTable[i])) return false;
    return true;
}

bool RowIsSound(const STexNameRow& row) {
    const void* pEnd = std::memchr(row.mName, 0, sizeof row.mName);
    if (!pEnd) return false;
    for (const char* p = row.mName; *p; ++p)
        if ((*p >= 'A' && *p <= 'Z') || *p == '\\') return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Plat_SetOutputSink([](EOutput, const char*) {}), true);  // reports go nowhere
    (void)quiet;
    if (!Fuzz_ServeFiles({{"other.tex", OtherList()}, {"fuzz.tex", ByteVec(data, data + size)}})) std::abort();
    Spool_LoadTexNames(OTHER_REGION, "other");
    static STexNameRow before[TEXNAME_ROWS];
    std::copy(std::begin(TexNameTable), std::end(TexNameTable), before);
    Spool_LoadTexNames(FUZZ_REGION, "fuzz");
    for (int32_t i = 0; i < TEXNAME_ROWS; ++i) {
        const STexNameRow& row = TexNameTable[i];
        if (before[i].mUsed && !SameRow(before[i], row)) std::abort();
        if (!row.mUsed) continue;
        if (!RowIsSound(row) || (row.mRegion != FUZZ_REGION && row.mRegion != OTHER_REGION)) std::abort();
    }
    Spool_UnloadTexNames(FUZZ_REGION);
    if (!SameTable(before)) std::abort();
    Spool_UnloadTexNames(OTHER_REGION);
    for (const STexNameRow& row : TexNameTable)
        if (row.mUsed) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the reader of SkipLib.txt through the trigger command that loads a model file:
// the first byte gives the length of the model's name, the bytes after it the name, the rest is the
// file. The command must skip the load exactly when one of the file's words (split at CR, LF, space and
// tab, compared in lower case) is the whole lower-case name: a skipped load opens nothing after the list.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file/file.h"
#include "core/flow/module_table.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/modules/module.h"
#include "platform/output.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/trg_writer.h"
#include "tests/fuzz/fuzz_archive.h"
#include "world/base/item.h"
#include "world/trig.h"

namespace {
constexpr size_t HEAP_SIZE = 8 << 20;
constexpr size_t LONGEST_NAME = 80;
constexpr const char* LIST_FILE = "SkipLib.txt";

bool Start() {
    static CFixHeap heap(HEAP_SIZE);
    Plat_SetOutputSink([](EOutput, const char*) {});  // every command and refusal is traced
    Math_BuildSinCosTable();
    Pack_Init();
    Palette_Init();
    static CPCTexRig rig;
    Spool_Init();
    Module_SetTable(ModuleTable);
    ObjectType_SetTable(ObjectTypeTable);
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

bool Listed(const std::string& file, const std::string& name) {
    size_t i = 0;
    while (i <= file.size()) {
        const size_t end = file.find_first_of("\r\n \t", i);
        const std::string word = file.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!word.empty() && Lower(word) == name) return true;
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = Start();
    if (!started || size < 2) return 0;
    const size_t length = std::min<size_t>(1 + data[0] % LONGEST_NAME, size - 1);
    std::string name(reinterpret_cast<const char*>(data + 1), length);
    for (char& c : name)
        if (c == 0) c = '_';  // the command's string ends at its first NUL
    const std::string file(reinterpret_cast<const char*>(data + 1 + length), size - 1 - length);
    if (!Fuzz_ServeFiles({{LIST_FILE, ByteVec(file.begin(), file.end())}})) std::abort();

    const uint32_t heapUsed = MemHeap[1].mUsed;
    STrgFile level;
    level.mNodes = {Trg_AutoExec(STrgList().Op(126).S(name))};
    FileName[0] = 0;
    if (!Trig_LoadTriggerImage("skiplib.trg", Trg_WriteFile(level))) std::abort();
    const bool skipped = std::strcmp(FileName, LIST_FILE) == 0;
    if (skipped != (!file.empty() && Listed(file, Lower(name)))) std::abort();

    Fix_DeleteAllItems();
    Trig_ClearCommandPoints();
    Trig_FreeTriggerFile();
    Trig_ClearRestartPoints();
    for (int32_t i = 0; i < MAXPSXS; ++i)
        ClearRegion(i, 1);
    while (LoadedModules)
        Module_UnloadByHash(LoadedModules->mCrc);
    if (MemHeap[1].mUsed != heapUsed) std::abort();
    return 0;
}

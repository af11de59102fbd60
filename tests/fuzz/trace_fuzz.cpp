// Feeds arbitrary bytes to the input-trace reader, as a file in a private folder and as text. Both ways
// must agree, and a trace accepted must come back row for row when written out and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replay.h"
#include "tests/fuzz/fuzz_tempdir.h"

namespace {
bool Same(const std::vector<SPlatTraceRow>& a, const std::vector<SPlatTraceRow>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].mFrame != b[i].mFrame || !(a[i].mState == b[i].mState)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = std::string(Fuzz_TempDir()) + "/fuzz.trace";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<SPlatTraceRow> rows;
    std::string error;
    const bool parsed = Plat_ParseTrace(text, "fuzz.trace", rows, error);
    if (!parsed && (error.empty() || !rows.empty())) std::abort();  // a refusal says why and keeps nothing

    if (Fuzz_WriteFile(path, data, size)) {
        std::vector<SPlatTraceRow> loaded;
        std::string loadError;
        if (Plat_LoadTrace(path.c_str(), loaded, loadError) != parsed || !Same(rows, loaded)) std::abort();
    }
    if (!parsed) return 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].mFrame <= rows[i - 1].mFrame) std::abort();
    for (const SPlatTraceRow& row : rows) {
        const SPlatTraceState& s = row.mState;
        if (s.mX < -PLAT_TRACE_AXIS_MAX || s.mX > PLAT_TRACE_AXIS_MAX || s.mY < -PLAT_TRACE_AXIS_MAX ||
            s.mY > PLAT_TRACE_AXIS_MAX || (s.mHat != PLAT_HAT_CENTRED && (s.mHat < 0 || s.mHat > PLAT_TRACE_HAT_MAX)))
            std::abort();
    }
    std::vector<SPlatTraceRow> again;
    if (!Plat_ParseTrace(Plat_FormatTrace(rows), "again", again, error) || !Same(rows, again)) std::abort();
    return 0;
}

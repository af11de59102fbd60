// Case-insensitive ASCII comparison: class names, registry keys, file and archive member names.
#include "platform/text.h"

#include <algorithm>
#include <cstddef>

namespace {
// Compares by folding only the bytes A to Z, whatever the locale, and as unsigned values, so bytes
// above 127 sort after all ASCII.
int LowerAscii(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
}
}  // namespace

int Plat_CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = LowerAscii(a[i]), cb = LowerAscii(b[i]);
        if (ca != cb) return ca - cb;
    }
    // When the common part matches, the shorter text sorts first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool Plat_EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Plat_CompareNoCase(a, b) == 0;
}

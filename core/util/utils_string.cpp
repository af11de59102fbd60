// The name CRC-32 and the two string helpers.
#include <array>
#include <cstddef>

#include "core/system/sys.h"
#include "core/util/utils.h"
#include "platform/text.h"

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();
static_assert(CrcTable[1] == 0x77073096u);

}  // namespace

uint32_t Utils_StringCrc(const char* pName) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pName); *p; ++p)
        crc = (crc >> 8) ^ CrcTable[(crc ^ *p) & 0xff];
    return crc;
}

bool Utils_StringEqualNoCase(const char* pA, const char* pB) {
    if (!pA || !pB) return pA == pB;
    return Plat_EqualNoCase(pA, pB);
}

int32_t Utils_CopyString(const char* pSource, char* pDest, int32_t n) {
    int32_t count = 0;
    // A zero-size destination has no room even for the terminator.
    if (n > 0) {
        while (pSource[count] && count < n - 1) {
            pDest[count] = pSource[count];
            ++count;
        }
        pDest[count] = 0;
    }
    Sys_Assert(n > 0 && pSource[count] == 0, "Dest buffer overflow in Utils_CopyString");
    return count;
}

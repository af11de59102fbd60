// Which recorded variants each spoken line has: variants 0 to count - 1 exist.
#include <array>

#include "core/sound/speech.h"

namespace {
constexpr std::array<uint8_t, SPEECH_LINES> VARIANT_COUNTS = {
    10, 13, 16, 16, 16, 13, 8,  13, 16, 4,  1,  1,  1,  16, 16, 2,  16, 13, 1,  1,  16, 16, 16, 11, 1,  1,  1,
    1,  1,  1,  12, 11, 16, 5,  13, 13, 16, 16, 16, 13, 15, 16, 16, 14, 12, 15, 16, 11, 15, 1,  16, 16, 16, 16,
    16, 16, 16, 16, 14, 16, 16, 1,  10, 1,  16, 16, 15, 16, 16, 16, 16, 16, 16, 10, 16, 16, 16, 16, 11};

constexpr auto BuildTable() {
    std::array<std::array<int16_t, SPEECH_VARIANTS>, SPEECH_LINES> t{};
    for (int32_t line = 0; line < SPEECH_LINES; ++line)
        for (int32_t v = 0; v < SPEECH_VARIANTS; ++v)
            t[size_t(line)][size_t(v)] =
                v < VARIANT_COUNTS[size_t(line)] ? int16_t(line * SPEECH_VARIANTS + v) : int16_t(-1);
    return t;
}
constexpr auto TABLE = BuildTable();

}  // namespace

const int16_t SpeechTable[SPEECH_LINES][SPEECH_VARIANTS] = {
#define ROW(l)                                                                                                  \
    {                                                                                                           \
        TABLE[l][0], TABLE[l][1], TABLE[l][2], TABLE[l][3], TABLE[l][4], TABLE[l][5], TABLE[l][6], TABLE[l][7], \
            TABLE[l][8], TABLE[l][9], TABLE[l][10], TABLE[l][11], TABLE[l][12], TABLE[l][13], TABLE[l][14],     \
            TABLE[l][15]                                                                                        \
    }
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),  ROW(9),  ROW(10), ROW(11),
    ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19), ROW(20), ROW(21), ROW(22), ROW(23),
    ROW(24), ROW(25), ROW(26), ROW(27), ROW(28), ROW(29), ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35),
    ROW(36), ROW(37), ROW(38), ROW(39), ROW(40), ROW(41), ROW(42), ROW(43), ROW(44), ROW(45), ROW(46), ROW(47),
    ROW(48), ROW(49), ROW(50), ROW(51), ROW(52), ROW(53), ROW(54), ROW(55), ROW(56), ROW(57), ROW(58), ROW(59),
    ROW(60), ROW(61), ROW(62), ROW(63), ROW(64), ROW(65), ROW(66), ROW(67), ROW(68), ROW(69), ROW(70), ROW(71),
    ROW(72), ROW(73), ROW(74), ROW(75), ROW(76), ROW(77), ROW(78)
#undef ROW
};

uint32_t Speech_VariantCount(int32_t line) {
    return line >= 0 && line < SPEECH_LINES ? VARIANT_COUNTS[size_t(line)] : 0;
}

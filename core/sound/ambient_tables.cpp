// The ambient sequences of the levels that have one, and the fight-music levels.
#include <iterator>

#include "core/sound/ambient.h"

namespace {
// Holds the chains of music pieces for the levels that have one and finds the chain for a level
// id. An A array lists the aliases and the T array of the same suffix gives, index by index, how
// many ticks each lasts; Seq joins the two with their count and restart entry. Ambient_Update asks
// for a sequence first and consults the fight-music list only when there is none. The tables are
// constant, so the pointers handed out stay valid.
constexpr uint32_t A0201[] = {300, 301, 302, 303, 304}, T0201[] = {202, 202, 202, 202, 202};
constexpr uint32_t A0202V0[] = {301, 302}, T0202V0[] = {202, 202};
// With a single entry the step past the end returns to entry 0, so alias 300 is played again each
// time its 202 ticks are over.
constexpr uint32_t A0202V1[] = {300}, T0202V1[] = {202};
constexpr uint32_t A0302[] = {5, 5, 300, 300, 5, 5, 301, 302, 303, 5, 5, 300, 300, 301, 302, 303};
// Durations belong to the level as well as the alias: 300 lasts 230 ticks here but 202 in T0201.
constexpr uint32_t T0302[] = {115, 115, 230, 230, 115, 115, 202, 202, 50, 115, 115, 230, 230, 202, 202, 50};
constexpr uint32_t A0401[] = {300, 301, 302, 303, 304}, T0401[] = {118, 118, 118, 238, 238};
constexpr uint32_t A0501[] = {300, 301, 302}, T0501[] = {108, 108, 108};
constexpr uint32_t A0502[] = {300, 301, 302}, T0502[] = {115, 115, 115};
constexpr uint32_t A0604[] = {300, 301, 302}, T0604[] = {287, 287, 287};
constexpr uint32_t A0701[] = {5, 5, 301, 301, 300, 300, 4, 4, 300, 300};
constexpr uint32_t T0701[] = {158, 158, 158, 158, 158, 158, 161, 161, 158, 158};
constexpr uint32_t A0702[] = {300, 300, 302, 302, 300, 300, 301, 302, 302};
constexpr uint32_t T0702[] = {119, 119, 119, 119, 119, 119, 119, 119, 119};
constexpr uint32_t A0704[] = {300, 300, 301, 301, 302, 302, 301, 301, 302, 302};
constexpr uint32_t T0704[] = {130, 130, 130, 130, 130, 130, 130, 130, 130, 130};
constexpr uint32_t A0705V0[] = {300, 300, 301, 301, 301, 301, 4, 4, 5, 5, 5, 5, 4, 4, 301, 301, 301, 301};
constexpr uint32_t T0705V0[] = {115, 115, 228, 228, 228, 228, 115, 115, 228,
                                228, 228, 228, 115, 115, 228, 228, 228, 228};
// This variant has 10 entries and the other 18. A change at position 12 leaves the position past
// this end, so StepSequence counts the step as ended and goes to entry 0.
constexpr uint32_t A0705V1[] = {304, 304, 304, 304, 303, 302, 303, 302, 4, 4};
constexpr uint32_t T0705V1[] = {228, 228, 228, 228, 228, 228, 228, 228, 115, 115};
constexpr uint32_t A0802[] = {300, 300, 301, 302, 301, 302, 303, 304, 303, 304, 300, 305, 306, 305,
                              306, 305, 306, 305, 306, 303, 304, 305, 306, 305, 306, 305, 306, 301,
                              302, 305, 306, 305, 306, 303, 304, 305, 306, 305, 306, 305, 306};
// The uneven lengths balance out in pairs: 127 + 129 is 256, twice the 128 of alias 300.
constexpr uint32_t T0802[] = {128, 128, 127, 129, 127, 129, 127, 129, 127, 129, 128, 127, 129, 127,
                              129, 127, 129, 127, 129, 127, 129, 127, 129, 127, 129, 127, 129, 127,
                              129, 127, 129, 127, 129, 127, 129, 127, 129, 127, 129, 127, 129};
constexpr uint32_t A0805[] = {300, 301, 302}, T0805[] = {230, 230, 230};
constexpr uint32_t A09[] = {4, 4, 5, 5, 5, 5}, T09[] = {204, 204, 204, 204, 204, 204};
constexpr uint32_t A11[] = {4, 4, 4, 4, 5, 5, 5, 5, 300, 301, 300, 301, 5, 5, 300, 301, 300, 301};
constexpr uint32_t T11[] = {136, 136, 136, 136, 136, 136, 136, 136, 135, 137, 135, 137, 136, 136, 135, 137, 135, 137};
constexpr uint32_t A1302[] = {300, 301, 302, 303, 304, 305, 306}, T1302[] = {194, 188, 171, 179, 180, 188, 186};
constexpr uint32_t A1303[] = {300, 301, 302, 303}, T1303[] = {110, 110, 110, 110};
constexpr uint32_t A1701[] = {300, 301, 300, 301, 304, 305, 304, 305, 302, 303, 306, 307, 306,
                              307, 304, 305, 306, 307, 306, 307, 304, 305, 306, 307, 306, 307};
// Each pair of neighbouring entries adds up to 318 ticks, such as 155 + 163 or 148 + 170, so a
// changed duration needs its partner changed to keep the pair's length.
constexpr uint32_t T1701[] = {155, 163, 155, 163, 159, 159, 159, 159, 156, 162, 148, 170, 148,
                              170, 159, 159, 148, 170, 148, 170, 159, 159, 148, 170, 148, 170};

template <size_t N, size_t M>
constexpr SAmbientSequence Seq(const uint32_t (&aliases)[N], const uint32_t (&ticks)[M], uint32_t restart = 0) {
    // StepSequence reads both arrays at one position but checks it against a single count, so a
    // shorter tick array would be read past its end.
    static_assert(N == M, "one duration per alias");
    return {aliases, ticks, uint32_t(N), restart};
}

// The sequences point at the arrays above without copying them. All restart at entry 0 except
// S1701: after its entry 25 it goes on at entry 3, alias 301 for 163 ticks, which leaves the first
// three entries out of the loop.
constexpr SAmbientSequence S0201 = Seq(A0201, T0201), S0202V0 = Seq(A0202V0, T0202V0), S0202V1 = Seq(A0202V1, T0202V1),
                           S0302 = Seq(A0302, T0302), S0401 = Seq(A0401, T0401), S0501 = Seq(A0501, T0501),
                           S0502 = Seq(A0502, T0502), S0604 = Seq(A0604, T0604), S0701 = Seq(A0701, T0701),
                           S0702 = Seq(A0702, T0702), S0704 = Seq(A0704, T0704), S0705V0 = Seq(A0705V0, T0705V0),
                           S0705V1 = Seq(A0705V1, T0705V1), S0802 = Seq(A0802, T0802), S0805 = Seq(A0805, T0805),
                           S09 = Seq(A09, T09), S11 = Seq(A11, T11), S1302 = Seq(A1302, T1302),
                           S1303 = Seq(A1303, T1303), S1701 = Seq(A1701, T1701, 3);

// Both ids are inclusive; a single level has the same id twice.
struct SLevelSequence {
    int32_t mFirstId, mLastId;
    const SAmbientSequence* mpSequence;
};
// The ranges do not overlap, so their order does not matter. Levels 0x0202 and 0x0705 are absent
// because their sequence depends on the variant.
constexpr SLevelSequence LEVEL_SEQUENCES[] = {
    {0x0201, 0x0201, &S0201}, {0x0302, 0x0302, &S0302}, {0x0401, 0x0401, &S0401}, {0x0501, 0x0501, &S0501},
    {0x0502, 0x0502, &S0502}, {0x0604, 0x0604, &S0604}, {0x0701, 0x0701, &S0701}, {0x0702, 0x0702, &S0702},
    {0x0704, 0x0704, &S0704}, {0x0802, 0x0802, &S0802}, {0x0805, 0x0805, &S0805}, {0x0901, 0x0904, &S09},
    {0x1101, 0x1104, &S11},   {0x1302, 0x1302, &S1302}, {0x1303, 0x1303, &S1303}, {0x1701, 0x1701, &S1701},
};

// None of these ids has a sequence; one added to both tables would play its sequence and never
// reach the fight music.
constexpr int32_t FIGHT_LEVELS[] = {0x0101, 0x0102, 0x0103, 0x0104, 0x0301, 0x0303, 0x0304, 0x0305,
                                    0x0503, 0x0504, 0x0506, 0x0507, 0x0703, 0x0801, 0x0803};
}  // namespace

const SAmbientSequence* Ambient_FindSequence(int32_t levelId, int32_t variant) {
    if (levelId == 0x0202 || levelId == 0x0705) {
        const bool first = levelId == 0x0202;
        if (variant == 0) return first ? &S0202V0 : &S0705V0;
        if (variant == 1) return first ? &S0202V1 : &S0705V1;
        // Another variant gives no sequence, and as neither level is in FIGHT_LEVELS,
        // Ambient_Update then starts no music for it.
        return nullptr;
    }
    // For example, 0x0903 lies within 0x0901 to 0x0904 and gets S09.
    for (const SLevelSequence& s : LEVEL_SEQUENCES)
        if (levelId >= s.mFirstId && levelId <= s.mLastId) return s.mpSequence;
    return nullptr;
}

bool Ambient_IsFightMusicLevel(int32_t levelId) {
    for (int32_t id : FIGHT_LEVELS)
        if (id == levelId) return true;
    return false;
}

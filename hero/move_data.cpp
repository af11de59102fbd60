// The hero's built-in moves: the punch and kick chains with their finishers, web balls and pulls, and the
// forward motion of the attack animations.
#include <array>

#include "hero/move.h"

namespace {
// Holds the constant data that the move engine runs on. A record names its animation, windows,
// button list, striking parts and frame map, and its links name the moves that may follow.
// Move_BuildBuiltIn hands the arrays to Move_BuildTables, which keeps pointers into them and
// writes the link targets and hit part counts back. That is why the moves and links are not const,
// while the byte lists are.
constexpr uint16_t NONE = 0xffff;  // a window that never opens
constexpr uint8_t E = MOVE_LIST_END;

// A single press each, so a link to a move with one of these lists completes on its first matching
// press.
constexpr uint8_t IN_PUNCH[] = {MOVEBTN_PUNCH, E};
constexpr uint8_t IN_KICK[] = {MOVEBTN_KICK, E};
constexpr uint8_t IN_WEB[] = {MOVEBTN_WEB, E};

constexpr uint8_t PARTS_0[] = {10, 8, 9, E};
constexpr uint8_t PARTS_8[] = {5, 3, 4, E};
constexpr uint8_t PARTS_10[] = {5, 3, 4, 10, 8, 9, E};
constexpr uint8_t PARTS_9[] = {5, 3, 4, 0, E};
constexpr uint8_t PARTS_1[] = {14, 12, 13, E};
constexpr uint8_t PARTS_11[] = {17, 15, 16, E};
constexpr uint8_t PARTS_13[] = {17, 15, 16, 14, 12, 13, E};
constexpr uint8_t PARTS_12[] = {17, 15, 16, 0, E};
constexpr uint8_t PARTS_6[] = {10, 5, E};
constexpr uint8_t PARTS_3[] = {5, E};

// Frames 0..n-1, one a move frame.
template <size_t N>
constexpr std::array<uint8_t, N + 1> CountUp() {
    std::array<uint8_t, N + 1> a{};
    for (size_t i = 0; i < N; ++i)
        a[i] = uint8_t(i);
    // N may not exceed 255, since frame 255 would read as the terminator.
    a[N] = E;
    return a;
}
// The opening punch holds frame 7 for two more move frames.
constexpr uint8_t MAP_0[] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, E};
// The pull repeats frame 28 and skips 29.
constexpr uint8_t MAP_3[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 28, 30, 31, E};
// At two ticks a move frame this map lasts 30 ticks, and CountUp<22> lasts 44.
constexpr auto MAP_15 = CountUp<15>();
constexpr auto MAP_17 = CountUp<17>();
constexpr auto MAP_18 = CountUp<18>();
constexpr auto MAP_20 = CountUp<20>();
constexpr auto MAP_21 = CountUp<21>();
constexpr auto MAP_22 = CountUp<22>();

// Target, switch time, start offset, bridge animation, flag. The first link lets a punch queue
// move 8: from tick 20 animation 103 plays, then move 8 starts at its first frame.
SMoveLink LINKS_0[] = {{8, 20, 0, 103, 0}, {12, 20, 0, 117, 0}, {6, 20, 0, 137, 0}};
SMoveLink LINKS_8[] = {{10, 14, 0, 105, 0}, {17, 14, 0, 119, 0}, {3, 14, 0, 155, 0}};
SMoveLink LINKS_1[] = {{9, 20, 0, 114, 0}, {11, 20, 0, 110, 0}, {6, 20, 0, 138, 0}};
SMoveLink LINKS_11[] = {{16, 20, 0, 116, 0}, {13, 20, 0, 112, 0}, {3, 20, 0, 156, 0}};

// The span includes the terminator, which Move_BuildTables demands as the last byte.
template <size_t N>
constexpr std::span<const uint8_t> L(const uint8_t (&a)[N]) {
    return {a, N};
}
template <size_t N>
constexpr std::span<const uint8_t> L(const std::array<uint8_t, N>& a) {
    return {a.data(), N};
}

// Moves 0 and 1 open the chains and 8 and 11 continue them; the rest have no links and end a
// chain. Moves 6 and 3 have a hit window starting at NONE, so they never reach the strike sweep,
// but they still need a part list to be accepted.
SMoveRecord Moves[] = {
    {0, 100, 10, 6, 20, 0, 0, 20, NONE, 0, 60, 3, 0, 0, LINKS_0, L(IN_PUNCH), L(PARTS_0), L(MAP_0)},
    {8, 104, 20, 4, 14, 0, 0, 14, NONE, 0, 90, 5, 0, 0, LINKS_8, L(IN_PUNCH), L(PARTS_8), L(MAP_15)},
    {10, 106, 35, 0, 22, 1, NONE, 0, NONE, 0, 600, 16, 0, 0, {}, L(IN_PUNCH), L(PARTS_10), L(MAP_21)},
    {9, 102, 45, 2, 20, 1, NONE, 0, NONE, 0, 300, 10, 0, 0, {}, L(IN_PUNCH), L(PARTS_9), L(MAP_17)},
    {16, 106, 60, 0, 22, 1, NONE, 0, NONE, 0, 600, 16, 0, 0, {}, L(IN_PUNCH), L(PARTS_10), L(MAP_21)},
    {1, 107, 10, 10, 20, 0, 0, 20, NONE, 0, 80, 4, 0, 0, LINKS_1, L(IN_KICK), L(PARTS_1), L(MAP_20)},
    {11, 111, 20, 0, 20, 0, 0, 20, NONE, 0, 60, 3, 0, 0, LINKS_11, L(IN_KICK), L(PARTS_11), L(MAP_18)},
    {13, 113, 35, 2, 20, 1, NONE, 0, NONE, 0, 600, 16, 0, 0, {}, L(IN_KICK), L(PARTS_13), L(MAP_22)},
    {12, 109, 45, 0, 20, 1, NONE, 0, NONE, 0, 300, 10, 0, 0, {}, L(IN_KICK), L(PARTS_12), L(MAP_20)},
    {17, 113, 60, 2, 20, 1, NONE, 0, NONE, 0, 600, 16, 0, 0, {}, L(IN_KICK), L(PARTS_13), L(MAP_22)},
    {6, 139, 0, NONE, 0, 0, NONE, 0, NONE, 0, 0, 0, 0, 0, {}, L(IN_WEB), L(PARTS_6), L(MAP_15)},
    {3, 148, 0, NONE, 0, 0, NONE, 0, NONE, 0, 0, 0, 0, 0, {}, L(IN_WEB), L(PARTS_3), L(MAP_3)},
};

// Used by move 8, read by move frame: 152 units in all, the most in the middle of the blow.
constexpr uint8_t DIST_104[] = {0, 4, 8, 16, 20, 28, 28, 20, 16, 8, 4, E};
// Animation 112 is the bridge from move 11 to move 13, so these 31 units are covered before the
// finisher starts.
constexpr uint8_t DIST_112[] = {0, 1, 2, 4, 8, 8, 8, E};
constexpr SDistanceDef Distances[] = {{104, L(DIST_104)}, {112, L(DIST_112)}};
}  // namespace

std::span<const SMoveRecord> Move_BuiltInMoves() { return Moves; }
std::span<const SDistanceDef> Move_BuiltInDistances() { return Distances; }

// The arrays have static storage, so they outlive the tables that point into them.
void Move_BuildBuiltIn() { Move_BuildTables(Moves, Distances); }

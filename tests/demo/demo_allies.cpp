// The demo room's Velvix: she drops to the floor ahead of the hero and to his left, out of his way and of
// the middle of the view, walks three nodes turning her head toward a fourth, and waits at the last for a
// signal that never comes.
#include "tests/demo/demo_allies.h"

#include <string>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_writer.h"

namespace {
constexpr int16_t VELVIX_TYPE = 319;
constexpr uint8_t CREATE_AT_LOAD = 1;
constexpr uint32_t VELVIX_SEED = 0x40;  // her model and texture checksums, apart from every other file's
}  // namespace

void Demo_AddAlliesFiles(CPkrWriter& archive) {
    archive.Stored("velvix.psx", Demo_HeroFile(VELVIX_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | VELVIX_SEED, "demo\\velvix.bmp"}}, true);
    archive.Stored("velvix.tex", ByteVec(list.begin(), list.end()));
}

void Demo_AddAlliesNodes(std::vector<TrgNode>& nodes, bool first) {
    if (first) return;
    // SpoolIn and SpoolCodeModule: her model and her module, before the objects are made.
    nodes.push_back(Trg_AutoExec(STrgList().Op(126).S("velvix").Op(189).S("velvix")));
    const auto at = [&](int32_t i) { return int16_t(nodes.size() + 1 + i); };
    const int16_t a = at(0), b = at(1), c = at(2), look = at(3);
    // Delays in ticks (-1: at once): look at the fourth node for 80 frames, walk to a, then to b looking
    // at it again, then to c, and hold there on anim 0 until a signal.
    const int16_t scene[] = {-1, 8, look, 80, -1, 2, a, -1, 8, look, 120, 20, 2, b, -1, 2, c, -1, 15, 0};
    ByteVec data(6, 0);  // her rotation
    for (int16_t w : scene)
        Fix_PutU16(data, uint16_t(w));
    nodes.push_back(Trg_Object(VELVIX_TYPE, {}, {CREATE_AT_LOAD}, {1700, -300, 1000}, data));
    nodes.push_back(Trg_Point({}, {1700, 0, 1300}));
    nodes.push_back(Trg_Point({}, {1400, 0, 1300}));
    nodes.push_back(Trg_Point({}, {1400, 0, 1000}));
    nodes.push_back(Trg_Point({}, {1100, -150, 1000}));
}

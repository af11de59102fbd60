// The demo's tailed-boss level: the demo room with the "vespator" module and model, and the brute's
// effect textures for the shadow quad, loaded at the start. The boss stands at the room's far end, in line
// with the hero's restart point; no civilian is in the level, so it hunts the hero.
#include "tests/demo/demo_vespator.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t VESPATOR_TYPE = 310;
constexpr uint32_t VESPATOR_SEED = 0xB6;  // its checksums apart from every other file's; a blue suit
constexpr uint32_t IMPACT_SEED = 0xB7;    // the tail impact's flat model

// By part number: 1 the thorax (the root), 2 the abdomen the tail grows from, 3 the head, 4 the neck,
// 5-7 and 8-10 the claws, 11-13 and 14-16 the legs down to the feet, 17-23 the model's own tail, which is
// hidden and steers the built tube (17 its root, 20 where its two curves meet, 23 its tip) round the
// boss's left side to its front, and 0 the sting on the tip, whose hooks give the tube its last ring.
// The origin is 100 units above the soles.
const std::vector<SDemoBodyPart> VESPATOR_PARTS = {
    {23, {-260, -40, -120}, {-260, -40, -120}, {-240, -40, -150}, 8, 8},
    {1, {0, 0, 0}, {0, 0, -60}, {0, 0, 60}, 50, 40},
    {1, {0, 0, 60}, {0, 0, 60}, {0, 10, 120}, 40, 35},
    {4, {0, -20, -90}, {0, -20, -90}, {0, -30, -130}, 28, 28},
    {1, {0, -10, -60}, {0, -10, -60}, {0, -20, -90}, 18, 18},
    {1, {-50, -10, -40}, {-50, -10, -40}, {-90, 0, -90}, 14, 14},
    {5, {-90, 0, -90}, {-90, 0, -90}, {-70, 0, -150}, 12, 12},
    {6, {-70, 0, -150}, {-70, 0, -150}, {-40, 0, -180}, 16, 10},
    {1, {50, -10, -40}, {50, -10, -40}, {90, 0, -90}, 14, 14},
    {8, {90, 0, -90}, {90, 0, -90}, {70, 0, -150}, 12, 12},
    {9, {70, 0, -150}, {70, 0, -150}, {40, 0, -180}, 16, 10},
    {1, {-40, 30, 10}, {-40, 30, 10}, {-90, 60, 20}, 12, 12},
    {11, {-90, 60, 20}, {-90, 60, 20}, {-100, 95, 20}, 10, 10},
    {12, {-100, 95, 20}, {-100, 95, 20}, {-110, 100, 30}, 10, 10},
    {1, {40, 30, 10}, {40, 30, 10}, {90, 60, 20}, 12, 12},
    {14, {90, 60, 20}, {90, 60, 20}, {100, 95, 20}, 10, 10},
    {15, {100, 95, 20}, {100, 95, 20}, {110, 100, 30}, 10, 10},
    {2, {0, 10, 120}, {0, 10, 120}, {0, 10, 125}, 4, 4},
    {17, {-80, 30, 200}, {-80, 30, 200}, {-80, 30, 205}, 4, 4},
    {18, {-180, 40, 220}, {-180, 40, 220}, {-180, 40, 225}, 4, 4},
    {19, {-260, 30, 160}, {-260, 30, 160}, {-260, 30, 165}, 4, 4},
    {20, {-300, 10, 60}, {-300, 10, 60}, {-300, 10, 65}, 4, 4},
    {21, {-300, -20, -40}, {-300, -20, -40}, {-300, -20, -35}, 4, 4},
    {22, {-260, -40, -120}, {-260, -40, -120}, {-260, -40, -115}, 4, 4},
};

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

ByteVec VespatorLevelFile() {
    CScriptAsm boss("0 0 0");  // the rotation, then the baddy script
    boss.Words("C_END");
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(142)
                         .S("demoanim")  // SetObjFile
                         .Op(126)
                         .S("vespator")  // SpoolIn
                         .Op(126)
                         .S("vsimpact")  // SpoolIn: the tail impact's flash
                         .Op(126)
                         .S("brontfx")  // SpoolIn: the shadow's texture
                         .Op(189)
                         .S("vespator")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(VESPATOR_TYPE, {}, {1, 2}, {0, 0, -1200}, Bytes(boss)),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddVespatorFiles(CPkrWriter& archive) {
    // Animations 0-29, 30 frames each: the wall smash (25) reaches its frame 28 and the long leap (4) its 28.
    archive.Stored("vespator.psx", Demo_BodyFile(VESPATOR_PARTS, std::vector<uint32_t>(30, 30), VESPATOR_SEED));
    // The suit texture is also the tail's: the tube looks it up by name.
    const std::string list = Psx_WriteTexList({{0xD1000000u | VESPATOR_SEED, "demo\\new_vspt_tail"}}, true);
    archive.Stored("vespator.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("vsimpact.psx", Demo_PropFile(IMPACT_SEED));
    archive.Stored(std::string(DEMO_VESPATOR_LEVEL) + ".trg", VespatorLevelFile());
}

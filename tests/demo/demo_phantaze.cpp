// The demo's level of the illusionist: the demo room with the "phantaze" module and his models loaded at
// the start. The giant stands by the room's left wall facing the hero's restart point; his node links to
// the script points of a first-phase spot (id 1), of the three second-phase spots (ids 9-11) and of the
// end (id 12).
#include "tests/demo/demo_phantaze.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t PHANTAZE_TYPE = 311;
constexpr uint32_t PHANTAZE_SEED = 0x93, SPOT_SEED = 0x94, EYES_SEED = 0x95;  // apart from every other file's
constexpr uint16_t FIRST_POINT = 3;  // the script points follow the boss's node

// By part number: 0 hips, 1 the trunk up to the shoulders (the spots, the eyes and the bowl ride on it),
// 2 the head, 3-5 the left arm down to the hand that grabs, 6-8 the right arm, 9-11 the shoulder pads and
// the belt, 12-14 and 15-17 the legs down to the feet that stomp. World units, y down, facing -z.
const std::vector<SDemoBodyPart> PHANTAZE_TABLE = {
    {0, {0, -500, 0}, {0, -440, 0}, {0, -560, 0}, 100, 60},
    {0, {0, -560, 0}, {0, -560, 0}, {0, -960, 0}, 120, 70},
    {1, {0, -960, 0}, {0, -960, 0}, {0, -1110, 0}, 60, 60},
    {1, {-150, -920, 0}, {-150, -920, 0}, {-150, -680, 0}, 35, 35},
    {3, {-150, -680, 0}, {-150, -680, 0}, {-150, -460, -80}, 30, 30},
    {4, {-150, -460, -80}, {-150, -460, -80}, {-150, -380, -120}, 40, 40},
    {1, {150, -920, 0}, {150, -920, 0}, {150, -680, 0}, 35, 35},
    {6, {150, -680, 0}, {150, -680, 0}, {150, -460, -80}, 30, 30},
    {7, {150, -460, -80}, {150, -460, -80}, {150, -380, -120}, 40, 40},
    {1, {-150, -940, 0}, {-120, -950, 0}, {-180, -950, 0}, 40, 50},
    {1, {150, -940, 0}, {120, -950, 0}, {180, -950, 0}, 40, 50},
    {0, {0, -500, 0}, {-110, -500, 0}, {110, -500, 0}, 20, 65},
    {0, {-70, -500, 0}, {-70, -500, 0}, {-70, -260, 0}, 45, 45},
    {12, {-70, -260, 0}, {-70, -260, 0}, {-70, -40, 0}, 40, 40},
    {13, {-70, -40, 0}, {-70, -40, -20}, {-70, 0, -60}, 45, 60},
    {0, {70, -500, 0}, {70, -500, 0}, {70, -260, 0}, 45, 45},
    {15, {70, -260, 0}, {70, -260, 0}, {70, -40, 0}, 40, 40},
    {16, {70, -40, 0}, {70, -40, -20}, {70, 0, -60}, 45, 60},
};

// A spot: parts 0-3 one small box each about its centre (the hurt looks hide and show parts 1-3).
std::vector<SDemoBodyPart> SpotParts(uint32_t count) {
    std::vector<SDemoBodyPart> parts;
    for (uint32_t i = 0; i < count; ++i)
        parts.push_back({0, {0, 0, 0}, {0, -20, 0}, {0, 20, 0}, 20, 20});
    return parts;
}

ByteVec BossLevelFile() {
    STrgFile f;
    const uint16_t p = FIRST_POINT;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(142)
                         .S("demoanim")  // SetObjFile
                         .Op(126)
                         .S("phantaze")  // SpoolIn
                         .Op(126)
                         .S("softspot")  // SpoolIn
                         .Op(126)
                         .S("softeyes")  // SpoolIn
                         .Op(189)
                         .S("phantaze")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(PHANTAZE_TYPE, {p, uint16_t(p + 1), uint16_t(p + 2), uint16_t(p + 3), uint16_t(p + 4)}, {1, 2},
                   {-1100, 0, -1000}, {0, 0, 0, 0, 0, 0}),
        Trg_IdScriptPoint(1, {}, {0, 0, 0}),
        Trg_IdScriptPoint(9, {}, {0, 0, 0}),
        Trg_IdScriptPoint(10, {}, {0, 0, 0}),
        Trg_IdScriptPoint(11, {}, {0, 0, 0}),
        Trg_IdScriptPoint(12, {}, {0, 0, 0}),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddPhantazeFiles(CPkrWriter& archive) {
    archive.Stored("phantaze.psx", Demo_BodyFile(PHANTAZE_TABLE, std::vector<uint32_t>(23, 80), PHANTAZE_SEED));
    archive.Stored("softspot.psx", Demo_BodyFile(SpotParts(4), {2}, SPOT_SEED));
    archive.Stored("softeyes.psx", Demo_BodyFile(SpotParts(1), {2}, EYES_SEED));
    for (auto [name, seed] : {std::pair{"phantaze", PHANTAZE_SEED}, {"softspot", SPOT_SEED}, {"softeyes", EYES_SEED}}) {
        const std::string list = Psx_WriteTexList({{0xD1000000u | seed, std::string("demo\\") + name + ".bmp"}}, true);
        archive.Stored(std::string(name) + ".tex", ByteVec(list.begin(), list.end()));
    }
    archive.Stored(std::string(DEMO_PHANTAZE_LEVEL) + ".trg", BossLevelFile());
}

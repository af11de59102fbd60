// The demo's escort level: the demo room with the "orvil" and "vespator" modules and their models loaded at
// the start. He stands to the hero's left, a crate (a manipulable object) stands ahead of the hero, and his
// one route node, a hiding node, lies in front of the crate and links to it: he walks there and crouches
// behind it. The tailed boss is placed after him, so that it registers with the HUD's boss bar after him
// and the bar shows his escort bar beside its own; it stands out beyond the room's far wall, where it finds
// no floor and so keeps to its start state, out of his way.
#include "tests/demo/demo_hostage.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t ORVIL_TYPE = 316, MANIPOB_TYPE = 401, VESPATOR_TYPE = 310;
constexpr uint32_t GRIMSBY_SEED = 0x95;  // its checksums apart from every other file's; a brown suit
constexpr uint32_t ANIMS = 26, ANIM_FRAMES = 10;

// By part number: 0 hips, 1 chest, 2 neck, 3 head, 4-5-6 and 7-8-9 the arms down to the hands, 10-11-12
// and 13-14-15 the legs down to the feet. The origin is 100 units above the soles, his foot offset.
const std::vector<SDemoBodyPart> GRIMSBY_PARTS = {
    {0, {0, 0, 0}, {0, -10, 0}, {0, 15, 0}, 26, 16},          // 0 hips
    {0, {0, -10, 0}, {0, -10, 0}, {0, -70, 0}, 28, 16},       // 1 chest
    {1, {0, -70, 0}, {0, -70, 0}, {0, -80, 0}, 6, 6},         // 2 neck
    {2, {0, -80, 0}, {0, -80, 0}, {0, -110, 0}, 13, 13},      // 3 head
    {1, {32, -65, 0}, {32, -65, 0}, {36, -35, 0}, 7, 7},      // 4 right upper arm
    {4, {36, -35, 0}, {36, -35, 0}, {38, -8, 0}, 6, 6},       // 5 right forearm
    {5, {38, -8, 0}, {38, -8, 0}, {38, 2, 0}, 5, 5},          // 6 right hand
    {1, {-32, -65, 0}, {-32, -65, 0}, {-36, -35, 0}, 7, 7},   // 7 left upper arm
    {7, {-36, -35, 0}, {-36, -35, 0}, {-38, -8, 0}, 6, 6},    // 8 left forearm
    {8, {-38, -8, 0}, {-38, -8, 0}, {-38, 2, 0}, 5, 5},       // 9 left hand
    {0, {14, 15, 0}, {14, 15, 0}, {14, 55, 0}, 9, 9},         // 10 right thigh
    {10, {14, 55, 0}, {14, 55, 0}, {14, 92, 0}, 8, 8},        // 11 right shin
    {11, {14, 92, 0}, {14, 92, 5}, {14, 100, -15}, 8, 5},     // 12 right foot
    {0, {-14, 15, 0}, {-14, 15, 0}, {-14, 55, 0}, 9, 9},      // 13 left thigh
    {13, {-14, 55, 0}, {-14, 55, 0}, {-14, 92, 0}, 8, 8},     // 14 left shin
    {14, {-14, 92, 0}, {-14, 92, 5}, {-14, 100, -15}, 8, 5},  // 15 left foot
};

ByteVec HostageLevelFile() {
    ByteVec civilian;
    for (int i = 0; i < 3; ++i)
        Fix_PutU16(civilian, 0);
    const CScriptAsm script("C_END");
    const auto end = script.Data();
    civilian.insert(civilian.end(), end.begin(), end.end());
    CScriptAsm bossScript("0 0 0");  // the rotation, then the baddy script
    bossScript.Words("C_END");
    const auto bossData = bossScript.Data();
    const ByteVec boss(bossData.begin(), bossData.end());
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(142)
                         .S("demoanim")  // SetObjFile: the crate's box model
                         .Op(126)
                         .S("grimsby")  // SpoolIn
                         .Op(126)
                         .S("vespator")  // SpoolIn
                         .Op(189)
                         .S("orvil")  // SpoolCodeModule
                         .Op(189)
                         .S("vespator")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        // 2: the crate he hides behind.
        Trg_Object(MANIPOB_TYPE, {}, {1, 2}, {DEMO_HIDING_X + 150, 0, DEMO_HIDING_Z},
                   Trg_ObjectWords({0xA0000001u, 0})),
        // 3: he stands off to the side; his node's one link leads to the hiding node.
        Trg_Object(ORVIL_TYPE, {DEMO_HIDING_NODE}, {1, 2}, {300, -100, 600}, civilian),
        // 4: the hiding node (kind 2), whose object link is the crate.
        Trg_IdScriptPoint(2, {DEMO_HIDING_CRATE}, {DEMO_HIDING_X, -100, DEMO_HIDING_Z}),
        // 5: the tailed boss, beyond the far wall: no floor lies within reach of its probe there.
        Trg_Object(VESPATOR_TYPE, {}, {1, 2}, {DEMO_ESCORT_BOSS_X, -100, DEMO_ESCORT_BOSS_Z}, boss),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddHostageFiles(CPkrWriter& archive) {
    archive.Stored("grimsby.psx",
                   Demo_BodyFile(GRIMSBY_PARTS, std::vector<uint32_t>(ANIMS, ANIM_FRAMES), GRIMSBY_SEED));
    // His suit is also his portrait on the escort bar, which the HUD looks up by the name "orvil".
    const std::string list = Psx_WriteTexList(
        {{0xD1000000u | GRIMSBY_SEED, "demo\\grimsby.bmp"}, {0xD1000000u | GRIMSBY_SEED, "demo\\orvil"}}, true);
    archive.Stored("grimsby.tex", ByteVec(list.begin(), list.end()));
    archive.Stored(std::string(DEMO_HOSTAGE_LEVEL) + ".trg", HostageLevelFile());
}

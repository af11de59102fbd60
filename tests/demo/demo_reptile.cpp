// The demo's reptile-men level: the demo room with the "gekman" module, the reptile man's model and the
// glob's object file loaded at the start. Three reptile men stand about the hero's restart point, facing
// him; a climb point on the left wall gives the pack a place to leap to.
#include "tests/demo/demo_reptile.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t GEKMAN_TYPE = 317;
constexpr uint32_t GEKMAN_SEED = 0x93;  // its checksums apart from every other file's; a green suit
constexpr uint32_t GLOB_SEED = 0x94;
constexpr uint32_t GLOB_MODEL = 0x3c245dc1u;
constexpr uint16_t CLIMB_POINT_WORD = 0x470a;
constexpr uint16_t CLIMB_TOP_NODE = 6;  // the point up the wall the climb point links to

// By part number, on the reptile man's hierarchy: 0 hips, 2 belly, 1 chest, 10 head (the mouth's hook),
// 9 its crest, 7-6-8 and 4-3-5 the arms down to the claws, 16-15-17-18 and 12-11-13-14 the legs down to
// the feet. The origin is 100 units above the soles, the reptile man's foot offset.
const std::vector<SDemoBodyPart> GEKMAN_TABLE = {
    {0, {0, 0, 0}, {0, -10, 0}, {0, 20, 0}, 30, 20},               // 0 hips
    {2, {0, -50, 0}, {0, -50, 0}, {0, -100, 0}, 35, 22},           // 1 chest
    {0, {0, -10, 0}, {0, -10, 0}, {0, -50, 0}, 28, 20},            // 2 belly
    {4, {50, -60, 0}, {50, -60, 0}, {50, -25, -10}, 8, 8},         // 3 right forearm
    {1, {35, -95, 0}, {35, -95, 0}, {50, -60, 0}, 9, 9},           // 4 right upper arm
    {3, {50, -25, -10}, {50, -25, -10}, {50, -10, -25}, 9, 9},     // 5 right claw
    {7, {-50, -60, 0}, {-50, -60, 0}, {-50, -25, -10}, 8, 8},      // 6 left forearm
    {1, {-35, -95, 0}, {-35, -95, 0}, {-50, -60, 0}, 9, 9},        // 7 left upper arm
    {6, {-50, -25, -10}, {-50, -25, -10}, {-50, -10, -25}, 9, 9},  // 8 left claw
    {10, {0, -140, -20}, {0, -140, -10}, {0, -150, 15}, 4, 10},    // 9 crest
    {1, {0, -100, 0}, {0, -105, -5}, {0, -140, -35}, 16, 18},      // 10 head
    {12, {22, 50, 0}, {22, 50, 0}, {22, 85, 5}, 9, 9},             // 11 right shin
    {0, {20, 15, 0}, {20, 15, 0}, {22, 50, 0}, 11, 11},            // 12 right thigh
    {11, {22, 85, 5}, {22, 85, 5}, {22, 95, 0}, 7, 7},             // 13 right ankle
    {13, {22, 95, 0}, {22, 95, 5}, {22, 100, -20}, 10, 6},         // 14 right foot
    {16, {-22, 50, 0}, {-22, 50, 0}, {-22, 85, 5}, 9, 9},          // 15 left shin
    {0, {-20, 15, 0}, {-20, 15, 0}, {-22, 50, 0}, 11, 11},         // 16 left thigh
    {15, {-22, 85, 5}, {-22, 85, 5}, {-22, 95, 0}, 7, 7},          // 17 left ankle
    {17, {-22, 95, 0}, {-22, 95, 5}, {-22, 100, -20}, 10, 6},      // 18 left foot
};

// Animations 0-39 holding the stance: the leap's (11) long enough for its flight, the throw's (10) past
// the frame the glob leaves.
std::vector<uint32_t> GekmanAnimFrames() {
    std::vector<uint32_t> frames(40, 30);
    frames[11] = 40;
    return frames;
}

// "gekglob", the level's object file: the glob, a small box about its origin, under the glob's model
// checksum in place of the one the body writer derives from the seed.
ByteVec GlobFile() {
    ByteVec file = Demo_BodyFile({{0, {0, 0, 0}, {0, -12, 0}, {0, 12, 0}, 12, 12}}, {1}, GLOB_SEED);
    const uint32_t from = 0xD0000000u | GLOB_SEED;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if ((file[i] | file[i + 1] << 8 | file[i + 2] << 16 | uint32_t(file[i + 3]) << 24) == from)
            for (int b = 0; b < 4; ++b)
                file[i + size_t(b)] = uint8_t(GLOB_MODEL >> (8 * b));
    return file;
}

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// A script point: three words after its position, then its script.
TrgNode ScriptPoint(const TrgLinks& links, TrgPos pos, const std::string& script) {
    return [=](ByteVec& f) {
        Trg_Point(links, pos, 1000)(f);
        for (int i = 0; i < 3; ++i)
            Fix_PutU16(f, 0);
        const ByteVec words = Bytes(CScriptAsm(script));
        f.insert(f.end(), words.begin(), words.end());
    };
}

ByteVec ReptileLevelFile() {
    // Each faces the hero's restart point: a 12-bit yaw, 0 facing -z.
    auto member = [](int16_t x, int16_t z) {
        const int32_t yaw = int32_t(std::lround(std::atan2(double(x), double(z)) * 2048 / std::numbers::pi)) & 0xFFF;
        CScriptAsm script("0 " + std::to_string(yaw) + " 0");
        script.Words("V_HEALTH 100 C_END");
        return Trg_Object(GEKMAN_TYPE, {}, {1, 2}, {x, 0, z}, Bytes(script));
    };
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(126)
                         .S("gekglob")  // SpoolIn
                         .Op(142)
                         .S("gekglob")  // SetObjFile: the glob's model
                         .Op(126)
                         .S("gekman2")  // SpoolIn: this level's reptile men wear the second model
                         .Op(189)
                         .S("gekman")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        member(-900, 600),
        member(900, 700),
        // In the far corner, farther from the hero than the climb point on the wall beside it.
        member(-1750, -1750),
        // The climb point a reptile man leaps to, by the left wall; its link leads up the wall, whose
        // point asks for the climb (0x4708, the request 0x20).
        ScriptPoint({CLIMB_TOP_NODE}, {-1950, -300, -500}, std::to_string(CLIMB_POINT_WORD) + " C_END"),
        ScriptPoint({}, {-1990, -400, -500}, "0x4708 C_END"),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddReptileFiles(CPkrWriter& archive) {
    ByteVec model = Demo_BodyFile(GEKMAN_TABLE, GekmanAnimFrames(), GEKMAN_SEED);
    archive.Stored("gekman2.psx", model);
    const std::string list = Psx_WriteTexList({{0xD1000000u | GEKMAN_SEED, "demo\\gekman.bmp"}}, true);
    archive.Stored("gekman2.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("gekglob.psx", GlobFile());
    const std::string glob = Psx_WriteTexList({{0xD1000000u | GLOB_SEED, "demo\\glob.bmp"}}, true);
    archive.Stored("gekglob.tex", ByteVec(glob.begin(), glob.end()));
    archive.Stored(std::string(DEMO_REPTILE_LEVEL) + ".trg", ReptileLevelFile());
}

// The demo's level of the armoured scientist: the demo room with the "superkru" module, his model and his
// object file loaded at the start. He flies and walks a loop of four script points in front of the hero's
// restart point, two in the air and two on the ground; the points' links carry an event of every kind, in
// both modes, and its pulses go to two plain points.
#include "tests/demo/demo_superkru.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t SUPERKRU_TYPE = 309;
constexpr uint32_t SUPERKRU_SEED = 0x58;  // his checksums apart from every other file's
constexpr uint32_t CLAW_MODEL = 0xcab96557u;
constexpr uint32_t TEXTURES = 0xB5800000u;
constexpr int32_t PARTS = 45;
constexpr int32_t ARM_FIRST_PART[4] = {17, 31, 24, 38};
constexpr int16_t AIR = 1, GROUND = 2, AIR_TOO = 3;

// By part number: 0 the body, 1 the head, 2-16 small plates inside the body but 3, 6, 16 and 13, which
// stand out at his four corners and size his shadow; then the arms' seven control parts each (17-23,
// 31-37, 24-30, 38-44), hidden, the points the ribbons bend through.
std::vector<SDemoBodyPart> SuperKruParts() {
    std::vector<SDemoBodyPart> parts(PARTS);
    parts[0] = {0, {0, 0, 0}, {0, -70, 0}, {0, 50, 0}, 45, 30};
    parts[1] = {0, {0, -70, 0}, {0, -70, 0}, {0, -120, 0}, 25, 25};
    for (int32_t p = 2; p < 17; ++p)
        parts[size_t(p)] = {0, {0, 0, 0}, {0, -10, 0}, {0, 10, 0}, 5, 5};
    const std::array<std::array<double, 3>, 4> corners = {{{-130, 40, -90}, {130, 40, -90}, {130, 40, 110}, {-130, 40, 110}}};
    const int32_t cornerParts[4] = {3, 6, 16, 13};
    for (int32_t i = 0; i < 4; ++i) {
        const auto& c = corners[size_t(i)];
        parts[size_t(cornerParts[i])] = {0, c, c, {c[0], c[1] + 6, c[2]}, 4, 4};
    }
    static constexpr double REACH[7][3] = {{30, -20, 15},  {80, -50, 40},  {150, -40, 70}, {200, 0, 90},
                                           {240, 40, 110}, {280, 60, 120}, {310, 70, 130}};
    static constexpr double SIDE[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int32_t arm = 0; arm < 4; ++arm)
        for (int32_t i = 0; i < 7; ++i) {
            const double y = arm < 2 ? -REACH[i][1] - REACH[i][0] / 2 : REACH[i][1];
            const std::array<double, 3> at = {REACH[i][0] * SIDE[arm][0], y, REACH[i][2] * SIDE[arm][1]};
            parts[size_t(ARM_FIRST_PART[arm] + i)] = {0, at, at, {at[0], at[1] + 4, at[2]}, 2, 2};
        }
    return parts;
}

// A 16 x 16 texture of one 5-5-5 colour (red in the low bits), palette entry 1 on every texel.
void AddPlainTexture(SPsxFile& f, uint32_t checksum, uint32_t palette, uint16_t colour) {
    SPsxPalette pal{palette, std::vector<uint16_t>(16, uint16_t(0x8000 | colour))};
    f.palettes16.push_back(pal);
    SPsxTextureRecord r{0, 16, pal.id, uint32_t(f.textures.size()), 16, 16, ByteVec(128, 0x11)};
    f.textures.push_back(checksum);
    f.records.push_back(r);
}

constexpr uint16_t Rgb5(uint16_t r, uint16_t g, uint16_t b) { return uint16_t(r | g << 5 | b << 10); }

// The object file's textures by name: the ribbons', the goo's and the chase gauge's.
struct SNamedTexture {
    const char* mpName;
    uint16_t mColour;
};
constexpr SNamedTexture NAMED[] = {
    {"doc_arms2", Rgb5(0, 31, 0)},           {"thrakul_bit01_32", Rgb5(31, 31, 0)},
    {"thrakul_bit03_32", Rgb5(31, 31, 0)},   {"thrakul_bit04_32", Rgb5(31, 31, 0)},
    {"VraskChase_Bar_04", Rgb5(0, 0, 31)},   {"VraskChase_Bar_03", Rgb5(16, 16, 16)},
    {"VraskChase_Bar_LeftEnd", Rgb5(31, 31, 31)}, {"VraskChase_Bar_RightEnd", Rgb5(31, 31, 31)},
    {"vantor_chase", Rgb5(31, 0, 0)},        {"SuperKr", Rgb5(31, 31, 0)},
    {"CoreTemp_01", Rgb5(0, 31, 31)},
};
constexpr uint32_t NAMED_COUNT = sizeof(NAMED) / sizeof(NAMED[0]);

// "kruarms", the level's object file: the claw model, red, and the named textures.
ByteVec ArmsFile() {
    SPsxFile f;
    SPsxModel claw;
    const int16_t h = 12;
    for (int i = 0; i < 4; ++i)
        claw.vertices.push_back({int16_t(i & 1 ? h : -h), int16_t(i & 2 ? h : -h), 0, 0});
    claw.normals.assign(4, SPsxVertex{0, 0, -4096, 0});
    SPsxFace face;
    face.flags = 0x3;
    face.v = {0, 1, 2, 3};
    face.colour = 0x808080;
    face.texture = 0;
    face.uv = {0, 0, 15, 0, 0, 15, 15, 15};
    claw.faces.push_back(face);
    claw.flags |= 0x08;
    claw.word24 = -1;
    claw.word26 = -1;
    claw.bounds.fill(uint32_t(uint16_t(-h)) << 16 | uint16_t(h));
    claw.radius = 17 << 12;
    f.models = {Psx_WriteModel(claw)};
    f.modelChecksums = {CLAW_MODEL};
    AddPlainTexture(f, TEXTURES, 0x4B520000u, Rgb5(31, 0, 0));
    for (uint32_t i = 0; i < NAMED_COUNT; ++i)
        AddPlainTexture(f, TEXTURES + 1 + i, 0x4B520001u + i, NAMED[i].mColour);
    // The effects' shadow group, for this level alone: his shadow (and the hero's) show on the floor.
    const uint32_t shadow = uint32_t(f.textures.size());
    AddPlainTexture(f, TEXTURES + 1 + NAMED_COUNT, 0x4B520001u + NAMED_COUNT, Rgb5(31, 31, 31));
    f.chunks = {{69, Psx_WriteTexAnimChunk({SPsxTexAnim{"SHADOW  ", {SPsxAnimFrame{0, 0, 16, 16, shadow}}}})}};
    return Psx_WriteFile(f);
}

ByteVec SuperKruLevelFile() {
    // His rotation, then an entrance of nothing but its end.
    CScriptAsm boss;
    boss.Word(0).Word(0).Word(0);
    for (uint16_t w : {0xFFFF, 255})
        boss.Word(w);
    const auto d = boss.Data();
    const ByteVec data(d.begin(), d.end());
    // Nodes: 0 the start-up list, 1 the restart point, 2 the boss, 3-6 the path, 7-14 its events, 15 and 16
    // the points the pulse and the punish nodes pulse.
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(126)
                         .S("kruarms")  // SpoolIn
                         .Op(142)
                         .S("kruarms")  // SetObjFile: the claws come from it
                         .Op(126)
                         .S("superkru")  // SpoolIn
                         .Op(189)
                         .S("superkru")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {-900, -190, -150}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(SUPERKRU_TYPE, {3}, {1, 2}, {0, -400, 0}, data),
        // In the air the events of the chase's values, the punish and the pulse; on the ground the same
        // kinds with other values, and a flinch in each mode.
        Trg_IdScriptPoint(AIR, {7, 8, 9, 10, 11, 12, 4}, {-350, -450, -500}),            // 3
        Trg_IdScriptPoint(GROUND, {13, 7, 14, 9, 10, 11, 12, 5}, {350, -200, -500}),     // 4
        Trg_IdScriptPoint(AIR_TOO, {13, 8, 6}, {350, -450, 200}),                        // 5
        Trg_IdScriptPoint(GROUND, {13, 3}, {-350, -200, 200}),                           // 6
        Trg_IdScriptPoint(8, {}, {0, 0, 0}, 700),                                        // 7 chase distance
        Trg_IdScriptPoint(0x10, {}, {0, 0, 0}, 12),                                      // 8 speed
        Trg_IdScriptPoint(0x20, {}, {0, 0, 0}, 4096),                                    // 9 core temperature
        Trg_IdScriptPoint(0x200, {}, {0, 0, 0}),                                         // 10 nothing
        Trg_IdScriptPoint(0x100, {DEMO_SUPERKRU_PUNISHED}, {0, 0, 0}),                   // 11 punish
        Trg_IdScriptPoint(4, {DEMO_SUPERKRU_PULSED}, {0, 0, 0}),                         // 12 pulse
        Trg_IdScriptPoint(0x40, {}, {0, -300, 0}),                                       // 13 flinch
        Trg_IdScriptPoint(0x10, {}, {0, 0, 0}, 20),                                      // 14 speed
        Trg_Point({}, {0, 0, 0}),                                                        // 15
        Trg_Point({}, {0, 0, 0}),                                                        // 16
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddSuperKruFiles(CPkrWriter& archive) {
    archive.Stored("superkru.psx", Demo_BodyFile(SuperKruParts(), std::vector<uint32_t>(18, 30), SUPERKRU_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | SUPERKRU_SEED, "demo\\kru_body.bmp"}}, true);
    archive.Stored("superkru.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("kruarms.psx", ArmsFile());
    std::vector<std::pair<uint32_t, std::string>> names = {{TEXTURES, "demo\\kruclaw.bmp"},
                                                           {TEXTURES + 1 + NAMED_COUNT, "demo\\krushadow.bmp"}};
    for (uint32_t i = 0; i < NAMED_COUNT; ++i)
        names.push_back({TEXTURES + 1 + i, NAMED[i].mpName});
    const std::string arms = Psx_WriteTexList(names, true);
    archive.Stored("kruarms.tex", ByteVec(arms.begin(), arms.end()));
    archive.Stored(std::string(DEMO_SUPERKRU_LEVEL) + ".trg", SuperKruLevelFile());
}

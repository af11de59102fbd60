// The demo's level of the tentacled scientist: the demo room with the "dockru" module, his model and the
// object file of his claws loaded at the start. He hovers at the room's far end, in line with the hero's
// restart point and out of his arms' reach of it; four switches stand in the room, up. His node holds his
// entrance list and links to a command point whose list ends the level; a lever node at the origin is the
// one his death pulses.
#include "tests/demo/demo_dockru.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t DOCKRU_TYPE = 308;
constexpr int16_t SWITCH_TYPE = 407;
constexpr int16_t LEVER_TYPE = 403;      // nothing is created: the origin node only answers the death's pulse
constexpr uint32_t DOCKRU_SEED = 0x57;   // his checksums apart from every other file's
constexpr uint32_t CLAW_MODEL = 0xcab96557u;
constexpr uint32_t CLAW_TEXTURE = 0xB5700000u;
constexpr uint32_t ARMS_TEXTURE = 0xB5700001u;
constexpr uint32_t SWITCH_UP_PART = 0xE0000005u;  // the demo room's switch parts
constexpr uint32_t SWITCH_DOWN_PART = 0xE0000006u;
constexpr uint16_t END_NODE = 3;  // the command point's node
constexpr int32_t PARTS = 46;
constexpr int32_t ARM_FIRST_PART[4] = {18, 32, 25, 39};

// By part number: 0 the body, 1 the head, 2-17 small plates inside the body, then the arms' seven control
// parts each (18-24, 32-38, 25-31, 39-45), hidden: their joints are the points the ribbons bend through,
// from the shoulder out and down to the floor, 100 units under the origin. Arm 0 reaches out to the left
// front, 1 to the right front, 2 to the left back, 3 to the right back.
std::vector<SDemoBodyPart> DocKruParts() {
    std::vector<SDemoBodyPart> parts(PARTS);
    parts[0] = {0, {0, 0, 0}, {0, -60, 0}, {0, 40, 0}, 35, 25};
    parts[1] = {0, {0, -60, 0}, {0, -100, 0}, {0, -60, 0}, 22, 22};
    for (int32_t p = 2; p < 18; ++p)
        parts[size_t(p)] = {0, {0, 0, 0}, {0, -10, 0}, {0, 10, 0}, 5, 5};
    static constexpr double REACH[7][3] = {{30, -30, 15},   {90, -80, 40},  {170, -60, 70}, {220, 0, 90},
                                           {260, 50, 110}, {300, 80, 120}, {340, 90, 130}};
    static constexpr double SIDE[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int32_t arm = 0; arm < 4; ++arm)
        for (int32_t i = 0; i < 7; ++i) {
            // The front arms are raised, the back ones reach down to the floor.
            const double y = arm < 2 ? -REACH[i][1] - 2 * REACH[i][0] / 3 : REACH[i][1];
            const std::array<double, 3> at = {REACH[i][0] * SIDE[arm][0], y, REACH[i][2] * SIDE[arm][1]};
            parts[size_t(ARM_FIRST_PART[arm] + i)] = {0, at, at, {at[0], at[1] + 4, at[2]}, 2, 2};
        }
    return parts;
}

SPsxVertex V(double x, double y, double z) {
    return {int16_t(std::lround(x)), int16_t(std::lround(y)), int16_t(std::lround(z)), 0};
}

// The claw: a cube of half a side about its origin, seen from outside, with the file's texture 0 on
// every face. A quad's strip (0, 1, 2) must turn so that (v1 - v0) x (v2 - v0) points into the cube.
SPsxModel ClawModel(double half) {
    SPsxModel m;
    auto corner = [&](int i) { return V(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half); };
    static constexpr int SIDES[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 2, 4, 6},
                                        {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}};
    for (const auto& side : SIDES) {
        const uint8_t first = uint8_t(m.vertices.size());
        double centre[3] = {};
        for (int c : side) {
            const SPsxVertex v = corner(c);
            m.vertices.push_back(v);
            centre[0] += v.x / 4.0;
            centre[1] += v.y / 4.0;
            centre[2] += v.z / 4.0;
        }
        const double len = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
        m.normals.insert(m.normals.end(), 4,
                         V(centre[0] / len * 4096, centre[1] / len * 4096, centre[2] / len * 4096));
        SPsxFace f;
        f.flags = 0x3;  // a textured quad
        f.v = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)};
        f.colour = 0x808080;
        f.texture = 0;
        f.uv = {0, 0, 15, 0, 0, 15, 15, 15};
        const SPsxVertex &a = m.vertices[f.v[0]], &b = m.vertices[f.v[1]], &c = m.vertices[f.v[2]];
        const double e1[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
        const double e2[3] = {double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] > 0) {
            std::swap(f.v[1], f.v[2]);
            std::swap(f.uv[2], f.uv[4]);
            std::swap(f.uv[3], f.uv[5]);
        }
        m.faces.push_back(f);
    }
    m.flags |= 0x08;  // bounds of the new style
    m.word24 = -1;
    m.word26 = -1;
    const auto h = uint16_t(int16_t(std::lround(half)));
    const auto l = uint16_t(int16_t(-std::lround(half)));
    m.bounds.fill(uint32_t(l) << 16 | h);
    m.radius = int32_t(std::ceil(half * std::sqrt(3.0))) << 12;
    return m;
}

// A 16 x 16 texture of one 5-5-5 colour (red in the low bits), palette entry 1 on every texel.
void AddPlainTexture(SPsxFile& f, uint32_t checksum, uint32_t palette, uint16_t colour) {
    SPsxPalette pal{palette, std::vector<uint16_t>(16, uint16_t(0x8000 | colour))};
    f.palettes16.push_back(pal);
    SPsxTextureRecord r{0, 16, pal.id, uint32_t(f.textures.size()), 16, 16, ByteVec(128, 0x11)};
    f.textures.push_back(checksum);
    f.records.push_back(r);
}

// "docarms", the level's object file: the claw model, red, and the ribbons' texture "doc_arms1", green.
ByteVec ArmsFile() {
    SPsxFile f;
    f.models = {Psx_WriteModel(ClawModel(14))};
    f.modelChecksums = {CLAW_MODEL};
    AddPlainTexture(f, CLAW_TEXTURE, 0x434C5731u, 31);
    AddPlainTexture(f, ARMS_TEXTURE, 0x41524D31u, 31 << 5);
    return Psx_WriteFile(f);
}

ByteVec DocKruLevelFile() {
    // His rotation, then the entrance: a line at once, the loop of animation 3 for 20 frames after 30
    // more, and the list's end.
    CScriptAsm boss;
    boss.Word(0).Word(0).Word(0);
    for (uint16_t w : {0xFFFF, 4, 10, 1, 0, 30, 6, 3, 20, 0xFFFF, 255})
        boss.Word(w);
    const auto d = boss.Data();
    const ByteVec data(d.begin(), d.end());
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(126)
                         .S("docarms")  // SpoolIn
                         .Op(142)
                         .S("docarms")  // SetObjFile: the claws come from it
                         .Op(126)
                         .S("dockru")  // SpoolIn
                         .Op(189)
                         .S("dockru")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(DOCKRU_TYPE, {END_NODE}, {1, 2}, {0, 0, -900}, data),
        Trg_CommandPoint({}, 0xB0, STrgList().Op(181).S("l1a3_t")),  // LoadNewTrg: the level is complete
    };
    // The switches, up, at the room's sides.
    for (TrgPos at : {TrgPos{-1200, 0, -600}, TrgPos{1200, 0, -600}, TrgPos{-1200, 0, 600}, TrgPos{1200, 0, 600}})
        f.mNodes.push_back(Trg_Object(SWITCH_TYPE, {}, {1, 2, 4}, at,
                                      Trg_ObjectWords({SWITCH_UP_PART, SWITCH_DOWN_PART, 1u /* up */})));
    f.mNodes.push_back(Trg_Object(LEVER_TYPE, {}, {1, 2}, {0, 0, 0}));
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddDocKruFiles(CPkrWriter& archive) {
    archive.Stored("dockru.psx", Demo_BodyFile(DocKruParts(), std::vector<uint32_t>(43, 60), DOCKRU_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | DOCKRU_SEED, "demo\\dockru.bmp"}}, true);
    archive.Stored("dockru.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("docarms.psx", ArmsFile());
    // The ribbons look their texture up by name.
    const std::string arms =
        Psx_WriteTexList({{CLAW_TEXTURE, "demo\\docclaw.bmp"}, {ARMS_TEXTURE, "demo\\doc_arms1"}}, true);
    archive.Stored("docarms.tex", ByteVec(arms.begin(), arms.end()));
    archive.Stored(std::string(DEMO_DOCKRU_LEVEL) + ".trg", DocKruLevelFile());
}

// The demo's gang level: the room "thugroof" (the demo room with a block whose top is a roof 500 units
// over the floor), the "thug" and "cop" modules, the thug's and the henchman's models and the bomb's
// object file loaded at the start. A thug stands on the roof near the edge toward the hero, a henchman on
// the floor beside the block and two officers below the edge; the hero's restart point faces the roof.
#include "tests/demo/demo_thug.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t THUG_TYPE = 304, HENCHMAN_TYPE = 312, POLICE_TYPE = 306;
constexpr uint32_t THUG_SEED = 0x95, HENCHMAN_SEED = 0x96, POLICE_SEED = 0x97, BOMB_SEED = 0x98;
constexpr uint32_t BOMB_MODEL = 0x76921fb1u;

// A figure of boxes 100 units tall over its soles (its foot offset), facing -z: 0 hips, 1 chest, 2 belly,
// 3 right forearm (the thug's gun), 4 right upper arm, 5 right hand, 6 left forearm, 7 left upper arm,
// 8 left hand, 9 head (the thug's aim hook and the henchman's second gun), 10 a pack on the back, 11-14
// and 15-18 the legs down to the feet; 13 doubles as the mouth and 14 as the henchman's throwing hand.
const std::vector<SDemoBodyPart> BODY = {
    {0, {0, 0, 0}, {0, -10, 0}, {0, 20, 0}, 30, 20},
    {2, {0, -50, 0}, {0, -50, 0}, {0, -100, 0}, 35, 22},
    {0, {0, -10, 0}, {0, -10, 0}, {0, -50, 0}, 28, 20},
    {4, {50, -60, 0}, {50, -60, 0}, {50, -60, -40}, 8, 8},
    {1, {35, -95, 0}, {35, -95, 0}, {50, -60, 0}, 9, 9},
    {3, {50, -60, -40}, {50, -60, -40}, {50, -60, -55}, 7, 7},
    {7, {-50, -60, 0}, {-50, -60, 0}, {-50, -25, -10}, 8, 8},
    {1, {-35, -95, 0}, {-35, -95, 0}, {-50, -60, 0}, 9, 9},
    {6, {-50, -25, -10}, {-50, -25, -10}, {-50, -10, -25}, 9, 9},
    {1, {0, -100, 0}, {0, -105, -5}, {0, -140, -5}, 16, 18},
    {1, {0, -80, 20}, {0, -60, 25}, {0, -95, 25}, 20, 8},
    {12, {22, 50, 0}, {22, 50, 0}, {22, 85, 5}, 9, 9},
    {0, {20, 15, 0}, {20, 15, 0}, {22, 50, 0}, 11, 11},
    {11, {22, 85, 5}, {22, 85, 5}, {22, 95, 0}, 7, 7},
    {13, {22, 95, 0}, {22, 95, 5}, {22, 100, -20}, 10, 6},
    {16, {-22, 50, 0}, {-22, 50, 0}, {-22, 85, 5}, 9, 9},
    {0, {-20, 15, 0}, {-20, 15, 0}, {-22, 50, 0}, 11, 11},
    {15, {-22, 85, 5}, {-22, 85, 5}, {-22, 95, 0}, 7, 7},
    {17, {-22, 95, 0}, {-22, 95, 5}, {-22, 100, -20}, 10, 6},
};

// Animations 0-44 holding the stance: the henchman's throw (31) past the frame the bomb leaves, the
// firing anims long enough for every shot.
std::vector<uint32_t> BodyAnimFrames() {
    std::vector<uint32_t> frames(45, 30);
    frames[31] = 44;
    return frames;
}

// "thugbomb", the level's object file: the bomb, a small box about its origin, under the bomb's model
// checksum in place of the one the body writer derives from the seed.
ByteVec BombFile() {
    ByteVec file = Demo_BodyFile({{0, {0, 0, 0}, {0, -15, 0}, {0, 15, 0}, 15, 15}}, {1}, BOMB_SEED);
    const uint32_t from = 0xD0000000u | BOMB_SEED;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if ((file[i] | file[i + 1] << 8 | file[i + 2] << 16 | uint32_t(file[i + 3]) << 24) == from)
            for (int b = 0; b < 4; ++b)
                file[i + size_t(b)] = uint8_t(BOMB_MODEL >> (8 * b));
    return file;
}

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// A gang member or an officer at a place, turned to the yaw (12-bit, 0 facing -z), with full health.
TrgNode Member(int16_t type, TrgPos pos, int32_t yaw) {
    CScriptAsm script("0 " + std::to_string(yaw & 0xFFF) + " 0");
    script.Words("V_HEALTH 100 C_END");
    return Trg_Object(type, {}, {1, 2}, pos, Bytes(script));
}

ByteVec ThugLevelFile() {
    const int32_t edge = DEMO_ROOF_X - DEMO_ROOF_HALF;  // the roof's edge toward the hero
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("thugroof")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(126)
                         .S("thugbomb")  // SpoolIn
                         .Op(142)
                         .S("thugbomb")  // SetObjFile: the bomb's model
                         .Op(126)
                         .S("thug")  // SpoolIn
                         .Op(126)
                         .S("henchman")  // SpoolIn
                         .Op(126)
                         .S("police")  // SpoolIn
                         .Op(189)
                         .S("thug")  // SpoolCodeModule
                         .Op(189)
                         .S("cop")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        // The camera stands well back, so that the roof, the floor below it and the hero are in view.
        Trg_RestartPoint({}, {-200, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(1200).W(0)),
        // 2: the thug on the roof, 60 units in from its edge, facing the hero.
        Member(THUG_TYPE, {edge + 60, -DEMO_ROOF_HEIGHT, 0}, 1024),
        // 3: the henchman on the floor behind the hero on his right: its bomb comes over him and bounces on
        // ahead of him, in view.
        Member(HENCHMAN_TYPE, {-1000, 0, -1000}, 2500),
        // 4-5: two officers on the floor to either side of the hero, where the henchman's bomb falls.
        Member(POLICE_TYPE, {0, 0, 300}, 1024),
        Member(POLICE_TYPE, {0, 0, -300}, 1024),
    };
    return Trg_WriteFile(f);
}

void AddModel(CPkrWriter& archive, const std::string& name, const ByteVec& psx, uint32_t texture) {
    archive.Stored(name + ".psx", psx);
    const std::string list = Psx_WriteTexList({{texture, "demo\\" + name + ".bmp"}}, true);
    archive.Stored(name + ".tex", ByteVec(list.begin(), list.end()));
}
}  // namespace

void Demo_AddThugFiles(CPkrWriter& archive) {
    AddModel(archive, "thugroof", Demo_LedgeRoomFile(DEMO_ROOF_X, DEMO_ROOF_Z, DEMO_ROOF_HALF, DEMO_ROOF_HEIGHT),
             DEMO_LEDGE_TEXTURE);
    AddModel(archive, "thug", Demo_BodyFile(BODY, BodyAnimFrames(), THUG_SEED), 0xD1000000u | THUG_SEED);
    AddModel(archive, "henchman", Demo_BodyFile(BODY, BodyAnimFrames(), HENCHMAN_SEED), 0xD1000000u | HENCHMAN_SEED);
    AddModel(archive, "police", Demo_BodyFile(BODY, BodyAnimFrames(), POLICE_SEED), 0xD1000000u | POLICE_SEED);
    AddModel(archive, "thugbomb", BombFile(), 0xD1000000u | BOMB_SEED);
    archive.Stored(std::string(DEMO_THUG_LEVEL) + ".trg", ThugLevelFile());
}

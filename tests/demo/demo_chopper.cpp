// The demo's helicopter level: the demo room with the "chopper" module, the helicopter's model, the
// missile's object file and the module's textures loaded at the start. The helicopter flies a loop of
// four way points over the room's far half; a searchlight walks its pool between two points on the floor;
// a command point fires a missile along two way points, the last over the room's far side, and sends the
// helicopter to its loop's last point and its gun along two points on the floor, and the end of that run
// puts the helicopter back on its loop.
#include "tests/demo/demo_chopper.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t BADDYCHOPPER_TYPE = 318, SEARCHLIGHT_TYPE = 322;
constexpr uint32_t CHOPPER_SEED = 0x93, MISSILE_SEED = 0x94;  // checksums apart from every other file's
constexpr uint32_t MISSILE_MODEL = 0x8CEF63CD;
constexpr uint32_t FX_TEXTURES = 0xB3100000u;
constexpr uint32_t DEBRIS_TEXTURE = 0xF5A14AFF;  // the chips', by checksum
constexpr uint16_t RETURN_NODE = 15;             // the command point at the end of the gun's run

// By part number: 0 the body, 1 the tail rotor, 2 the main rotor, 3 the gun's yaw and 4 its barrel, which
// turns under the yaw. The helicopter faces -z.
const std::vector<SDemoBodyPart> CHOPPER_PARTS = {
    {0, {0, 0, 0}, {0, 0, -180}, {0, 0, 260}, 70, 70},      {0, {0, -40, 260}, {0, -80, 260}, {0, 0, 260}, 6, 40},
    {0, {0, -80, 0}, {-260, -80, 0}, {260, -80, 0}, 4, 24}, {0, {0, 70, -120}, {0, 70, -120}, {0, 90, -120}, 16, 16},
    {3, {0, 90, -120}, {0, 90, -120}, {0, 90, -200}, 6, 6},
};

// "chopmsl", the object file the missile takes its model from: one box under the missile's checksum.
ByteVec MissileFile() {
    ByteVec f = Demo_BodyFile({{0, {0, 0, 0}, {0, 0, -40}, {0, 0, 40}, 12, 12}}, {1}, MISSILE_SEED);
    const uint32_t from = 0xD0000000u | MISSILE_SEED;
    const uint8_t seek[4] = {uint8_t(from), uint8_t(from >> 8), uint8_t(from >> 16), uint8_t(from >> 24)};
    auto at = std::search(f.begin(), f.end(), seek, seek + 4);
    if (at == f.end() || std::search(at + 4, f.end(), seek, seek + 4) != f.end()) std::abort();
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(MISSILE_MODEL >> (8 * i));
    return f;
}

// "chopfx": the missile's marker, the tracers' crater and their chips, each a 16 x 16 white disc on
// transparent texels, so that each shows the colour it is drawn with.
ByteVec EffectsFile() {
    SPsxFile f;
    SPsxPalette pal{0x43485031u, std::vector<uint16_t>(16, 0xFFFF)};
    pal.colours[0] = 0;
    f.palettes16 = {pal};
    for (uint32_t checksum : {FX_TEXTURES, FX_TEXTURES + 1, DEBRIS_TEXTURE}) {
        const uint32_t index = uint32_t(f.textures.size());
        SPsxTextureRecord r{0, 16, pal.id, index, 16, 16, {}};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; x += 2) {
                auto texel = [&](int tx) {
                    return (2 * tx - 15) * (2 * tx - 15) + (2 * y - 15) * (2 * y - 15) < 256 ? 1 : 0;
                };
                r.data.push_back(uint8_t(texel(x) | texel(x + 1) << 4));
            }
        f.records.push_back(r);
        f.textures.push_back(checksum);
    }
    return Psx_WriteFile(f);
}

ByteVec ChopperLevelFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(126)
                         .S("chopper")  // SpoolIn
                         .Op(126)
                         .S("chopmsl")  // SpoolIn
                         .Op(142)
                         .S("chopmsl")  // SetObjFile: the missile's model
                         .Op(126)
                         .S("chopfx")  // SpoolIn
                         .Op(189)
                         .S("chopper")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        // 2: the helicopter, which flies to its own point first and then on along its first link.
        Trg_Object(BADDYCHOPPER_TYPE, {DEMO_CHOPPER_LOOP}, {1, 2}, {1500, -350, 0}, Trg_ObjectWords({})),
        // 3-6: its loop, a square 800 x 1200 ahead of the hero, at a height where the view shows it.
        Trg_IdScriptPoint(0, {4}, {900, -350, -600}),
        Trg_IdScriptPoint(0, {5}, {900, -350, 600}),
        Trg_IdScriptPoint(0, {6}, {1700, -350, 600}),
        Trg_IdScriptPoint(0, {3}, {1700, -350, -600}),
        // 7-9: the searchlight high over the room, its pool going to and fro between two floor points
        // across the room, clear of the hero.
        Trg_Object(SEARCHLIGHT_TYPE, {8}, {1, 2}, {800, -1000, 0}, Trg_ObjectWords({})),
        Trg_IdScriptPoint(0, {9}, {1300, 0, -1500}),
        Trg_IdScriptPoint(0, {8}, {1300, 0, 1500}),
        // 10-11: the missile's last way point, over the room's far left, and the point past it, which ends
        // its chain.
        Trg_IdScriptPoint(0, {11}, {1600, -150, 500}),
        Trg_Point({}, {1600, 0, 500}),
        // 12: the attack: ChopperFireMissleAtWayPoint, then ChopperFireMachineGunAtWayPoint from the
        // loop's last point along the floor points 13 and 14.
        Trg_CommandPoint({}, 0, STrgList().Op(211).W(DEMO_MISSILE_PATH).Op(212).W(6).W(DEMO_STRAFE_NODE)),
        Trg_IdScriptPoint(0, {14}, {700, 0, -400}),
        Trg_IdScriptPoint(0, {RETURN_NODE}, {700, 0, 400}),
        // 15: the run's end pulses this; ChopperFollowWayPoints puts the helicopter back on its loop.
        Trg_CommandPoint({}, 0, STrgList().Op(204).W(DEMO_CHOPPER_LOOP)),
        // 16: the missile's first way point, high in the room's far left corner: a long flight, so that
        // the missile is still on its way while the gun runs.
        Trg_IdScriptPoint(0, {DEMO_MISSILE_MARK}, {1900, -600, 1600}),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddChopperFiles(CPkrWriter& archive) {
    archive.Stored("chopper.psx", Demo_BodyFile(CHOPPER_PARTS, {1}, CHOPPER_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | CHOPPER_SEED, "demo\\chopper.bmp"}}, true);
    archive.Stored("chopper.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("chopmsl.psx", MissileFile());
    const std::string missile = Psx_WriteTexList({{0xD1000000u | MISSILE_SEED, "demo\\chopmsl.bmp"}}, true);
    archive.Stored("chopmsl.tex", ByteVec(missile.begin(), missile.end()));
    archive.Stored("chopfx.psx", EffectsFile());
    // The marker and the crater are looked up by name: a list's name is its path after the last
    // backslash, whole, so these two carry no extension.
    const std::string fx = Psx_WriteTexList({{FX_TEXTURES, "demo\\ChopperTarget01"},
                                             {FX_TEXTURES + 1, "demo\\WebBall_Crater_01"},
                                             {DEBRIS_TEXTURE, "demo\\debris.bmp"}},
                                            true);
    archive.Stored("chopfx.tex", ByteVec(fx.begin(), fx.end()));
    archive.Stored(std::string(DEMO_CHOPPER_LEVEL) + ".trg", ChopperLevelFile());
}

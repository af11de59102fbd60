// The demo's level of the black xenoform: the demo room with the "vrask" module, model and effect
// textures loaded at the start. The boss's command list ends at once; it vanishes, waits, and comes back
// at the one attack point between the hero and the room's centre, walking toward him.
#include "tests/demo/demo_vrask.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t VRASK_TYPE = 313;
constexpr uint32_t VRASK_SEED = 0xA9;  // its checksums apart from every other file's
constexpr uint32_t FX_TEXTURES = 0xB2910000u;
constexpr uint32_t SPARK_TEXTURE = 0x877e63c8u;
constexpr int16_t ID_ATTACK_TO = 1;

// By part number, on the boss's hierarchy: 0 hips, 8 waist, 7 chest, 16 head with the crest 15, 20, 19,
// 18, 17 down its back; 5, 4, 6 and 2, 1, 3 the legs (6 and 3 the feet); 13, 12, 14 and 10, 9, 11 the
// arms reaching forward (14 and 11 the hands, 160 units ahead and 30 above the origin, which is 100
// units above the soles). It faces -z.
const std::vector<SDemoBodyPart> VRASK_PARTS = {
    {0, {0, 0, 0}, {0, -20, 0}, {0, 20, 0}, 35, 25},
    {2, {35, 60, 0}, {35, 60, 0}, {35, 95, 0}, 12, 12},
    {0, {30, 15, 0}, {30, 15, 0}, {35, 60, 0}, 14, 14},
    {1, {35, 95, 0}, {35, 95, 0}, {35, 100, -25}, 14, 20},
    {5, {-35, 60, 0}, {-35, 60, 0}, {-35, 95, 0}, 12, 12},
    {0, {-30, 15, 0}, {-30, 15, 0}, {-35, 60, 0}, 14, 14},
    {4, {-35, 95, 0}, {-35, 95, 0}, {-35, 100, -25}, 14, 20},
    {8, {0, -70, 0}, {0, -70, 0}, {0, -130, -10}, 45, 30},
    {0, {0, -20, 0}, {0, -20, 0}, {0, -70, 0}, 30, 22},
    {10, {-65, -70, -60}, {-65, -70, -60}, {-40, -30, -160}, 10, 10},
    {7, {-50, -110, -10}, {-50, -110, -10}, {-65, -70, -60}, 12, 12},
    {9, {-40, -30, -160}, {-40, -30, -160}, {-20, -25, -190}, 14, 14},
    {13, {65, -70, -60}, {65, -70, -60}, {40, -30, -160}, 10, 10},
    {7, {50, -110, -10}, {50, -110, -10}, {65, -70, -60}, 12, 12},
    {12, {40, -30, -160}, {40, -30, -160}, {20, -25, -190}, 14, 14},
    {16, {0, -150, -20}, {0, -150, -20}, {0, -170, 30}, 8, 8},
    {7, {0, -130, -10}, {0, -130, -10}, {0, -150, -70}, 20, 18},
    {18, {0, -130, 135}, {0, -130, 135}, {0, -105, 160}, 6, 6},
    {19, {0, -150, 105}, {0, -150, 105}, {0, -130, 135}, 6, 6},
    {20, {0, -165, 70}, {0, -165, 70}, {0, -150, 105}, 7, 7},
    {15, {0, -170, 30}, {0, -170, 30}, {0, -165, 70}, 7, 7},
};
// The goo strands address vertices up to 34 of a part.
constexpr uint32_t VRASK_VERTICES = 40;

// A texture of one colour, 16 x 16, with a palette of its own.
void AddPlainTexture(SPsxFile& f, uint32_t checksum, uint16_t colour) {
    const uint32_t index = uint32_t(f.textures.size());
    const uint32_t palette = 0x56520000u + index;
    f.palettes16.push_back({palette, std::vector<uint16_t>(16, uint16_t(0x8000 | colour))});
    f.records.push_back({0, 16, palette, index, 16, 16, ByteVec(16 * 8, 0x11)});
    f.textures.push_back(checksum);
}

// "vraskfx": the goo's four quads a dark green, the strands' three a pale green and the sparks' white.
ByteVec EffectsFile() {
    SPsxFile f;
    for (uint32_t i = 0; i < 4; ++i)
        AddPlainTexture(f, FX_TEXTURES + i, 0x0100 | 0x0020 * 2);  // dark green
    for (uint32_t i = 4; i < 7; ++i)
        AddPlainTexture(f, FX_TEXTURES + i, 0x03E0 | 0x000C | 0x3000);  // pale green
    AddPlainTexture(f, SPARK_TEXTURE, 0x7FFF);
    return Psx_WriteFile(f);
}

ByteVec VraskLevelFile() {
    ByteVec data(6, 0);  // the angles; then the command list: a delay of -1 and the end
    for (uint16_t w : {uint16_t(0xFFFF), uint16_t(255)}) {
        data.push_back(uint8_t(w & 0xFF));
        data.push_back(uint8_t(w >> 8));
    }
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demoroom")  // SpoolEnv
                         .Op(126)
                         .S("vrask")  // SpoolIn
                         .Op(126)
                         .S("vraskfx")  // SpoolIn
                         .Op(189)
                         .S("vrask")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, -1500}, {0, 0, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        // The boss, made at load and active at the room's centre.
        Trg_Object(VRASK_TYPE, {}, {1, 2}, {0, 0, 0}, data),
        // Its one attack point, 800 units from the hero, and the way on toward him.
        Trg_IdScriptPoint(ID_ATTACK_TO, {4}, {0, 0, -700}),
        Trg_Point({}, {0, 0, -1100}),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddVraskFiles(CPkrWriter& archive) {
    std::vector<uint32_t> frames(42, 30);
    frames[35] = 60;  // the lift and shake
    archive.Stored("vrask.psx", Demo_BodyFile(VRASK_PARTS, frames, VRASK_SEED, VRASK_VERTICES));
    const std::string list = Psx_WriteTexList({{0xD1000000u | VRASK_SEED, "demo\\vrask.bmp"}}, true);
    archive.Stored("vrask.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("vraskfx.psx", EffectsFile());
    // The goo and its strands look their textures up by name.
    const std::string fx = Psx_WriteTexList({{FX_TEXTURES, "vrask_bit02a"},
                                             {FX_TEXTURES + 1, "vrask_bit02b"},
                                             {FX_TEXTURES + 2, "vrask_bit02c"},
                                             {FX_TEXTURES + 3, "vrask_bit02d"},
                                             {FX_TEXTURES + 4, "vrask_bit01_32"},
                                             {FX_TEXTURES + 5, "vrask_bit03_32"},
                                             {FX_TEXTURES + 6, "vrask_bit04_32"},
                                             {SPARK_TEXTURE, "demo\\spark.bmp"}},
                                            true);
    archive.Stored("vraskfx.tex", ByteVec(fx.begin(), fx.end()));
    archive.Stored(std::string(DEMO_VRASK_LEVEL) + ".trg", VraskLevelFile());
}

// The demo's boss level: the demo room with the "bront" module, model and effect textures loaded at the
// start. The boss stands at the room's far end, in line with the hero's restart point, and charges him
// first; its node links to a command point whose list ends the level, so its death completes the level.
#include "tests/demo/demo_bosses.h"

#include <string>
#include <vector>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr int16_t BRONT_TYPE = 307;
constexpr uint32_t BRONT_SEED = 0x92;  // its checksums apart from every other file's; a blue suit
constexpr uint32_t FX_TEXTURES = 0xB2700000u;
constexpr uint16_t END_NODE = 3;  // the command point's node

// By part number: 0 hips, 1-3 and 4-6 the legs (thigh, shin, foot), 7 chest, 8 neck, 9-11 and 12-14 the
// arms down to the knuckles he stands on, 15 the head and 16 the dazed head in its place. The origin is
// 100 units above the soles, as the boss's height offset says; the table is drawn at BRONT_SCALE about
// the soles, so that the boss and the stars over his head fit the picture.
constexpr double BRONT_SCALE = 0.6;
const std::vector<SDemoBodyPart> BRONT_TABLE = {
    {0, {0, 0, 0}, {0, -20, 0}, {0, 30, 0}, 55, 40},
    {0, {-40, 20, 0}, {-40, 20, 0}, {-45, 60, 0}, 20, 20},
    {1, {-45, 60, 0}, {-45, 60, 0}, {-45, 90, 0}, 16, 16},
    {2, {-45, 90, 0}, {-45, 90, -10}, {-45, 100, -10}, 18, 28},
    {0, {40, 20, 0}, {40, 20, 0}, {45, 60, 0}, 20, 20},
    {4, {45, 60, 0}, {45, 60, 0}, {45, 90, 0}, 16, 16},
    {5, {45, 90, 0}, {45, 90, -10}, {45, 100, -10}, 18, 28},
    {0, {0, -20, 0}, {0, -130, -20}, {0, -20, 0}, 75, 50},
    {7, {0, -130, -30}, {0, -145, -40}, {0, -125, -30}, 22, 22},
    {7, {-85, -115, -20}, {-85, -115, -20}, {-100, -40, -50}, 22, 22},
    {9, {-100, -40, -50}, {-100, -40, -50}, {-100, 70, -80}, 18, 18},
    {10, {-100, 70, -80}, {-100, 70, -80}, {-100, 100, -80}, 20, 20},
    {7, {85, -115, -20}, {85, -115, -20}, {100, -40, -50}, 22, 22},
    {12, {100, -40, -50}, {100, -40, -50}, {100, 70, -80}, 18, 18},
    {13, {100, 70, -80}, {100, 70, -80}, {100, 100, -80}, 20, 20},
    {8, {0, -200, -60}, {0, -200, -60}, {0, -140, -50}, 38, 38},
    {8, {0, -200, -60}, {0, -200, -60}, {0, -140, -50}, 38, 38},
};

std::vector<SDemoBodyPart> BrontParts() {
    std::vector<SDemoBodyPart> parts = BRONT_TABLE;
    auto scale = [](std::array<double, 3>& p) {
        p = {p[0] * BRONT_SCALE, 100 + (p[1] - 100) * BRONT_SCALE, p[2] * BRONT_SCALE};
    };
    for (SDemoBodyPart& part : parts) {
        scale(part.mJoint);
        scale(part.mFrom);
        scale(part.mTo);
        part.mHalfW *= BRONT_SCALE;
        part.mHalfD *= BRONT_SCALE;
    }
    return parts;
}

// Animations 0-30: the idle's 40 frames hold its breath window, the strike's 32 its four footsteps.
std::vector<uint32_t> BrontAnimFrames() {
    std::vector<uint32_t> frames(31, 30);
    frames[0] = 40;
    frames[12] = 32;
    return frames;
}

// "brontfx": the texture animations "SHADOW" and "SMOKE", one 16 x 16 frame each, a white disc on
// transparent texels, so that the sprites and the shadow quad show the colours they are given.
ByteVec EffectsFile() {
    SPsxFile f;
    SPsxPalette pal{0x42465831u, std::vector<uint16_t>(16, 0xFFFF)};
    pal.colours[0] = 0;
    f.palettes16 = {pal};
    std::vector<SPsxTexAnim> chunk;
    for (const char* pName : {"SHADOW  ", "SMOKE   "}) {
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
        f.textures.push_back(FX_TEXTURES + index);
        chunk.push_back({pName, {{-8, -8, 16, 16, index}}});
    }
    f.chunks = {{69, Psx_WriteTexAnimChunk(chunk)}};
    return Psx_WriteFile(f);
}

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

ByteVec BossLevelFile() {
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
                         .S("bront")  // SpoolIn
                         .Op(126)
                         .S("brontfx")  // SpoolIn
                         .Op(189)
                         .S("bront")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(BRONT_TYPE, {END_NODE}, {1, 2}, {0, 0, -1400}, Bytes(boss)),
        Trg_CommandPoint({}, 0xB0, STrgList().Op(181).S("l1a3_t")),  // LoadNewTrg: the level is complete
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddBossFiles(CPkrWriter& archive) {
    archive.Stored("bront.psx", Demo_BodyFile(BrontParts(), BrontAnimFrames(), BRONT_SEED));
    const std::string list = Psx_WriteTexList({{0xD1000000u | BRONT_SEED, "demo\\bront.bmp"}}, true);
    archive.Stored("bront.tex", ByteVec(list.begin(), list.end()));
    archive.Stored("brontfx.psx", EffectsFile());
    // The shadow quad looks its texture up by name.
    const std::string fx =
        Psx_WriteTexList({{FX_TEXTURES, "demo\\Shadow2"}, {FX_TEXTURES + 1, "demo\\smoke.bmp"}}, true);
    archive.Stored("brontfx.tex", ByteVec(fx.begin(), fx.end()));
    archive.Stored(std::string(DEMO_BRONT_LEVEL) + ".trg", BossLevelFile());
}

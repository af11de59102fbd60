// Writes the demo data folder: the synthetic files the game reads when the original data is absent.
// data.pkr holds a text member, the fonts that start-up loads (drawn from a small 5 x 7 glyph table of
// our own at two and three times its size, so that the text reads at a glance), small model files (the
// start-up's resident files with the hero's body of boxes, the two levels' rooms and an animated model),
// the two demo levels' trigger files "l1a1_t.trg" and "l1a3_t.trg" and the global sound bank
// "vantor.kat" with a few short generated sounds, and the HUD's texture animations in the effects'
// resident file, and the boss level "l1a4_t" with its model and effect textures; Vantor.cfg holds the settings of a first start with the input layer's default bindings;
// sounds.txt names the global bank's samples; showcase.txt gives the viewers' hero his other idle lists, his
// key lists and a few lines; Media.pkr holds the first logo movie (a second of a plain
// blue picture with a steady tone); the other logos are missing and are skipped.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/demo/demo_costumes.h"
#include "tests/demo/demo_effects.h"
#include "tests/demo/demo_hooks.h"
#include "tests/demo/demo_shell.h"
#include "tests/demo/demo_allies.h"
#include "tests/demo/demo_training.h"
#include "tests/demo/demo_bosses.h"
#include "tests/demo/demo_dockru.h"
#include "tests/demo/demo_superkru.h"
#include "tests/demo/demo_thrakul.h"
#include "tests/demo/demo_chopper.h"
#include "tests/demo/demo_xenoform.h"
#include "tests/demo/demo_reptile.h"
#include "tests/demo/demo_hostage.h"
#include "tests/demo/demo_vrask.h"
#include "tests/demo/demo_vespator.h"
#include "tests/demo/demo_phantaze.h"
#include "tests/demo/demo_thug.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/fnt_writer.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/showcase_writer.h"
#include "tests/fixtures/sound_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr uint32_t DEMO_HUD_TEXTURES = 0xB1700000u;  // checksums of the HUD's textures, counting on

ByteVec Text(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// Rows of 5 pixels (bit 4 the left one) of the font's glyphs in their order: A-Z, 0-9, _ ? ! : . - ' +.
constexpr uint8_t GLYPHS[][7] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},
    {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},
};

// The glyph table at a whole-pixel zoom: each glyph 8 x (7 x zoom) wide cells, ink colour 1 with a
// colour-2 outline on its right and bottom.
SFntFix DemoFont(int32_t zoom, uint16_t ink) {
    SFntFix font;
    const uint32_t width = uint32_t(5 * zoom + 1), height = uint32_t(7 * zoom + 1);
    const uint32_t units = (width + 3) / 4;
    for (const auto& rows : GLYPHS) {
        SFntGlyphFix g{units, height, uint32_t(7 * zoom), uint32_t(6 * zoom), {}};
        g.mPixels.assign(size_t(units) * 4 * height, 0);
        auto inked = [&](int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < 5 * zoom && y < 7 * zoom && (rows[y / zoom] >> (4 - x / zoom) & 1);
        };
        for (int32_t y = 0; y < int32_t(height); ++y)
            for (int32_t x = 0; x < int32_t(width); ++x)
                g.mPixels[size_t(y) * units * 4 + size_t(x)] = inked(x, y)                          ? 1
                                                               : inked(x - 1, y) || inked(x, y - 1) ? 2
                                                                                                    : 0;
        font.mGlyphs.push_back(g);
    }
    font.mPalette[1] = ink;
    font.mPalette[2] = 0x8000 | 0x0421 * 4;  // a dark grey edge
    return font;
}

const char* const GLOBAL_SAMPLES[] = {"vtstep1", "vtstep2", "vtstep3", "vtstep4", "crawl1"};

// The global bank's first samples: four footsteps and a crawl, each a tenth of a second of a tone. The
// bank's files go to the folder in use ("data\\"), the samples to "data\\AUDIO\\".
void AddGlobalBank(CPkrWriter& archive) {
    std::vector<SKatFix> assets;
    std::vector<SSfxFix> effects;
    std::vector<ByteVec> samples;
    for (uint8_t i = 0; i < 5; ++i) {
        SWavFix wav;
        wav.mData = WavFix_Sine(16, 1, 2205, 6000, 60.0 + 10.0 * i);
        samples.push_back(WavFix_File(wav));
        assets.push_back({0, uint32_t(wav.mData.size()), wav.mRate, wav.mBits});
        effects.push_back({i == 4 ? SFXFIX_LOOP : uint8_t(0), i, 0, 60, 2000, 0x1000, uint16_t(i + 1)});
    }
    archive.Stored("vantor.kat", KatFix_File(assets)).Stored("vantor.sfx", SfxFix_File(effects));
    archive.Dir("data\\AUDIO\\");
    for (size_t i = 0; i < samples.size(); ++i)
        archive.Stored(std::string(GLOBAL_SAMPLES[i]) + ".wav", samples[i]);
}
// A platform that runs laps of the room on the line z = 0: it pushes the hero from one side to the
// other, goes round him in front and pushes him back. Its push box is wider than its model, so the
// hero (and the camera that follows him) moves ahead of it.
ByteVec DemoPlatformScript() {
    CScriptAsm a("0 0 0");                                                                           // rotation
    a.Words("V_ATTRIBUTE 0 16 0x4302 300 400 300 0x212F").Long(DEMO_SLAB_MODEL).Words("C_LABEL 0");  // V_MODEL shows it
    const int32_t lap[][3] = {{1300, 0, 120},  {1300, -400, 30},  {1800, -400, 35},  {1800, 0, 30},
                              {-1300, 0, 200}, {-1300, -400, 30}, {-1800, -400, 35}, {-1800, 0, 30}};
    for (const auto& [x, z, wait] : lap)
        a.Words("0x4220 L:" + std::to_string(x) + " L:0 L:" + std::to_string(z) + " C_WAIT " + std::to_string(wait));
    a.Words("C_GOTO 0 C_END");
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// The first level's exit: a script object that waits for the hero to pass the gate, then pulses the
// command point that ends the level and is done.
ByteVec DemoExitScript(uint16_t commandPoint) {
    CScriptAsm a("0 0 0");  // rotation
    a.Words("C_LABEL 0 C_IF_GREATER 0x2150 " + std::to_string(DEMO_GATE_X) + " C_PULSE_NODE " +
            std::to_string(commandPoint) + " C_END_SCRIPT C_ENDIF C_GOTO_WAIT 0 C_END");  // 0x2150: V_PLAYER_X
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// The camera of the demo levels stands back, so that the room and its objects are in view.
STrgList DemoCamera(STrgList list) { return list.Op(135).W(900).W(0); }

// The demo levels' trigger files: the start-up list loads the room as the environment and the animated
// model and selects the restart point; the objects are made at load. The first level's room is the hall:
// the platform pushes the hero through its gate (or he runs through it), and the exit script then pulses
// the command point whose list ends the level by naming the second; the second level stays, so a run
// shows the room, its objects and the camera following the hero as the platform pushes him about.
ByteVec DemoTriggerFile(bool first) {
    constexpr uint16_t LEVEL_END = 4;  // the command point's node
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S(first ? "demohall" : "demoroom")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(142)
                         .S("demoanim")  // SetObjFile
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart, no caption: where a new game starts
        // A crate (MANIPOB): the object file's box model by its checksum, no debris. A switch whose up and
        // down parts are two of the room's boxes.
        Trg_Object(401, {}, {1, 2}, {800, 0, -500}, Trg_ObjectWords({0xA0000001u, 0})),
        Trg_Object(407, {}, {1, 2, 4}, {0, 0, -1300}, Trg_ObjectWords({0xE0000005u, 0xE0000006u})),
        Trg_RestartPoint({6}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", DemoCamera(STrgList()).Op(3)),
        // PlaySound, then LoadNewTrg: level complete.
        Trg_CommandPoint({}, 0xDE30, STrgList().Op(105).W(1).Op(181).S("l1a3_t")),
        // The platform, and a health pickup that the restart point's list makes, dropped to the floor.
        Trg_Object(402, {}, {1, 2}, {-600, 0, 0}, DemoPlatformScript()),
        Trg_Powerup(14, {}, {300, 0, -300}, 1, 0xFFFF),
    };
    if (first) f.mNodes.push_back(Trg_Object(203, {}, {1, 2}, {DEMO_GATE_X, 0, 0}, DemoExitScript(LEVEL_END)));
    Demo_AddEffectNodes(f.mNodes);
    Demo_AddAlliesNodes(f.mNodes, first);
    return Trg_WriteFile(f);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data <folder>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_demo_data: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }

    CPkrWriter archive;
    archive.Dir("data\\").Stored("readme.txt", Text("Vantor demo data: synthetic files for a run without "
                                                    "the original game data.\r\n"));
    archive.Stored("vt_fnt00.fnt", FntFix_File(DemoFont(2, 0xFFFF)))
        .Stored("vt_fnt01.fnt", FntFix_File(DemoFont(2, 0x83FF)))
        .Stored("font_big.fnt", FntFix_File(DemoFont(3, 0xFFFF)))
        .Stored("vt_fnt02.fnt", FntFix_File(DemoFont(2, 0xFFE0)))
        .Stored("vt_fnt03.fnt", FntFix_File(DemoFont(3, 0x83FF)));
    for (auto& [name, bytes] : Demo_ModelFiles()) {
        // The effects' resident file carries the texture animations of the HUD and the menus.
        if (name == "bits.psx")
            bytes = Psx_WriteSequencerFile({{"Vt", 5, 24, 16}, {"Compass", 1, 32, 32}, {"Webcart", 1, 16, 16},
                                            {"Misc", 20, 16, 16}, {"menubox", 9, 16, 16}},
                                           DEMO_HUD_TEXTURES);
        archive.Stored(name, bytes);
    }
    archive.Stored("l1a1_t.trg", DemoTriggerFile(true)).Stored("l1a3_t.trg", DemoTriggerFile(false));
    Demo_AddCostumeFiles(archive);
    Demo_AddShellFiles(archive);
    Demo_AddAlliesFiles(archive);
    Demo_AddTrainingFiles(archive);
    Demo_AddBossFiles(archive);
    Demo_AddDocKruFiles(archive);
    Demo_AddThrakulFiles(archive);
    Demo_AddChopperFiles(archive);
    Demo_AddXenoformFiles(archive);
    Demo_AddReptileFiles(archive);
    Demo_AddHostageFiles(archive);
    Demo_AddVraskFiles(archive);
    Demo_AddVespatorFiles(archive);
    Demo_AddPhantazeFiles(archive);
    Demo_AddSuperKruFiles(archive);
    Demo_AddThugFiles(archive);
    AddGlobalBank(archive);
    const std::filesystem::path pkr = dir / "data.pkr", cfg = dir / "Vantor.cfg", sounds = dir / "sounds.txt";
    if (!archive.Write(pkr.string())) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", pkr.c_str());
        return 1;
    }
    SNutFix logo;
    logo.mWidth = 160;
    logo.mHeight = 120;
    logo.mFrames = 25;
    logo.mRed = 40;
    logo.mGreen = 90;
    logo.mBlue = 200;
    CPkrWriter media;
    media.Dir("data\\movie\\").Stored("CRBNLOGO.bik", BinkFix_Nut(logo));
    const std::filesystem::path mediaPkr = dir / "Media.pkr";
    if (!media.Write(mediaPkr.string())) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", mediaPkr.c_str());
        return 1;
    }
    if (!Fix_WriteFile(cfg, Fix_ConfigBytes(SFixConfig{}))) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", cfg.c_str());
        return 1;
    }
    // The global bank is level number 1; the demo has no other bank and no recorded lines.
    std::vector<SBankNameFix> banks;
    for (uint32_t i = 0; i < std::size(GLOBAL_SAMPLES); ++i)
        banks.push_back({1, i, GLOBAL_SAMPLES[i]});
    const std::string header = "# Vantor demo data: the samples of each sound bank and the files of the stream tracks.\n"
                               "# bank <level number> <slot> <sample name>, track <number> <file name>\n";
    ByteVec soundsText(header.begin(), header.end());
    const ByteVec lines = SoundNamesFix_File(banks, {});
    soundsText.insert(soundsText.end(), lines.begin(), lines.end());
    if (!Fix_WriteFile(sounds, soundsText)) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", sounds.c_str());
        return 1;
    }
    // Only animations the hero's fixed first list plays, which every costume's body has.
    const std::string showcaseHeader = "# Vantor demo data: the showcase characters' animation lists and speech lines.\n"
                                       "# list <model> <n> <anim> ..., line <model> <slot> <track> <line>\n";
    ByteVec showcaseText(showcaseHeader.begin(), showcaseHeader.end());
    const ByteVec showcaseLines = ShowcaseFix_File(
        {{"vantor", 1, {0, 21, 21, 0}}, {"vantor", 2, {1, 11, 1}}, {"vantor", 3, {21, 11}}, {"vantor", 4, {11}}},
        {{"vantor", "web", 76, 3}, {"vantor", "quip1", 76, 5}});
    showcaseText.insert(showcaseText.end(), showcaseLines.begin(), showcaseLines.end());
    const std::filesystem::path showcase = dir / "showcase.txt";
    if (!Fix_WriteFile(showcase, showcaseText)) {
        std::fprintf(stderr, "make_demo_data: cannot write %s\n", showcase.c_str());
        return 1;
    }
    if (!Demo_WriteHeroHooks(dir)) return 1;
    std::printf("make_demo_data: wrote %s\n", dir.c_str());
    return 0;
}

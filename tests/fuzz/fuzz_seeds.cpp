// The starting corpus of every fuzz target, made by the fixture writers: whole, well-formed files of
// each format that reach the parsers' deeper paths.
#include "tests/fuzz/fuzz_seeds.h"

#include <algorithm>
#include <string>

#include "core/archive/pkr.h"
#include "tests/fixtures/bink_writer.h"
#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/cfg_writer.h"
#include "tests/fixtures/charbio_writer.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/fnt_writer.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/pvr_writer.h"
#include "tests/fixtures/save_writer.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/showcase_writer.h"
#include "tests/fixtures/sound_writer.h"
#include "tests/fixtures/trg_writer.h"

namespace {
ByteVec Text(const char* pText) { return ByteVec(pText, pText + std::char_traits<char>::length(pText)); }

// A texture-animation file: no models, two textures, a capitalised and a lower-case animation.
ByteVec SequencerFile() {
    SPsxFile f;
    f.textures = {0x51, 0x52};
    f.palettes16 = {{7, std::vector<uint16_t>(16, 0x801F)}};
    f.records = {{0, 16, 7, 0, 8, 8, ByteVec(32, 0x12)}, {0, 16, 7, 1, 4, 4, ByteVec(8, 0x34)}};
    f.chunks = {{69, Psx_WriteTexAnimChunk({{"Glow", {{.texture = 0}}}, {"spark", {{.texture = 0}, {.texture = 1}}}})}};
    return Psx_WriteFile(f);
}
// A trigger file of the level objects made from object nodes: a crate, a platform with a script that
// moves, pushes and scales it, a switch, a laser fence and beam and a trip wire between points, the
// bomb, a script-only object, and pickups made by the restart list's pulse.
ByteVec ObjectsFile() {
    CScriptAsm platform("0 0 0");
    platform.Words(
        "V_ATTRIBUTE 0 16 0x4302 300 400 300 0x4304 C_LABEL 0 0x4220 L:100 L:0 L:0 C_WAIT 3 0x4222 L:-50 "
        "L:0 L:20 C_WAIT 2 C_GOTO 0 C_END");
    const auto script = platform.Data();
    CScriptAsm only("C_SHOW C_WAIT 2 C_HIDE C_END");
    const auto onlyScript = only.Data();
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(176).S("start")),
        Trg_Object(401, {}, {1, 2}, {0, 0, -400}, Trg_ObjectWords({0xA0000001u, 0})),
        Trg_Object(402, {}, {1, 2}, {-200, 0, 0}, ByteVec(script.begin(), script.end())),
        Trg_Object(407, {}, {1, 2, 4}, {200, 0, -400}, Trg_ObjectWords({0xE0000005u, 0xE0000006u})),
        Trg_Object(404, {8}, {1, 2}, {0, 0, 0}, Trg_ObjectWords({})),
        Trg_Object(405, {8, 9}, {1, 2}, {0, 0, 0}, Trg_ObjectWords({})),
        Trg_Object(408, {9}, {1, 2}, {0, 0, 0}, Trg_ObjectWords({})),
        Trg_Object(600, {}, {1, 2}, {0, -100, 0}, Trg_ObjectWords({0xA0000001u, 90})),
        Trg_Point({}, {500, 0, 0}),
        Trg_Point({}, {0, 0, 500}),
        Trg_Object(203, {}, {1, 2}, {0, 0, 0}, ByteVec(onlyScript.begin(), onlyScript.end())),
        Trg_RestartPoint({12, 13}, {0, 0, 0}, {0, 1024, 0}, "start", STrgList().Op(3)),
        Trg_Powerup(14, {}, {-100, 0, -200}, 1, 0xFFFF),
        Trg_Powerup(8, {}, {100, 0, -200}, 0, 40, 3),
    };
    return Trg_WriteFile(f);
}

// A trigger file with every kind of node and a command list of each argument form.
ByteVec TriggerFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(176).S("start").Op(2).SL({"start"}).Op(104).W(1).W(2).W(4)),
        Trg_Object(401, {2}, {1, 2}, {1, 2, 3}),
        Trg_Object(304, {1}, {4}, {0, 0, 0}, {}, true),
        Trg_Crate({1}, 0x1234),
        Trg_Powerup(3, {}, {5, 5, 5}, 0, 2, 7),
        Trg_CommandPoint({1, 2, 3, 6}, 0x99,
                         STrgList()
                             .Op(134)
                             .W(2)
                             .Op(148)
                             .W(1)
                             .Op(3)
                             .Op(149)
                             .Op(10)
                             .Op(13)
                             .W(1)
                             .Op(141)
                             .W(1)
                             .W(0)
                             .Box({255, 0, 0, 300, 10, 10})
                             .BoxEnd()
                             .Op(193)
                             .W(3)
                             .W(1)
                             .A(0x1234)
                             .Op(171)
                             .A(0x77)
                             .W(1)
                             .W(2)
                             .W(3)
                             .Op(199)
                             .CS({4, 17})
                             .Op(185)
                             .W(0)
                             .Op(198)
                             .S("?? to fire webs")
                             .W(1)
                             .W(2)
                             .W(3)),
        Trg_CamFixedPoint({}, {1, 2, 3}, {4, 5, 6, 7}),
        Trg_RestartPoint({5}, {0, 0, 0}, {0, 1024, 0}, "start", STrgList().Op(3).Op(158)),
        Trg_IdScriptPoint(3, {1}, {0, 0, 0}),
        Trg_Light({1, 1, 1}),
    };
    return Trg_WriteFile(f);
}
// A level in the room model file: its start-up list loads the room as the environment and a prop, and the
// restart point stands on the floor with a crate and a pickup beside it.
ByteVec RoomLevelFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(128).S("room").Op(126).S("prop").Op(176).S("start")),
        Trg_RestartPoint({}, {0, 0, 0}, {0, 1024, 0}, "start", STrgList().Op(3)),
        Trg_Object(401, {}, {1, 2}, {0, 0, -400}, Trg_ObjectWords({0xA0000001u, 0})),
        Trg_Powerup(8, {}, {100, 0, -200}, 0, 40, 3),
    };
    return Trg_WriteFile(f);
}

// A level that loads a module the game has and one it has not: the second's record outlives the cleanup.
ByteVec ModulesLevelFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList().Op(189).S("thug").Op(189).S("nomodule").Op(189).S("").Op(176).S("start")),
        Trg_RestartPoint({}, {0, 0, 0}, {0, 0, 0}, "start", STrgList()),
    };
    return Trg_WriteFile(f);
}

// A name of the length the first byte gives, then the text of SkipLib.txt.
ByteVec SkipLibSeed(const std::string& name, const std::string& list) {
    // Sized once and filled by index: GCC 12 at -O3 misreads growing a one-byte vector as a copy out of
    // bounds.
    ByteVec bytes(1 + name.size() + list.size());
    bytes[0] = uint8_t(name.size() - 1);
    std::copy(name.begin(), name.end(), bytes.begin() + 1);
    std::copy(list.begin(), list.end(), bytes.begin() + 1 + std::ptrdiff_t(name.size()));
    return bytes;
}
}  // namespace

std::vector<SFuzzSeed> Fuzz_Seeds() {
    std::vector<SFuzzSeed> seeds;
    auto Seed = [&](const char* pTarget, const char* pName, const ByteVec& bytes) {
        seeds.push_back({pTarget, pName, bytes});
    };

    ByteVec plain(600);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i / 40);
    ByteVec rle8, rle16;
    for (size_t i = 0; i < plain.size(); i += 40) {
        rle8.insert(rle8.end(), {40, plain[i]});
        rle16.insert(rle16.end(), {40, 0, plain[i]});
    }
    const ByteVec archive = CPkrWriter()
                                .Dir("data\\")
                                .Stored("readme.txt", Text("Vantor"))
                                .Packed("r8", PKR_COMP_RLE8, rle8, plain)
                                .Packed("r16", PKR_COMP_RLE16, rle16, plain)
                                .Packed("z", PKR_COMP_ZLIB, Fix_ZlibStream(plain), plain)
                                .Packed("b", PKR_COMP_BZIP2, Fix_Bzip2Stream(plain), plain)
                                .Dir("data\\movie\\")
                                .Stored("logo.bik", Text("BIKi"))
                                .Build();
    SFixConfig config;
    config.device = "Display";
    ByteVec shortConfig = Fix_ConfigBytes({});
    shortConfig.resize(8);  // width and height only
    SFixSave shortSave;
    shortSave.fileSize = 1000;

    std::vector<uint16_t> picture(16 * 16);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint16_t(i % 5 * 0x1111);
    const ByteVec twiddled =
        PvrFix_File(PVRFIX_ARGB1555, PVRFIX_TWIDDLED_MIPS, 16, 16, PvrFix_Twiddle(16, 16, picture, true));
    const ByteVec vq =
        PvrFix_File(PVRFIX_RGB565, PVRFIX_VQ, 16, 8,
                    PvrFix_EncodeVQ(16, 8, std::vector<uint16_t>(picture.begin(), picture.begin() + 128)));

    SBmpFix bitmap;
    bitmap.mWidth = 12;
    bitmap.mHeight = 5;
    for (int32_t i = 0; i < 60; ++i)
        bitmap.mPixels.push_back(0xFF000000u | uint32_t(i) * 0x010203u);
    SBmpFix topDown = bitmap;
    topDown.mTopDown = true;
    const ByteVec rows = PvrFix_File(PVRFIX_ARGB4444, PVRFIX_ROWS, 16, 16, ByteVec(16 * 16 * 2, 0x5A));

    // Palette pictures for the BMP readers: 8 bits bottom-up, 4 bits of an odd width top-down.
    SBmpFix bmp8;
    bmp8.mWidth = 13;
    bmp8.mHeight = 4;
    bmp8.mBits = 8;
    for (uint32_t i = 0; i < 40; ++i)
        bmp8.mPalette.push_back(i == 7 ? 0xFF00FFu : i * 0x030507u);
    for (int32_t i = 0; i < 13 * 4; ++i)
        bmp8.mPixels.push_back(uint32_t(i % 40));
    SBmpFix bmp4 = bmp8;
    bmp4.mBits = 4;
    bmp4.mWidth = 9;
    bmp4.mTopDown = true;
    bmp4.mPalette.resize(16);
    bmp4.mPixels.assign(9 * 4, 3);

    // A model of two quads, one textured, and a triangle, behind the byte of conversion flags.
    SPsxModel model;
    for (int16_t i = 0; i < 5; ++i) {
        model.vertices.push_back({int16_t(i * 100), int16_t(i % 2 * 100), 0, uint16_t(i == 4 ? 0x02 : 0)});
        model.normals.push_back({0, -4096, 0, uint16_t(i == 4 ? 0x02 : 0)});
    }
    SPsxFace quad;
    quad.flags = 0x83;
    quad.v = {0, 1, 2, 3};
    quad.uv = {0, 0, 16, 0, 0, 16, 16, 16};
    SPsxFace flat;
    flat.flags = 0x80;
    flat.v = {1, 2, 3, 0};
    SPsxFace triangle = quad;
    triangle.flags = 0x93;
    triangle.texture = 1;
    model.faces = {quad, flat, triangle};
    ByteVec byteModel = {0}, wideModel = {1};
    const ByteVec byteBytes = Psx_WriteModel(model), wideBytes = Psx_WriteModel(model, true);
    byteModel.insert(byteModel.end(), byteBytes.begin(), byteBytes.end());
    wideModel.insert(wideModel.end(), wideBytes.begin(), wideBytes.end());

    SNutFix nut;
    nut.mWidth = 16;
    nut.mHeight = 12;
    nut.mFrames = 3;
    nut.mAudioRate = 8000;
    SNutFix silent = nut;
    silent.mAudioRate = 0;

    Seed("bink_fuzz", "nut", BinkFix_Nut(nut));
    Seed("bink_fuzz", "silent", BinkFix_Nut(silent));
    Seed("model_convert_fuzz", "bytes", byteModel);
    Seed("model_convert_fuzz", "wide", wideModel);
    Seed("pctex_file_fuzz", "twiddled", twiddled);
    Seed("pctex_file_fuzz", "vq", vq);
    Seed("pctex_file_fuzz", "rows", rows);
    Seed("pctex_file_fuzz", "bottomup", BmpFix_File(bitmap));
    Seed("pctex_file_fuzz", "topdown", BmpFix_File(topDown));
    Seed("pvr_decode_fuzz", "twiddled", twiddled);
    Seed("pvr_decode_fuzz", "vq", vq);
    Seed("text_file_fuzz", "bmp8", BmpFix_File(bmp8));
    Seed("text_file_fuzz", "bmp4", BmpFix_File(bmp4));
    Seed("text_file_fuzz", "font39", FntFix_File(FntFix_BlockFont(39)));
    Seed("text_file_fuzz", "font3", FntFix_File(FntFix_BlockFont(3)));
    Seed("pkr_fuzz", "archive", archive);
    Seed("pkr_fuzz", "empty", CPkrWriter().Build());
    Seed("save_fuzz", "save", Fix_SaveFileBytes({}));
    Seed("save_fuzz", "short", Fix_SaveFileBytes(shortSave));
    Seed("cfg_fuzz", "config", Fix_ConfigBytes(config));
    Seed("cfg_fuzz", "short", shortConfig);
    Seed("shell_text_fuzz", "credits", Text("(10, 20, 30)Vantor\r\n\nline\n#end\r\n"));
    Seed("shell_text_fuzz", "bios", BioFix_File({{"vantor", {{true, 1, 2, 3, ""}, {false, 0, 0, 0, "a hero"}}}}));
    Seed("shell_text_fuzz", "showcase",
         ShowcaseFix_File({{"vantor", 1, {2, 3}}, {"KRU_SUIT", 3, {}}, {"ogog", 4, {65534, 0}}},
                          {{"vantor", "web", 76, 3}, {"thug", "quip5", 0, 15}}));
    Seed("plat_registry_fuzz", "registry",
         Text("[HKEY_LOCAL_MACHINE\\Software\\Corbanic\\Vantor]\nDisplayDevice=1\nDisplayDeviceName=Display\n"));
    Seed("psx_fuzz", "prop", Demo_PropFile(1));
    Seed("psx_fuzz", "room", Demo_RoomFile());
    Seed("trig_fuzz", "level", TriggerFile());
    Seed("trig_fuzz", "objects", ObjectsFile());
    Seed("trig_fuzz", "restart_runs_on", Trg_WriteFile(Trg_RestartRunningIntoLoadNewTrg("l1a2_t")));
    Seed("trig_fuzz", "multiplying_pickups", Trg_WriteFile(Trg_MultiplyingPickups()));
    Seed("psx_fuzz", "anim", Demo_AnimFile());
    Seed("psx_fuzz", "sequencer", SequencerFile());

    // The sound readers: a selector byte (0 WAV, 1 .kat, 2 .sfx, 3 sounds.txt) before the file.
    auto soundSeed = [&](const char* pName, uint8_t reader, const ByteVec& file) {
        ByteVec bytes{reader};
        bytes.insert(bytes.end(), file.begin(), file.end());
        Seed("sound_fuzz", pName, bytes);
    };
    SWavFix wav8;
    wav8.mBits = 8;
    wav8.mData = WavFix_Sine(8, 1, 33, 9000, 10);
    SWavFix wavList;
    wavList.mChannels = 2;
    wavList.mListChunk = true;
    wavList.mData = WavFix_Sine(16, 2, 20, 9000, 10);
    soundSeed("wav8", 0, WavFix_File(wav8));
    soundSeed("wavlist", 0, WavFix_File(wavList));
    soundSeed("kat", 1, KatFix_File({{0, 10, 22050, 16}, {10, 20, 11025, 8}}));
    soundSeed("sfx", 2, SfxFix_File({{0, 1, 2, 60, 100, 0x1000, 300}, {SFXFIX_LOOP, 3, 4, 72, 50, 0xC00, 4}}));
    soundSeed("names", 3, SoundNamesFix_File({{1, 0, "vtstep1"}, {1, 2, "missing"}}, {{0, "L1A1_00.bik"}}));
    auto scriptSeed = [&](const char* pName, const char* pWords) {
        const CScriptAsm s(pWords);
        Seed("script_fuzz", pName, ByteVec(s.Data().begin(), s.Data().end()));
    };
    scriptSeed("loop",
               "V_REGISTER 1 0 C_LABEL 0 C_ADD V_REGISTER 1 5 C_IF_LESS V_REGISTER 1 20 C_GOTO 0 C_ENDIF C_END");
    scriptSeed("waits", "C_FIND_LABELS C_WAIT 3 C_WAIT_FOR_SIGNAL C_LABEL 2 C_WAIT_UPDATES 1 C_GOTO_WAIT 2 C_END");
    scriptSeed("strings", "C_SET_MODEL \"abc\" C_SPARKS 3 C_EXPLOSION 3 1 2 3 4 5 6 7 8 9 2 C_END");

    Seed("trace_fuzz", "keys", Text("VTRACE 1\n# the menu\n2 k1c\n3\n10 k1c kcb\n"));
    Seed("trace_fuzz", "pad", Text("VTRACE 1\r\n1 x-600 y1000 j0 j31 h9000\r\n\r\n4 h-1 x0\r\n7 k01 kff j3\n"));
    Seed("hooks_fuzz", "hooks",
         Text("# the hero's hands and feet\r\nhook 0 10 -392 16 0\n  hook\t1 5 640 16 0   # left\n\n"
              "hook 6 2 0 0 -488\nhook 15 29 -32768 32767 0\n"));
    Seed("texnames_fuzz", "cr", Text(Psx_WriteTexList({{0xABCD, "C:\\Art\\Wall.BMP"}, {0x1234, "floor.bmp"}}).c_str()));
    Seed("texnames_fuzz", "crlf",
         Text(Psx_WriteTexList({{0x5555, "x\\wall.bmp"}, {0x5556, "sky.bmp"}, {0x7, "a\\b\\c"}}, true).c_str()));
    Seed("offsets_fuzz", "pairs", Text("2 0 12 -4 3 0 8"));
    Seed("offsets_fuzz", "lines", Text("3\r\n1 5 6\r\n1 70000 -1\r\n2 +9 3x\r\n"));
    Seed("skiplib_fuzz", "listed", SkipLibSeed("Prop", "room\r\nprop\tbarrel\n"));
    Seed("skiplib_fuzz", "unlisted", SkipLibSeed("crate", "crates crat\r\n"));
    // Words that only begin with the name: one with a NUL in it, one longer than 63 characters.
    Seed("skiplib_fuzz", "nul_word",
         {0x50, 0xFF, 0xFF, 0xFF, 0x00, 0x09, 0x09, 0xFF, 0x00, 0x00, 0x00, 0x26, 0x09, 0x09, 0x09});
    Seed("skiplib_fuzz", "long_word", SkipLibSeed(std::string(63, 'm'), std::string(64, 'm') + "\n"));
    Seed("sound_names_fuzz", "names",
         SoundNamesFix_File({{1, 0, "vtstep1"}, {1, 2, "missing"}, {57, 63, "last"}}, {{0, "L1A1_00.bik"}, {1263, "blank.bik"}}));
    Seed("level_fuzz", "room", RoomLevelFile());
    Seed("level_fuzz", "level", TriggerFile());
    Seed("level_fuzz", "objects", ObjectsFile());
    Seed("level_fuzz", "modules", ModulesLevelFile());
    return seeds;
}

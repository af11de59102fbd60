// The front end's part of the demo data: the legal and title pictures, the shell's resident model files
// with the menu background, the kid-mode picture and the web patches, the icons and the menus' sound bank.
#include "tests/demo/demo_shell.h"

#include <string>

#include "tests/fixtures/bmp_writer.h"
#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/sound_writer.h"

namespace {
constexpr uint32_t DEMO_SHELL_TEXTURES = 0xB2700000u;

// An 8-bit picture of two colours: a frame and a band across the middle.
ByteVec Picture(uint32_t ink, uint32_t paper) {
    SBmpFix bmp;
    bmp.mWidth = 128;
    bmp.mHeight = 60;
    bmp.mBits = 8;
    bmp.mPalette.assign(256, 0);
    bmp.mPalette[1] = paper;
    bmp.mPalette[2] = ink;
    for (int32_t y = 0; y < bmp.mHeight; ++y)
        for (int32_t x = 0; x < bmp.mWidth; ++x) {
            const bool edge = x < 3 || y < 3 || x >= bmp.mWidth - 3 || y >= bmp.mHeight - 3;
            const bool band = y >= 26 && y < 34 && x >= 16 && x < 112;
            bmp.mPixels.push_back(edge || band ? 2u : 1u);
        }
    return BmpFix_File(bmp);
}

ByteVec Models(uint32_t count) {
    SPsxFile f;
    for (uint32_t i = 0; i < count; ++i)
        f.models.push_back(Psx_WriteModel(SPsxModel{}));
    return Psx_WriteFile(f);
}
}  // namespace

void Demo_AddShellFiles(CPkrWriter& archive) {
    archive.Stored("LegalPC.bmp", Picture(0xC0C0C0, 0x101030)).Stored("title.bmp", Picture(0xE0B040, 0x302060));
    archive.Stored("shell.psx", Psx_WriteSequencerFile({{"menubg", 1, 64, 32}, {"kiddy", 5, 16, 16}, {"cweb", 2, 16, 16}},
                                                       DEMO_SHELL_TEXTURES));
    archive.Stored("icons.psx", Models(3)).Stored("vmu.psx", Models(1)).Stored("control.psx", Models(1));
    // The menus' sound bank: one short effect (its sample is not among the demo's named ones).
    archive.Stored("menu.kat", KatFix_File({{0, 4410, 22050, 16}})).Stored("menu.sfx", SfxFix_File({{0, 0, 0, 60, 2000, 0x1000, 1}}));
}

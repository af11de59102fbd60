// The Spool manager under test: a game heap, the packer, palettes and texture slots as at start-up, and
// model files served from an archive mounted through the file API.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/memory/mem.h"
#include "effects/bit.h"
#include "render/pack.h"
#include "render/palette.h"
#include "render/spool.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pctex_rig.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/psx_writer.h"
#include "tests/fixtures/trace_capture.h"

using SSpoolFiles = std::vector<std::pair<std::string, ByteVec>>;

class CSpoolTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 8 << 20;

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        PackList = nullptr;
        PackedTextureList = nullptr;
        Pack_Init();
        Palette_Init();
        mRig = std::make_unique<CPCTexRig>();
        Spool_Init();
        mCapture.emplace();
    }
    void TearDown() override {
        for (int32_t i = 0; i < MAXPSXS; ++i)
            ClearRegion(i, 1);
        for (const uint8_t*& p : BitTextureGroups)
            p = nullptr;
        for (STexNameRow& row : TexNameTable)
            row = STexNameRow{};
        Spool_Init();
        Unmount();
        mRig.reset();
        mCapture.reset();
        PackList = nullptr;
        PackedTextureList = nullptr;
        mHeap.reset();
    }

    // Serves the files (names with their extension) from data\ in a fresh archive.
    void Mount(const SSpoolFiles& files) {
        Unmount();
        CPkrWriter w;
        w.Dir("data\\");
        for (const auto& [name, bytes] : files)
            w.Stored(name, bytes);
        ASSERT_TRUE(w.Write("data.pkr"));
        File_Init();
        mMounted = true;
        if (mCapture) mCapture->Clear();
    }
    void Unmount() {
        if (!mMounted) return;
        File_Exit();
        PkrFile_Unmount();
        mMounted = false;
    }
    bool Traced(const std::string& text) const { return mCapture->Saw(text); }

    CTempDir mDir;
    std::optional<CFixHeap> mHeap;
    std::unique_ptr<CPCTexRig> mRig;
    std::optional<CTraceCapture> mCapture;
    bool mMounted = false;
};

// A model of one textured quad (list entry `texture`) over four vertices.
inline SPsxModel Spool_QuadModel(uint32_t texture = 0, uint32_t faceFlags = 0x3) {
    SPsxModel m;
    m.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 100, 0}, {100, 0, 100, 0}};
    m.normals.assign(4, SPsxVertex{0, -4096, 0, 0});
    SPsxFace f;
    f.flags = faceFlags;
    f.v = {0, 1, 2, 3};
    f.texture = texture;
    m.faces = {f};
    return m;
}

// A 16 x 16 4-bit texture record for list entry `index`, with its palette.
inline void Spool_AddTexture(SPsxFile& f, uint32_t checksum, uint32_t paletteId = 7, uint16_t width = 16,
                             uint16_t height = 16) {
    f.records.push_back({0, 16, paletteId, uint32_t(f.textures.size()), width, height,
                         ByteVec(size_t((width + 3) & ~3) / 2 * height, 0x21)});
    f.textures.push_back(checksum);
    bool listed = false;
    for (const SPsxPalette& p : f.palettes16)
        listed |= p.id == paletteId;
    if (!listed) f.palettes16.push_back({paletteId, std::vector<uint16_t>(16, 0x801F)});
}

// A file of `models` one-quad models (checksums base + i), each textured with the file's one texture.
inline ByteVec Spool_ModelFile(uint32_t models, uint32_t base, uint32_t texture, bool items = false) {
    SPsxFile f;
    for (uint32_t i = 0; i < models; ++i) {
        f.models.push_back(Psx_WriteModel(Spool_QuadModel()));
        f.modelChecksums.push_back(base + i);
        if (items) f.items.push_back(SPsxItem{.model = uint16_t(i), .colour = 0x10 + i});
    }
    Spool_AddTexture(f, texture);
    return Psx_WriteFile(f);
}

// A fixture for images, fonts and text: the draw back end's submissions captured on a 512 x 240 screen
// (so a sprite's corners are its console pixels), texture slots on the null device, a small game heap,
// the palette allocator, a manual clock, and an archive of the test's files mounted through the file API.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/input/pad.h"
#include "core/memory/mem.h"
#include "core/system/pctimer.h"
#include "core/util/utils.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "render/font.h"
#include "render/image.h"
#include "render/palette.h"
#include "render/text.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/fnt_writer.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/render/pcrender_fixture.h"

// One drawn sprite as the back end submitted it: console pixels, colour, layer and texture.
struct SSprite {
    int32_t x, y, w, h;
    uint32_t mColour;
    float mLayer;
    int32_t mHandle;
    bool operator==(const SSprite&) const = default;
};

// A colour as the back end submits it: through the gamma ramp (at brightness 4, each channel doubled up to 255).
inline uint32_t Lit(uint32_t argb) {
    return (argb & 0xFF000000u) | uint32_t(GammaRamp[(argb >> 16) & 0xFF]) << 16 |
           uint32_t(GammaRamp[(argb >> 8) & 0xFF]) << 8 | GammaRamp[argb & 0xFF];
}

class CTextTest : public CPCRenderTest {
protected:
    static constexpr size_t HEAP_SIZE = 1 << 20;

    void SetUp() override {
        ASSERT_TRUE(Plat_Startup(EPlatBackend::Null));
        auto timer = std::make_unique<CManualTimer>();
        mpClock = timer.get();
        Plat_SetTimer(std::move(timer));
        mpDir.emplace();
        CPCRenderTest::SetUp();
        PCScreenWidth = 512;
        PCScreenHeight = 240;
        mHeap.emplace(HEAP_SIZE);
        Palette_Init();
        ResetText();
        Difficulty = 2;
        Pads[0] = {};
    }
    void TearDown() override {
        Text_ClearAll();
        Font_UnloadAll();
        ResetText();
        if (mMounted) {
            File_Exit();
            PkrFile_Unmount();
        }
        PCTimer_Kill();
        CPCRenderTest::TearDown();
        mHeap.reset();
        mpDir.reset();
        Pads[0] = {};
        Plat_Shutdown();
    }
    static void ResetText() {
        CurrentFont = CFont();
        TextScale = 0;
        TextAlign = 0;
        TextDepthMode = 0;
        MessageList = nullptr;
        CaptionList = nullptr;
        MessagesLastTick = 0;
        LastMessageX = LastMessageWidth = 0;
    }

    // The files of the test, in the archive's "data\" folder, mounted.
    void Mount(const std::map<std::string, ByteVec>& files) {
        CPkrWriter w;
        w.Dir("data\\");
        for (const auto& [name, bytes] : files)
            w.Stored(name, bytes);
        ASSERT_TRUE(w.Write("data.pkr"));
        File_Init();
        mMounted = true;
        mpCapture->Clear();
    }

    // The sprites drawn since the last call, in submission order.
    static std::vector<SSprite> Sprites() {
        std::vector<SSprite> out;
        for (const SSubmission& s : Submitted()) {
            const SDXVertex* v = s.mPoly.mVertices;
            int32_t handle = -1;
            for (int32_t h = PCTEX_FIRST_ICON; h < PCTEX_SLOTS && s.mPoly.mpTexture; ++h)
                if (PCTEX_GetSurface(h) == s.mPoly.mpTexture) handle = h;
            const float layer = s.mDepth < 0.5f ? s.mDepth * 4096.0f : (s.mDepth - 1.0f) * 4096.0f;
            out.push_back({int32_t(v[0].x), int32_t(v[0].y), int32_t(v[2].x - v[0].x), int32_t(v[2].y - v[0].y),
                           v[0].mColour, std::round(layer * 10.0f) / 10.0f, handle});
        }
        Submitted().clear();
        return out;
    }

    std::string TraceText() const {
        std::string all;
        for (const std::string& line : mpCapture->Traces())
            all += line + "\n";
        return all;
    }

    std::optional<CTempDir> mpDir;
    CManualTimer* mpClock = nullptr;
    std::optional<CFixHeap> mHeap;
    bool mMounted = false;
};

inline std::ostream& operator<<(std::ostream& os, const SSprite& s) {
    return os << "{" << s.x << ", " << s.y << ", " << s.w << "x" << s.h << ", " << std::hex << s.mColour << std::dec
              << ", layer " << s.mLayer << ", tex " << s.mHandle << "}";
}

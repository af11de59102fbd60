// A rig for the menus: the null input devices polled once a frame, a game heap, the recording 2-D back
// end, and a current font whose every character is 8 x 10 at text scale 256.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "frontend/front.h"
#include "frontend/pcmenu.h"
#include "frontend/menu.h"
#include "render/font.h"
#include "render/text.h"
#include "tests/core/input/input_rig.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/hud_recorder.h"
#include "tests/fixtures/trace_capture.h"

class CMenuTest : public CInputTest {
protected:
    void SetUp() override {
        CInputTest::SetUp();
        mHeap.emplace(1 << 20);
        Math_BuildSinCosTable();  // the selected line's pulse reads it
        mSavedFont = CurrentFont;
        mSavedScale = TextScale;
        mSavedAlign = TextAlign;
        mGlyph = {nullptr, 16, 20, 20};
        CurrentFont = CFont();
        CurrentFont.mpGlyphs = &mGlyph;
        CurrentFont.mNumGlyphs = 1;
        CurrentFont.mSpacing = 0;
        for (uint8_t& c : CurrentFont.mCharMap)
            c = 0;
        TextScale = 256;  // half the glyphs' size: 8 x 10
        MenuRepeatCount = 0;
        for (uint8_t& l : MenuKeyLatch)
            l = 0;
        MenuMouseX = MenuMouseY = MenuMouseDX = MenuMouseDY = 0;
        LevelRunning = 0;
        mRecorder.emplace();
        StartDevices();
        Poll();
    }
    void TearDown() override {
        mRecorder.reset();
        CurrentFont.mpGlyphs = nullptr;
        CurrentFont = mSavedFont;
        TextScale = mSavedScale;
        TextAlign = mSavedAlign;
        MenuRepeatCount = 0;
        for (uint8_t& l : MenuKeyLatch)
            l = 0;
        MenuMouseX = MenuMouseY = MenuMouseDX = MenuMouseDY = 0;
        mHeap.reset();
        CInputTest::TearDown();
    }

public:
    static void Poll() { Pad_Poll(); }
    static void HoldKey(uint8_t code, bool down) { Key(code, down); }
    // A menu of n lines "e0".."e<n-1>" (string literals outlive it), at x 256, top line y 40, spacing 16.
    static CMenu* MakeMenu(int32_t n, int32_t justify = 0) {
        static const char* const NAMES[] = {"e0",  "e1",  "e2",  "e3",  "e4",  "e5",  "e6",  "e7",  "e8",  "e9",
                                            "e10", "e11", "e12", "e13", "e14", "e15", "e16", "e17", "e18", "e19",
                                            "e20", "e21", "e22", "e23", "e24", "e25", "e26", "e27", "e28", "e29",
                                            "e30", "e31", "e32", "e33", "e34", "e35", "e36", "e37", "e38", "e39",
                                            "e40"};
        CMenu* pMenu = new CMenu(256, 40, justify, 256, 256, 16);
        for (int32_t i = 0; i < n; ++i)
            pMenu->AddEntry(NAMES[i]);
        return pMenu;
    }
    // The mouse's pixel position at 640 x 480 for a point of the menu space.
    static void PointAt(int32_t x, int32_t y) { PCINPUT_SetMousePos(x * 640 / 512, y * 2); }

protected:

    std::optional<CFixHeap> mHeap;
    std::optional<CHudRecorder> mRecorder;
    CTraceCapture mCapture;
    CFont mSavedFont;
    uint16_t mSavedScale = 0;
    uint8_t mSavedAlign = 0;
    SFontGlyph mGlyph{};
};

// A small game heap and a fresh packer and palette allocator for each test, as at program start.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/memory/mem.h"
#include "render/pack.h"
#include "render/palette.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/trace_capture.h"

class CPackTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 256 * 1024;

    void SetUp() override {
        mHeap.emplace(HEAP_SIZE);
        PackList = nullptr;
        PackedTextureList = nullptr;
        PackLineCounter = 0;
        Pack_Init();
        Palette_Init();
        mCapture.emplace();
    }
    void TearDown() override {
        mCapture.reset();
        PackList = nullptr;
        PackedTextureList = nullptr;
        mHeap.reset();
    }

    std::optional<CFixHeap> mHeap;
    std::optional<CTraceCapture> mCapture;
};

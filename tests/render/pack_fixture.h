// A small game heap and a fresh packer and palette allocator for each test, as at program start.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/memory/mem.h"
#include "render/pack.h"
#include "render/palette.h"
#include "tests/fixtures/trace_capture.h"

class CPackTest : public ::testing::Test {
protected:
    static constexpr size_t HEAP_SIZE = 256 * 1024;

    void SetUp() override {
        mHeap = std::make_unique<uint64_t[]>(HEAP_SIZE / 8);
        auto* pBase = reinterpret_cast<uint8_t*>(mHeap.get());
        HeapTable[0] = {pBase, pBase + 64};
        HeapTable[1] = {pBase + 64, pBase + HEAP_SIZE};
        Mem_Init();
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
        HeapTable[0] = HeapTable[1] = {nullptr, nullptr};
        Mem_Init();
    }

    std::unique_ptr<uint64_t[]> mHeap;
    std::optional<CTraceCapture> mCapture;
};

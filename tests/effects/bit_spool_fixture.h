// The bit lists over the Spool manager: model files with texture animations under the groups' names,
// served from an archive, and the bit lists fresh for each test; the random sequence put back after it.
#pragma once

#include <optional>

#include "tests/effects/bit_fixture.h"
#include "tests/render/spool_fixture.h"

class CBitSpoolTest : public CSpoolTest {
protected:
    void SetUp() override {
        CSpoolTest::SetUp();
        mSavedRand = RandState;
        mRig.emplace();
    }
    void TearDown() override {
        mRig.reset();
        RandState = mSavedRand;
        CSpoolTest::TearDown();
    }
    static std::vector<SRecordedQuad>& Quads() { return CBitRig::Quads(); }
    static const char* Group(int32_t i) { return BitTextureGroupNames[i]; }
    // One unpaused frame's bit passes.
    static void Frame() {
        Bit_UpdateAll();
        Bit_Reap();
    }

    std::optional<CBitRig> mRig;

private:
    SRandState mSavedRand{};
};

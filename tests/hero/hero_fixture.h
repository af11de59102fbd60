// A hero on a synthetic level: a rig of the hero's model file (every animation with a chosen frame
// count), a floor with a pit beyond it and a wall, a follow camera, a scripted pad table, the end code
// and GameState restored after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/input/pad.h"
#include "core/save/savegame.h"
#include "core/util/utils.h"
#include "hero/player.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/world/coll_fixture.h"
#include "world/camera.h"
#include "world/trig.h"

// One row of a scripted pad: from tick `from` on, these buttons are held and the stick is at (x, y).
struct SPadScript {
    int32_t from;
    uint32_t held;  // bit i: button i
    int8_t x, y;
};

class CHeroTest : public CCollTest {
protected:
    static constexpr int HERO_REGION = 9;
    static constexpr uint32_t ANIM_FRAMES = 10;

    void SetUp() override {
        CCollTest::SetUp();
        delete mpHero;  // the world fixture's stand-in
        mSavedState = GameState;
        mSavedDifficulty = Difficulty;
        mSavedFlow = TrigFlow;
        GameState = DefaultGameState;
        Difficulty = 2;
        mEndCode = 0;
        TrigFlow.mpEndCode = &mEndCode;
        std::memset(&Pads[0], 0, sizeof(SPad));
        SetHeroRig({});
    }
    void TearDown() override {
        Fix_DeleteAllItems();
        PSXRegions[HERO_REGION].mpHookTable = nullptr;
        GameState = mSavedState;
        Difficulty = mSavedDifficulty;
        TrigFlow = mSavedFlow;
        std::memset(&Pads[0], 0, sizeof(SPad));
        CCollTest::TearDown();
    }

    // The hero's model file: 300 animations of ANIM_FRAMES frames but those given.
    void SetHeroRig(const std::vector<std::pair<int32_t, uint32_t>>& counts) {
        std::vector<SPsxTransformAnim> anims(MAX_ANIMS);
        for (int32_t i = 0; i < MAX_ANIMS; ++i)
            anims[size_t(i)].frameWord = ANIM_FRAMES;
        for (const auto& [anim, n] : counts)
            anims[size_t(anim)].frameWord = n;
        for (SPsxTransformAnim& a : anims)
            a.transforms.assign(a.frameWord, SPsxAnimTransform{});
        mHeroAnims = PsxAnim_WriteTransformTable(anims);
        SPSXRegion& r = PSXRegions[HERO_REGION];
        std::strcpy(r.mName, "vantor");
        r.mUsable = 1;
        r.mHasAnims = 1;
        r.mAnims = std::span<uint8_t>(mHeroAnims);
        r.mAnimType = 42;
        r.mItemCount = 1;  // one part a frame
        r.mPartCount = 1;
        r.mpHookTable = nullptr;
    }

    // Hooks on the hero's one part, in model units (a sixteenth of a unit).
    void SetHeroHooks(const std::vector<SPsxHook>& hooks) {
        mHeroHooks = PsxAnim_WriteHookTable(hooks);
        PSXRegions[HERO_REGION].mpHookTable = mHeroHooks.data() + 4;
    }

    // Faces wind against their normals, as the model files store them. A floor at y = 0 over x -1500..500 (beyond it the pit), and a wall facing +Z at z = -1500. The full
    // level adds a step 40 units high over x -1000..0, z 600..1000, and a wall facing +X at x = -1500 that
    // makes a corner with the first.
    void SetLevel(bool full = false) {
        const ByteVec floor = FaceModel({{{-1000, 0, -1500}, {-1000, 0, 1500}, {1000, 0, -1500}, {1000, 0, 1500}}},
                                        {0, -4096, 0});
        const ByteVec wall = WallModel(1500);
        if (!full) {
            SetEnviro({floor, wall}, {CVector(-500 * U, 0, 0), CVector(0, 0, -1500 * U)});
            return;
        }
        const ByteVec top = FaceModel({{{-500, 0, -200}, {-500, 0, 200}, {500, 0, -200}, {500, 0, 200}}}, {0, -4096, 0});
        const ByteVec riserIn = FaceModel({{{-500, -40, 0}, {500, -40, 0}, {-500, 0, 0}, {500, 0, 0}}}, {0, 0, -4096});
        const ByteVec riserOut = FaceModel({{{-500, -40, 0}, {-500, 0, 0}, {500, -40, 0}, {500, 0, 0}}}, {0, 0, 4096});
        const ByteVec side =
            FaceModel({{{0, -1500, -1500}, {0, -1500, 1500}, {0, 1500, -1500}, {0, 1500, 1500}}}, {4096, 0, 0});
        SetEnviro({floor, wall, top, riserIn, riserOut, side},
                  {CVector(-500 * U, 0, 0), CVector(0, 0, -1500 * U), CVector(-500 * U, -40 * U, 800 * U),
                   CVector(-500 * U, 0, 600 * U), CVector(-500 * U, 0, 1000 * U), CVector(-1500 * U, 0, 0)});
    }

    CPlayer* MakeHero(const CVector& pos) {
        auto* p = new CPlayer;
        p->mPos = pos;
        return p;
    }

    // One frame of the hero: the pad from the script at tick t, then his update of `ticks` ticks.
    void Frame(CPlayer* p, const std::vector<SPadScript>& script, int32_t t, int32_t ticks = 2) {
        SPad& pad = Pads[0];
        const SPadScript* pRow = nullptr;
        for (const SPadScript& row : script)
            if (row.from <= t) pRow = &row;
        pad.mPadType = PADTYPE_ANALOGUE;
        pad.mStickX = pRow ? pRow->x : 0;
        pad.mStickY = pRow ? pRow->y : 0;
        for (int32_t i = 0; i < PAD_BUTTONS; ++i) {
            const bool held = pRow && (pRow->held >> i & 1);
            pad.mButtons[i].mPressed = held && !pad.mButtons[i].mHeld;
            pad.mButtons[i].mHeld = held;
        }
        GameTicks += uint32_t(ticks);
        p->mFrames = ticks;
        p->StepAnim();
        p->Update();
    }

    std::vector<uint8_t> mHeroAnims;
    std::vector<uint8_t> mHeroHooks;
    SSaveGame mSavedState{};
    int32_t mSavedDifficulty = 0;
    STrigFlow mSavedFlow{};
    int32_t mEndCode = 0;
};



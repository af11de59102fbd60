// A rig for the posed showcase character: model files served from an archive, the bit lists, a manual tick
// count, pad 0's records and every spoken request noted.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/util/rand.h"
#include "frontend/shell/showcase.h"
#include "tests/effects/bit_fixture.h"
#include "tests/fixtures/game_heap.h"
#include "tests/fixtures/psx_anim_writer.h"
#include "tests/render/spool_fixture.h"

class CShowcaseTest : public CSpoolTest {
protected:
    static constexpr uint32_t ANIMS = 40;
    static constexpr uint32_t FRAMES = 4;  // every animation: frames 0 to 3, one a update

    static inline std::vector<std::pair<int32_t, int32_t>> Spoken;
    static int32_t NoteSpeech(int32_t line, int32_t variant, int32_t) {
        Spoken.emplace_back(line, variant);
        return 1;
    }

    void SetUp() override {
        CSpoolTest::SetUp();
        Math_BuildSinCosTable();
        Rand_Seed(66);
        mBits.emplace();
        mSavedTick = TickCount.load();
        mSavedPad = Pads[0];
        mSavedSpeaking = SpeechPlaying.load();
        for (int32_t i = 0; i < SHOWCASE_QUIPS; ++i)
            mSavedOrder[i] = QuipOrder[i];
        mSavedCursor = QuipCursor;
        mSavedSpeech = ShowcaseSpeech;
        ShowcaseSpeech = NoteSpeech;
        Spoken.clear();
        TickCount = 1000;
        SpeechPlaying = 0;
        Pads[0] = SPad{};
        Mount({{"vantor.psx", ModelFile(12, false)},
               {"lit.psx", ModelFile(2, true)},
               {"kru.psx", ModelFile(46, true)},
               {"claw.psx", ModelFile(1, false)},
               {"fire.psx", ModelFile(1, false)},
               {"goldfish.psx", ModelFile(1, false)},
               {"holed.psx", ModelFile(46, true, 5)}});
    }
    void TearDown() override {
        Fix_DeleteAllItems();  // the fire items and fish the effects put in the item lists
        mBits.reset();
        ShowcaseSpeech = mSavedSpeech;
        for (int32_t i = 0; i < SHOWCASE_QUIPS; ++i)
            QuipOrder[i] = mSavedOrder[i];
        QuipCursor = mSavedCursor;
        SpeechPlaying = mSavedSpeaking;
        Pads[0] = mSavedPad;
        TickCount = mSavedTick;
        CSpoolTest::TearDown();
    }

    // A model file of `parts` one-quad models, each its own part, part i standing i units along x; its
    // faces lit or not; ANIMS animations of FRAMES frames.
    static ByteVec ModelFile(uint32_t parts, bool lit, int32_t emptyPart = -1) {
        SPsxFile f;
        for (uint32_t i = 0; i < parts; ++i) {
            SPsxModel m = Spool_QuadModel(0, lit ? 0x7 : 0x3);
            m.word26 = -1;
            if (int32_t(i) == emptyPart) {  // a part without vertices
                m = SPsxModel{};
                m.word26 = -1;
            }
            f.models.push_back(Psx_WriteModel(m));
            f.modelChecksums.push_back(0x66000000u + i);
            f.items.push_back(SPsxItem{.model = uint16_t(i)});
        }
        std::vector<SPsxTransformAnim> table;
        for (uint32_t a = 0; a < ANIMS; ++a) {
            std::vector<SPsxAnimTransform> transforms(FRAMES * parts);
            for (uint32_t k = 0; k < FRAMES; ++k)
                for (uint32_t i = 0; i < parts; ++i)
                    transforms[k * parts + i].trans = {int16_t(i * 16), 0, 0};
            table.push_back(SPsxTransformAnim{FRAMES, transforms});
        }
        Spool_AddTexture(f, 0x66FF0000u);
        std::vector<uint16_t> parents(parts, 0);
        f.chunks = {{42, PsxAnim_WriteTransformTable(table)}, {PSX_CHUNK_HIER, PsxAnim_WriteHierarchy(parents)}};
        return Psx_WriteFile(f);
    }

    static CShellCharacter* Make(const char* pModel, uint16_t type, const uint16_t* pA, const uint16_t* pB = nullptr,
                                 const uint16_t* pC = nullptr, const uint16_t* pWeb = nullptr,
                                 const uint16_t* pPunch = nullptr, uint32_t greeting = 0,
                                 const SCharacterSpeech* pSpeech = nullptr, int32_t startAnim = 0) {
        return new CShellCharacter(pModel, type, 4096, -32, startAnim, pA, pB, pC, pWeb, pPunch, greeting, pSpeech);
    }
    // The animations the character starts over n updates (each shows its frame 1 after its first update).
    static std::vector<int32_t> Plays(CShellCharacter* p, int32_t n) {
        std::vector<int32_t> anims;
        for (int32_t i = 0; i < n; ++i) {
            p->Update();
            if (p->mFrame == 1) anims.push_back(p->mAnim);
        }
        return anims;
    }
    static void Press(int32_t record) { Pads[0].mButtons[record].mPressed = 1; }

    std::optional<CBitRig> mBits;
    uint32_t mSavedTick = 0;
    SPad mSavedPad{};
    uint8_t mSavedSpeaking = 0;
    int32_t mSavedOrder[SHOWCASE_QUIPS] = {};
    uint8_t mSavedCursor = 0;
    int32_t (*mSavedSpeech)(int32_t, int32_t, int32_t) = nullptr;
};

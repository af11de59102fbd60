// The sound layers under test: a data.pkr of sound banks and WAV samples, the null platform's sound
// device behind the display start-up's sound object, and the sound globals at their start values.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "D3d/dxinit.h"
#include "D3d/dxsound.h"
#include "core/file/file.h"
#include "core/file/pkrfile.h"
#include "core/sound/ambient.h"
#include "core/sound/dcsfx.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/fixtures/pkr_writer.h"
#include "tests/fixtures/sound_writer.h"

// The global bank: samples 0-3 with files (a 16-bit one-shot sine, an 8-bit one, a 16-bit stereo one, a
// long 16-bit loop), "crawl1" without a file, and asset 5 of an unusable 12-bit format.
inline const ByteVec& SoundFix_Sine() {
    static const ByteVec s = WavFix_Sine(16, 1, 2205, 16000, 441);
    return s;
}

inline CPkrWriter SoundFix_Archive() {
    CPkrWriter w;
    const std::vector<SKatFix> global = {{0, 0, 22050, 16}, {0, 0, 22050, 8},  {0, 0, 22050, 16},
                                         {0, 0, 44100, 16}, {0, 0, 22050, 16}, {0, 0, 22050, 12}};
    std::vector<SSfxFix> effects(7);
    effects[0] = {0, 0, 1, 60, 1000, 0x1000, 1};            // id 1: a one-shot
    effects[1] = {SFXFIX_LOOP, 3, 2, 60, 1000, 0xC00, 2};   // id 2: a loop at volume scale 0.75
    effects[2] = {0, 5, 0, 60, 1000, 0x1000, 3};            // id 3: the unusable format
    effects[3] = {0, 4, 0, 60, 1000, 0x1000, 4};            // id 4: the sample without a file
    effects[4] = {0, 0, 0, 72, 1000, 0x1000, 5};            // id 5: an octave up
    effects[5] = {0, 9, 0, 60, 1000, 0x1000, 6};            // id 6: a sample beyond the bank
    effects[6] = {SFXFIX_LOOP, 0, 0, 60, 1000, 0x1000, 7};  // id 7: a loop of the one-shot sine
    w.Dir("data\\")
        .Stored("vantor.kat", KatFix_File(global))
        .Stored("vantor.sfx", SfxFix_File(effects))
        .Stored("menu.kat", KatFix_File({{0, 0, 22050, 16}, {0, 0, 22050, 16}}))
        .Stored("menu.sfx",
                SfxFix_File({{SFXFIX_LOOP, 1, 0, 60, 1000, 0x1000, 300}, {0, 0, 0, 60, 1000, 0x1000, 301}}));
    SWavFix eight;
    eight.mBits = 8;
    eight.mData = WavFix_Sine(8, 1, 2205, 16000, 441);
    SWavFix stereo;
    stereo.mChannels = 2;
    stereo.mData = WavFix_Sine(16, 2, 2205, 16000, 441);
    stereo.mListChunk = true;
    SWavFix loop;
    loop.mRate = 44100;
    loop.mData = WavFix_Sine(16, 1, 44100, 16000, 441);
    SWavFix one;
    one.mData = SoundFix_Sine();
    w.Dir("data\\AUDIO\\")
        .Stored("vtstep1.wav", WavFix_File(one))
        .Stored("vtstep2.wav", WavFix_File(eight))
        .Stored("vtstep3.wav", WavFix_File(stereo))
        .Stored("vtstep4.wav", WavFix_File(loop))
        .Stored("s_burn.wav", WavFix_File(loop));
    return w;
}

class CSoundTest : public CSpineTest {
protected:
    void SetUp() override {
        CSpineTest::SetUp();
        Plat_SetSoundProfile({});
        ASSERT_TRUE(Archive().Write("data.pkr"));
        File_Init();
        ASSERT_NE(DataArchive, nullptr);
        StartDevice();
        std::memset(&GlobalBank, 0, sizeof GlobalBank);
        std::memset(&LevelBank, 0, sizeof LevelBank);
        SfxInitialised = 0;
        SoundPaused = 0;
        SfxLevel = 16384;
        MonoSound = 0;
        DCSFX_Init();
        Traces().clear();
    }
    void TearDown() override {
        for (int32_t v = 0; v < SFX_VOICES; ++v)
            DCSFX_FreeVoice(v);  // the shutdown leaves voices 24 to 31 as they are
        DCSFX_Shutdown();
        StopDevice();
        File_Exit();
        PkrFile_Unmount();
        SfxLevel = 12287;
        MonoSound = 0;
        Plat_SetSoundProfile({});
        CSpineTest::TearDown();
    }
    virtual CPkrWriter Archive() { return SoundFix_Archive(); }

    void StartDevice() {
        ASSERT_EQ(DXINIT_CreateSoundObject(DXDirectSound), PLAT_OK);
        ASSERT_EQ(DXINIT_SoundSetExclusive(DXDirectSound, 1), PLAT_OK);
        DXSOUND_Init();
    }
    void StopDevice() {
        DXSOUND_Shutdown();
        DXINIT_ReleaseSoundObject(DXDirectSound);
        DXDirectSound = nullptr;
    }

    static int32_t VoiceOf(uint32_t mask) { return mask ? __builtin_ctz(mask) : -1; }
    // What the device was told for a voice: volume (hundredths of a dB) and pan.
    static int32_t DeviceVolume(int32_t voice) {
        int32_t v = 1;
        return DXSoundVoices[voice].mpBuffer && DXSoundVoices[voice].mpBuffer->GetVolume(v) == PLAT_OK ? v : 1;
    }
    static int32_t DevicePan(int32_t voice) {
        int32_t p = 1;
        return DXSoundVoices[voice].mpBuffer && DXSoundVoices[voice].mpBuffer->GetPan(p) == PLAT_OK ? p : 1;
    }
    static std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(size_t(2) * frames);
        Plat_SoundRender(out.data(), frames);
        return out;
    }
    CTempDir mDir;
};

// The sound-bank layer: banks from data.pkr, effects by id and alias on the 32 voices, their levels,
// pans and pitch, reclaim, stops, pause and resume, positional play and the files it refuses.
#include <cmath>

#include "core/probe/utils_probe.h"
#include "core/sound/speech.h"
#include "hero/player.h"
#include "tests/core/sound/sound_fixture.h"
#include "world/camera.h"

namespace {
using DcsfxTest = CSoundTest;

// Effect ids count from 1 while the tables count from 0, so GlobalSfx[1] belongs to id 2 and
// GlobalSfx[4] to id 5. A WAV file that cannot be found is traced and leaves its slot null, but
// the bank still counts as loaded and keeps all six assets. Later tests use that gap to get a
// voice that makes no sound.
TEST_F(DcsfxTest, TheGlobalBankLoadsItsAssetsIndexAndSamples) {
    DCSFX_LoadGlobalBank("vantor.kat");
    EXPECT_TRUE(Traced("loading sound bank vantor.kat..."));
    EXPECT_TRUE(Traced("\t\tERROR Loading WAV file crawl1.wav!!!\r\n"));
    ASSERT_EQ(GlobalBank.mLoaded, 1u);
    EXPECT_EQ(GlobalBank.mCount, 6u);
    EXPECT_STREQ(GlobalBank.mName, "vantor.kat");
    EXPECT_EQ(GlobalBank.mAssets[1].mBitsPerSample, 8u);
    EXPECT_EQ(GlobalBank.mAssets[3].mRate, 44100u);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_NE(DXSoundSlots[slot], nullptr) << slot;
    EXPECT_EQ(DXSoundSlots[4], nullptr);  // its file is missing
    EXPECT_EQ(GlobalSfx[0].mFlags, 0x2u);
    // The low bits hold one bit per group and bits 16 and up hold the sample number, so this word
    // says group 2 (1 << 2 = 0x4) and sample 3, the 44100 Hz asset checked above. The top bit is
    // set on this entry, whose id 2 plays as a loop.
    EXPECT_EQ(GlobalSfx[1].mFlags, 0x80000000u | 0x4u | 3u << 16);
    EXPECT_EQ(GlobalSfx[1].mVolumeScale, 0xC00);
    EXPECT_EQ(GlobalSfx[4].mNote, 72);
    EXPECT_EQ(GlobalSfxAliases[6], 7);
    // Seven effects are followed by the end mark, so the alias list is closed right behind its
    // last record.
    EXPECT_EQ(GlobalSfxAliases[7], SFX_ALIAS_END);
    // The same file again is no load at all.
    Traces().clear();
    DCSFX_LoadGlobalBank("vantor.kat");
    EXPECT_FALSE(Traced("loading sound bank vantor.kat..."));
    EXPECT_NE(DXSoundSlots[0], nullptr);
}

// The rows build on each other and must keep their order: nothing is stopped between them, so each
// success takes the next voice up from 1. A refused play uses up no voice, which is why id 4 gets
// voice 3 directly after id 3 failed. Five of the ten rows succeed, hence the final count of 5.
TEST_F(DcsfxTest, EffectsPlayByIdAndAliasAndFailWithAnEmptyMask) {
    DCSFX_LoadGlobalBank("vantor.kat");
    EXPECT_EQ(DCSFX_Play(0x8000 | 300, 0x2000, 0), 0u);  // no level bank: nothing, not every voice
    DCSFX_LoadLevelBank("menu");
    ASSERT_EQ(LevelBank.mLoaded, 1u);
    EXPECT_STREQ(LevelBank.mName, "menu.kat");
    // The level bank's samples sit behind the global ones, from slot 64 on, so slot 65 is the
    // second asset of the menu bank.
    EXPECT_EQ(DXSoundSlots[64], nullptr);  // "missing"
    EXPECT_NE(DXSoundSlots[65], nullptr);  // "s_burn"
    struct SRow {
        const char* name;
        uint16_t id;
        uint32_t mask;
        uint8_t looping;
        bool silent;  // allocated, but on an empty slot
    };
    // Bit 15 marks the number as an alias of the level bank; without it the number is a global id
    // counted from 1. A mask of 0 means that no voice was taken, whereas a missing sample file
    // still yields a busy voice, only without a device buffer.
    const SRow rows[] = {
        {"id 0", 0, 0, 0, false},
        {"a global one-shot", 1, 1u << 1, 0, false},
        {"a global loop", 2, 1u << 2, 1, false},
        {"an unusable format", 3, 0, 0, false},
        {"a sample without its file", 4, 1u << 3, 0, true},
        {"a sample beyond the bank", 6, 0, 0, false},
        {"a global id above 64", 65, 0, 0, false},
        {"a level alias", 0x8000 | 300, 1u << 4, 1, false},
        {"a level alias with bit 14", 0xC000 | 301, 1u << 5, 0, true},
        {"an alias not in the list", 0x8000 | 302, 0, 0, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t mask = DCSFX_Play(row.id, 0x2000, 0);
        EXPECT_EQ(mask, row.mask);
        if (!mask) continue;
        const int32_t v = VoiceOf(mask);
        EXPECT_EQ(Voices[v].mBusy, 1);
        EXPECT_EQ(Voices[v].mLooping, row.looping);
        EXPECT_EQ(DXSoundVoices[v].mpBuffer == nullptr, row.silent);
    }
    EXPECT_TRUE(Traced("invalid wave format."));
    EXPECT_EQ(VoiceCount, 5);
    EXPECT_EQ(DXSOUND_GetVoiceStatus(1), 0);  // a one-shot reports 0 even while it sounds
    EXPECT_EQ(DXSOUND_GetVoiceStatus(2), 1);
    EXPECT_NE(Voices[5].mFlags & 0x20000000u, 0u);
}

// The stored level is volume * SfxLevel >> 14, so 16384 leaves the volume unchanged. The table
// index is the level's magnitude divided by 32 and held at 255, and the table gives a volume byte;
// the device gets (byte - 255) * 39. For 0x1000 that is index 128, byte 208 and -47 * 39 = -1833.
// A negative level keeps its sign in mLevel and loses it only for the index.
TEST_F(DcsfxTest, PlayLevelsBecomeDeviceVolumesThroughTheAttenuationTable) {
    DCSFX_LoadGlobalBank("vantor.kat");
    struct SRow {
        int16_t sfxLevel;
        int32_t volume;
        int32_t level;   // SVoice::mLevel
        int32_t device;  // hundredths of a dB
    };
    const SRow rows[] = {
        {16384, 0x2000, 0x2000, 0},                         // 8160 and above are full
        {16384, 0x1000, 0x1000, -47 * 39},                  // index 128
        {16384, 0, 0, -9945},                               // silent
        {12287, 0x2000, (12287 * 0x2000) >> 14, -20 * 39},  // index 191
        {16384, -0x1000, -0x1000, -47 * 39},                // by magnitude
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.volume);
        SfxLevel = row.sfxLevel;
        const int32_t v = VoiceOf(DCSFX_Play(1, row.volume, 0));
        ASSERT_GT(v, 0);
        EXPECT_EQ(Voices[v].mLevel, row.level);
        EXPECT_EQ(DeviceVolume(v), row.device);
        EXPECT_EQ(DevicePan(v), -325);  // centred: pan 15
        DCSFX_Stop(1u << v);
    }
}

TEST_F(DcsfxTest, AdjustVolPansByTheShareOfTheLevelsAndStaysInRange) {
    DCSFX_LoadGlobalBank("vantor.kat");
    const uint32_t mask = DCSFX_Play(7, 0x2000, 0);
    const int32_t v = VoiceOf(mask);
    ASSERT_GT(v, 0);
    struct SRow {
        int32_t a, b;
        int32_t pan;
        int16_t level;
    };
    // The pan is the first share's part of both magnitudes, times 31 and rounded down: 0x3000
    // against 0x1000 gives 31 * 3 / 4 = 23. Two zeros have no ratio and count as centred, 15. The
    // level is the signed mean, so 100 and -100 cancel to 0 while the pan stays in the middle.
    // 50000 comes out as 0x1FFF, half of 0x3FFF, yet two shares of 0x2000 still reach 0x2000: the
    // limit holds for each share, not for the mean.
    const SRow rows[] = {
        {0x2000, 0x2000, 15, 0x2000},
        {0x2000, 0, 31, 0x1000},
        {0, 0x2000, 0, 0x1000},
        {100, -100, 15, 0},
        {0, 0, 15, 0},
        {-0x2000, 0, 31, -0x1000},
        {50000, 0, 31, 0x1FFF},
        {0x3000, 0x1000, 23, 0x2000},
        {-0x3000, 0x1000, 23, -0x1000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.a << ", " << row.b);
        DCSFX_AdjustVol(mask, row.a, row.b);
        EXPECT_EQ(DCSFX_PanOf(row.a, row.b), row.pan);
        // Pans 0 to 31 map to -10000 to 9995 in steps of 645. The centre 15 therefore lands on
        // -325 and not on 0, a value that many checks here expect.
        EXPECT_EQ(DevicePan(v), row.pan * 645 - 10000);
        EXPECT_EQ(Voices[v].mLevel, row.level);
    }
    // Voices not busy are skipped; an empty mask sets no level (its lowest bit would be voice 32).
    DCSFX_AdjustVol(1u << 9, 0x2000, 0x2000);
    EXPECT_EQ(Voices[9].mLevel, 0);
    DCSFX_SetVoiceLevel(0, 0x1000);
    DCSFX_SetVoiceLevel(mask, 0x1000);
    EXPECT_EQ(Voices[v].mLevel, 0x1000);
    // Setting a level also centres the voice: the last row had left it at pan 23, which is 4835 on
    // the device.
    EXPECT_EQ(DevicePan(v), -325);
}

TEST_F(DcsfxTest, TheMixedOutputCarriesTheVoiceLevelAndPan) {
    DCSFX_LoadGlobalBank("vantor.kat");
    // A loop is needed because the same voice must still sound during all three renders.
    const uint32_t mask = DCSFX_Play(2, 0x2000, 0);  // the 44.1 kHz loop, peak 16000
    ASSERT_NE(mask, 0u);
    std::vector<int16_t> out = Render(4410);
    // Captures the buffer by reference, so each later call measures the newest render. Samples are
    // interleaved, left first, and are widened before abs so that -32768 has a positive
    // counterpart.
    auto peak = [&](int channel) {
        int32_t p = 0;
        for (size_t i = 0; i < out.size() / 2; ++i)
            p = std::max(p, std::abs(int32_t(out[2 * i + channel])));
        return p;
    };
    EXPECT_NEAR(peak(0), 16000, 100);  // pan 15 is -325 hundredths: the left keeps its level
    EXPECT_NEAR(peak(1), 16000 * std::pow(10.0, -325 / 2000.0), 100);
    DCSFX_AdjustVol(mask, 0x1000, 0x1000);  // volume byte 208: -1833 hundredths
    out = Render(4410);
    EXPECT_NEAR(peak(0), 16000 * std::pow(10.0, -1833 / 2000.0), 20);
    DCSFX_AdjustVol(mask, 0x3FFF, 0);  // level 0x1FFF is full; pan 31 is +9995: the left all but gone
    out = Render(4410);
    EXPECT_LT(peak(0), 20);
    EXPECT_NEAR(peak(1), 16000, 100);
}

TEST_F(DcsfxTest, NotesMapToPitchesInsideTheDeviceRange) {
    struct SRow {
        uint16_t note;
        int32_t pitch;
        uint32_t hz;  // of a 22050 Hz sample
    };
    // Note 60 is the natural pitch and every 12 notes double it, with 1200 standing for a factor
    // of one: 72 gives 2400, and 61 gives 1200 * 2^(1/12), or 1271. Notes with 60 in their low six
    // bits (124, 188, 252) also give 0, and pitch 0 turns into frequency 0 instead of a rate.
    // Other pitches give rate * pitch / 1200, rounded down, so 1271 becomes 23354 Hz. Note 255
    // stops at a factor of 256, and its frequency is then held at 200000.
    const SRow rows[] = {
        {60, 0, 0},        {124, 0, 0},       {188, 0, 0},
        {252, 0, 0},       {72, 2400, 44100}, {48, 600, 11025},
        {61, 1271, 23354}, {0, 38, 698},      {255, 1200 * 256, 200000},
    };
    for (const SRow& row : rows) {
        EXPECT_EQ(DCSFX_NoteToPitch(row.note), row.pitch) << row.note;
        EXPECT_EQ(DXSOUND_PitchToFrequency(row.pitch, 22050), row.hz) << row.note;
    }
    EXPECT_EQ(DXSOUND_PitchToFrequency(1, 22050), 100u);  // below the device minimum: held at it
    DCSFX_LoadGlobalBank("vantor.kat");
    // Effect 5 carries note 72, one octave up, so the buffer itself must run at twice 22050 Hz.
    const int32_t v = VoiceOf(DCSFX_Play(5, 0x2000, 0));
    uint32_t hz = 0;
    ASSERT_EQ(DXSoundVoices[v].mpBuffer->GetFrequency(hz), PLAT_OK);
    EXPECT_EQ(hz, 44100u);
}

TEST_F(DcsfxTest, OneShotVoicesAreReclaimedInRotationAndLoopsNever) {
    DCSFX_LoadGlobalBank("vantor.kat");
    for (int32_t i = 1; i <= 31; ++i)
        EXPECT_EQ(DCSFX_Play(1, 0x2000, 0), 1u << i) << i;
    EXPECT_EQ(VoiceCount, 31);
    // All busy with one-shots still sounding: the first is taken again, then the next.
    EXPECT_EQ(DCSFX_Play(1, 0x2000, 0), 1u << 1);
    EXPECT_EQ(DCSFX_Play(1, 0x2000, 0), 1u << 2);
    EXPECT_EQ(VoiceCount, 31);
    DCSFX_StopAll();
    EXPECT_EQ(VoiceCount, 8);  // voices 24 to 31 play on, and are reclaimed like any one-shot
    // These loops fill the 23 voices that were freed and then push out the eight one-shots left on
    // 24 to 31. After that nothing can be reclaimed, so the next play returns 0 and is traced.
    for (int32_t i = 1; i <= 31; ++i)
        EXPECT_NE(DCSFX_Play(2, 0x2000, 0), 0u);
    EXPECT_EQ(VoiceCount, 31);
    EXPECT_EQ(DCSFX_Play(1, 0x2000, 0), 0u);
    EXPECT_TRUE(Traced("SFX out of voices."));
}

TEST_F(DcsfxTest, StopAllAndBankChangesStopVoicesUpTo23AndLeaveTheRestPlaying) {
    struct SRow {
        const char* name;
        void (*stop)();
    };
    const SRow rows[] = {
        {"DCSFX_StopAll", [] { DCSFX_StopAll(); }},
        {"a level bank load", [] { DCSFX_LoadLevelBank("menu"); }},
        {"the level bank freed", [] { DCSFX_FreeLevelBank(); }},
        {"the global bank unloaded", [] { DCSFX_UnloadBank(&GlobalBank); }},
        {"another global bank", [] { DCSFX_LoadBankSamples("menu.kat", &GlobalBank); }},
        {"the shutdown", [] { DCSFX_Shutdown(); }},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh layer and both banks again, because several of the stops
        // free a bank or shut the whole layer down.
        DCSFX_Init();
        DCSFX_LoadGlobalBank("vantor.kat");
        DCSFX_LoadLevelBank("menu");
        for (int32_t i = 1; i <= 31; ++i)
            ASSERT_EQ(DCSFX_Play(1, 0x2000, 0), 1u << i);
        row.stop();
        for (int32_t v = 1; v < SFX_VOICES; ++v) {
            const bool kept = v >= 24;
            EXPECT_EQ(Voices[v].mBusy, kept ? 1 : 0) << v;
            uint32_t status = 0;
            // Asks the device as well as mBusy, since a voice could be marked free in the table
            // while its buffer still sounds, or the reverse.
            const bool playing = DXSoundVoices[v].mpBuffer && DXSoundVoices[v].mpBuffer->GetStatus(status) == PLAT_OK &&
                                 (status & PLATSB_STATUS_PLAYING) != 0;
            EXPECT_EQ(playing, kept) << v;
        }
        EXPECT_EQ(VoiceCount, 8);
        // The stops leave these eight voices busy. Unless they are freed here, the next row would
        // not get voices 1 to 31 in order and its ASSERT would fail.
        for (int32_t v = 24; v < SFX_VOICES; ++v)
            DCSFX_FreeVoice(v);
    }
}

TEST_F(DcsfxTest, AStopWalksItsMaskUpToTheFirstVoiceThatIsNotBusy) {
    DCSFX_LoadGlobalBank("vantor.kat");
    const uint32_t a = DCSFX_Play(1, 0x2000, 0), b = DCSFX_Play(1, 0x2000, 0);
    // Voices 1 and 2 are stopped before the walk meets voice 5, which is idle and ends it. A
    // caller that combines masks must therefore not leave a finished voice below a live one: in
    // the second stop, bit 0 keeps c from being reached.
    DCSFX_Stop(a | b | 1u << 5);
    EXPECT_EQ(VoiceCount, 0);
    const uint32_t c = DCSFX_Play(1, 0x2000, 0);
    DCSFX_Stop(1u << 0 | c);  // voice 0 is never busy: nothing stops
    EXPECT_EQ(VoiceCount, 1);
}

TEST_F(DcsfxTest, APauseSilencesEverythingAndTheResumeBringsLoopsBackAsLoudEveryTime) {
    DCSFX_LoadGlobalBank("vantor.kat");
    // Constructing the player is enough to make it the hero that HeroCalls.mpFightMusic returns,
    // so the resume can reach its counters.
    CPlayer* pHero = new CPlayer;
    const int32_t loop = VoiceOf(DCSFX_Play(2, 0x2000, 0));
    const int32_t once = VoiceOf(DCSFX_Play(1, 0x2000, 0));
    SpeechPlaying = 1;  // a line plays: the pause holds it too
    DCSFX_PauseAll();
    DCSFX_PauseAll();  // the second changes nothing
    EXPECT_EQ(SpeechPaused.load(), 1);
    EXPECT_EQ(DeviceVolume(loop), -9945);
    EXPECT_EQ(DeviceVolume(once), -9945);
    // 0x2000 x 0.75 = 0x1800: index 192, volume byte 235.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The first round resumes from the double pause above; the later ones pause again first.
        if (round) DCSFX_PauseAll();
        EXPECT_EQ(SpeechPaused.load(), 1);
        // Arbitrary values in mid-step, set anew each round, so that the check below proves the
        // resume wrote AMBIENT_STEP_ENDED. With that value the ambient sequence and the fight tune
        // are due again at once instead of waiting out a piece that was silenced.
        AmbientElapsed = 5;
        pHero->mFightMusicTicks = 7;
        DCSFX_ResumeAll();
        // The loop returns at three quarters of its level, but mLevel keeps the full 0x2000. If
        // the reduced value were stored, each round would start from a lower level and the loop
        // would fade a little more with every pause.
        EXPECT_EQ(DeviceVolume(loop), -20 * 39);
        EXPECT_EQ(Voices[loop].mLevel, 0x2000);
        EXPECT_EQ(DeviceVolume(once), -9945);  // one-shots stay silent
        EXPECT_EQ(AmbientElapsed, AMBIENT_STEP_ENDED);
        EXPECT_EQ(pHero->mFightMusicTicks, int32_t(AMBIENT_STEP_ENDED));
        EXPECT_EQ(SpeechPaused.load(), 0);
    }
    EXPECT_EQ(SoundPaused, 0);
    DCSFX_PauseAll();
    DCSFX_ResumeAll();
    EXPECT_EQ(SpeechPaused.load(), 0);
    // SpeechPlaying was set by hand with no line behind it, so the speech state is put back before
    // another test runs.
    Speech_ResetState();
}

TEST_F(DcsfxTest, PositionalLevelsAndPansFollowThePositionAndTheMonoSwitch) {
    DCSFX_LoadGlobalBank("vantor.kat");
    CameraPosition = CVector(0, 0, 0);
    // An identity rotation in fixed point, where 4096 is 1.0; the positions below use the same
    // unit through U.
    CameraMatrix = SMatrix{};
    CameraMatrix.m[0][0] = CameraMatrix.m[1][1] = CameraMatrix.m[2][2] = 4096;
    constexpr int32_t U = 4096;
    struct SRow {
        const char* name;
        CVector position;
        uint8_t mono;
    };
    const SRow rows[] = {
        {"near", CVector(100 * U, 0, 0), 0},        {"to +x", CVector(1000 * U, 0, 0), 0},
        {"to -x", CVector(-1000 * U, 0, 0), 0},     {"ahead", CVector(0, 0, -1500 * U), 0},
        {"beyond far", CVector(2500 * U, 0, 0), 0}, {"to +x, mono", CVector(1000 * U, 0, 0), 1},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        MonoSound = row.mono;
        // Effect 1 has a range of 1000, from which the near distance is a quarter (250) and the
        // far distance double (2000). The expected value comes from the same function the layer is
        // wired to, so these rows check how its result is unpacked, scaled and panned, not the
        // falloff itself.
        const uint32_t p = uint32_t(Utils_PositionalVolume(row.position, 1000 >> 2, 1000 * 2));
        // Two 12-bit volumes are packed in one word, the first share in the low half and the
        // second in the high half. Each is multiplied by 4 and then scaled by SfxLevel, here
        // 16384, which changes nothing. The largest, 4095, becomes 0x3FFC, the level expected
        // below when the sound is moved onto the listener.
        int32_t a = int32_t(((p & 0xFFF) * 4 * 16384) >> 14), b = int32_t((((p >> 16) & 0xFFF) * 4 * 16384) >> 14);
        if (row.mono) a = b = (a + b) / 2;
        // A voice must be taken in every row, even for the position past the far distance, so that
        // a later update can still bring the sound into hearing.
        const uint32_t mask = DCSFX_PlayPositional(1, row.position, 0);
        const int32_t v = VoiceOf(mask);
        ASSERT_GT(v, 0);
        EXPECT_EQ(Voices[v].mLevel, (a + b) >> 1);
        EXPECT_EQ(DevicePan(v), DCSFX_PanOf(a, b) * 645 - 10000);
        EXPECT_EQ(PositionalSfx[v], 0x1000u << 16 | 1000u);
        if (row.mono) {
            EXPECT_EQ(DevicePan(v), -325);
        }
        // Moving it recomputes both levels from the stored range.
        DCSFX_UpdatePositional(mask, CVector(0, 0, 0), 0);
        EXPECT_EQ(Voices[v].mLevel, 0x3FFC);
        EXPECT_EQ(DevicePan(v), -325);
        DCSFX_Stop(mask);
    }
    EXPECT_TRUE(Traced("loading sound bank vantor.kat..."));
}

// The listener's levels and the hero's fight music reach the voices only through what the start-up
// installed: without them positional sounds are silent and a resume touches no hero.
TEST_F(DcsfxTest, PositionalLevelsAndTheResumeGoThroughWhatTheStartUpInstalled) {
    // Put back however the test ends.
    struct SKeep {
        SSoundServices mSound = SoundServices;
        SHeroCalls mCalls = HeroCalls;
        ~SKeep() {
            SoundServices = mSound;
            HeroCalls = mCalls;
        }
    };
    DCSFX_LoadGlobalBank("vantor.kat");
    CPlayer* pHero = new CPlayer;
    {
        // The inner block ends before the last checks so that they see the restored tables.
        // Restoring in a destructor also covers a failed ASSERT, which returns from the middle of
        // the test.
        const SKeep keep;
        SoundServices = {};
        HeroCalls = {};
        const CVector position(100 * 4096, 0, 0);
        uint32_t mask = DCSFX_PlayPositional(1, position, 0);
        // Looks through all the bits instead of calling VoiceOf, so the check holds whether the
        // play takes a voice at level 0 or returns an empty mask.
        for (int32_t v = 0; v < SFX_VOICES; ++v)
            if (mask >> v & 1u) {
                EXPECT_EQ(Voices[v].mLevel, 0);
            }
        DCSFX_Stop(mask);
        pHero->mFightMusicTicks = 7;
        DCSFX_PauseAll();
        DCSFX_ResumeAll();
        EXPECT_EQ(pHero->mFightMusicTicks, 7);

        // A listener of its own: 0x400 and 0x800 of 4095, scaled by SfxLevel 16384 to 0x1000 and 0x2000.
        static CVector heard;
        // Static, because a lambda must capture nothing to convert to a plain function pointer,
        // and it can use static locals without a capture.
        static int32_t heardNear, heardFar;
        SoundServices.mpPositionalVolume = [](const CVector& p, int32_t nearDist, int32_t farDist) {
            heard = p;
            heardNear = nearDist;
            heardFar = farDist;
            // The low half is the first share: 0x400 * 4 = 0x1000 and 0x800 * 4 = 0x2000, whose
            // mean is the 0x1800 expected below.
            return int32_t(0x800 << 16 | 0x400);
        };
        mask = DCSFX_PlayPositional(1, position, 0);
        ASSERT_NE(mask, 0u);
        EXPECT_EQ(Voices[__builtin_ctz(mask)].mLevel, 0x1800);
        EXPECT_EQ(heard, position);
        EXPECT_EQ(heardNear, 1000 >> 2);  // the effect's range of 1000
        EXPECT_EQ(heardFar, 1000 * 2);
        DCSFX_Stop(mask);
        static SHeroFightMusic fight;
        fight.mFightMusicTicks = 9;
        HeroCalls.mpFightMusic = [] { return &fight; };
        DCSFX_PauseAll();
        DCSFX_ResumeAll();
        EXPECT_EQ(fight.mFightMusicTicks, int32_t(AMBIENT_STEP_ENDED));
        // The player still exists, but the calls now lead to another record, so its counter must
        // keep the 7.
        EXPECT_EQ(pHero->mFightMusicTicks, 7);
    }
    EXPECT_EQ(SoundServices.mpPositionalVolume, &Utils_PositionalVolume);
    EXPECT_EQ(HeroCalls.mpFightMusic(), pHero);
    Speech_ResetState();
}

// Two level banks of one asset each (no sample files: their voices are silent), with indexes of five and of three effects.
class DcsfxIndexTest : public CSoundTest {
protected:
    // Each record uses its own index as the group, which gives every entry a different flag bit.
    // An entry left over from the longer index can then be told from a cleared one.
    CPkrWriter Archive() override {
        auto index = [](uint16_t count) {
            std::vector<SSfxFix> records;
            for (uint16_t i = 0; i < count; ++i)
                records.push_back({0, 0, uint8_t(i), 60, 1000, 0x1000, uint16_t(300 + i)});
            return SfxFix_File(records);
        };
        CPkrWriter w;
        w.Dir("data\\")
            .Stored("l1a1.kat", KatFix_File({{0, 0, 22050, 16}}))
            .Stored("l1a1.sfx", index(5))
            .Stored("l1a2.kat", KatFix_File({{0, 0, 22050, 16}}))
            .Stored("l1a2.sfx", index(3));
        return w;
    }
};

TEST_F(DcsfxIndexTest, AShorterIndexLeavesNothingOfTheLongerOneBeforeIt) {
    DCSFX_LoadLevelBank("l1a1");
    ASSERT_EQ(LevelBank.mLoaded, 1u);
    EXPECT_EQ(LevelSfxAliases[4], 304);
    EXPECT_EQ(LevelSfx[4].mFlags, SFXFLAG_LEVELBANK | 1u << 4);
    DCSFX_LoadLevelBank("l1a2");
    ASSERT_EQ(LevelBank.mLoaded, 1u);
    EXPECT_EQ(LevelSfx[2].mFlags, SFXFLAG_LEVELBANK | 1u << 2);
    EXPECT_EQ(LevelSfxAliases[3], SFX_ALIAS_END);
    // The end mark at entry 3 alone would not show that the old records are gone, so the fields of
    // entries 3 and 4 are checked one by one.
    for (int32_t entry = 3; entry < 5; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(LevelSfx[entry].mFlags, 0u);
        EXPECT_EQ(LevelSfx[entry].mNote, 0);
        EXPECT_EQ(LevelSfx[entry].mVolumeScale, 0);
        EXPECT_EQ(LevelSfx[entry].mRange, 0u);
        EXPECT_EQ(LevelSfxAliases[entry], SFX_ALIAS_END);
        EXPECT_EQ(DCSFX_Play(uint16_t(0x8000 | (300 + entry)), 0x2000, 0), 0u);
    }
    // The last alias of the short index still takes a voice, though a silent one, so the zero
    // masks above come from the missing entries and not from the missing sample files.
    EXPECT_NE(DCSFX_Play(0x8000 | 302, 0x2000, 0), 0u);
}

// Archives whose sound files are damaged: each is refused with its trace, nothing past the bytes read.
class DcsfxBadFilesTest : public CSoundTest {
protected:
    // The count passed to KatFix_File goes in the header apart from the records, so l1a2.kat can
    // claim 10 assets and hold 2. The false for SfxFix_File leaves out the closing record.
    CPkrWriter Archive() override {
        std::vector<SSfxFix> many(140, SSfxFix{0, 0, 0, 60, 100, 0x1000, 1});
        std::vector<SSfxFix> three = {
            {0, 0, 20, 60, 100, 0x1000, 11}, {0, 0, 3, 60, 100, 0x1000, 12}, {0, 0x85, 0, 60, 100, 0x1000, 13}};
        CPkrWriter w;
        w.Dir("data\\")
            .Stored("l1a1.kat", KatFix_File(148, std::vector<SKatFix>(148)))
            .Stored("l1a1.sfx", SfxFix_File(three, false))
            .Stored("l1a2.kat", KatFix_File(10, std::vector<SKatFix>(2)))
            .Stored("l1a2.sfx", SfxFix_File(many))
            .Stored("l1a3.kat", KatFix_File(std::vector<SKatFix>(2)))
            .Stored("l1a3.sfx", SfxFix_File(three, false));
        return w;
    }
};

TEST_F(DcsfxBadFilesTest, BadCountsRecordsSizesAndGroupsAreRefused) {
    DCSFX_LoadLevelBank("l1a1");  // 148 assets: one more than the table holds
    EXPECT_EQ(LevelBank.mLoaded, 0u);
    EXPECT_TRUE(Traced("bad sound bank l1a1.kat: asset count or records beyond the file"));
    EXPECT_EQ(DCSFX_Play(0x8000 | 11, 0x2000, 0), 0u);

    // Bank and index are judged separately: the bank fails on its count, and the index on its size
    // of 141 records of 16 bytes, 140 plus the closing one. The refused index must leave an empty
    // alias list.
    DCSFX_LoadLevelBank("l1a2");  // 10 assets, 2 records; an index of 2256 bytes
    EXPECT_EQ(LevelBank.mLoaded, 0u);
    EXPECT_TRUE(Traced("Bad size for .SFX file"));
    EXPECT_EQ(LevelSfxAliases[0], SFX_ALIAS_END);

    // Faulty records do not cost the bank. Group 20 is traced and gets no group bit, sample byte
    // 0x85 loses bit 7 and becomes 5, and the loader sets the end mark itself behind the third
    // alias. Sample 5 is turned down only when it is played, because that is where it is compared
    // with the bank's two assets.
    DCSFX_LoadLevelBank("l1a3");  // three records without a terminator; group 20; sample bit 7 set
    ASSERT_EQ(LevelBank.mLoaded, 1u);
    EXPECT_TRUE(Traced("Bad group 20 in l1a3.sfx"));
    EXPECT_EQ(LevelSfx[0].mFlags, SFXFLAG_LEVELBANK);
    EXPECT_EQ(LevelSfx[1].mFlags, SFXFLAG_LEVELBANK | 0x8u);
    EXPECT_EQ(LevelSfx[2].mFlags, SFXFLAG_LEVELBANK | 0x1u | 5u << 16);
    EXPECT_EQ(LevelSfxAliases[2], 13);
    EXPECT_EQ(LevelSfxAliases[3], SFX_ALIAS_END);
    EXPECT_NE(DCSFX_Play(0x8000 | 12, 0x2000, 0), 0u);
    EXPECT_EQ(DCSFX_Play(0x8000 | 13, 0x2000, 0), 0u);  // sample 5 of a bank of 2
    EXPECT_TRUE(Traced("Bad sample 5 in sound bank l1a3.kat"));

    // The bank loaded just before must be gone even though its successor does not exist, so a
    // failed load leaves no level bank at all. Empty and null names are traced as well.
    DCSFX_LoadLevelBank("l9a9");
    EXPECT_TRUE(Traced("could not find sound bank l9a9.kat..."));
    EXPECT_TRUE(Traced("could not find sfx index l9a9.sfx"));
    EXPECT_EQ(LevelBank.mLoaded, 0u);
    DCSFX_LoadLevelBank("");
    EXPECT_TRUE(Traced("bad level sfx bank filename"));
    DCSFX_LoadGlobalBank(nullptr);
    EXPECT_TRUE(Traced("bad sfx bank filename"));
}
}  // namespace

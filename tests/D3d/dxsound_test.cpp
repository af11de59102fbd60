// The DirectSound layer: level numbers of bank names, the RIFF reader, the conversions, the silent
// game without a device, and the fatal path of a failed call.
#include "D3d/dxinit.h"
#include "tests/core/sound/sound_fixture.h"

namespace {
using DxsoundTest = CSoundTest;

TEST(DxsoundNames, LevelNumbersComeFromTheGroupAndAreaOfTheName) {
    struct SRow {
        const char* name;
        int32_t number;
    };
    const SRow rows[] = {
        {"vantor.kat", 1}, {"VANTOR.KAT", 1}, {"menu.kat", 0}, {"l1a1", 2},  {"L1A4.kat", 5}, {"l1a5", -1},
        {"l2a2", 7},       {"l3a5", 12},      {"l4a9", 13},    {"l4", 13},   {"l5a7", 20},    {"l8a6", 35},
        {"l9a4", 39},      {"lba1", 40},      {"lca4", 47},    {"lda3", 50}, {"lda4", -1},    {"lea4", 54},
        {"lfzz", 55},      {"lg", 56},        {"lh", 57},      {"lia1", -1}, {"x", -1},       {"", -1},
    };
    for (const SRow& row : rows) {
        char name[32];
        std::strcpy(name, row.name);
        EXPECT_EQ(DXSOUND_LevelCodeToNumber(name), row.number) << row.name;
    }
    char upper[] = "L1A1";
    DXSOUND_LevelCodeToNumber(upper);
    EXPECT_STREQ(upper, "l1a1");  // lower-cased in place
}

TEST(DxsoundConversions, VolumesPansAndPitchesAsTheDeviceTakesThem) {
    EXPECT_EQ(DXSOUND_VolumeToHundredthsDb(255), 0);
    EXPECT_EQ(DXSOUND_VolumeToHundredthsDb(0), -9945);
    EXPECT_EQ(DXSOUND_PanToDevice(0), -10000);
    EXPECT_EQ(DXSOUND_PanToDevice(15), -325);
    EXPECT_EQ(DXSOUND_PanToDevice(31), 9995);
    EXPECT_EQ(DXSOUND_PitchToFrequency(0, 22050), 0u);
    EXPECT_EQ(DXSOUND_PitchToFrequency(600, 22050), 11025u);
}

TEST(DxsoundWav, TheRiffReaderChecksEveryChunkAgainstTheBytesPresent) {
    SWavFix odd8;
    odd8.mBits = 8;
    odd8.mData = {0x90, 0x70, 0x91, 0x71, 0x92};  // 5 bytes: a buffer of 8, padded with silence
    SWavFix stereo;
    stereo.mChannels = 2;
    stereo.mData = ByteVec(12, 0x11);
    stereo.mListChunk = true;
    stereo.mFormatExtra = true;
    SWavFix odd16;
    odd16.mData = {1, 2, 3, 4, 5, 6};
    SWavFix adpcm = odd16;
    adpcm.mFormatTag = 2;
    SWavFix empty = odd16;
    empty.mData.clear();
    SWavFix slow = odd16;
    slow.mRate = 99;
    ByteVec longData = WavFix_File(odd16);
    Fix_Patch32(longData, 40, 600);  // the data chunk claims more than the file holds
    ByteVec longRiff = WavFix_File(odd16);
    Fix_Patch32(longRiff, 4, 4000);
    ByteVec noData = WavFix_File(odd16);
    std::memcpy(noData.data() + 36, "junk", 4);
    struct SRow {
        const char* name;
        ByteVec file;
        bool ok;
        ByteVec data;
        const char* reason;
    };
    const SRow rows[] = {
        {"8-bit mono, odd size", WavFix_File(odd8), true, {0x90, 0x70, 0x91, 0x71, 0x92, 0x80, 0x80, 0x80}, ""},
        {"16-bit stereo after a LIST chunk", WavFix_File(stereo), true, ByteVec(12, 0x11), ""},
        {"16-bit mono, 6 bytes", WavFix_File(odd16), true, {1, 2, 3, 4, 5, 6, 0, 0}, ""},
        {"not PCM", WavFix_File(adpcm), false, {}, "not PCM"},
        {"no data", WavFix_File(empty), false, {}, "no data"},
        {"rate below the device", WavFix_File(slow), false, {}, "sample rate out of range"},
        {"data chunk beyond the file", longData, false, {}, "chunk size beyond the RIFF form"},
        {"RIFF beyond the file", longRiff, false, {}, "RIFF size beyond the file"},
        {"only a junk chunk", noData, false, {}, "no data"},
        {"not RIFF", ByteVec(20, 'x'), false, {}, "no RIFF WAVE form"},
        {"short", ByteVec(5, 0), false, {}, "no RIFF WAVE form"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        SDXWave wave;
        const char* pReason = "";
        EXPECT_EQ(DXSOUND_ParseWav(row.file, wave, &pReason), row.ok);
        EXPECT_STREQ(pReason, row.reason);
        EXPECT_EQ(wave.mData, row.data);
    }
}

TEST_F(DxsoundTest, AnUnknownBankNameLoadsNothingAndFreesTheLevelSlots) {
    DCSFX_LoadLevelBank("menu");
    ASSERT_NE(DXSoundSlots[65], nullptr);
    DXSOUND_LoadBank("zz");
    EXPECT_TRUE(Traced("\tCould not loads sound for zz\r\n"));
    DXSOUND_FreeBank("zz", false);
    EXPECT_EQ(DXSoundSlots[65], nullptr);
}

TEST_F(DxsoundTest, WithoutADeviceEverythingIsSilentButVoicesStillCount) {
    StopDevice();
    DCSFX_LoadGlobalBank("vantor.kat");
    EXPECT_EQ(GlobalBank.mLoaded, 1u);
    EXPECT_EQ(DXSoundSlots[0], nullptr);
    const uint32_t mask = DCSFX_Play(2, 0x2000, 0);
    EXPECT_EQ(mask, 1u << 1);
    EXPECT_EQ(DXSoundVoices[1].mpBuffer, nullptr);
    EXPECT_EQ(DXSOUND_GetVoiceStatus(1), 0);
    DCSFX_Stop(mask);
    EXPECT_EQ(VoiceCount, 0);
    StartDevice();
}

TEST_F(DxsoundTest, ALostBufferIsRestoredAndLockedAgain) {
    SPlatSoundProfile profile;
    profile.mLoseBuffersAtLock = 1;
    Plat_SetSoundProfile(profile);
    DCSFX_LoadGlobalBank("vantor.kat");
    ASSERT_NE(DXSoundSlots[0], nullptr);
    uint32_t status = 0;
    ASSERT_EQ(DXSoundSlots[0]->GetStatus(status), PLAT_OK);
    EXPECT_EQ(status & PLATSB_STATUS_BUFFERLOST, 0u);
}

std::vector<int> Exits;
void RecordExit(int status) { Exits.push_back(status); }

TEST_F(DxsoundTest, AFailedCallIsReportedWithTheModuleAndLineAndEndsTheProgram) {
    Exits.clear();
    DXINIT_SetExitFunction(RecordExit);
    SPlatSoundProfile profile;
    profile.mFailures.push_back({"CreateBuffer", PLATERR_OUTOFMEMORY, 2, 1});
    Plat_SetSoundProfile(profile);
    DCSFX_LoadGlobalBank("vantor.kat");
    DXINIT_SetExitFunction(nullptr);
    EXPECT_EQ(Exits, std::vector<int>{0x0E});
    bool reported = false;
    for (const std::string& t : Traces())
        reported |= t.starts_with("DS Error: [D3d\\DXsound], line ") &&
                    t.ends_with(
                        ": DSERR_OUTOFMEMORY: The DirectSound subsystem could not allocate enough memory. "
                        "(8007000e)\r\n");
    EXPECT_TRUE(reported);
    // Everything was released on the way out; the layer stays quiet afterwards.
    EXPECT_EQ(DXDirectSound, nullptr);
    EXPECT_EQ(DXSoundSlots[0], nullptr);
    EXPECT_EQ(DXSoundSlots[1], nullptr);
    EXPECT_EQ(DCSFX_Play(1, 0x2000, 0), 1u << 1);
    StartDevice();
}
}  // namespace

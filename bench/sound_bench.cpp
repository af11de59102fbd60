// The software mixer: 31 looping voices (the game's voices 1 to 31) of mixed formats and rates mixed
// for one second of 44.1 kHz stereo output, in the blocks SDL's callback asks for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound.h"
#include "platform/startup.h"

namespace {
// Voices are built once outside the timed loop, so an iteration times only mixing; they loop, so
// none runs out however many seconds are rendered.
void BM_MixThirtyOneLoopingVoicesForOneSecond(benchmark::State& state) {
    Plat_Startup(EPlatBackend::Null);
    Plat_SetSoundProfile({});
    std::unique_ptr<IPlatSound> device;
    if (Plat_CreateSound(device) != PLAT_OK || device->SetCooperativeLevel(1, PLATSCL_EXCLUSIVE) != PLAT_OK) {
        state.SkipWithError("no sound device");
        return;
    }
    std::vector<std::unique_ptr<IPlatSoundBuffer>> voices;
    for (int i = 0; i < 31; ++i) {
        SPlatSoundBufferDesc desc;
        desc.mFlags = PLATSB_STATIC | PLATSB_CTRLFREQUENCY | PLATSB_CTRLPAN | PLATSB_CTRLVOLUME;
        // The remainders by 3, 4 and 2 spread the formats: voice 0 is 8-bit stereo at 44100 with
        // 2-byte frames, voice 1 is 16-bit mono at 22050.
        desc.mFormat.mBitsPerSample = i % 3 == 0 ? 8 : 16;
        desc.mFormat.mChannels = i % 4 == 0 ? 2 : 1;
        desc.mFormat.mSamplesPerSec = i % 2 ? 22050 : 44100;
        desc.mFormat.mBlockAlign = uint16_t(desc.mFormat.mChannels * desc.mFormat.mBitsPerSample / 8);
        desc.mFormat.mAvgBytesPerSec = desc.mFormat.mSamplesPerSec * desc.mFormat.mBlockAlign;
        desc.mBytes = 8000u * desc.mFormat.mBlockAlign;
        std::unique_ptr<IPlatSoundBuffer> b;
        device->CreateBuffer(desc, b);
        SPlatSoundLock lock;
        b->Lock(0, 0, PLATSB_LOCK_ENTIRE, lock);
        // The bytes stay within 28 to 228; 16-bit voices take the same bytes in pairs.
        for (uint32_t k = 0; k < lock.mFirstBytes; ++k)
            lock.mpFirst[k] = uint8_t(128 + 100 * std::sin(k * 0.05 * (i + 1)));
        b->Unlock(lock);
        b->SetVolume(-100 * i);
        b->SetPan((i % 7 - 3) * 1500);
        // This replaces the format's rate: voice 0 plays at 11025 Hz and voice 30 at 40935 Hz.
        b->SetFrequency(11025 + 997 * uint32_t(i));
        b->Play(PLATSB_PLAY_LOOPING);
        voices.push_back(std::move(b));
    }
    constexpr uint32_t BLOCK = 1024, SECOND = 44100;
    std::vector<int16_t> out(2 * BLOCK);
    for (auto _ : state) {
        // One second takes 43 full blocks and a last one of 68 frames, so the total is exactly
        // 44100.
        for (uint32_t done = 0; done < SECOND; done += BLOCK)
            Plat_SoundRender(out.data(), std::min(BLOCK, SECOND - done));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * SECOND);
    // The buffers go before the device that created them.
    voices.clear();
    device.reset();
}
BENCHMARK(BM_MixThirtyOneLoopingVoicesForOneSecond)->Unit(benchmark::kMillisecond);
}  // namespace

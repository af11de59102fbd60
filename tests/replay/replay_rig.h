// The replay rig: the whole game on a fresh copy of the demo data, headless on the fixed tick from a fixed
// seed, playing a recorded input trace through the input devices, bindings and pads, with tapes of chosen
// values per frame. An enemy's replay test is its trace (tests/replay/thug.trace) and, in a TEST_F of a
// fixture derived from CReplayTest, three lines:
//     const auto& x = tapes.custom("thug x", LEVEL_ID, [] { return BaddyList->mPos.x >> 12; });
//     ASSERT_EQ(Run("thug.trace", {.mFrames = 700}), 0);
//     EXPECT_LT(x.delta(), 0) << x;
// A value function may return a std::optional: a frame it gives none records nothing. The tapes are taken
// at each frame's end, or after each running level's drawing when tapes.sampleAt(EReplayAt::LevelDrawn)
// says so; tapes.calls(name) gives the frames of a named call, tapes.shots() the screenshots' hashes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/util/rand.h"
#include "frontend/front.h"
#include "hero/hero.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/replay.h"
#include "platform/startup.h"
#include "tests/core/flow/spine_fixture.h"
#include "tests/fixtures/fixtures.h"
#include "tests/replay/tape.h"
#include "world/trig.h"

// When a run's values are taken: at each frame's end, every frame the game shows (the front end's too), or
// at the end of each frame's drawing of a running level, when everything has moved and been drawn.
enum class EReplayAt { FrameEnd, LevelDrawn };

// What a tape of a value function holds: what it returns, or what its std::optional holds.
template <typename R>
struct SReplayValue {
    using Type = R;
};
template <typename R>
struct SReplayValue<std::optional<R>> {
    using Type = R;
};

// The tapes of one run: each records what its function gives at the frames the set samples.
class CReplayTapes {
public:
    CReplayTapes() = default;
    CReplayTapes(const CReplayTapes&) = delete;
    CReplayTapes& operator=(const CReplayTapes&) = delete;

    // A tape of the function's value at every sampled frame; the tape lives as long as the set.
    template <typename F>
    auto& custom(std::string name, F value) {
        return custom(std::move(name), 0, std::move(value));
    }
    // The same, only in the frames of the level with the id while it runs.
    template <typename F>
    auto& custom(std::string name, int32_t levelId, F value) {
        using R = std::invoke_result_t<F&>;
        using T = typename SReplayValue<R>::Type;
        auto tape = std::make_shared<CTape<T>>(std::move(name));
        CTape<T>& out = *tape;
        mSamplers.push_back([tape, levelId, value = std::move(value)](uint64_t frame) mutable {
            if (levelId != 0 && (!LevelRunning || Trig_GetLevelId() != levelId)) return;
            if constexpr (std::is_same_v<R, T>) {
                tape->Record(frame, value());
            } else {
                if (const std::optional<T> v = value()) tape->Record(frame, *v);
            }
        });
        return out;
    }

    // The frames in which the named call was made (a placeholder's, a watched call of the front end's).
    const std::vector<uint64_t>& calls(const std::string& name) { return mCalls[name]; }

    // The run's screenshots, by number: each picture's hash, and its file (in the run's folder).
    const CTape<uint64_t>& shots() const { return mShots; }
    const std::vector<std::filesystem::path>& shotFiles() const { return mShotFiles; }

    // When the set's values are taken (at each frame's end unless told).
    void sampleAt(EReplayAt at) { mAt = at; }

    // The rig's: a sample point reached, a call made, the run's pictures written.
    void Sample(EReplayAt at, uint64_t frame) {
        if (at != mAt) return;
        for (auto& sample : mSamplers)
            sample(frame);
    }
    void NoteCall(const char* pName, uint64_t frame) {
        if (auto it = mCalls.find(pName); it != mCalls.end()) it->second.push_back(frame);
    }
    void TakeShots(const std::filesystem::path& dir) {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("scrn")) mShotFiles.push_back(entry.path());
        std::sort(mShotFiles.begin(), mShotFiles.end());
        for (size_t i = 0; i < mShotFiles.size(); ++i) {
            std::ifstream in(mShotFiles[i], std::ios::binary);
            mShots.Record(i + 1, Fnv1a({std::istreambuf_iterator<char>(in), {}}));
        }
    }

private:
    static uint64_t Fnv1a(const std::vector<char>& bytes) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (char c : bytes)
            h = (h ^ uint8_t(c)) * 0x100000001b3ull;
        return h;
    }

    EReplayAt mAt = EReplayAt::FrameEnd;
    std::vector<std::function<void(uint64_t)>> mSamplers;
    std::map<std::string, std::vector<uint64_t>, std::less<>> mCalls;
    CTape<uint64_t> mShots{"screenshot hashes, by number"};
    std::vector<std::filesystem::path> mShotFiles;
};

// A tape's value function of the hero: records nothing while there is no hero.
template <typename F>
auto OfHero(F value) {
    using T = typename SReplayValue<std::invoke_result_t<F&, const CPlayer&>>::Type;
    return [value = std::move(value)]() -> std::optional<T> {
        if (const CPlayer* p = Hero_Get()) return value(*p);
        return std::nullopt;
    };
}

// How a run goes: its frames, the frames whose end takes a screenshot ("N,M,..."), the display device
// (VANTOR_DEVICE) and what the test does to the game at each frame's end, after the tapes.
struct SReplayRun {
    uint64_t mFrames = 0;
    const char* mShots = nullptr;
    const char* mDevice = nullptr;
    void (*mAtFrameEnd)(uint64_t frame) = nullptr;
};

class CReplayTest : public CSpineTest {
protected:
    static constexpr int32_t SEED = 0x5eed;

    void TearDown() override {
        Recording = nullptr;
        AtFrameEnd = nullptr;
        Plat_SetFrameObserver(nullptr);
        Stub_SetHook(nullptr);
        Plat_SetFixedTick(false);
        Plat_SetScreenshotFrames(nullptr);
        Plat_ResetInputScript();
        RestoreDevice();
        CSpineTest::TearDown();
    }

    // One whole run of the game on the trace (a name in the replay folder, or a path) into the tapes; each
    // run after the first starts from the fixture's state again. The game's exit code, -1 when the run
    // could not start.
    int Run(const std::filesystem::path& trace, const SReplayRun& run) { return Run(trace, run, tapes); }
    int Run(const std::filesystem::path& trace, const SReplayRun& run, CReplayTapes& out) {
        if (mRuns > 0) {
            // The fixture puts back what the last game changed, the follow camera's parameters too.
            CSpineTest::TearDown();
            CSpineTest::SetUp();
        }
        const std::filesystem::path dir = mDir.path() / ("run" + std::to_string(mRuns++));
        // Appended in place: GCC's -O3 array-bounds check misreads a chain of temporaries here.
        std::string make = "'" VANTOR_MAKE_DEMO "' '";
        make += dir.string();
        make += "' > /dev/null";
        if (std::system(make.c_str()) != 0) {
            ADD_FAILURE() << make;
            return -1;
        }
        std::filesystem::current_path(dir);
        RestoreDevice();
        if (run.mDevice) {
            const char* pWas = std::getenv("VANTOR_DEVICE");
            mDeviceWas = pWas ? std::optional<std::string>(pWas) : std::nullopt;
            mDeviceSet = true;
            setenv("VANTOR_DEVICE", run.mDevice, 1);
            // The machine's devices are listed once per process: listed again for the device asked for.
            mProfileWas = Plat_DriverProfile();
            Plat_SetDriverProfile(Plat_MachineDriverProfile());
        }
        Plat_SetFixedTick(true);
        Plat_ResetInputScript();
        Plat_SetScreenshotFrames(run.mShots);
        Plat_SetFrameLimit(run.mFrames);
        std::string error;
        const std::filesystem::path path = std::filesystem::path(VANTOR_REPLAY_DIR) / trace;
        if (!Plat_StartReplay(path.c_str(), error)) {
            ADD_FAILURE() << error;
            std::filesystem::current_path(mDir.path());
            return -1;
        }
        Rand_Seed(SEED);
        Recording = &out;
        AtFrameEnd = run.mAtFrameEnd;
        Plat_SetFrameObserver(FrameEnd);
        Stub_SetHook(NoteCall);
        const int exitCode = WinMain(nullptr, nullptr, "", 0);
        Recording = nullptr;
        AtFrameEnd = nullptr;
        Stub_SetHook(NoteCleanup);
        Plat_SetFrameObserver(nullptr);
        out.TakeShots(dir);
        std::filesystem::current_path(mDir.path());
        return exitCode;
    }

    CReplayTapes tapes;
    CTempDir mDir;

private:
    static void FrameEnd(uint64_t frame) {
        if (!Recording) return;
        Recording->Sample(EReplayAt::FrameEnd, frame);
        if (AtFrameEnd) AtFrameEnd(frame);
    }
    static void NoteCall(const char* pName) {
        NoteCleanup(pName);
        if (!Recording) return;
        const uint64_t frame = Plat_FramesDone() + 1;
        Recording->NoteCall(pName, frame);
        if (std::strcmp(pName, "Pause_DrawMenus") == 0) Recording->Sample(EReplayAt::LevelDrawn, frame);
    }
    void RestoreDevice() {
        if (!mDeviceSet) return;
        if (mDeviceWas)
            setenv("VANTOR_DEVICE", mDeviceWas->c_str(), 1);
        else
            unsetenv("VANTOR_DEVICE");
        if (mProfileWas) Plat_SetDriverProfile(*mProfileWas);
        mProfileWas.reset();
        mDeviceSet = false;
    }

    static inline CReplayTapes* Recording = nullptr;
    static inline void (*AtFrameEnd)(uint64_t frame) = nullptr;
    int mRuns = 0;
    bool mDeviceSet = false;
    std::optional<std::string> mDeviceWas;
    std::optional<SPlatDriverProfile> mProfileWas;
};

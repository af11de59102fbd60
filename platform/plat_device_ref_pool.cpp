// The reference device's worker pool. Workers sleep on a condition variable between jobs; the job and
// its generation are handed over under the lock. Each drawing thread has a run of neighbouring bands, the
// same every job, and draws it first, so that the rows it drew last frame are still in its core's cache;
// a thread done with its own run takes the bands left in the others'.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/plat_device_ref_internal.h"

namespace {
uint32_t ThreadSetting = 0;  // main thread only; 0: the default

uint32_t Cores() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp<uint32_t>(n, 1, PLATREF_MAX_THREADS);
}

class CBandPool {
public:
    ~CBandPool() {
        {
            std::lock_guard<std::mutex> l(mLock);
            mQuit = true;
        }
        mWake.notify_all();
        for (std::thread& t : mWorkers)
            t.join();
    }

    void Run(uint32_t bands, uint32_t threads, FPlatRefBandJob pJob, void* pContext) {
        threads = std::min({threads, bands, PLATREF_MAX_THREADS});
        if (threads <= 1) {
            for (uint32_t b = 0; b < bands; ++b)
                pJob(pContext, b);
            return;
        }
        const uint32_t helpers = threads - 1;
        if (mWorkers.size() < helpers) {
            mWorkers.reserve(PLATREF_MAX_THREADS);
            while (mWorkers.size() < helpers) {
                const uint32_t index = static_cast<uint32_t>(mWorkers.size());
                mWorkers.emplace_back([this, index] { Worker(index); });
            }
        }
        uint32_t generation;
        {
            std::lock_guard<std::mutex> l(mLock);
            generation = ++mGeneration;
            mpJob = pJob;
            mpContext = pContext;
            mBands = bands;
            mHelpers = helpers;
            mFinished = 0;
            mRuns = threads;
            for (uint32_t r = 0; r < threads; ++r)
                mNext[r].store(uint64_t{generation} << 32 | RunStart(bands, threads, r), std::memory_order_relaxed);
        }
        mWake.notify_all();
        Work(generation, 0, pJob, pContext, bands, threads);
        // Done when every band is: a helper that wakes later finds the generation gone and claims nothing.
        std::unique_lock<std::mutex> l(mLock);
        mDone.wait(l, [&] { return mFinished == bands; });
    }

private:
    static uint32_t RunStart(uint32_t bands, uint32_t runs, uint32_t r) {
        return static_cast<uint32_t>(uint64_t{bands} * r / runs);
    }

    // Claims and draws bands of this generation, its own run first, until none is left.
    void Work(uint32_t generation, uint32_t participant, FPlatRefBandJob pJob, void* pContext, uint32_t bands,
              uint32_t runs) {
        uint32_t finished = 0;
        for (uint32_t k = 0; k < runs; ++k) {
            const uint32_t r = (participant + k) % runs;
            std::atomic<uint64_t>& counter = mNext[r];
            const uint32_t end = RunStart(bands, runs, r + 1);
            uint64_t next = counter.load(std::memory_order_relaxed);
            for (;;) {
                const uint32_t band = static_cast<uint32_t>(next);
                if (next >> 32 != generation || band >= end) break;
                if (!counter.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) continue;
                pJob(pContext, band);
                ++finished;
                next = counter.load(std::memory_order_relaxed);
            }
        }
        if (finished == 0) return;
        std::lock_guard<std::mutex> l(mLock);
        mFinished += finished;
        if (mFinished == bands) mDone.notify_one();
    }

    void Worker(uint32_t index) {
        uint32_t seen = 0;
        std::unique_lock<std::mutex> l(mLock);
        for (;;) {
            mWake.wait(l, [&] { return mQuit || (mGeneration != seen && index < mHelpers); });
            if (mQuit) return;
            seen = mGeneration;
            const FPlatRefBandJob pJob = mpJob;
            void* const pContext = mpContext;
            const uint32_t bands = mBands, runs = mRuns;
            l.unlock();
            Work(seen, index + 1, pJob, pContext, bands, runs);
            l.lock();
        }
    }

    std::vector<std::thread> mWorkers;  // main thread only
    std::mutex mLock;
    std::condition_variable mWake, mDone;
    // Under mLock:
    bool mQuit = false;
    uint32_t mGeneration = 0;
    FPlatRefBandJob mpJob = nullptr;
    void* mpContext = nullptr;
    uint32_t mBands = 0;
    uint32_t mHelpers = 0;   // workers 0 .. mHelpers - 1 are called to the current job
    uint32_t mFinished = 0;  // bands of the current job drawn
    uint32_t mRuns = 0;      // one run of bands a drawing thread: the main thread's is run 0, worker i's i + 1
    // Each run's generation (high half) and next unclaimed band (low half).
    std::atomic<uint64_t> mNext[PLATREF_MAX_THREADS] = {};
};

CBandPool& Pool() {
    static CBandPool pool;
    return pool;
}
}  // namespace

uint32_t PlatRef_ThreadsFromText(const char* p, uint32_t cores) {
    if (!p || *p < '0' || *p > '9') return cores;
    uint64_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(*p - '0'), PLATREF_MAX_THREADS);
    if (*p != 0 || n == 0) return cores;
    return static_cast<uint32_t>(n);
}

uint32_t PlatRef_Threads() {
    if (ThreadSetting != 0) return ThreadSetting;
    // Read once: the environment does not change under a running game.
    static const uint32_t fromEnvironment = PlatRef_ThreadsFromText(std::getenv("VANTOR_THREADS"), Cores());
    return fromEnvironment;
}

void PlatRef_SetThreads(uint32_t threads) { ThreadSetting = std::min(threads, PLATREF_MAX_THREADS); }

uint32_t PlatRef_ThreadSetting() { return ThreadSetting; }

void PlatRef_RunBands(uint32_t bands, uint32_t threads, FPlatRefBandJob pJob, void* pContext) {
    Pool().Run(bands, threads, pJob, pContext);
}

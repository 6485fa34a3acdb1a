#include "render/software/band_threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace glsurface {

namespace {

// Below these a second thread's wake costs more than it saves.
constexpr std::int64_t kTwoThreadFramePixels = 1 << 20;
constexpr std::int64_t kTwoThreadWork = 1 << 19;

std::atomic<int> forcedThreads{0};

bool threadsOffByEnvironment() {
    static const bool off = [] {
        const char* v = std::getenv("GLSURFACE_THREADS");
        return v != nullptr && std::atoi(v) == 1;
    }();
    return off;
}

// The caller and one worker drain a shared band counter. The worker sleeps
// on a condition variable between flushes.
class BandPool {
public:
    BandPool() { std::thread([this] { work(); }).detach(); }

    void run(std::size_t bands, BandFunction fn, void* context) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fn_ = fn;
            context_ = context;
            bands_ = bands;
            next_.store(0, std::memory_order_relaxed);
            workerDone_ = false;
            ++generation_;
        }
        wake_.notify_one();
        drain(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return workerDone_; });
    }

private:
    void drain(int worker) {
        for (std::size_t band = next_.fetch_add(1, std::memory_order_relaxed); band < bands_;
             band = next_.fetch_add(1, std::memory_order_relaxed))
            fn_(context_, band, worker);
    }

    void work() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            lock.unlock();
            drain(1);
            lock.lock();
            workerDone_ = true;
            done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint64_t generation_ = 0;  // one more per flush
    bool workerDone_ = true;
    // Set under the mutex before the wake; read-only while bands are drawn.
    BandFunction fn_ = nullptr;
    void* context_ = nullptr;
    std::size_t bands_ = 0;
    std::atomic<std::size_t> next_{0};
};

// Made on first use and never destroyed: its thread waits for the next flush
// until the process ends (joining it from static destruction could deadlock
// a DLL's unload).
BandPool& pool() {
    static BandPool* instance = new BandPool;
    return *instance;
}

}  // namespace

int bandThreadCount(std::int64_t framePixels, std::size_t bands, std::int64_t work) {
    if (bands < 2 || threadsOffByEnvironment()) return 1;
    const int forced = forcedThreads.load(std::memory_order_relaxed);
    if (forced != 0) return forced >= 2 ? 2 : 1;
    return framePixels >= kTwoThreadFramePixels && work >= kTwoThreadWork ? 2 : 1;
}

void runBands(std::size_t bands, int threads, BandFunction fn, void* context) {
    if (threads < 2 || bands < 2) {
        for (std::size_t band = 0; band < bands; ++band) fn(context, band, 0);
        return;
    }
    pool().run(bands, fn, context);
}

void setBandThreads(int threads) { forcedThreads.store(threads, std::memory_order_relaxed); }

}  // namespace glsurface

// How the benchmarks time frames: wall-clock milliseconds, and the median of
// a run of frames (robust against the odd slow frame on a shared machine).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace glsurface::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median time of `frames` calls of `frame`.
template <typename F>
double medianOfFrames(int frames, F&& frame) {
    std::vector<double> t;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        frame();
        t.push_back(msSince(t0));
    }
    return median(t);
}

// Interleaved rounds, so that a noisy machine slows every contender alike:
// each round times `frames` frames of each contender in turn; the result is
// each contender's median over the rounds of its round medians.
inline std::vector<double> interleavedMedians(int rounds, int frames,
                                              const std::vector<std::function<void()>>& contenders) {
    std::vector<std::vector<double>> perContender(contenders.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t c = 0; c < contenders.size(); ++c)
            perContender[c].push_back(medianOfFrames(frames, contenders[c]));
    std::vector<double> result;
    for (const std::vector<double>& v : perContender) result.push_back(median(v));
    return result;
}

}  // namespace glsurface::bench

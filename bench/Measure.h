#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Timing helpers shared by the benchmarks that compare our layer with a raw
// client library in the same process: both sides run alternately, so a
// burst of load from elsewhere on the machine falls on both alike.
namespace cs::bench {

using Clock = std::chrono::steady_clock;

[[nodiscard]] inline double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The value below which the given fraction of the samples lie (nearest rank).
[[nodiscard]] inline double percentile(std::vector<double> v, double fraction) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

[[nodiscard]] inline double median(const std::vector<double>& v) {
    return percentile(v, 0.5);
}

// Per-call wall times of two sides, in microseconds.
struct Samples {
    std::vector<double> ours;
    std::vector<double> raw;
};

// Runs `rounds` rounds; in each, `batch` calls of one side then of the other
// (which side goes first alternates). Every call is timed on its own, so a
// spell of slow calls (the server's process waiting for a core) lands in the
// tail of both sides' figures rather than in one side's median. The call
// number is passed on, so each side can vary its input.
inline Samples alternate(int rounds, int batch, const std::function<void(int)>& ours,
                         const std::function<void(int)>& raw) {
    Samples s;
    int call = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto side = [&](const std::function<void(int)>& f, std::vector<double>& out) {
            for (int i = 0; i < batch; ++i) {
                const auto start = Clock::now();
                f(call + i);
                out.push_back(microsecondsSince(start));
            }
        };
        if (r % 2 == 0) {
            side(ours, s.ours);
            side(raw, s.raw);
        } else {
            side(raw, s.raw);
            side(ours, s.ours);
        }
        call += batch;
    }
    return s;
}

// How many calls of f take about `target` microseconds (at least one).
inline int batchFor(const std::function<void(int)>& f, double target) {
    const auto start = Clock::now();
    f(0);
    f(1);
    const double one = std::max(microsecondsSince(start) / 2, 0.05);
    return std::max(1, static_cast<int>(target / one));
}

// The machine's load averages, as the figures are printed beside them.
[[nodiscard]] inline std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace cs::bench

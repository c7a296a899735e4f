// Shared by the benchmarks. Each benchmark is named "work|role", where role is
// "ours", "floor" (the least the work could cost: a copy of its output) or the
// anchor's name; bench/run.sh groups the rows of one work into a table line.
// Counters named "x_real_time" and "allocs_per_frame" are shown beside it.
#pragma once
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline benchmark::internal::Benchmark* add(const std::string& work, const std::string& role,
                                           std::function<void(benchmark::State&)> fn) {
    return benchmark::RegisterBenchmark((work + "|" + role).c_str(), std::move(fn))->Unit(benchmark::kMicrosecond);
}

// The floor of a work whose output is `bytes` long: copying that many bytes once.
inline void addCopyFloor(const std::string& work, size_t bytes) {
    add(work, "floor", [bytes](benchmark::State& state) {
        std::vector<uint8_t> src(bytes, 7), dst(bytes);
        for (auto _ : state) {
            std::memcpy(dst.data(), src.data(), bytes);
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
    });
}

constexpr size_t kFrameBytes = size_t(960) * 640 * 4;

} // namespace bench

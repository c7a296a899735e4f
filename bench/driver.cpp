// Virtual seconds the headless driver simulates per wall second on a scene
// under the loading overlay (bar filling, title bobbing, sparkle running),
// with rendering off (arg 0) and on (arg 1).
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "game/app/GameRunner.h"
#include "game/shell/Keys.h"
#include "host/bridge.h"
#include "tests/support/covered_scene.h"
#include <benchmark/benchmark.h>

namespace {
void DriverOverlay(benchmark::State& state) {
    engine::Director::resetForTests();
    host::resetForTests();
    shell::RunOptions opts;
    opts.trace = "none";
    opts.render = state.range(0) != 0;
    shell::GameRunner runner(opts);
    std::string error;
    if (!runner.launch(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // An overlay that stays up for the whole run.
    engine::Settings::instance().setInt(key::load, 1000000);
    engine::Director::instance().replaceScene(Covered::createScene());
    constexpr int kFrames = 60;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) runner.frame();
    }
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * kFrames / 60.0, benchmark::Counter::kIsRate);
    engine::Director::resetForTests();
}
} // namespace

BENCHMARK(DriverOverlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

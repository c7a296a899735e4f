// Virtual seconds the headless driver plays per wall second ("x_real_time";
// per second of the process's CPU time, workers included: "x_cpu"):
// the real main menu, without and with drawing every frame (--render); and the
// whole demo (apps/driver/demo.script, or the script in $HOTEL_DEMO_SCRIPT),
// from launch to its end with its screenshots, and without them.
#include "bench/bench.h"
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall time is what the runs are measured by; CPU time beside it shows what
// waiting (network, fsync) adds.
void rates(benchmark::State& state, double virtualSeconds, double cpu) {
    state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
    state.counters["x_cpu"] = cpu > 0 ? virtualSeconds / cpu : 0;
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        char tmpl[] = "/tmp/hotel-bench-driver-XXXXXX";
        return fs::path(mkdtemp(tmpl));
    }();
    return dir;
}

shell::RunOptions options() {
    shell::RunOptions o;
    o.trace = "none";
    o.promoServer = "http://127.0.0.1:1";
    return o;
}

void fresh() {
    engine::Director::resetForTests();
    host::resetForTests();
    engine::Audio::instance().reset();
}

void mainMenu(benchmark::State& state, bool render) {
    fresh();
    shell::RunOptions o = options();
    o.start = "MainMenu";
    o.render = render;
    shell::GameRunner runner(o);
    std::string error;
    if (!runner.launch(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    runner.advance(2);   // the entry settles
    constexpr int kFrames = 60;
    const double cpu0 = cpuSeconds();
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) runner.frame();
    rates(state, double(state.iterations()) * kFrames / 60.0, cpuSeconds() - cpu0);
    fresh();
}

std::string demoScript(bool captures) {
    const char* env = std::getenv("HOTEL_DEMO_SCRIPT");
    std::ifstream in(env && *env ? fs::path(env) : fs::path(HOTEL_SOURCE_DIR) / "apps/driver/demo.script");
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("capture ", 0) == 0) {
            if (!captures) continue;
            line = "capture " + (scratch() / line.substr(8)).string();
        }
        out += line + '\n';
    }
    return out;
}

// Each round is a whole run: launch, every line of the script, the end.
void demo(benchmark::State& state, bool captures) {
    const std::string script = demoScript(captures);
    double virtualSeconds = 0;
    const double cpu0 = cpuSeconds();
    for (auto _ : state) {
        fresh();
        std::istringstream in(script);
        shell::GameRunner runner(options());
        std::string error;
        if (!runner.launch(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        runner.runScript(in);
        virtualSeconds += engine::Director::instance().getTotalTime();
        runner.finish();
    }
    rates(state, virtualSeconds, cpuSeconds() - cpu0);
    fresh();
}

} // namespace

int main(int argc, char** argv) {
    bench::add("driver: main menu, headless", "ours", [](benchmark::State& s) { mainMenu(s, false); })->UseRealTime();
    bench::add("driver: main menu, --render", "ours", [](benchmark::State& s) { mainMenu(s, true); })->UseRealTime();
    bench::add("driver: demo with screenshots", "ours", [](benchmark::State& s) { demo(s, true); })->UseRealTime();
    bench::add("driver: demo without screenshots", "ours", [](benchmark::State& s) { demo(s, false); })->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}

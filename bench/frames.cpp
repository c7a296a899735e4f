// Every frame of the whole demo (apps/driver/demo.script without its
// screenshot lines, or $HOTEL_DEMO_SCRIPT) drawn as with --render, each one
// timed on the wall clock from the start of its tick to the start of the
// next (the input handled between them included, and the driver's wait for
// network work: nothing listens on the promotion server's port, so it is
// refused at once), with the main thread's heap calls (from a run with no
// trace, as on a device; the driver's reading of script lines included). Reported: p50, p99 and the
// worst frame, the frames over 8 ms, and the heap calls of steady frames
// (no scene made or entered) and of scene switches apart. The worst frames,
// with what they did (from the trace), go to standard error, so to
// build/bench-results/bench_frames.log. The times never reach the trace.
#include "tests/support/alloc_counter.h"
#include "bench/bench.h"
#include "engine/platform/audio.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/platform/settings.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Frame {
    double ms = 0;
    long allocs = 0;
    double t = 0;          // virtual time at its start
    std::string did;       // what the trace says it did
    bool switched = false; // a scene was made or entered
};

// Starts a frame at each tick's first service poll; the waits the driver
// makes for network work before a tick are taken out of the frame before it.
class FrameClock : public engine::FrameService {
public:
    std::vector<Frame> frames;
    void poll() override {
        const auto now = Clock::now();
        const long a = allocCountOnThisThread();
        if (open_) close(now, a);
        open_ = true;
        start_ = now;
        allocs_ = a;
        events_.clear();
        t_ = engine::Director::instance().getTotalTime();
    }
    void finish() {
        if (open_) close(Clock::now(), allocCountOnThisThread());
        open_ = false;
    }
    void event(const std::string& line) {
        if (!open_) return;
        auto field = [&](const char* key) {
            std::string k = std::string("\"") + key + "\":";
            size_t at = line.find(k);
            if (at == std::string::npos) return std::string();
            at += k.size();
            size_t end = line[at] == '"' ? line.find('"', at + 1) + 1 : line.find_first_of(",}", at);
            return line.substr(at, end - at);
        };
        std::string ev = field("ev");
        if (ev.size() > 1) ev = ev.substr(1, ev.size() - 2);
        if (ev == "scene") {
            events_["scene " + field("name")]++;
            switchedNow_ = true;
        } else if (ev == "setting") events_["setting " + field("key")]++;
        else events_[ev]++;
    }
private:
    void close(Clock::time_point now, long a) {
        Frame f;
        f.ms = std::chrono::duration<double, std::milli>(now - start_).count();
        f.allocs = a - allocs_;
        f.t = t_;
        f.switched = switchedNow_;
        for (auto& [what, n] : events_) f.did += (f.did.empty() ? "" : ", ") + what + (n > 1 ? " x" + std::to_string(n) : "");
        frames.push_back(std::move(f));
        switchedNow_ = false;
    }
    bool open_ = false, switchedNow_ = false;
    Clock::time_point start_;
    long allocs_ = 0;
    double t_ = 0;
    std::map<std::string, int> events_;
};

std::string demoScript() {
    const char* env = std::getenv("HOTEL_DEMO_SCRIPT");
    std::ifstream in(env && *env ? fs::path(env) : fs::path(HOTEL_SOURCE_DIR) / "apps/driver/demo.script");
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("capture ", 0) != 0) out += line + '\n';
    return out;
}

// Labelled: a trace sink tells what each frame did (the trace costs time
// and heap calls of its own, as ./run.sh's does). Unlabelled: the game as it
// runs on a device, with no trace, for its heap calls.
std::vector<Frame> playOnce(bool labelled) {
    engine::Director::resetForTests();
    host::resetForTests();
    engine::Audio::instance().reset();
    shell::RunOptions o;
    o.trace = "none";
    o.promoServer = "http://127.0.0.1:1";
    o.render = true;
    FrameClock clock;
    std::vector<Frame> out;
    {
        shell::GameRunner runner(o);
        std::string error;
        if (!runner.launch(error)) {
            std::fprintf(stderr, "frames: %s\n", error.c_str());
            return {};
        }
        int sink = labelled ? engine::Trace::instance().addSink([&](const std::string& line) { clock.event(line); }) : 0;
        engine::Director::instance().addService(&clock);
        std::istringstream in(demoScript());
        runner.runScript(in);
        clock.finish();
        engine::Director::instance().removeService(&clock);
        if (labelled) engine::Trace::instance().removeSink(sink);
        runner.finish();
        out = std::move(clock.frames);
    }
    engine::Director::resetForTests();
    host::resetForTests();
    return out;
}

// Each run in a fresh child process, as the driver plays it: a run after
// another in one process would start from what the first left behind.
std::vector<Frame> playFresh(bool labelled) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        char buf[64];
        for (const Frame& f : playOnce(labelled)) {
            std::snprintf(buf, sizeof buf, "%.6f %ld %.6f %d ", f.ms, f.allocs, f.t, int(f.switched));
            out += buf + f.did + '\n';
        }
        for (size_t at = 0; at < out.size();) {
            ssize_t n = write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) _exit(1);
            at += size_t(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<Frame> frames;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Frame f;
        int sw = 0, used = 0;
        if (std::sscanf(line.c_str(), "%lf %ld %lf %d %n", &f.ms, &f.allocs, &f.t, &sw, &used) < 4) continue;
        f.switched = sw != 0;
        f.did = line.substr(size_t(used));
        frames.push_back(std::move(f));
    }
    return frames;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

std::vector<Frame> lastRun;

void frames(benchmark::State& state) {
    std::vector<double> p50, p99, worst, over8, steadyMax, steadyWith, switchMax;
    // Heap calls are counted, not timed: one unlabelled run, beside the timed ones.
    std::vector<Frame> quiet;
    for (auto _ : state) {
        if (quiet.empty()) {
            state.PauseTiming();
            quiet = playFresh(false);
            state.ResumeTiming();
        }
        std::vector<Frame> f = playFresh(true);
        if (f.empty()) {
            state.SkipWithError("no frames");
            return;
        }
        if (quiet.size() != f.size()) {
            state.SkipWithError("the runs differ");
            return;
        }
        for (size_t i = 0; i < f.size(); ++i) f[i].allocs = quiet[i].allocs;   // the same frames, the same clock
        std::vector<double> ms;
        double o8 = 0, sMax = 0, sWith = 0, swMax = 0;
        for (const Frame& x : f) {
            ms.push_back(x.ms);
            o8 += x.ms > 8;
            if (x.switched) swMax = std::max(swMax, double(x.allocs));
            else {
                sMax = std::max(sMax, double(x.allocs));
                sWith += x.allocs > 0;
            }
        }
        p50.push_back(percentile(ms, 0.5));
        p99.push_back(percentile(ms, 0.99));
        worst.push_back(*std::max_element(ms.begin(), ms.end()));
        over8.push_back(o8);
        steadyMax.push_back(sMax);
        steadyWith.push_back(sWith);
        switchMax.push_back(swMax);
        lastRun = std::move(f);
    }
    auto med = [](std::vector<double> v) { return percentile(std::move(v), 0.5); };
    state.counters["p50_ms"] = med(p50);
    state.counters["p99_ms"] = med(p99);
    state.counters["max_ms"] = med(worst);
    state.counters["over_8ms"] = med(over8);
    state.counters["frames"] = double(lastRun.size());
    state.counters["steady_allocs_max"] = med(steadyMax);
    state.counters["steady_frames_allocating"] = med(steadyWith);
    state.counters["switch_allocs_max"] = med(switchMax);
}

void report() {
    if (lastRun.empty()) return;
    std::vector<size_t> order(lastRun.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](size_t a, size_t b) { return lastRun[a].ms > lastRun[b].ms; });
    std::vector<double> ms;
    for (const Frame& f : lastRun) ms.push_back(f.ms);
    std::fprintf(stderr, "frames: %zu, p50 %.3f ms, p99 %.3f ms, max %.2f ms\nworst frames (last run):\n", lastRun.size(),
                 percentile(ms, 0.5), percentile(ms, 0.99), ms[order[0]]);
    for (size_t k = 0; k < std::min<size_t>(12, order.size()); ++k) {
        const Frame& f = lastRun[order[k]];
        std::fprintf(stderr, "  frame %5zu  t %7.3f s  %6.2f ms  %5ld heap calls  %s\n", order[k], f.t, f.ms, f.allocs,
                     f.did.c_str());
    }
    long steadyWorst = 0;
    size_t at = 0;
    for (size_t i = 0; i < lastRun.size(); ++i)
        if (!lastRun[i].switched && lastRun[i].allocs > steadyWorst) steadyWorst = lastRun[at = i].allocs;
    if (steadyWorst)
        std::fprintf(stderr, "most heap calls in a steady frame: %ld (frame %zu, t %.3f s: %s)\n", steadyWorst, at,
                     lastRun[at].t, lastRun[at].did.c_str());
}

} // namespace

int main(int argc, char** argv) {
    bench::add("frames: the demo, --render", "ours", frames)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}

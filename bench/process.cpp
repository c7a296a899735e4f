// The whole demo as ./run.sh plays it: a fresh hotel-driver process (start-up,
// loading, every line of apps/driver/demo.script with its screenshots, the
// trace to a file, the debug log to another, the exit), with a local promotion
// server, in a new writable folder each run. "x_real_time" is the demo's
// virtual seconds per wall second of the whole process. The process inherits
// this one's CPU affinity (bench/run.sh pins it).
#include "bench/bench.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
extern char** environ;

namespace {

const fs::path kBuild = fs::canonical("/proc/self/exe").parent_path();
const fs::path kSource = HOTEL_SOURCE_DIR;

pid_t spawn(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// A promotion server for all the rounds, as ./run.sh starts one.
struct PromoServer {
    pid_t pid = -1;
    std::string url;
    fs::path dir;
    PromoServer() {
        char tmpl[] = "/tmp/hotel-bench-process-XXXXXX";
        dir = mkdtemp(tmpl);
        pid = spawn({(kBuild / "promo-server").string(), "--root", (kSource / "promo").string(), "--port", "0"},
                    dir / "port", dir / "server.log");
        for (int i = 0; i < 100 && url.empty(); ++i) {
            std::ifstream in(dir / "port");
            for (std::string line; std::getline(in, line);)
                if (line.rfind("listening on ", 0) == 0) url = line.substr(13);
            if (url.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~PromoServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }
};

// The virtual time of the trace's last line.
double lastTime(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.rfind("{\"t\":", 0) == 0 ? std::atof(last.c_str() + 5) : 0;
}

void demo(benchmark::State& state) {
    static PromoServer server;
    double virtualSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path run = server.dir / "run";
        fs::remove_all(run);
        fs::create_directories(run / "writable");
        fs::create_directories(run / "out");
        std::vector<std::string> args = {(kBuild / "hotel-driver").string(), "--script",
                                         (kSource / "apps/driver/demo.script").string(), "--writable",
                                         (run / "writable").string(), "--trace", (run / "trace.jsonl").string()};
        if (!server.url.empty()) {
            args.push_back("--promo-server");
            args.push_back(server.url);
        }
        fs::current_path(run);   // the script's screenshots land in out/
        state.ResumeTiming();
        pid_t pid = spawn(args, "/dev/null", run / "driver.log");
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("hotel-driver failed");
            return;
        }
        state.PauseTiming();
        virtualSeconds += lastTime(run / "trace.jsonl");
        state.ResumeTiming();
    }
    state.counters["x_real_time"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    bench::add("process: the demo as ./run.sh plays it", "ours", demo)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The window as a player meets it, each round a new process:
// - first frame on screen: from starting hotel-desktop to its first present
//   returning (bench/present_probe.c, preloaded, notes the moment and ends the
//   process there); the floor is a bare SDL window presenting one black frame.
// - hub into the reception: a session in the real window (DesktopSession,
//   mouse and keys as SDL events) from the launch through the main menu and
//   the hub into the reception, every frame presented; ours is its slowest
//   present, with the median and the process's peak resident memory
//   (/usr/bin/time -v) beside it.
// The video driver is SDL's choice (X11 under Xvfb in bench/run.sh where it is
// installed, else the dummy driver, named in the row). The start opens the
// sound device SDL finds, as a player's would; the session plays into SDL's
// dummy sound device (everything decoded and mixed, nothing heard).
#include "bench/bench.h"
#ifdef HOTEL_NO_DESKTOP
int main() { return 0; }
#else
#include "apps/desktop/DesktopSession.h"
#include "engine/core/director.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using engine::Vec2;

namespace {

std::string self;   // this program, for its child modes

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        char tmpl[] = "/tmp/hotel-bench-desktop-XXXXXX";
        return fs::path(mkdtemp(tmpl));
    }();
    return dir;
}

std::string freshDir(const char* what) {
    static int n = 0;
    fs::path d = scratch() / (std::string(what) + "-" + std::to_string(++n));
    fs::create_directories(d);
    return d.string();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs argv with the extra environment; its exit status, -1 when it did not run.
int run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Seconds from starting the program to its first frame on screen, and the
// CPU seconds it spent until then; negative when it never got there.
double firstFrame(const std::vector<std::string>& args, double& cpu) {
    const fs::path probe = scratch() / "probe.txt";
    fs::remove(probe);
    const long long start = nowNs();
    run(args, {"LD_PRELOAD=" HOTEL_PRESENT_PROBE, "HOTEL_PROBE_FILE=" + probe.string()});
    long long shown = 0, cpuNs = 0;
    std::istringstream(readFile(probe)) >> shown >> cpuNs;
    cpu = double(cpuNs) * 1e-9;
    return shown > 0 ? double(shown - start) * 1e-9 : -1;
}

void timeFirstFrame(benchmark::State& state, std::vector<std::string> args, bool freshWritable) {
    std::vector<double> cpus;
    for (auto _ : state) {
        std::vector<std::string> a = args;
        if (freshWritable) a.insert(a.end(), {"--writable", freshDir("first")});
        double cpu = 0;
        const double s = firstFrame(a, cpu);
        if (s < 0) {
            state.SkipWithError("no frame reached the screen");
            return;
        }
        cpus.push_back(cpu);
        state.SetIterationTime(s);
    }
    std::sort(cpus.begin(), cpus.end());
    if (!cpus.empty()) state.counters["cpu_ms"] = cpus[cpus.size() / 2] * 1e3;
}

// --- child modes ------------------------------------------------------------------

int bareWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");   // the window system's own framebuffer, no OpenGL
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640, 0);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateWindowSurface(w);
    SDL_Quit();
    return 0;
}

struct Session {
    DesktopSession& s;
    std::vector<double> presents;   // seconds

    void frames(double seconds) {
        for (long n = std::lround(seconds * 60); n > 0 && !s.ended(); --n) {
            for (SDL_Event e; SDL_PollEvent(&e);) {}   // the window system's own events
            s.frame();
            const auto t0 = std::chrono::steady_clock::now();
            s.present();
            presents.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    void mouse(Uint32 type, Vec2 design) {
        const Vec2 w = s.designToWindow(design);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(w.x);
        e.button.y = int(w.y);
        s.handle(e);
    }
    void tap(Vec2 design) {
        mouse(SDL_MOUSEBUTTONDOWN, design);
        frames(1.0 / 60);
        mouse(SDL_MOUSEBUTTONUP, design);
    }
    void back() {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = SDLK_ESCAPE;
        s.handle(e);
    }
};

// The launch, the main menu (the privacy popup closed with the back key),
// Play, the hub's reception and its go button, the reception's entry. Writes
// "presents N slowest S median S" (seconds) into `out`.
int session(const std::string& dir, const std::string& out) {
    std::vector<std::string> words{"hotel-desktop", "--writable", dir + "/w", "--promo-server", "http://127.0.0.1:1",
                                   "--trace", dir + "/trace.jsonl"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    DesktopOptions o;
    std::string error;
    if (!parseDesktopOptions(int(argv.size()), argv.data(), o, error)) return 1;
    int rc = 0;
    {
        DesktopSession s(o);
        if (!s.open(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        Session p{s, {}};
        p.frames(7.5);
        p.back();
        p.frames(1);
        p.tap({502.5f, 238});
        p.frames(6.5);
        p.tap({513, 517});
        p.frames(0.5);
        p.tap({880, 60});
        p.frames(7.25);
        s.finish();
        std::vector<double> t = p.presents;
        std::sort(t.begin(), t.end());
        std::ofstream f(out);
        f << "presents " << t.size() << " slowest " << t.back() << " median " << t[t.size() / 2] << "\n";
    }
    if (readFile(dir + "/trace.jsonl").find("\"name\":\"GamePlayScenePassport\"") == std::string::npos) {
        std::fprintf(stderr, "the session did not reach the reception\n");
        rc = 1;
    }
    return rc;
}

void hubIntoReception(benchmark::State& state) {
    double rssMb = 0, median = 0;
    for (auto _ : state) {
        const std::string dir = freshDir("session");
        const std::string times = dir + "/time.txt", stats = dir + "/stats.txt";
        if (run({"/usr/bin/time", "-v", "-o", times, self, "--session", dir, stats}, {"SDL_AUDIODRIVER=dummy"}) != 0) {
            state.SkipWithError("the session failed");
            return;
        }
        std::istringstream in(readFile(stats));
        std::string w;
        size_t n = 0;
        double slowest = 0, mid = 0;
        in >> w >> n >> w >> slowest >> w >> mid;
        const std::string t = readFile(times);
        const size_t at = t.find("Maximum resident set size (kbytes): ");
        if (n == 0 || at == std::string::npos) {
            state.SkipWithError("no figures from the session");
            return;
        }
        rssMb = std::max(rssMb, std::atof(t.c_str() + at + 36) / 1024.0);
        median = std::max(median, mid);
        state.SetIterationTime(slowest);
    }
    state.counters["peak_rss_mb"] = rssMb;
    state.counters["median_present_ms"] = median * 1e3;
}

std::string videoDriver() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return "no video";
    std::string name = SDL_GetCurrentVideoDriver();
    SDL_Quit();
    return name;
}

} // namespace

int main(int argc, char** argv) {
    self = fs::canonical("/proc/self/exe").string();
    if (argc >= 2 && std::string(argv[1]) == "--bare-window") return bareWindow();
    if (argc >= 4 && std::string(argv[1]) == "--session") return session(argv[2], argv[3]);

    const std::string video = " (" + videoDriver() + " video)";
    const std::vector<std::string> game{HOTEL_DESKTOP, "--promo-server", "http://127.0.0.1:1"};
    bench::add("desktop: first frame on screen" + video, "floor", [](benchmark::State& s) {
        timeFirstFrame(s, {self, "--bare-window"}, false);
    })->UseManualTime()->Iterations(3);
    bench::add("desktop: first frame on screen" + video, "ours", [game](benchmark::State& s) {
        timeFirstFrame(s, game, true);
    })->UseManualTime()->Iterations(3);
    bench::add("desktop: slowest present, hub into the reception" + video, "ours", hubIntoReception)
        ->UseManualTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}
#endif

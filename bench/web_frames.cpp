// The same frames timed in the native build and in WebAssembly (under Node,
// with and without SIMD), so bench/run.sh shows them side by side: the anchor
// frame, the settled main menu (a full redraw each), and the worst frame of
// the whole-game demo played frame by frame with every frame drawn, as the
// page does (no threads, captures left out). Writes Google Benchmark's JSON
// (medians of the repetitions) for bench/table.py; no benchmark library, so
// the browser build can run it too.
//   bench_web_frames [--role NAME] [--benchmark_repetitions=N] [--benchmark_out=FILE] ...
#include "bench/frame_scene.h"
#include "engine/base/workers.h"
#include "engine/core/director.h"
#include "engine/media/renderer.h"
#include "game/app/GameRunner.h"
#include "host/bridge.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

double nowUs() {
    using namespace std::chrono;
    return double(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e3;
}

// Microseconds per call: calls until at least `minUs` have passed.
double timed(const std::function<void()>& fn, double minUs) {
    fn();   // warm
    long n = 0;
    const double start = nowUs();
    double t = start;
    for (; t - start < minUs || n < 3; t = nowUs(), ++n) fn();
    return (t - start) / double(n);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

shell::RunOptions options(const std::string& start) {
    shell::RunOptions o;
    o.trace = "none";
    o.start = start;
    o.promoServer = "http://127.0.0.1:1";
    return o;
}

// The worst frame of the demo, every frame drawn: each "wait S" as S * 60 one-frame waits.
// `at`: the virtual time it ended at.
double demoWorstFrameUs(const std::string& scriptPath, double& at) {
    std::ifstream in(scriptPath);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::string cmd;
        double s = 0;
        if ((w >> cmd) && cmd == "capture") continue;
        if (cmd == "wait" && (w >> s)) lines.insert(lines.end(), size_t(s * 60 + 0.5), "wait 0.0166667");
        else lines.push_back(l);
    }
    engine::Director::resetForTests();
    host::resetForTests();
    shell::RunOptions o = options("");
    o.render = true;
    shell::GameRunner runner(o);
    std::string error;
    if (!runner.launch(error)) return -1;
    double worst = 0;
    for (const std::string& l : lines) {
        if (runner.ended()) break;
        const double t = nowUs();
        runner.runLine(l);
        if (nowUs() - t > worst) {
            worst = nowUs() - t;
            at = engine::Director::instance().getTotalTime();
        }
    }
    runner.finish();
    engine::Director::resetForTests();
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    std::string role = "native", out, demo = std::string(HOTEL_SOURCE_DIR) + "/apps/driver/demo.script";
    int reps = 5;
    double minUs = 200000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--role" && i + 1 < argc) role = argv[++i];
        else if (a.rfind("--benchmark_repetitions=", 0) == 0) reps = std::max(1, std::atoi(a.c_str() + 24));
        else if (a.rfind("--benchmark_out=", 0) == 0) out = a.substr(16);
        else if (a.rfind("--benchmark_min_time=", 0) == 0) minUs = std::atof(a.c_str() + 21) * 1e6;
        else if (a == "--demo" && i + 1 < argc) demo = argv[++i];
    }
    engine::workers::setThreads(0);   // the page's build has none: the same work on one thread

    struct Row { std::string work; std::vector<double> us; std::string note; };
    std::vector<Row> rows = {{"web: anchor frame 960x640, wasm vs native", {}}, {"web: MainMenu frame, wasm vs native", {}},
                             {"web: demo's worst frame, every frame drawn, no threads", {}}};
    engine::Renderer anchor(kW, kH);
    Scene* scene = frameScene();
    for (int r = 0; r < reps; ++r) {
        rows[0].us.push_back(timed([&] {
            anchor.clear({0, 0, 0, 255});
            anchor.renderScene(scene, engine::Director::instance().designToPixels(anchor.pixelSize()));
        }, minUs));
        {
            engine::Director::resetForTests();
            host::resetForTests();
            shell::GameRunner runner(options("MainMenu"));
            std::string error;
            if (runner.launch(error)) {
                runner.advance(3);
                engine::Renderer fb(kW, kH);
                fb.setRedrawAll(true);
                rows[1].us.push_back(timed([&] { engine::Director::instance().drawFrame(fb); }, minUs));
            }
            engine::Director::resetForTests();
        }
        if (r < 3) {   // the longest: three plays
            double at = 0;
            rows[2].us.push_back(demoWorstFrameUs(demo, at));
            char note[64];
            std::snprintf(note, sizeof note, "at %.2f s", at);
            rows[2].note = note;
        }
    }

    std::FILE* f = out.empty() ? stdout : std::fopen(out.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "{\"context\": {}, \"benchmarks\": [\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].work + "|" + role;
        std::fprintf(f, "  {\"name\": \"%s\", \"run_name\": \"%s\", \"family_index\": %zu, \"run_type\": \"aggregate\", "
                        "\"aggregate_name\": \"median\", \"real_time\": %.3f, \"time_unit\": \"us\", \"note\": \"%s\"}%s\n",
                     name.c_str(), name.c_str(), i, median(rows[i].us), rows[i].note.c_str(), i + 1 < rows.size() ? "," : "");
    }
    std::fprintf(f, "]}\n");
    if (f != stdout) std::fclose(f);
    return 0;
}

// Creating the room hub from an empty texture cache, which decodes every
// picture it loads (its list, GamePlaySceneSelect::pictures(), which a test
// holds to what it loads). Beside it, in the same run: decoding all of those pictures one
// after another, and its largest (the 3602 x 640 background) alone, the way
// the cache decodes a shipped file. With the worker pool the creation should
// cost about the largest picture; "ours, no workers" is the same without it.
#include "bench/bench.h"
#include "engine/platform/files.h"
#include "engine/platform/http.h"
#include "engine/core/node.h"
#include "engine/platform/settings.h"
#include "engine/media/texture.h"
#include "engine/base/workers.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/promotion/Promotion.h"
#include "game/app/SceneList.h"
#include <cstdlib>
#include <string>

using namespace engine;

namespace {

void setUp() {
    static const bool done = [] {
        char tmpl[] = "/tmp/hotel-bench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        Files::instance().setWritablePath(dir);
        Files::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds"});
        Settings::instance().open(dir);
        // Requests are only queued (nothing polls here) and dropped after each round.
        Promotion::setServerBase("http://127.0.0.1:1");
        app::addScenes();   // the next scene's pictures are fetched ahead, as in play
        return true;
    }();
    (void)done;
}

std::vector<std::vector<unsigned char>> hubFiles(bool largestOnly) {
    setUp();
    std::vector<std::vector<unsigned char>> files;
    for (const std::string& p : GamePlaySceneSelect::pictures().built)
        if (auto bytes = Files::instance().readBytes(Files::instance().fullPathFor(p))) files.push_back(std::move(*bytes));
    if (largestOnly)
        files = {*std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); })};
    return files;
}

void decodeAll(benchmark::State& state, bool largestOnly) {
    auto files = hubFiles(largestOnly);
    for (auto _ : state)
        for (const auto& f : files) {
            int w = 0, h = 0;
            std::vector<uint8_t> px;
            bool ok = decodePng(f.data(), f.size(), w, h, px, "bench", true);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(px.data());
        }
    state.counters["files"] = double(files.size());
}

void createHub(benchmark::State& state, bool pool) {
    setUp();
    const int threads = workers::threads();
    if (!pool) workers::setThreads(0);
    TextureCache::instance().removeAllTextures();
    for (auto _ : state) {
        Scene* hub = GamePlaySceneSelect::createScene();
        hub->retain();
        // Tearing down is not creating: the last hub, its textures and its queued requests go untimed.
        state.PauseTiming();
        hub->release();
        TextureCache::instance().dropPreloaded();
        AutoreleasePool::instance().drain();
        HttpClient::destroyInstance();
        TextureCache::instance().removeAllTextures();
        state.ResumeTiming();
    }
    state.counters["workers"] = pool ? threads : 0;
    workers::setThreads(threads);
}

} // namespace

int main(int argc, char** argv) {
    const std::string work = "hub creation";
    bench::add(work, "ours", [](benchmark::State& s) { createHub(s, true); });
    bench::add(work, "ours, no workers", [](benchmark::State& s) { createHub(s, false); });
    bench::add(work, "largest picture", [](benchmark::State& s) { decodeAll(s, true); });
    bench::add(work, "all its pictures", [](benchmark::State& s) { decodeAll(s, false); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Creating the room hub after the texture cache has been cleared, which
// decodes its 3602 x 640 picture along with the rest of its art; beside it, in
// the same run, decoding that picture alone the way the cache does (a shipped
// asset: checksums skipped). The hub should cost little more than the decode.
#include "engine/files.h"
#include "engine/http.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/promotion/Promotion.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

using namespace engine;

namespace {

constexpr const char* kPicture = "selection/bg.png";

void setUp() {
    static const bool done = [] {
        char tmpl[] = "/tmp/hotel-bench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        Files::instance().setWritablePath(dir);
        Files::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds"});
        Settings::instance().open(dir);
        // Requests are only queued (nothing polls here) and dropped after each round.
        Promotion::setServerBase("http://127.0.0.1:1");
        return true;
    }();
    (void)done;
}

void BM_DecodeHubPicture(benchmark::State& state) {
    setUp();
    auto bytes = Files::instance().readBytes(Files::instance().fullPathFor(kPicture));
    if (!bytes) {
        state.SkipWithError("no hub picture");
        return;
    }
    for (auto _ : state) {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        bool ok = decodePng(bytes->data(), bytes->size(), w, h, px, kPicture, true);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(px.data());
    }
}
BENCHMARK(BM_DecodeHubPicture)->Unit(benchmark::kMillisecond);

void BM_CreateHub(benchmark::State& state) {
    setUp();
    TextureCache::instance().removeAllTextures();
    for (auto _ : state) {
        Scene* hub = GamePlaySceneSelect::createScene();
        hub->retain();
        // Tearing down is not creating: the last hub, its textures and its queued requests go untimed.
        state.PauseTiming();
        hub->release();
        AutoreleasePool::instance().drain();
        HttpClient::destroyInstance();
        TextureCache::instance().removeAllTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateHub)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

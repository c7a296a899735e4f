// The action manager at scale: 1k, 10k and 100k nodes, each running an eased
// endless sway, repeatForever(ease(SineInOut, sequence({moveBy, moveBy}))),
// with lengths drawn from the seeded random source and started over the first
// second, so their steps end on scattered frames (no branch predicts them all).
// Beside it: a plain virtual-call anchor doing the same sway on the same count
// of heap objects. Then one real frame (Director::tick with the frame services
// registered and the renderer attached) counting every heap call.
#include "tests/support/alloc_counter.h"
#include "bench/bench.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/platform/download.h"
#include "engine/platform/http.h"
#include "engine/core/node.h"
#include "engine/base/random.h"
#include "engine/media/renderer.h"
#include "engine/media/sprite.h"
#include <cmath>
#include <memory>

using namespace engine;

namespace {

void swayScene(int count, bool sprites) {
    Director::resetForTests();
    rng().seed(1);
    Director& d = Director::instance();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    std::vector<uint8_t> px(16 * 16 * 4, 200);
    Texture* tex = Texture::createFromPixels(16, 16, std::move(px));
    const int perFrame = std::max(1, count / 60);
    for (int i = 0; i < count; ++i) {
        Node* n = sprites ? Sprite::createWithTexture(tex) : Node::create();
        n->setPosition(float(i % 960), float(i * 7 % 640));
        scene->addChild(n);
        float a = 0.3f + 0.4f * rng().uniform(), b = 0.3f + 0.4f * rng().uniform();
        n->runAction(act::repeatForever(act::ease(Ease::SineInOut,
            act::sequence({act::moveBy(a, {10, 0}), act::moveBy(b, {-10, 0})}))));
        if (i % perFrame == perFrame - 1) d.tick(kFrameStep);
    }
    for (int i = 0; i < 120; ++i) d.tick(kFrameStep);   // every list at its size
}

void actionsFrame(benchmark::State& state, int count) {
    swayScene(count, false);
    Director& d = Director::instance();
    for (auto _ : state) d.tick(kFrameStep);
    state.counters["ns_per_action"] = benchmark::Counter(double(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::resetForTests();
}

// The anchor: what a hand-written sway costs, one virtual call per object.
struct Step {
    virtual ~Step() = default;
    virtual void step(float dt) = 0;
};
struct Sway final : Step {
    Vec2* target;
    Vec2 origin;
    float a, b, t = 0;
    Sway(Vec2* p, float a_, float b_, float phase) : target(p), origin(*p), a(a_), b(b_), t(phase) {}
    void step(float dt) override {
        t += dt;
        if (t >= a + b) t -= a + b;
        float u = t < a ? t / a : 1 - (t - a) / b;
        float e = -0.5f * (std::cos(3.14159265f * u) - 1);
        *target = {origin.x + 10 * e, origin.y};
    }
};

void virtualFrame(benchmark::State& state, int count) {
    rng().seed(1);
    std::vector<Vec2> positions(static_cast<size_t>(count));
    std::vector<std::unique_ptr<Step>> steps;
    for (int i = 0; i < count; ++i) {
        positions[size_t(i)] = {float(i % 960), float(i * 7 % 640)};
        float a = 0.3f + 0.4f * rng().uniform(), b = 0.3f + 0.4f * rng().uniform();
        steps.push_back(std::make_unique<Sway>(&positions[size_t(i)], a, b, rng().uniform() * (a + b)));
    }
    for (auto _ : state) {
        for (auto& s : steps) s->step(kFrameStep);
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_action"] = benchmark::Counter(double(state.iterations()) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A real frame: 1,000 swaying sprites drawn, HTTP client and downloader polled.
void realFrame(benchmark::State& state, bool render) {
    swayScene(1000, true);
    HttpClient::getInstance();
    std::shared_ptr<Downloader> downloads = Downloader::create();
    Renderer r(960, 640);
    if (render) Director::instance().setRenderer(&r);
    Director& d = Director::instance();
    d.tick(kFrameStep);
    long before = allocCount(), frames = 0;
    for (auto _ : state) {
        d.tick(kFrameStep);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocCount() - before) / double(std::max(1L, frames));
    d.setRenderer(nullptr);
    HttpClient::destroyInstance();
    Director::resetForTests();
}

} // namespace

int main(int argc, char** argv) {
    for (int count : {1000, 10000, 100000}) {
        std::string work = "actions: " + std::to_string(count / 1000) + "k eased sways";
        bench::add(work, "ours", [count](benchmark::State& s) { actionsFrame(s, count); });
        bench::add(work, "virtual call", [count](benchmark::State& s) { virtualFrame(s, count); });
    }
    bench::add("frame: 1k sprites, headless", "ours", [](benchmark::State& s) { realFrame(s, false); });
    bench::add("frame: 1k sprites, rendered", "ours", [](benchmark::State& s) { realFrame(s, true); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

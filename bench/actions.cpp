// One frame of the action manager with 10,000 nodes, each running an eased
// endless sway: repeatForever(ease(SineInOut, sequence({moveBy, moveBy}))).
// Reports time per running action and heap allocations per frame (global
// operator new counter; the steady state must allocate nothing).
#include "engine/action.h"
#include "engine/director.h"
#include "engine/node.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocs{0};
}

// Replacements of the global allocation functions (malloc/free underneath).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++gAllocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { ++gAllocs; return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

static void BM_EasedSwayFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Director::resetForTests();
    Director& d = Director::instance();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(float(i % 960), float(i % 640));
        scene->addChild(n);
        n->runAction(act::repeatForever(act::ease(Ease::SineInOut,
            act::sequence({act::moveBy(0.5f, {10, 0}), act::moveBy(0.5f, {-10, 0})}))));
    }
    for (int i = 0; i < 120; ++i) d.tick(kFrameStep);   // warm up: every list at its size
    long before = gAllocs.load();
    long frames = 0;
    for (auto _ : state) {
        d.tick(kFrameStep);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(gAllocs.load() - before) / double(frames);
    state.counters["ns_per_action"] = benchmark::Counter(double(frames) * count,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::resetForTests();
}
BENCHMARK(BM_EasedSwayFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// One touch (began, moved, ended) through 500 scene-graph listeners, each on
// its own node in a running scene; none swallows, so every one hears it all.
#include "bench/bench.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/node.h"

using namespace engine;

namespace {

// The callbacks capture the local heard by reference, so none of them may run after this function
// returns.
void touchThroughListeners(benchmark::State& state, int count) {
    Director::resetForTests();
    Director& d = Director::instance();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    long heard = 0;
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        // The second argument cycles through 0 to 6, so nodes 0, 7 and 14 share a value.
        scene->addChild(n, i % 7);
        auto* l = TouchListener::create();
        l->onTouchBegan = [&heard](Touch*, Event*) { ++heard; return true; };
        l->onTouchMoved = [&heard](Touch*, Event*) { ++heard; };
        l->onTouchEnded = [&heard](Touch*, Event*) { ++heard; };
        d.getEventDispatcher().addEventListenerWithSceneGraphPriority(l, n);
    }
    // One frame runs before the timed loop, keeping the new scene's first tick out of the
    // measurement.
    d.tick(kFrameStep);
    EventDispatcher& e = d.getEventDispatcher();
    for (auto _ : state) {
        // All three calls use id 1, and each round ends its touch before the next begins. With 500
        // listeners, a round makes 1,500 callbacks.
        e.touchBegan(1, {100, 100});
        e.touchMoved(1, {120, 100});
        e.touchEnded(1, {120, 100});
    }
    benchmark::DoNotOptimize(heard);
    Director::resetForTests();
}

} // namespace

int main(int argc, char** argv) {
    bench::add("touch: 500 listeners", "ours", [](benchmark::State& s) { touchThroughListeners(s, 500); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

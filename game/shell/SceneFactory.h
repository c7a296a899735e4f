// How every scene class is built: X::create() allocates without throwing,
// runs init() and hands the layer to the autorelease pool (null on failure);
// X::createScene() wraps a new layer in a scene (an empty scene if create failed).
// X::kRoute is its route name; a scene that loads pictures declares
//   static const shell::ScenePictures& pictures();
// and defines it in its own source file, beside its stages (ScenePictures.h).
//   class Policy : public loadAd { public: HOTEL_SCENE(Policy, route::kPolicy) bool init() override; ... };
#pragma once
#include "engine/core/node.h"
#include "engine/media/texture.h"
#include "game/shell/Route.h"
#include "game/shell/ScenePictures.h"
#include <new>

namespace shell {

template <class T>
T* createLayer() {
    T* layer = new (std::nothrow) T();
    if (!layer) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The scene's pictures decode side by side first, so building and entering it
// find them ready: it costs about its largest picture, in the same frame as ever.
// Then, while it plays, free workers decode what it loads later and the
// pictures of the scene most likely to follow.
// The scene's own lists, or none.
template <class T>
const ScenePictures& picturesOf() {
    static const ScenePictures none;
    if constexpr (requires { T::pictures(); }) return T::pictures();
    else return none;
}

template <class T>
engine::Scene* createScene() {
    engine::TextureCache& cache = engine::TextureCache::instance();
    const ScenePictures& own = picturesOf<T>();
    cache.preload(own.built);
    engine::Scene* scene = engine::Scene::create();
    if (T* layer = createLayer<T>()) scene->addChild(layer);
    cache.prefetch(own.inPlay);
    for (const char* next : route::likelyNext(T::kRoute)) cache.prefetch(route::pictures(next).built);
    return scene;
}

} // namespace shell

#define HOTEL_SCENE(X, ROUTE)                                            \
    static constexpr const char* kRoute = ROUTE;                         \
    static X* create() { return shell::createLayer<X>(); }               \
    static engine::Scene* createScene() { return shell::createScene<X>(); }

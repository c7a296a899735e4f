// How every scene class is built: X::create() allocates without throwing,
// runs init() and hands the layer to the autorelease pool (null on failure);
// X::createScene() wraps a new layer in a scene (an empty scene if create failed).
//   class Policy : public loadAd { public: HOTEL_SCENE(Policy) bool init() override; ... };
#pragma once
#include "engine/node.h"
#include "engine/texture.h"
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
template <class T>
engine::Scene* createScene(std::string_view name = {}) {
    engine::TextureCache::instance().preload(scenePictures(name));
    engine::Scene* scene = engine::Scene::create();
    if (T* layer = createLayer<T>()) scene->addChild(layer);
    return scene;
}

} // namespace shell

#define HOTEL_SCENE(X)                                                   \
    static X* create() { return shell::createLayer<X>(); }               \
    static engine::Scene* createScene() { return shell::createScene<X>(#X); }

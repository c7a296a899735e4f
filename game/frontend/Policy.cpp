#include "game/frontend/Policy.h"
#include "engine/core/action.h"
#include "engine/platform/settings.h"
#include "engine/media/texture.h"
#include "game/shell/Route.h"
#include "game/shell/Keys.h"

bool Policy::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAllTextures();
    writeLaunchDefaults();
    return true;
}

// Each write replaces the stored value: 35 coins from an earlier run become 20. bannerAllowed
// stays false until MainMenu first enters.
void Policy::writeLaunchDefaults() {
    auto& s = engine::Settings::instance();
    s.setBool(key::scaleY, false);
    s.setInt(key::adData, 0);
    s.setInt(key::totalCoins, 20);
    s.setInt(key::currentLevel, 0);
    s.setBool(key::soundState, true);
    s.setBool(key::effectState, true);
    s.setBool(key::touchState, true);
    s.setBool(key::bannerAllowed, false);
    s.setBool(key::KSound, true);
    s.setInt(key::useCase, 2);
    s.setInt(key::load, 5);
    s.setInt(key::show, 1);
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(engine::act::sequence({engine::act::delay(0.4f), engine::act::call([this] {
        leave({.to = route::kSplash, .stopActions = false, .stopEffects = false, .selectionSound = false, .hush = false,
               .dropListeners = false});
    })}));
}

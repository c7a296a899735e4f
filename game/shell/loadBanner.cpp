#include "game/shell/loadBanner.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/trace.h"
#include "game/shell/Keys.h"
#include <algorithm>

loadBanner::~loadBanner() = default;

float loadBanner::bannerFactor(int bannerPx, int sceneHeightPx) {
    if (sceneHeightPx <= 0) return 1.0f;
    float f = 1.0f - static_cast<float>(bannerPx) / static_cast<float>(sceneHeightPx);
    return std::clamp(f, kMinFactor, 1.0f);
}

void loadBanner::setSceneScale(engine::Node* layer) {
    auto& settings = engine::Settings::instance();
    bool known = settings.getBool(key::scaleY, false);
    bool allowed = settings.getBool(key::bannerAllowed, false);
    if (!known) {
        if (allowed) {
            bannerTarget = layer;
            setScale();
        }
        return;
    }
    host::send(msg::showAd);
    int h = host::sceneHeightPixels();
    int a = settings.getInt(key::adData, 0);
    float raw = h > 0 ? 1.0f - static_cast<float>(a) / static_cast<float>(h) : 1.0f;
    engine::log("ad size form java %f", static_cast<double>(a));
    engine::log("device scene height %d", h);
    engine::log("scale of scene %f", static_cast<double>(raw));
    float factor = bannerFactor(a, h);
    if (factor != raw) engine::log("banner height %d does not fit scene height %d: scale kept at %f", a, h, static_cast<double>(factor));
    if (!layer) return;
    layer->setAnchorPoint({0, 0});
    layer->setScaleY(factor);
}

void loadBanner::loadBannerAd(engine::Node* layer) {
    if (engine::Settings::instance().getBool(key::scaleY, false)) {
        setSceneScale(layer);
        return;
    }
    bannerTarget = layer;
    setScale();
}

void loadBanner::setScale() {
    const host::Params params{{msg::bundleid, msg::loadADMob}};
    host::send(msg::loadAdMobBanner, &params);
    host::removeGroup(msg::bannerSel);
    host::addHandler(msg::bannerSel, msg::returnFromBanner, bannerTarget, [](engine::Node* target, const host::Params* p) {
        if (auto* self = dynamic_cast<loadBanner*>(target)) self->returnFromBanner(target, p);
    });
}

void loadBanner::addTopBand() {
    engine::Sprite* band = engine::Sprite::create("black.png");
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10);
    band->setPosition(0, 640);
    addChild(band, 20);
}

void loadBanner::returnFromBanner(engine::Node*, const host::Params*) {}

#include "game/shell/loadAd.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/progress.h"
#include "engine/platform/settings.h"
#include "engine/base/trace.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include <algorithm>

using namespace engine;

namespace {
// Messages are sent with its address, so it lives at namespace scope and outlasts each send.
const host::Params kAdParams{{msg::bundleid, msg::loadADMob}};

// "load" and "show" come from the promotion server: a huge "load" would keep
// the buttons dead for good when the host never answers, and "show" + 1 must
// not overflow.
constexpr int kMaxOverlaySeconds = 30;

int overlaySeconds(const char* key, int def) {
    int v = Settings::instance().getInt(key, def);
    if (v >= 0 && v <= kMaxOverlaySeconds) return v;
    // A value of 600 becomes 30 and -5 becomes 0; the default passes through the same bounds.
    int bounded = std::clamp(v, 0, kMaxOverlaySeconds);
    engine::log("overlay: \"%s\" %d is outside 0..%d s, using %d", key, v, kMaxOverlaySeconds, bounded);
    return bounded;
}

template <class F>
void registerAd(const char* name, Node* target, F member) {
    // Emptying the group first keeps one handler in it at a time, so onCloseReturn replaces
    // returnFromAD. The handler casts the node it is given, and a layer that is not a loadAd
    // ignores the message.
    host::removeGroup(msg::AdSelectors);
    host::addHandler(msg::AdSelectors, name, target, [member](Node* n, const host::Params* p) {
        if (auto* self = dynamic_cast<loadAd*>(n)) (self->*member)(n, p);
    });
}
} // namespace

loadAd::~loadAd() = default;

bool loadAd::leads(const Leaving& how) {
    if (!how.via || (how.to && route::has(how.to))) return true;
    engine::log("%s: %s leads to %s, not built yet", how.from, how.via, how.to ? how.to : "nothing");
    return false;
}

bool loadAd::leave(const Leaving& how) {
    if (!leads(how)) return false;
    if (how.stopActions) stopAllActions();
    if (how.stopEffects) stopAllEffect();
    if (how.settle) how.settle();
    if (how.selectionSound) playEffect("sounds/selection.mp3", false);
    if (how.pressed) how.pressed->setEnabled(false);
    if (how.hush) hush();
    if (how.dropListeners) Director::instance().getEventDispatcher().removeAllEventListeners();
    Scene* next = route::make(how.to ? how.to : "");
    if (how.fade == 0.4f) runScene(next);
    else Director::instance().replaceSceneWithFade(next, how.fade);
    return true;
}

void loadAd::loadInterAd(Node* layer, Menu* menu) {
    adLayer = layer;
    adMenu = menu;
    showImage();
}

void loadAd::showImage() {
    if (!adLayer) return;
    auto& settings = Settings::instance();
    Size vis = Director::instance().getVisibleSize();
    const float W = vis.width, H = vis.height;

    overlayRoot = Sprite::create("Adloading/bg.png");
    overlayRoot->setAnchorPoint({0, 0});
    overlayRoot->setPosition(0, 0);
    adLayer->addChild(overlayRoot, 9);
    // Tells closeOverlay and onCloseReturn whether the overlay still exists, since it can go
    // together with its layer.
    overlay = WeakRef<Node>(overlayRoot);
    if (adMenu) adMenu->setEnabled(false);
    settings.setBool(key::isOnLoading, true);
    host::send(msg::hideAd);
    adLayer->setScaleY(1.0f);

    Sprite* backdrop = Sprite::create("Adloading/bg.png");
    backdrop->setPosition(W / 2, H / 2);
    overlayRoot->addChild(backdrop, 1);
    if (W < H) backdrop->setRotation(90);

    textPanel = Sprite::create("Adloading/textBg.png");
    textPanel->setPosition(W / 2, H / 2 + H * 13 / 100);
    overlayRoot->addChild(textPanel, 2);

    Size panel = textPanel->getContentSize();
    const double w = panel.width, h = panel.height;
    publisherLogo = Sprite::create("Adloading/pub.png");
    publisherLogo->setPosition(static_cast<float>(w / 2), static_cast<float>(h / 2 + h * 25.7 / 100));
    loadingTitle = Sprite::create("Adloading/title.png");
    loadingTitle->setPosition(static_cast<float>(w / 2), static_cast<float>(h / 2 - h * 3.7 / 100));
    textPanel->addChild(publisherLogo, 2);
    textPanel->addChild(loadingTitle, 2);

    loadingStrip = Sprite::create("Adloading/strip.png");
    loadingStrip->setPosition(W / 2, H / 2 - H * 34 / 100);
    overlayRoot->addChild(loadingStrip, 3);

    loadingBar = ProgressBar::create(Sprite::create("Adloading/bar.png"));
    // Grows along x only, from the midpoint at the left edge set below.
    loadingBar->setBarChangeRate({1, 0});
    loadingBar->setMidpoint({0, 0.5f});
    loadingBar->setPercentage(0);
    loadingBar->setPosition(loadingStrip->getPosition());
    overlayRoot->addChild(loadingBar, 2);

    titleSparkle = ParticleSystem::create("Adloading/title.plist");
    titleSparkle->setPosition(textPanel->getPosition());
    overlayRoot->addChild(titleSparkle, 2);
    titleSparkle->resetSystem();

    // Each loop goes out and back, so the title does not wander off: 10 up and down in 2 s, 5
    // sideways in 4.2 s.
    loadingTitle->runAction(act::repeatForever(act::sequence({act::moveBy(1.0f, {0, 10}), act::moveBy(1.0f, {0, -10})})));
    loadingTitle->runAction(act::repeatForever(act::sequence({act::moveBy(2.1f, {5, 0}), act::moveBy(2.1f, {-5, 0})})));

    registerAd(msg::returnFromAD, adLayer, &loadAd::returnFromAD);
    host::send(msg::requestAdMobInterstitial, &kAdParams);

    int useCase = settings.getInt(key::useCase, 2);
    int load = overlaySeconds(key::load, 5);
    int show = overlaySeconds(key::show, 1);
    if (useCase == 3) {
        // Use case 3 leaves the bar at 0: the interstitial is asked for at 0.2 s and the overlay
        // closes at 0.4 s without waiting for the host.
        adLayer->runAction(act::sequence({act::delay(0.2f), act::callWhileAlive(this, &loadAd::interstitialStep), act::delay(0.2f),
                                          act::callWhileAlive(this, [](loadAd* a) {
                                              a->endShowing("i am back form another hell");
                                              a->closeOverlay();
                                          })}));
        return;
    }
    // Any other case would leave the overlay up for good, buttons dead: run the default.
    if (useCase != 1 && useCase != 2) engine::log("useCase %d unknown: running use case 2", useCase);
    // With load at 5 the bar starts at 1 s, is full at 6 s and the overlay closes at 6.2 s. The
    // sequence runs on the bar itself, so stopping the bar's actions also cancels this ending.
    loadingBar->runAction(act::sequence({act::delay(1.0f), act::progressFromTo(static_cast<float>(load), 0, 100),
                                         act::callWhileAlive(this, [](loadAd* a) { a->endShowing("i am back form hell"); }),
                                         act::delay(0.2f), act::callWhileAlive(this, &loadAd::closeOverlay)}));
    // With show at 1 this comes at 2 s, while the bar is still filling.
    adLayer->runAction(act::sequence({act::delay(static_cast<float>(show + 1)), act::callWhileAlive(this, &loadAd::interstitialStep)}));
}

void loadAd::interstitialStep() {
    registerAd(msg::onCloseReturn, adLayer, &loadAd::onCloseReturn);
    host::send(msg::loadAdMobInterstitial, &kAdParams);
}

void loadAd::endShowing(const char* logLine) {
    Settings::instance().setBool(key::isOnLoading, false);
    host::send(msg::showAd);
    setSceneScale(adLayer);
    engine::log("%s", logLine);
}

void loadAd::closeOverlay() {
    // May run a second time, after the host's close message for instance: the weak reference is
    // then empty and only the menu is enabled again.
    if (Node* root = overlay.lock()) root->removeFromParent();
    overlay = {};
    overlayRoot = nullptr;
    loadingStrip = textPanel = publisherLogo = loadingTitle = nullptr;
    titleSparkle = nullptr;
    loadingBar = nullptr;
    if (adMenu) adMenu->setEnabled(true);
}

void loadAd::returnFromAD(Node*, const host::Params*) { engine::log("i am called returnFromAD"); }

void loadAd::onCloseReturn(Node*, const host::Params*) {
    engine::log("i am called onCloseReturn");
    // The lock comes first because loadingBar alone does not show that the overlay is gone. The
    // bar has to be stopped before closeOverlay clears the pointer, or its sequence could no
    // longer be reached from here.
    if (overlay.lock() && loadingBar) loadingBar->stopAllActions();
    setSceneScale(adLayer);
    Settings::instance().setBool(key::isOnLoading, false);
    closeOverlay();
}

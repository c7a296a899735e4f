#include "game/promotion/exitMenu.h"
#include "engine/core/director.h"
#include "engine/media/menu.h"
#include "engine/platform/settings.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/Keys.h"

using namespace engine;

namespace {
constexpr float kGateDelay = 0.5f;
}

exitMenu* exitMenu::createExitMenu(Menu* menu, Layer* layer) { return promo::createWithMenu<exitMenu>(menu, layer); }

exitMenu* exitMenu::attachTo(Layer* room) {
    exitMenu* dialog = createExitMenu(nullptr, room);
    if (dialog) {
        dialog->setGlobalZOrder(10);
        room->addChild(dialog, 100);
    }
    return dialog;
}

bool exitMenu::initWithMenu(Menu* menu, Layer* layer) {
    if (!layer || !loadAd::init()) return false;
    dialogMenu = menu;
    dialogScene = layer;
    Settings& s = Settings::instance();
    mainMenuShowing = s.getBool(key::isOnMain, false);
    overlayShowing = s.getBool(key::isOnLoading, false);
    // Read once: a picture that finishes downloading later is left for the next dialog, not used
    // by this one.
    exitImageReady = s.getBool(key::downloadExitImageComplete, false);

    touchListener = promo::listenTouches(this, true);

    Promotion::instance()->callForLinks();

    host::send(msg::showAd);
    setSceneScale(dialogScene);
    hideBannerIfCovered();

    layoutPending = true;
    promoRow = 0;
    if (!exitImageReady) loadDefault();
    else promo::request(this, Promotion::kExitPath, &exitMenu::onExitFile);
    return true;
}

void exitMenu::hideBannerIfCovered() {
    if (mainMenuShowing || overlayShowing) promo::hideBanner(dialogScene);
}

void exitMenu::layoutLoaded() {
    layoutPending = false;
    isOpen = false;
    listenKeys(this, [this] { onBackKey(); });
}

void exitMenu::loadDefault() {
    layoutLoaded();
    loadLayout(this, kPlainLayout);
}

void exitMenu::onExitFile(const HttpResponse& r) {
    if (!loadPromotion(this, r, exitImageReady)) loadDefault();
    else layoutLoaded();
}

void exitMenu::onBackKey() {
    if (layoutPending) return;
    if (isOpen) close();
    else open();
}

void exitMenu::open() {
    if (promoIcon0) pickRow();
    isOpen = true;
    promo::hideBanner(dialogScene);
    disableSceneTouch();
    playPrompt("exitIn");
    if (dialogMenu) dialogMenu->setEnabled(false);
}

void exitMenu::close(const std::string& urlNow, const std::string& urlLater) {
    isOpen = false;
    overlayShowing = Settings::instance().getBool(key::isOnLoading, false);
    host::send(msg::showAd);
    setSceneScale(dialogScene);
    // Must follow the showAd message, because it takes the banner away again when the main menu or
    // the loading overlay is showing.
    hideBannerIfCovered();
    if (!urlNow.empty()) ParentalGate::openURL(urlNow);
    std::vector<IntervalAction*> steps;
    if (!urlLater.empty()) steps.push_back(act::call([urlLater] { ParentalGate::openURL(urlLater); }));
    // Scene touches stay off for half a second more, counted from the close.
    steps.push_back(act::delay(kGateDelay));
    steps.push_back(act::callWhileAlive(this, [](exitMenu* m) { m->enableSceneTouch(); }));
    runAction(act::sequence(steps));
    playPrompt("exitOut");
    if (dialogMenu) dialogMenu->setEnabled(true);
}

bool exitMenu::onTouchBegan(Touch* t, Event* e) {
    if (layoutPending) return false;
    // Closed, the dialog only looks (scenes rely on that); open, it is modal:
    // a touch that begins reaches the dialog and nothing under it.
    const bool modal = isOpen;
    // `modal` is read beforehand because a "no" tap clears isOpen in close; read afterwards, the
    // closing touch would go on to the scene beneath.
    tapButtons(
        t->getLocation(), [this](const std::string& urlNow) { close(urlNow); },
        [this](const std::string& appId) { close({}, promo::storePage(appId)); });
    if (modal && e) e->stopPropagation();
    return modal;
}

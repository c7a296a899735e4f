#include "game/promotion/exitMenu.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/layout.h"
#include "engine/menu.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "engine/url.h"
#include "game/shell/Keys.h"

using namespace engine;

namespace {
constexpr float kIconCell = 200;
constexpr float kGateDelay = 0.5f;

Director& director() { return Director::instance(); }
}

exitMenu* exitMenu::createExitMenu(Menu* menu, Layer* layer) {
    auto* m = new (std::nothrow) exitMenu();
    if (!m) return nullptr;
    if (!m->initWithMenu(menu, layer)) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

exitMenu::~exitMenu() {
    if (keys_) director().getEventDispatcher().removeEventListener(keys_.get());
}

IntervalAction* exitMenu::callSelf(std::function<void(exitMenu*)> fn) {
    return act::call([self = WeakRef<exitMenu>(this), fn = std::move(fn)] {
        if (exitMenu* m = self.lock()) fn(m);
    });
}

bool exitMenu::initWithMenu(Menu* menu, Layer* layer) {
    if (!layer || !loadAd::init()) return false;
    dialogMenu = menu;
    dialogScene = layer;
    Settings& s = Settings::instance();
    mainMenuShowing = s.getBool(key::isOnMain, false);
    overlayShowing = s.getBool(key::isOnLoading, false);
    exitImageReady = s.getBool(key::downloadExitImageComplete, false);

    touchListener = TouchListener::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [self = WeakRef<exitMenu>(this)](Touch* t, Event* e) {
        exitMenu* m = self.lock();
        return m ? m->onTouchBegan(t, e) : false;
    };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);

    Promotion::instance()->callForLinks();

    host::send(msg::showAd);
    setSceneScale(dialogScene);
    hideBannerIfCovered();

    layoutPending = true;
    promoRow = 0;
    if (!exitImageReady) {
        loadDefault();
        return true;
    }
    HttpClient* http = HttpClient::getInstance();
    http->send({Promotion::urlFor(Promotion::kExitPath), Promotion::kTag, 0,
                [self = WeakRef<exitMenu>(this)](const HttpResponse& r) {
                    if (exitMenu* m = self.lock()) m->onExitFile(r);
                }});
    http->setTimeoutForConnect(Promotion::kConnectTimeout);
    return true;
}

void exitMenu::hideBannerIfCovered() {
    if (!mainMenuShowing && !overlayShowing) return;
    host::send(msg::hideAd);
    dialogScene->setScaleY(1.0f);
}

void exitMenu::registerKeys() {
    if (keys_) return;
    keys_ = KeyListener::create();
    keyListener = keys_.get();
    keyListener->onKeyReleased = [self = WeakRef<exitMenu>(this)](KeyCode k, Event* e) {
        if (exitMenu* m = self.lock()) m->onBackKey(k, e);
    };
    director().getEventDispatcher().addEventListenerWithFixedPriority(keyListener, 3);
}

void exitMenu::loadLayout(const char* file) {
    if (layoutRoot) layoutRoot->removeFromParent();
    layoutRoot = Layout::createNode(file);
    layoutTimeline = nullptr;
    rateButton = promoIcon0 = promoIcon1 = nullptr;
    panel = yesButton = noButton = nullptr;
    if (!layoutRoot) return;   // logged by Layout; the dialog stays inert but alive
    layoutRoot->setPosition(480, 320);
    layoutRoot->setAnchorPoint({0.5f, 0.5f});
    layoutRoot->setGlobalZOrder(20);
    addChild(layoutRoot, 0);
    layoutTimeline = Layout::createTimeline(file);
    if (layoutTimeline) {
        layoutRoot->runAction(layoutTimeline);
        layoutTimeline->gotoFrameAndPause(0);
    }
    panel = Layout::find(layoutRoot, "text");
    yesButton = Layout::find(layoutRoot, "text/yes");
    noButton = Layout::find(layoutRoot, "text/no");
}

void exitMenu::loadDefault() {
    layoutPending = false;
    isOpen = false;
    registerKeys();
    loadLayout("exitMenu.csb");
}

void exitMenu::onExitFile(const HttpResponse& r) {
    if (!r.succeeded || r.status != 200 || !exitImageReady) {
        loadDefault();
        return;
    }
    Settings& s = Settings::instance();
    Promotion::ExitText t;
    Promotion::readExitText(s.getString(key::rulesExitMetaResponce, ""), t);
    promoFields = t.fields;
    promoIds = t.ids;
    promoImageUrl = t.imageUrl;

    // No picture, or one that does not decode: the plain dialog, without
    // promotion buttons left behind under it.
    std::string path = s.getString(key::exitImagePath, msg::NULLText);
    Texture* picture = path == msg::NULLText ? nullptr : TextureCache::instance().addImage(path);
    if (!picture || picture->width() < 2 * kIconCell || picture->height() < 2 * kIconCell) {
        if (path != msg::NULLText) log("exit picture %s unusable: default dialog", path.c_str());
        loadDefault();
        return;
    }
    loadLayout("exitMenuLand.csb");
    layoutPending = false;
    rateButton = Layout::find(layoutRoot, "text/rateus");
    promoIcon0 = dynamic_cast<Sprite*>(Layout::find(layoutRoot, "text/exitAd_0"));
    promoIcon1 = dynamic_cast<Sprite*>(Layout::find(layoutRoot, "text/exitAd_1"));
    isOpen = false;
    registerKeys();
    for (Sprite* icon : {promoIcon0, promoIcon1})
        if (icon) icon->setTexture(picture);
    pickRow();
}

void exitMenu::pickRow() {
    promoRow = static_cast<int>(rng().next() % 2);
    const float y = promoRow * kIconCell;
    if (promoIcon0) promoIcon0->setTextureRect({0, y, kIconCell, kIconCell});
    if (promoIcon1) promoIcon1->setTextureRect({kIconCell, y, kIconCell, kIconCell});
}

void exitMenu::onBackKey(KeyCode k, Event*) {
    if (k != KeyCode::Back && k != KeyCode::Backspace) return;
    if (layoutPending) return;
    if (isOpen) close();
    else open();
}

void exitMenu::open() {
    if (promoIcon0) pickRow();
    isOpen = true;
    host::send(msg::hideAd);
    dialogScene->setScaleY(1.0f);
    disableSceneTouch();
    if (layoutTimeline) layoutTimeline->play("exitIn", false);
    if (dialogMenu) dialogMenu->setEnabled(false);
}

void exitMenu::close(const std::string& urlNow, const std::string& urlLater) {
    isOpen = false;
    overlayShowing = Settings::instance().getBool(key::isOnLoading, false);
    host::send(msg::showAd);
    setSceneScale(dialogScene);
    hideBannerIfCovered();
    if (!urlNow.empty()) openURL(urlNow);
    std::vector<IntervalAction*> steps;
    if (!urlLater.empty()) steps.push_back(act::call([urlLater] { openURL(urlLater); }));
    steps.push_back(act::delay(kGateDelay));
    steps.push_back(callSelf([](exitMenu* m) { m->enableSceneTouch(); }));
    runAction(act::sequence(steps));
    if (layoutTimeline) layoutTimeline->play("exitOut", false);
    if (dialogMenu) dialogMenu->setEnabled(true);
}

bool exitMenu::onTouchBegan(Touch* t, Event*) {
    if (layoutPending || !panel) return false;
    const Vec2 p = panel->convertToNodeSpace(t->getLocation());
    auto hit = [&](Node* n) { return n && n->getBoundingBox().containsPoint(p); };
    auto store = [](const std::string& id) { return std::string(kStorePrefix) + id; };
    if (hit(noButton)) close();
    if (hit(rateButton)) close(store(kGameStoreId));
    if (hit(promoIcon0)) close({}, store(promoIds[promoRow == 0 ? 0 : 2]));
    if (hit(promoIcon1)) close({}, store(promoIds[promoRow == 0 ? 1 : 3]));
    if (hit(yesButton)) {
        Settings::instance().flush();
        director().end(0);
    }
    return false;
}

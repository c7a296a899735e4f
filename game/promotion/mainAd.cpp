#include "game/promotion/mainAd.h"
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
#include "game/promotion/exitMenu.h"
#include "game/shell/Keys.h"

using namespace engine;

namespace {
constexpr float kGateDelay = 0.5f;
constexpr float kLinkGateDelay = 0.2f;
constexpr float kShowDelay = 0.1f;
constexpr float kFirstGate = 1.0f;
constexpr float kThumbCellSize = 150;
constexpr float kIconCell = 200;
constexpr uint8_t kShownOpacity = 250;   // above this the picture counts as on screen
const Vec2 kThumbFramePos{75.9f, 85.76f};

Director& director() { return Director::instance(); }

bool visible(const Node* n) { return n && n->isVisible(); }
void setShown(Node* n, bool on) {
    if (n) n->setVisible(on);
}
void hideClear(Node* n) {
    if (!n) return;
    n->setVisible(false);
    n->setOpacity(0);
}
// The point, in world coordinates, lies in the node's box (in its parent's space).
bool hits(const Node* n, Vec2 world) {
    return n && n->getParent() && n->getBoundingBox().containsPoint(n->getParent()->convertToNodeSpace(world));
}
std::string storePage(const std::string& id) { return std::string(exitMenu::kStorePrefix) + id; }
void openStore(const std::string& id) {
    if (id.empty()) {
        log("no app id for this promotion: nothing opened");
        return;
    }
    openURL(storePage(id));
}
// A downloaded picture of at least w x h, or null (and a log line) when unusable.
Texture* picture(const std::string& path, float w, float h) {
    if (path == msg::NULLText) return nullptr;
    Texture* t = TextureCache::instance().addImage(path);
    if (t && t->width() >= w && t->height() >= h) return t;
    log("promotion picture %s unusable", path.c_str());
    return nullptr;
}
} // namespace

mainAd* mainAd::createmainAd(Menu* menu, Layer* layer) {
    auto* m = new (std::nothrow) mainAd();
    if (!m) return nullptr;
    if (!m->initWithMenu(menu, layer)) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

mainAd::~mainAd() {
    if (keys_) director().getEventDispatcher().removeEventListener(keys_.get());
}

IntervalAction* mainAd::callSelf(std::function<void(mainAd*)> fn) {
    return act::call([self = WeakRef<mainAd>(this), fn = std::move(fn)] {
        if (mainAd* m = self.lock()) fn(m);
    });
}

void mainAd::reopenLater(float wait, std::function<void(mainAd*)> first, std::function<void(mainAd*)> last) {
    std::vector<IntervalAction*> steps;
    if (first) steps.push_back(callSelf(std::move(first)));
    steps.push_back(act::delay(wait));
    steps.push_back(callSelf([last = std::move(last)](mainAd* m) {
        m->enableSceneTouch();
        if (last) last(m);
        if (m->panelMenu) m->panelMenu->setEnabled(true);
    }));
    runAction(act::sequence(steps));
}

void mainAd::request(const char* path, void (mainAd::*handler)(const HttpResponse&)) {
    HttpClient* http = HttpClient::getInstance();
    http->send({Promotion::urlFor(path), Promotion::kTag, 0, [self = WeakRef<mainAd>(this), handler](const HttpResponse& r) {
                    if (mainAd* m = self.lock()) (m->*handler)(r);
                }});
    http->setTimeoutForConnect(Promotion::kConnectTimeout);
}

bool mainAd::initWithMenu(Menu* menu, Layer* layer) {
    if (!layer || !loadAd::init()) return false;
    panelRoot = Layout::createNode(kLayout);
    if (!panelRoot) return false;   // logged by Layout: the menu goes on without a panel
    panelMenu = menu;
    menuScene = layer;
    Settings& s = Settings::instance();
    adReady = s.getBool(key::downloadAdImageComplete, false);
    thumbReady = s.getBool(key::downloadThumbImageComplete, false);
    exitImageReady = s.getBool(key::downloadExitImageComplete, false);
    mainMenuShowing = s.getBool(key::isOnMain, false);

    touchListener = TouchListener::create();
    touchListener->onTouchBegan = [self = WeakRef<mainAd>(this)](Touch* t, Event* e) {
        mainAd* m = self.lock();
        return m ? m->onTouchBegan(t, e) : false;
    };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);

    privacyButtonRule = false;
    privacyPopupRule = true;
    privacyOpen = exitOpen = false;
    firstBackPending = true;

    panelRoot->setPosition(480, 320);
    panelRoot->setAnchorPoint({0.5f, 0.5f});
    panelRoot->setGlobalZOrder(20);
    addChild(panelRoot, 0);
    panelTimeline = Layout::createTimeline(kLayout);
    if (panelTimeline) {
        panelRoot->runAction(panelTimeline);
        panelTimeline->gotoFrameAndPause(0);
    }
    adPicture = dynamic_cast<Sprite*>(Layout::find(panelRoot, "ad"));
    adClose = Layout::find(panelRoot, "ad/cross");
    thumbnail = dynamic_cast<Sprite*>(Layout::find(panelRoot, "newImg"));
    thumbnailFrame = Layout::find(panelRoot, "newImg/newAppImages");
    privacyButton = Layout::find(panelRoot, "privacyBtn");
    privacyClose = Layout::find(panelRoot, "modal/cross");
    privacyLink = Layout::find(panelRoot, "modal/link");
    privacyOk = Layout::find(panelRoot, "modal/btnOk");

    if (!adReady) hideClear(adPicture);
    if (!thumbReady) hideClear(thumbnail);

    runAction(act::sequence({act::delay(kFirstGate), callSelf([](mainAd* m) { m->enableSceneTouch(); })}));

    if (s.getString(key::rulesMetaResponce, msg::NULLText) == msg::NULLText) privacyFallback();
    else request(Promotion::kStartPath, &mainAd::onStartFile);

    privacyClosedOnce = false;
    promoRow = 0;
    if (!exitImageReady) loadDefaultExit();
    else request(Promotion::kExitPath, &mainAd::onExitFile);
    return true;
}

void mainAd::play(const char* animation) {
    if (panelTimeline) panelTimeline->play(animation, false);
}

void mainAd::privacyFallback() {
    setShown(privacyButton, false);
    enableSceneTouch();
    setScaleY(1.0f);
    privacyOpen = true;
    runAction(act::sequence({act::delay(kShowDelay), callSelf([](mainAd* m) { m->play("policyInComing"); })}));
}

void mainAd::onStartFile(const HttpResponse& r) {
    if (!r.succeeded || r.status != 200) {
        privacyFallback();
        return;
    }
    Settings& s = Settings::instance();
    const std::string stored = s.getString(key::rulesMetaResponce, msg::NULLText);
    if (stored.empty() || stored == msg::NULLText) {
        if (thumbnail) thumbnail->setOpacity(0);
        privacyFallback();
        return;
    }
    Promotion::StartText t;
    Promotion::readStartText(stored, t);
    privacyButtonRule = Promotion::fieldValue(t.fields[0]) == "on";
    privacyPopupRule = Promotion::fieldValue(t.fields[1]) == "on";
    const char* numberKeys[3] = {key::useCase, key::load, key::show};
    for (size_t i = 0; i < 3; ++i) {
        if (t.numberValid[i]) s.setInt(numberKeys[i], t.numbers[i]);
        else log("more-apps panel: start file field %zu is not a number", i + 2);
    }
    newAppIds = {};
    std::vector<std::string> ids = Promotion::split(Promotion::fieldValue(t.fields[5]), ",", newAppIds.size());
    std::copy(ids.begin(), ids.end(), newAppIds.begin());
    adLink = Promotion::fieldValue(t.fields[7]);

    Texture* thumbs = thumbReady ? picture(s.getString(key::newImagePath, msg::NULLText), 2 * kThumbCellSize,
                                           2 * kThumbCellSize)
                                 : nullptr;
    if (thumbs && thumbnail) {
        thumbnail->setTexture(thumbs);
        showThumbCell(0);
        thumbnail->setVisible(true);
        thumbnail->setOpacity(255);
        if (thumbnailFrame) {
            thumbnailFrame->setPosition(kThumbFramePos);
            thumbnailFrame->setVisible(true);
            thumbnailFrame->setOpacity(255);
        }
        runAction(act::repeatForever(act::sequence(
            {act::delay(kCycle), callSelf([](mainAd* m) { m->showThumbCell((m->thumbCell + 1) % 4); })})));
    }

    if (!privacyButtonRule) setShown(privacyButton, false);
    else if (!privacyPopupRule) setShown(privacyButton, true);

    Texture* ad = adReady && adPicture ? picture(s.getString(key::adImagePath, msg::NULLText), 1, 1) : nullptr;
    if (ad) {
        adPicture->setTexture(ad);
        enableSceneTouch();
    }
    // Without the picture the popup still opens when the file asks for it
    // instead of a button: the notice must stay reachable.
    if (!ad && !(privacyPopupRule && !privacyButtonRule)) return;
    runAction(act::sequence({act::delay(kShowDelay), callSelf([](mainAd* m) {
                                 if (!m->privacyPopupRule) m->play("adIncoming");
                                 else if (!m->privacyButtonRule) {
                                     m->privacyOpen = true;
                                     m->play("policyInComing");
                                 }
                             })}));
}

void mainAd::showThumbCell(int cell) {
    thumbCell = cell;
    if (thumbnail) thumbnail->setTextureRect({(cell % 2) * kThumbCellSize, (cell / 2) * kThumbCellSize, kThumbCellSize, kThumbCellSize});
}

void mainAd::applyPrivacyRule() { setShown(privacyButton, privacyButtonRule || !privacyPopupRule); }

void mainAd::closePicture(const std::string& storeId) {
    disableSceneTouch();
    play("adOutGoing");
    reopenLater(kGateDelay, {}, [storeId](mainAd* m) {
        m->exitOpen = false;
        if (!storeId.empty()) openStore(storeId);
    });
}

void mainAd::closePrivacy() {
    disableSceneTouch();
    applyPrivacyRule();
    setShown(privacyLink, false);
    privacyOpen = false;
    play("policyOutGoing");
    reopenLater(kGateDelay);
}

void mainAd::followPrivacyLink() {
    setShown(privacyLink, false);
    log("current opacity = %d", privacyLink->getOpacity());
    log("me clicked");
    disableSceneTouch();
    openURL(HOTEL_PRIVACY_URL);
    reopenLater(kLinkGateDelay);
    privacyOpen = false;
    play("policyOutGoing");
    applyPrivacyRule();
}

bool mainAd::onTouchBegan(Touch* t, Event*) {
    const Vec2 p = t->getLocation();
    const bool adShown = adPicture && adPicture->getOpacity() > kShownOpacity;
    if (adShown && hits(adClose, p)) {
        closePicture({});
        return false;
    }
    if (adShown && hits(adPicture, p)) {
        closePicture(adLink);
        return false;
    }
    if (!exitOpen) {
        if (hits(thumbnail, p) && visible(thumbnail) && !privacyOpen) {
            disableSceneTouch();
            openStore(newAppIds[thumbCell]);
            reopenLater(kGateDelay);
            return false;
        }
        if (hits(privacyButton, p) && visible(privacyButton)) {
            disableSceneTouch();
            setShown(privacyButton, false);
            setShown(privacyLink, true);
            play("policyInComing");
            privacyOpen = true;
            reopenLater(kGateDelay);
            return false;
        }
        if ((hits(privacyClose, p) || hits(privacyOk, p)) && !visible(privacyButton)) {
            closePrivacy();
            return false;
        }
        if (hits(privacyLink, p) && !visible(privacyButton) && visible(privacyLink)) {
            followPrivacyLink();
            return false;
        }
    }
    // The exit prompt's buttons, each tested on its own (the closed pose keeps them off screen).
    if (!exitPanel) return false;
    const Vec2 q = exitPanel->convertToNodeSpace(p);
    auto hit = [&](const Node* n) { return n && n->getBoundingBox().containsPoint(q); };
    if (hit(exitNo)) closeExit(true);
    if (hit(exitRate)) closeExit(true, [] { openURL(storePage(exitMenu::kGameStoreId)); });
    if (hit(exitIcon0)) closeExit(true, {}, promoIds[promoRow == 0 ? 0 : 2]);
    if (hit(exitIcon1)) closeExit(true, {}, promoIds[promoRow == 0 ? 1 : 3]);
    if (hit(exitYes)) {
        Settings::instance().flush();
        director().end(0);
    }
    return false;
}

void mainAd::hideBanner() {
    host::send(msg::hideAd);
    if (menuScene) menuScene->setScaleY(1.0f);
}

void mainAd::closeExit(bool fromButton, const std::function<void()>& action, const std::string& storeIdLater) {
    exitOpen = false;
    overlayShowing = Settings::instance().getBool(key::isOnLoading, false);
    if (fromButton || mainMenuShowing || overlayShowing) hideBanner();
    if (action) action();
    std::function<void(mainAd*)> first;
    if (!storeIdLater.empty())
        first = [storeIdLater](mainAd* m) {
            m->exitOpen = false;
            openStore(storeIdLater);
        };
    reopenLater(kGateDelay, std::move(first));
    if (exitTimeline) exitTimeline->play("exitOut", false);
}

void mainAd::openExit() {
    if (exitIcon0) pickRow();
    if (!privacyOpen) {
        if (exitTimeline) exitTimeline->play("exitIn", false);
        exitOpen = true;
        hideBanner();
    }
    applyPrivacyRule();
    privacyOpen = false;
    play("policyOutGoing");
    disableSceneTouch();
    if (panelMenu) panelMenu->setEnabled(false);
}

void mainAd::onBackKey(KeyCode k, Event*) {
    if (k != KeyCode::Back && k != KeyCode::Backspace) return;
    const bool nothingToShow = !visible(privacyButton) && !adReady && !thumbReady;
    if (adPicture && adPicture->getOpacity() > kShownOpacity && (adReady || thumbReady)) {
        closePicture({});
    } else if (nothingToShow && !privacyClosedOnce) {
        privacyClosedOnce = true;
        closePrivacy();
    } else if (nothingToShow && firstBackPending) {
        firstBackPending = false;
        closePrivacy();
    } else if (exitOpen) {
        closeExit(false);
    } else {
        openExit();
    }
}

// --- the exit prompt ------------------------------------------------------------

void mainAd::registerKeys() {
    if (keys_) return;
    keys_ = KeyListener::create();
    keyListener = keys_.get();
    keyListener->onKeyReleased = [self = WeakRef<mainAd>(this)](KeyCode k, Event* e) {
        if (mainAd* m = self.lock()) m->onBackKey(k, e);
    };
    director().getEventDispatcher().addEventListenerWithFixedPriority(keyListener, 3);
}

void mainAd::loadExitLayout(const char* file) {
    if (exitRoot) exitRoot->removeFromParent();
    exitRoot = Layout::createNode(file);
    exitTimeline = nullptr;
    exitPanel = exitYes = exitNo = exitRate = nullptr;
    exitIcon0 = exitIcon1 = nullptr;
    if (!exitRoot) return;   // logged by Layout: the back key still closes popups
    exitRoot->setPosition(480, 320);
    exitRoot->setAnchorPoint({0.5f, 0.5f});
    exitRoot->setGlobalZOrder(20);
    addChild(exitRoot, 0);
    exitTimeline = Layout::createTimeline(file);
    if (exitTimeline) {
        exitRoot->runAction(exitTimeline);
        exitTimeline->gotoFrameAndPause(0);
    }
    exitPanel = Layout::find(exitRoot, "text");
    exitYes = Layout::find(exitRoot, "text/yes");
    exitNo = Layout::find(exitRoot, "text/no");
}

void mainAd::loadDefaultExit() {
    firstBackPending = false;
    exitOpen = false;
    registerKeys();
    loadExitLayout("exitMenu.csb");
}

void mainAd::onExitFile(const HttpResponse& r) {
    if (!r.succeeded || r.status != 200 || !exitImageReady) {
        loadDefaultExit();
        return;
    }
    Settings& s = Settings::instance();
    Promotion::ExitText t;
    Promotion::readExitText(s.getString(key::rulesExitMetaResponce, ""), t);
    promoFields = t.fields;
    promoIds = t.ids;
    // No picture, or one that does not decode: the plain prompt, no promotion buttons under it.
    Texture* icons = picture(s.getString(key::exitImagePath, msg::NULLText), 2 * kIconCell, 2 * kIconCell);
    if (!icons) {
        loadDefaultExit();
        return;
    }
    loadExitLayout("exitMenuLand.csb");
    if (exitRoot) {
        exitRate = Layout::find(exitRoot, "text/rateus");
        exitIcon0 = dynamic_cast<Sprite*>(Layout::find(exitRoot, "text/exitAd_0"));
        exitIcon1 = dynamic_cast<Sprite*>(Layout::find(exitRoot, "text/exitAd_1"));
    }
    exitOpen = false;
    registerKeys();
    for (Sprite* icon : {exitIcon0, exitIcon1})
        if (icon) icon->setTexture(icons);
    pickRow();
}

void mainAd::pickRow() {
    promoRow = static_cast<int>(rng().next() % 2);
    const float y = promoRow * kIconCell;
    if (exitIcon0) exitIcon0->setTextureRect({0, y, kIconCell, kIconCell});
    if (exitIcon1) exitIcon1->setTextureRect({kIconCell, y, kIconCell, kIconCell});
}

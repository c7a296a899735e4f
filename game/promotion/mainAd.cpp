#include "game/promotion/mainAd.h"
#include "engine/core/director.h"
#include "engine/media/layout.h"
#include "engine/media/menu.h"
#include "engine/platform/settings.h"
#include "engine/media/sprite.h"
#include "engine/base/trace.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/Keys.h"

using namespace engine;

namespace {
constexpr float kGateDelay = 0.5f;
constexpr float kLinkGateDelay = 0.2f;
constexpr float kShowDelay = 0.1f;
constexpr float kFirstGate = 1.0f;
constexpr float kThumbCellSize = 150;
constexpr uint8_t kShownOpacity = 250;   // above this the picture counts as on screen
const Vec2 kThumbFramePos{75.9f, 85.76f};

bool visible(const Node* n) { return n && n->isVisible(); }
void setShown(Node* n, bool on) {
    if (n) n->setVisible(on);
}
// Both are needed: onTouchBegan judges the ad picture by its opacity and the thumbnail by its
// visibility.
void hideClear(Node* n) {
    if (!n) return;
    n->setVisible(false);
    n->setOpacity(0);
}
// The point, in world coordinates, lies in the node's box (in its parent's space).
bool hits(const Node* n, Vec2 world) {
    return n && n->getParent() && n->getBoundingBox().containsPoint(n->getParent()->convertToNodeSpace(world));
}
void openStore(const std::string& id) {
    if (id.empty()) {
        log("no app id for this promotion: nothing opened");
        return;
    }
    ParentalGate::openURL(promo::storePage(id));
}
} // namespace

mainAd* mainAd::createmainAd(Menu* menu, Layer* layer) { return promo::createWithMenu<mainAd>(menu, layer); }

// Queues `first`, a wait, and a last step that enables touches, runs `last` and enables the menu.
// The callbacks are skipped when the panel is gone, so they may rely on the pointer they get.
void mainAd::reopenLater(float wait, std::function<void(mainAd*)> first, std::function<void(mainAd*)> last) {
    std::vector<IntervalAction*> steps;
    if (first) steps.push_back(act::callWhileAlive(this, std::move(first)));
    steps.push_back(act::delay(wait));
    steps.push_back(act::callWhileAlive(this, [last = std::move(last)](mainAd* m) {
        m->enableSceneTouch();
        if (last) last(m);
        if (m->panelMenu) m->panelMenu->setEnabled(true);
    }));
    runAction(act::sequence(steps));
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

    // Not swallowing: touches go on to what lies beneath unless onTouchBegan stops them, which it
    // does while the exit prompt is open.
    touchListener = promo::listenTouches(this, false);

    // Defaults that hold until the start file is read: applyPrivacyRule computes false || !true,
    // so the privacy button stays hidden.
    privacyButtonRule = false;
    privacyPopupRule = true;
    privacyOpen = exitOpen = false;
    firstBackPending = true;

    panelTimeline = promo::placeLayout(this, panelRoot, kLayout);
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

    runAction(act::sequence({act::delay(kFirstGate), act::callWhileAlive(this, [](mainAd* m) { m->enableSceneTouch(); })}));

    // NULLText means that no start text is stored or that a failed ad download cleared it; no
    // request is sent and the popup opens instead.
    if (s.getString(key::rulesMetaResponce, msg::NULLText) == msg::NULLText) privacyFallback();
    else promo::request(this, Promotion::kStartPath, &mainAd::onStartFile);

    privacyClosedOnce = false;
    promoRow = 0;
    if (!exitImageReady) loadDefaultExit();
    else promo::request(this, Promotion::kExitPath, &mainAd::onExitFile);
    return true;
}

void mainAd::play(const char* animation) {
    if (panelTimeline) panelTimeline->play(animation, false);
}

void mainAd::privacyFallback() {
    setShown(privacyButton, false);
    enableSceneTouch();
    setScaleY(1.0f);
    // Set before the animation starts, so a back key or a thumbnail tap during the 0.1 second wait
    // already finds the popup open.
    privacyOpen = true;
    runAction(act::sequence({act::delay(kShowDelay), act::callWhileAlive(this, [](mainAd* m) { m->play("policyInComing"); })}));
}

void mainAd::onStartFile(const HttpResponse& r) {
    if (!r.succeeded || r.status != 200) {
        privacyFallback();
        return;
    }
    // The body of the answer is not used, just its status: the text comes from the settings, where
    // Promotion stores it after its own request.
    Settings& s = Settings::instance();
    const std::string stored = s.getString(key::rulesMetaResponce, msg::NULLText);
    if (stored.empty() || stored == msg::NULLText) {
        if (thumbnail) thumbnail->setOpacity(0);
        privacyFallback();
        return;
    }
    Promotion::StartText t;
    Promotion::readStartText(stored, t);
    // The match is exact: "x=on" turns the rule on, while "x=ON" or a missing field turns it off.
    privacyButtonRule = Promotion::fieldValue(t.fields[0]) == "on";
    privacyPopupRule = Promotion::fieldValue(t.fields[1]) == "on";
    const char* numberKeys[3] = {key::useCase, key::load, key::show};
    for (size_t i = 0; i < 3; ++i) {
        if (t.numberValid[i]) s.setInt(numberKeys[i], t.numbers[i]);
        else log("more-apps panel: start file field %zu is not a number", i + 2);
    }
    newAppIds = {};
    // The capacity keeps the copy inside the array. "x=a,b" fills two slots and the rest stay
    // empty, for which openStore opens nothing.
    std::vector<std::string> ids = Promotion::split(Promotion::fieldValue(t.fields[5]), ",", newAppIds.size());
    std::copy(ids.begin(), ids.end(), newAppIds.begin());
    adLink = Promotion::fieldValue(t.fields[7]);

    Texture* thumbs = thumbReady ? promo::picture(s.getString(key::newImagePath, msg::NULLText), promo::kThumbnails)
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
        // The cell runs 0, 1, 2, 3 and back to 0. A tap uses the same number as its index into
        // newAppIds, so it opens the app on display.
        runAction(act::repeatForever(act::sequence(
            {act::delay(kCycle), act::callWhileAlive(this, [](mainAd* m) { m->showThumbCell((m->thumbCell + 1) % 4); })})));
    }

    // With button and popup both on, the button keeps the visibility the layout gave it.
    if (!privacyButtonRule) setShown(privacyButton, false);
    else if (!privacyPopupRule) setShown(privacyButton, true);

    Texture* ad = adReady && adPicture ? promo::picture(s.getString(key::adImagePath, msg::NULLText), promo::kPanelPicture) : nullptr;
    if (ad) {
        adPicture->setTexture(ad);
        enableSceneTouch();
    }
    // Without the picture the popup still opens when the file asks for it
    // instead of a button: the notice must stay reachable.
    if (!ad && !(privacyPopupRule && !privacyButtonRule)) return;
    // Popup off: the ad picture comes in, and the check above ensures that it was loaded. Popup on
    // without the button: the popup opens. Both on: neither animation plays.
    runAction(act::sequence({act::delay(kShowDelay), act::callWhileAlive(this, [](mainAd* m) {
                                 if (!m->privacyPopupRule) m->play("adIncoming");
                                 else if (!m->privacyButtonRule) {
                                     m->privacyOpen = true;
                                     m->play("policyInComing");
                                 }
                             })}));
}

void mainAd::showThumbCell(int cell) {
    thumbCell = cell;
    // Cells are numbered row by row in a 2 x 2 picture: cell 2 starts at (0, 150) and cell 3 at
    // (150, 150).
    if (thumbnail) thumbnail->setTextureRect({(cell % 2) * kThumbCellSize, (cell / 2) * kThumbCellSize, kThumbCellSize, kThumbCellSize});
}

void mainAd::applyPrivacyRule() { setShown(privacyButton, privacyButtonRule || !privacyPopupRule); }

void mainAd::closePicture(const std::string& storeId) {
    disableSceneTouch();
    play("adOutGoing");
    // The store page waits half a second while the picture leaves; the cross and the back key pass
    // an empty id, and nothing opens.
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
    ParentalGate::openURL(HOTEL_PRIVACY_URL);
    reopenLater(kLinkGateDelay);
    privacyOpen = false;
    play("policyOutGoing");
    applyPrivacyRule();
}

bool mainAd::onTouchBegan(Touch* t, Event* e) {
    // Open, the exit prompt and the privacy popup are modal, as the exit dialog
    // is: the popup's OK and link lie over Play, and the touch that closes it
    // must not press what was under it. Closed, the panel only looks.
    const bool modal = exitOpen || privacyOpen;
    tapPanel(t->getLocation());
    if (modal && e) e->stopPropagation();
    return modal;
}

void mainAd::tapPanel(Vec2 p) {
    const bool adShown = adPicture && adPicture->getOpacity() > kShownOpacity;
    if (adShown && hits(adClose, p)) {
        closePicture({});
        return;
    }
    if (adShown && hits(adPicture, p)) {
        closePicture(adLink);
        return;
    }
    if (!exitOpen) {
        if (hits(thumbnail, p) && visible(thumbnail) && !privacyOpen) {
            disableSceneTouch();
            openStore(newAppIds[thumbCell]);
            reopenLater(kGateDelay);
            return;
        }
        if (hits(privacyButton, p) && visible(privacyButton)) {
            disableSceneTouch();
            setShown(privacyButton, false);
            setShown(privacyLink, true);
            play("policyInComing");
            privacyOpen = true;
            reopenLater(kGateDelay);
            return;
        }
        if ((hits(privacyClose, p) || hits(privacyOk, p)) && !visible(privacyButton)) {
            closePrivacy();
            return;
        }
        if (hits(privacyLink, p) && !visible(privacyButton) && visible(privacyLink)) {
            followPrivacyLink();
            return;
        }
    }
    exitPrompt.tapButtons(
        p, [this](const std::string& urlNow) { closeExit(true, urlNow); },
        [this](const std::string& appId) { closeExit(true, {}, appId); });
}

void mainAd::closeExit(bool fromButton, const std::string& urlNow, const std::string& storeIdLater) {
    exitOpen = false;
    overlayShowing = Settings::instance().getBool(key::isOnLoading, false);
    if (fromButton || mainMenuShowing || overlayShowing) promo::hideBanner(menuScene);
    if (!urlNow.empty()) ParentalGate::openURL(urlNow);
    std::function<void(mainAd*)> first;
    if (!storeIdLater.empty())
        first = [storeIdLater](mainAd* m) {
            m->exitOpen = false;
            openStore(storeIdLater);
        };
    reopenLater(kGateDelay, std::move(first));
    exitPrompt.playPrompt("exitOut");
}

void mainAd::openExit() {
    if (exitIcon0) exitPrompt.pickRow();
    // With the popup open the press is spent on sending the popup away and the prompt stays
    // closed. privacyOpen is cleared after this test, so a later press can open the prompt.
    if (!privacyOpen) {
        exitPrompt.playPrompt("exitIn");
        exitOpen = true;
        promo::hideBanner(menuScene);
    }
    applyPrivacyRule();
    privacyOpen = false;
    play("policyOutGoing");
    disableSceneTouch();
    if (panelMenu) panelMenu->setEnabled(false);
}

void mainAd::onBackKey() {
    // An ad picture on screen is closed before anything else. With nothing to show and the
    // promotion layout loaded, two presses go to closePrivacy, one for privacyClosedOnce and one
    // for firstBackPending, and the third opens the prompt. With the plain layout firstBackPending
    // is already false, so the second press opens it.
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

void mainAd::listenKeys() { exitPrompt.listenKeys(this, [this] { onBackKey(); }); }

void mainAd::loadDefaultExit() {
    firstBackPending = false;
    exitOpen = false;
    listenKeys();
    exitPrompt.loadLayout(this, ExitPrompt::kPlainLayout);
}

void mainAd::onExitFile(const HttpResponse& r) {
    if (!exitPrompt.loadPromotion(this, r, exitImageReady)) {
        loadDefaultExit();
        return;
    }
    exitOpen = false;
    // The key listener is set up here or in loadDefaultExit, so the back key does nothing until
    // the exit layout is settled.
    listenKeys();
}

// The main menu's extra layer: the promotion picture that fades in (tap it
// for the promoted app, or close it with its cross), the thumbnail cycling
// through four other apps, the privacy button and popup, and the exit prompt
// on the back key. What shows depends on the downloaded pictures and on the
// start promotion file; with nothing available the privacy popup opens by
// itself. Touches are looked at, never consumed. Answers that arrive after
// the panel has gone are dropped.
#pragma once
#include "engine/event.h"
#include "game/promotion/Promotion.h"
#include "game/shell/loadAd.h"
#include <array>
#include <functional>
#include <string>

namespace engine { class IntervalAction; class Timeline; }

class mainAd : public loadAd {
public:
    static constexpr const char* kLayout = "mainAd.csb";
    static constexpr float kCycle = 0.7f;   // thumbnail cell time

    // Autoreleased; null when initialisation fails.
    static mainAd* createmainAd(engine::Menu* menu, engine::Layer* layer);
    bool initWithMenu(engine::Menu* menu, engine::Layer* layer);
    ~mainAd() override;

    void onStartFile(const engine::HttpResponse& r);
    void onExitFile(const engine::HttpResponse& r);
    bool onTouchBegan(engine::Touch* t, engine::Event* e);
    void onBackKey(engine::KeyCode k, engine::Event* e);

    // --- state (tests read it) -----------------------------------------------
    engine::Layer* menuScene = nullptr;
    engine::Menu* panelMenu = nullptr;
    engine::TouchListener* touchListener = nullptr;
    engine::KeyListener* keyListener = nullptr;
    engine::Node* panelRoot = nullptr;
    engine::Timeline* panelTimeline = nullptr;
    engine::Sprite* adPicture = nullptr;
    engine::Node* adClose = nullptr;
    engine::Sprite* thumbnail = nullptr;
    engine::Node* thumbnailFrame = nullptr;
    engine::Node* privacyButton = nullptr;
    engine::Node* privacyClose = nullptr;
    engine::Node* privacyLink = nullptr;
    engine::Node* privacyOk = nullptr;
    bool privacyButtonRule = false;
    bool privacyPopupRule = true;
    bool adReady = false, thumbReady = false, exitImageReady = false;
    bool mainMenuShowing = false, overlayShowing = false;
    bool privacyOpen = false;
    bool exitOpen = false;
    bool privacyClosedOnce = false;
    bool firstBackPending = true;
    int thumbCell = 0;
    std::array<std::string, 4> newAppIds;
    std::string adLink;

    // The exit prompt.
    engine::Node* exitRoot = nullptr;
    engine::Timeline* exitTimeline = nullptr;
    engine::Node* exitPanel = nullptr;
    engine::Node* exitYes = nullptr;
    engine::Node* exitNo = nullptr;
    engine::Node* exitRate = nullptr;
    engine::Sprite* exitIcon0 = nullptr;
    engine::Sprite* exitIcon1 = nullptr;
    int promoRow = 0;
    Promotion::Fields promoFields;
    std::array<std::string, 4> promoIds;

private:
    void privacyFallback();
    void showThumbCell(int cell);
    void applyPrivacyRule();
    void play(const char* animation);
    void closePicture(const std::string& storeId);
    void closePrivacy();
    void followPrivacyLink();
    void openExit();
    // Back key: `fromButton` false. A button also hides the banner and runs `action`.
    void closeExit(bool fromButton, const std::function<void()>& action = {}, const std::string& storeIdLater = {});
    void loadDefaultExit();
    void loadExitLayout(const char* file);
    void registerKeys();
    void pickRow();
    void hideBanner();
    void request(const char* path, void (mainAd::*handler)(const engine::HttpResponse&));
    // The gate opens after `wait` (and the menu comes back); `first` runs before the wait.
    void reopenLater(float wait, std::function<void(mainAd*)> first = {}, std::function<void(mainAd*)> last = {});
    engine::IntervalAction* callSelf(std::function<void(mainAd*)> fn);

    engine::RefPtr<engine::KeyListener> keys_;
};

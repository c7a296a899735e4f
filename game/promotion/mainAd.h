// The main menu's extra layer: the promotion picture that fades in (tap it
// for the promoted app, or close it with its cross), the thumbnail cycling
// through four other apps, the privacy button and popup, and the exit prompt
// on the back key. What shows depends on the downloaded pictures and on the
// start promotion file; with nothing available the privacy popup opens by
// itself. Touches are looked at, never consumed, except while the exit
// prompt or the privacy popup is open: then they are the panel's alone.
// Answers that arrive after the panel has gone are dropped.
#pragma once
#include "game/promotion/ExitPrompt.h"
#include "game/shell/loadAd.h"
#include <array>
#include <functional>
#include <string>

class mainAd : public loadAd {
public:
    static constexpr const char* kLayout = "mainAd.csb";
    static constexpr float kCycle = 0.7f;   // thumbnail cell time

    // Autoreleased; null when initialisation fails.
    static mainAd* createmainAd(engine::Menu* menu, engine::Layer* layer);
    bool initWithMenu(engine::Menu* menu, engine::Layer* layer);

    void onStartFile(const engine::HttpResponse& r);
    void onExitFile(const engine::HttpResponse& r);
    bool onTouchBegan(engine::Touch* t, engine::Event* e);
    void onBackKey();

    // --- state (tests read it) -----------------------------------------------
    engine::Layer* menuScene = nullptr;
    engine::Menu* panelMenu = nullptr;
    engine::TouchListener* touchListener = nullptr;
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

    // The exit prompt, under the names the panel gives its parts.
    ExitPrompt exitPrompt;
    engine::RefPtr<engine::KeyListener>& keyListener = exitPrompt.keyListener;
    engine::Node*& exitRoot = exitPrompt.layoutRoot;
    engine::Timeline*& exitTimeline = exitPrompt.layoutTimeline;
    engine::Node*& exitPanel = exitPrompt.panel;
    engine::Node*& exitYes = exitPrompt.yesButton;
    engine::Node*& exitNo = exitPrompt.noButton;
    engine::Node*& exitRate = exitPrompt.rateButton;
    engine::Sprite*& exitIcon0 = exitPrompt.promoIcon0;
    engine::Sprite*& exitIcon1 = exitPrompt.promoIcon1;
    int& promoRow = exitPrompt.promoRow;
    Promotion::Fields& promoFields = exitPrompt.promoFields;
    std::array<std::string, 4>& promoIds = exitPrompt.promoIds;

private:
    void tapPanel(engine::Vec2 p);   // the first of the panel's buttons under `p` acts
    void privacyFallback();
    void showThumbCell(int cell);
    void applyPrivacyRule();
    void play(const char* animation);
    void closePicture(const std::string& storeId);
    void closePrivacy();
    void followPrivacyLink();
    void openExit();
    // Back key: `fromButton` false. A button also hides the banner and opens `urlNow`.
    void closeExit(bool fromButton, const std::string& urlNow = {}, const std::string& storeIdLater = {});
    void loadDefaultExit();
    void listenKeys();
    // The gate opens after `wait` (and the menu comes back); `first` runs before the wait.
    void reopenLater(float wait, std::function<void(mainAd*)> first = {}, std::function<void(mainAd*)> last = {});
};

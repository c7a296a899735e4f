// The exit dialog every scene but the front-end ones attaches: the back key
// opens a yes/no question (with rate-us and two promoted apps once the exit
// picture is on disk), the back key or "no" closes it, "yes" ends the app.
// It also keeps the banner in step: hidden while open, shown when closed.
// Touches are looked at, never consumed.
#pragma once
#include "engine/event.h"
#include "game/promotion/Promotion.h"
#include "game/shell/loadAd.h"
#include <array>
#include <functional>
#include <string>

namespace engine { class IntervalAction; class Timeline; }

class exitMenu : public loadAd {
public:
    static constexpr const char* kGameStoreId = "net.vizuvuduvizudovare.Marivelle";
    static constexpr const char* kStorePrefix = "market://details?id=";

    // Autoreleased; null when initialisation fails.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Layer* layer);
    bool initWithMenu(engine::Menu* menu, engine::Layer* layer);

    void loadDefault();
    void onExitFile(const engine::HttpResponse& r);
    void pickRow();
    void onBackKey(engine::KeyCode k, engine::Event* e);
    bool onTouchBegan(engine::Touch* t, engine::Event* e);

    // --- state (tests read it) -----------------------------------------------
    engine::Layer* dialogScene = nullptr;
    engine::Menu* dialogMenu = nullptr;
    engine::TouchListener* touchListener = nullptr;
    engine::KeyListener* keyListener = nullptr;
    engine::Node* layoutRoot = nullptr;
    engine::Timeline* layoutTimeline = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    engine::Node* rateButton = nullptr;
    engine::Sprite* promoIcon0 = nullptr;
    engine::Sprite* promoIcon1 = nullptr;
    bool isOpen = false;
    bool mainMenuShowing = false;
    bool overlayShowing = false;
    bool exitImageReady = false;
    bool layoutPending = true;
    int promoRow = 0;
    Promotion::Fields promoFields;
    std::array<std::string, 4> promoIds;
    std::string promoImageUrl;

    ~exitMenu() override;

private:
    void loadLayout(const char* file);
    void registerKeys();
    void open();
    // The close steps. `urlNow` opens before the gate's wait starts (rate-us);
    // `urlLater` as the first step of that wait (a promoted icon).
    void close(const std::string& urlNow = {}, const std::string& urlLater = {});
    void hideBannerIfCovered();
    engine::IntervalAction* callSelf(std::function<void(exitMenu*)> fn);

    engine::RefPtr<engine::KeyListener> keys_;   // fixed priority: outlives nothing but us
};

// The exit dialog every scene but the front-end ones attaches: the back key
// opens a yes/no question (with rate-us and two promoted apps once the exit
// picture is on disk), the back key or "no" closes it, "yes" ends the app.
// It also keeps the banner in step: hidden while open, shown when closed.
// While closed, touches are looked at, never consumed; while open it is modal:
// touches that begin reach only the dialog.
#pragma once
#include "game/promotion/ExitPrompt.h"
#include "game/shell/loadAd.h"
#include <string>

// The prompt's nodes, exit file and key listener are the ExitPrompt base.
class exitMenu : public loadAd, public ExitPrompt {
public:
    // Autoreleased; null when initialisation fails.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Layer* layer);
    // The dialog a room adds over everything it shows (global z 10, z 100);
    // null when creation fails.
    static exitMenu* attachTo(engine::Layer* room);
    bool initWithMenu(engine::Menu* menu, engine::Layer* layer);

    void loadDefault();
    void onExitFile(const engine::HttpResponse& r);
    void onBackKey();
    bool onTouchBegan(engine::Touch* t, engine::Event* e);

    // --- state (tests read it) -----------------------------------------------
    engine::Layer* dialogScene = nullptr;
    engine::Menu* dialogMenu = nullptr;
    engine::TouchListener* touchListener = nullptr;
    bool isOpen = false;
    bool mainMenuShowing = false;
    bool overlayShowing = false;
    bool exitImageReady = false;
    bool layoutPending = true;

private:
    void layoutLoaded();
    void open();
    // The close steps. `urlNow` opens before the gate's wait starts (rate-us);
    // `urlLater` as the first step of that wait (a promoted icon).
    void close(const std::string& urlNow = {}, const std::string& urlLater = {});
    void hideBannerIfCovered();
};

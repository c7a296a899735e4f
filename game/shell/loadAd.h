// Top of the base chain: the full-screen "loading" overlay shown while the
// host is asked for an interstitial, its timing ("useCase", "load", "show")
// and the two host callbacks.
#pragma once
#include "engine/base/ref.h"
#include "game/shell/Animations.h"
#include "game/shell/Music.h"
#include <functional>

namespace engine { class Menu; class MenuItem; class ParticleSystem; class ProgressBar; class IntervalAction; }

// How a scene leaves for another; every scene switch goes through
// loadAd::leave. In this order: the route check (when `via` is set), the
// layer's actions stopped, every effect stopped, what the scene settles of
// its own, the selection sound, the pressed button disabled, the scene
// hushed, every listener removed, then the fade to a new `to`.
struct Leaving {
    const char* to = nullptr;        // route name of the next scene
    float fade = 0.4f;               // seconds through black (0.4: Animations::runScene)
    // The route check: a `to` that is not built logs "<from>: <via> leads to
    // <to>, not built yet" and the scene stays as it is, fully usable.
    const char* from = nullptr;
    const char* via = nullptr;       // "back", "next"
    bool stopActions = true;         // the layer's own
    bool stopEffects = true;
    std::function<void()> settle;    // after the stops, before the sound
    bool selectionSound = true;      // "sounds/selection.mp3"
    engine::MenuItem* pressed = nullptr;
    bool hush = true;                // what runs on through the fade starts no sound
    bool dropListeners = true;       // before the next scene exists: it registers its own
};

class loadAd : public Animations, public Music {
public:
    ~loadAd() override;
    void loadInterAd(engine::Node* layer, engine::Menu* menu);
    void showImage();
    void returnFromAD(engine::Node* node, const host::Params* params);
    void onCloseReturn(engine::Node* node, const host::Params* params);
    // False when the route check kept the scene where it is.
    bool leave(const Leaving& how);
    static bool leads(const Leaving& how);   // the route check alone
    using Music::playEffect;
    using Music::stopAllEffect;
    using Music::stopEffect;
protected:
    engine::Node* adLayer = nullptr;
    engine::Menu* adMenu = nullptr;
    engine::Sprite* overlayRoot = nullptr;
    engine::Sprite* loadingStrip = nullptr;
    engine::Sprite* textPanel = nullptr;
    engine::Sprite* publisherLogo = nullptr;
    engine::Sprite* loadingTitle = nullptr;
    engine::ParticleSystem* titleSparkle = nullptr;
    engine::ProgressBar* loadingBar = nullptr;
private:
    void interstitialStep();
    void endShowing(const char* logLine);   // the overlay's time is over: banner back
    void closeOverlay();                    // the overlay goes, the menu answers again
    // A call step that does nothing once this layer is gone.
    engine::WeakRef<engine::Node> overlay;  // overlayRoot while it is up
};

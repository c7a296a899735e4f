// Top of the base chain: the full-screen "loading" overlay shown while the
// host is asked for an interstitial, its timing ("useCase", "load", "show")
// and the two host callbacks.
#pragma once
#include "engine/base/ref.h"
#include "game/shell/Animations.h"
#include "game/shell/Music.h"
#include <functional>

namespace engine { class Menu; class ParticleSystem; class ProgressBar; class IntervalAction; }

class loadAd : public Animations, public Music {
public:
    ~loadAd() override;
    void loadInterAd(engine::Node* layer, engine::Menu* menu);
    void showImage();
    void returnFromAD(engine::Node* node, const host::Params* params);
    void onCloseReturn(engine::Node* node, const host::Params* params);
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

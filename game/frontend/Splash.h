// The maker's animated logo for about six seconds while the promotion files
// are fetched, then the main menu. Each launch clears the previous launch's
// promotion state here. No back key, no touches.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

namespace engine { class ParticleSystem; class Timeline; }

class Splash : public loadAd {
public:
    HOTEL_SCENE(Splash, route::kSplash)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Starts the switch to the main menu; later calls do nothing.
    void loadNextScene();
    // The promotion settings every launch starts from, in their fixed order.
    static void resetPromotion();

    engine::Node* logoRoot = nullptr;
    engine::Timeline* logoTimeline = nullptr;
    engine::ParticleSystem* podiumSparkle = nullptr;
    engine::ParticleSystem* candySparkle = nullptr;
    bool leaving = false;
};

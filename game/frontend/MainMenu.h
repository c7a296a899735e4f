// The title screen: the boy and the girl on either side of the title, eyes
// following the finger, blinking, talking when touched (at most once a
// second each); play leads to the hub, more-fun opens the maker's store
// page. Starts the background music and carries the more-apps panel, which
// handles the back key here.
#pragma once
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"

namespace engine { class MenuItemImage; class ParticleSystem; class Touch; class Event; }
class mainAd;

class MainMenu : public loadAd {
public:
    HOTEL_SCENE(MainMenu, route::kMainMenu)
    static const shell::ScenePictures& pictures();   // its picture lists, in its source file
    static constexpr const char* kMoreFunUrl = "market://search?q=pub:Quellon+Development";

    bool init() override;
    void onEnter() override;                     // the entry build
    void onEnterTransitionDidFinish() override;  // the greeting
    void eventHandler(engine::Ref* sender);

    engine::Sprite* background = nullptr;
    engine::ParticleSystem* touchSparkle = nullptr;
    engine::Sprite* boy = nullptr;
    engine::Sprite* boyLens = nullptr;
    engine::Sprite* boyLips = nullptr;
    engine::Sprite* girl = nullptr;
    engine::Sprite* girlLens = nullptr;
    engine::Sprite* girlLips = nullptr;
    engine::Vec2 boyLensRest, girlLensRest;
    bool boyReady = false, girlReady = false;
    engine::Sprite* title = nullptr;
    engine::ParticleSystem* titleStars = nullptr;
    engine::ParticleSystem* boyStars = nullptr;
    engine::MenuItemImage* playButton = nullptr;
    engine::MenuItemImage* moreFunButton = nullptr;
    engine::Menu* menu = nullptr;
    mainAd* panel = nullptr;

private:
    bool touchBegan(engine::Touch* t, engine::Event* e);
    void lookAt(engine::Vec2 p);
    void lookAhead();
    // The guest talks: lips, one of `voices` voices, then a second's rest.
    void talk(engine::Sprite* guest, engine::Sprite* lips, const char* lipsPrefix, const char* voiceFormat, int voices, bool MainMenu::*ready);
    void leaveForHub();
    bool built_ = false;
};

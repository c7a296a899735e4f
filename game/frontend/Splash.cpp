#include "game/frontend/Splash.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/platform/http.h"
#include "engine/media/layout.h"
#include "engine/media/particle.h"
#include "engine/platform/settings.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/shell/Route.h"
#include "game/promotion/Promotion.h"
#include "game/shell/Keys.h"

using namespace engine;

namespace {
constexpr const char* kLayout = "splashLandQuellon.csb";
constexpr float kShowFor = 5.0f;      // from creation to the hand-over
constexpr float kLeaveDelay = 1.0f;

ParticleSystem* stoppedSparkle(Node* parent, const char* file, Vec2 at) {
    ParticleSystem* p = ParticleSystem::create(file);
    p->setPosition(at);
    parent->addChild(p, 6);
    // Added but silent until resetSystem is called; z 6 keeps it above the logo at 0.
    p->stopSystem();
    return p;
}
} // namespace

// NULLText stands for no value: promo::picture returns no picture for such a path, so an earlier
// run's file is not picked up.
void Splash::resetPromotion() {
    Settings& s = Settings::instance();
    for (const char* k : {key::rulesMetaResponce, key::rulesExitMetaResponce, key::exitImagePath, key::adImagePath,
                          key::newImagePath})
        s.setString(k, msg::NULLText);
    s.setBool(key::laodingImages, true);
    for (const char* k : {key::downloadAdImageComplete, key::downloadExitImageComplete, key::downloadThumbImageComplete})
        s.setBool(k, false);
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& Splash::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = {"scenes/splash/bg.png", "scenes/splash/podium.png", "scenes/splash/logo.png", "scenes/splash/name.png",
            "scenes/splash/sub.png", "particles/star.png", "particles/candy.png"},
    };
    return lists;
}

bool Splash::init() {
    if (!loadAd::init()) return false;
    TextureCache::instance().removeAllTextures();
    // Must precede callForLinks, or the reset could wipe results of the new request.
    resetPromotion();

    podiumSparkle = stoppedSparkle(this, "particles/onPodium.plist", {480, 270});
    candySparkle = stoppedSparkle(this, "particles/candy_0.plist", {480, 260});

    logoRoot = Layout::createNode(kLayout);
    if (!logoRoot) logoRoot = Node::create();   // logged by Layout: the timer below still runs
    logoTimeline = Layout::createTimeline(kLayout);
    // Held on the first frame until the transition has ended.
    if (logoTimeline) logoTimeline->gotoFrameAndPause(0);
    logoRoot->setPosition(480, 320);
    logoRoot->setAnchorPoint({0.5f, 0.5f});
    addChild(logoRoot, 0);
    if (logoTimeline) logoRoot->runAction(logoTimeline);

    Promotion::instance()->callForLinks();

    // The node's own actions die with the scene, so `this` is safe in here.
    logoRoot->runAction(act::sequence({act::delay(kShowFor), act::call([this] {
                                           // If loadNextScene was already called, the switch is
                                           // under way and the client is left alone.
                                           if (leaving) return;
                                           HttpClient::destroyInstance();
                                           loadNextScene();
                                       })}));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(act::sequence({act::call([this] {
                                 if (logoTimeline) logoTimeline->play("timeLineSN", false);
                             }),
                             act::delay(1.0f), act::call([this] {
                                 podiumSparkle->resetSystem();
                                 playEffect("allPubSounds/quellon.mp3", false);
                             }),
                             act::delay(1.66f)}));
}

void Splash::loadNextScene() {
    if (leaving) return;
    log("load next scene crash");
    leaving = true;
    runAction(act::sequence({act::delay(kLeaveDelay), act::call([this] {
                                 leave({.to = route::kMainMenu, .stopActions = false, .stopEffects = false,
                                        .selectionSound = false, .hush = false});
                             })}));
}

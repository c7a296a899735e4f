#include "game/frontend/MainMenu.h"
#include "engine/core/action.h"
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/base/random.h"
#include "engine/platform/settings.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/Route.h"
#include "game/promotion/mainAd.h"
#include "game/shell/Keys.h"
#include <cstdio>

using namespace engine;

namespace {
// Counted from the start of the voice, not from its end.
constexpr float kTalkRest = 1.0f;

Sprite* addSprite(Node* parent, const char* image, Vec2 at, int z) {
    Sprite* s = Sprite::create(image);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// As a particle spread this reaches from a picture's centre to its edges: a 200 x 100 picture
// gives 100 and 50 each way.
Vec2 halfSize(const Node* n) { return {n->getContentSize().width / 2, n->getContentSize().height / 2}; }
} // namespace

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& MainMenu::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kExitDialog, {
            "mainMenu/bg.png", "mainMenu/play_btn.png", "mainMenu/more_fun.png", "particles/spark.png",
            "mainMenu/boy/boy.png", "mainMenu/boy/white.png", "mainMenu/boy/lens.png",
            "eyeBlinks/mian/eye-close-boy.png", "mainMenu/boy-lips/0.png", "mainMenu/girl/girl.png",
            "mainMenu/girl/white.png", "mainMenu/girl/lens.png", "eyeBlinks/mian/eye-close-girl.png",
            "mainMenu/girl-lips/0.png", "mainMenu/title.png", "mainMenu/pFront.png", "particles/star.png",
            "black.png", "scenes/mainAd/privacy.png", "scenes/mainAd/newImg.png", "scenes/mainAd/newFrame.png",
            "scenes/mainAd/ad.png", "scenes/mainAd/cross.png", "scenes/mainAd/dim.png",
            "scenes/mainAd/modal.png", "scenes/mainAd/link.png", "scenes/mainAd/ok.png"}}),
        .inPlay = {"mainMenu/boy-lips/1.png", "mainMenu/boy-lips/2.png"},
    };
    return lists;
}

bool MainMenu::init() {
    if (!loadAd::init()) return false;
    TextureCache::instance().removeAllTextures();
    background = Sprite::create("mainMenu/bg.png");
    auto handler = [this](Ref* sender) { eventHandler(sender); };
    playButton = MenuItemImage::create("mainMenu/play_btn.png", "mainMenu/play_btn.png", handler);
    moreFunButton = MenuItemImage::create("mainMenu/more_fun.png", "mainMenu/more_fun.png", handler);
    return background && playButton && moreFunButton;
}

void MainMenu::onEnter() {
    // A later entry must not build again, or every sprite and listener would be added twice.
    if (built_) {
        loadAd::onEnter();
        return;
    }
    built_ = true;
    playbackGroundMusic("sounds/bg.mp3");
    if (Audio::instance().isBackgroundMusicPlaying()) {
        log("musix is playing");
        setbackGroundMusicVolume(1.0f);
    }
    boyReady = girlReady = true;

    background->setPosition(480, 320);
    addChild(background, 0);
    touchSparkle = ParticleSystem::create("particles/littleExp.plist");
    touchSparkle->setPosition(480, 320);
    addChild(touchSparkle, 5);
    touchSparkle->stopSystem();

    boy = addSprite(this, "mainMenu/boy/boy.png", {183, 307}, 3);
    // White and lens share z 1 and lie under the body at z 3, so the body picture must be
    // see-through at the eyes for them to show. The lens is added second to be drawn over the
    // white, and the closed lids go on top at z 4.
    addSprite(this, "mainMenu/boy/white.png", {181.5f, 473.5f}, 1);
    boyLens = addSprite(this, "mainMenu/boy/lens.png", {182, 471}, 1);
    eyeBlink(addSprite(this, "eyeBlinks/mian/eye-close-boy.png", {179.3f, 477.3f}, 4), 0.3f);
    boyLips = addSprite(this, "mainMenu/boy-lips/0.png", {180, 416.5f}, 3);
    girl = addSprite(this, "mainMenu/girl/girl.png", {787.5f, 317.5f}, 3);
    addSprite(this, "mainMenu/girl/white.png", {819.5f, 419}, 1);
    girlLens = addSprite(this, "mainMenu/girl/lens.png", {817.5f, 417}, 1);
    eyeBlink(addSprite(this, "eyeBlinks/mian/eye-close-girl.png", {818.5f, 420.5f}, 4), 0.5f);
    girlLips = addSprite(this, "mainMenu/girl-lips/0.png", {820, 355}, 3);
    // Read before a touch can move the lenses: lookAt passes these to iMover and lookAhead puts
    // the lenses back on them.
    boyLensRest = boyLens->getPosition();
    girlLensRest = girlLens->getPosition();

    title = addSprite(this, "mainMenu/title.png", {477, 530.5f}, 1);
    title->setAnchorPoint({0.5f, 0.5f});

    playButton->setPosition(502.5f, 238);
    // A round lasts 0.5 + 0.1 + 0.5 + 2 = 3.1 s, and the button rests at 0.95, not at full size.
    playButton->runAction(act::repeatForever(
        act::sequence({act::scaleTo(0.5f, 0.95f), act::scaleTo(0.1f, 1.0f), act::scaleTo(0.5f, 0.95f), act::delay(2.0f)})));
    Sprite* front = Sprite::create("mainMenu/pFront.png");
    // Given in the button's own space, ten points right of its centre; as a child the picture
    // follows the button's pulse.
    front->setPosition(playButton->getContentSize().width / 2 + 10, playButton->getContentSize().height / 2);
    playButton->addChild(front);

    titleStars = ParticleSystem::create("particles/stars.plist");
    addChild(titleStars, 2);
    boyStars = ParticleSystem::create("particles/stars.plist");
    boyStars->setPosition(boy->getPosition());
    boyStars->setPosVar(halfSize(boy));
    boy->addChild(boyStars, 2);
    boyStars->stopSystem();
    runAction(act::repeatForever(act::sequence({act::delay(4.0f), act::call([this] { boyStars->resetSystem(); }),
                                                act::delay(0.5f), act::call([this] { boyStars->stopSystem(); })})));

    moreFunButton->setPosition(486, 49);
    // The turns add up to zero (10 - 20 + 10), so no tilt builds up. The ease wraps the whole
    // sequence, so it bends the timing of the full 2.8 s, pause included, and not of each turn.
    moreFunButton->runAction(act::repeatForever(act::ease(
        Ease::CircleInOut, act::sequence({act::rotateBy(0.2f, 10), act::rotateBy(0.4f, -20), act::rotateBy(0.2f, 10),
                                          act::delay(2.0f)}))));

    menu = Menu::create({moreFunButton, playButton});
    menu->setPosition(0, 0);
    addChild(menu, 3);

    auto* touch = TouchListener::create();
    touch->onTouchBegan = [this](Touch* t, Event* e) { return touchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event*) { lookAt(convertToNodeSpace(t->getLocation())); };
    touch->onTouchEnded = [this](Touch*, Event*) { lookAhead(); };
    // A cancelled touch ends like a lifted one; otherwise the eyes would stay turned aside.
    touch->onTouchCancelled = [this](Touch*, Event*) { lookAhead(); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, this);

    addTopBand();

    Settings::instance().setBool(key::bannerAllowed, true);
    panel = mainAd::createmainAd(nullptr, this);
    // This flag and the hideAd message are the entry half of a pair; leaveForHub clears the flag
    // and sends showAd.
    Settings::instance().setBool(key::isOnMain, true);
    host::send(msg::hideAd);
    setScaleY(1.0f);
    if (panel) addChild(panel, 30);

    // Called last, so the base class enters with the whole tree in place.
    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/welcome.mp3", false);
    // Title and stars are both children of the layer, so the title's position can be used as it
    // is.
    titleStars->setPosition(title->getPosition());
    titleStars->setPosVar(halfSize(title));
    title->runAction(act::ease(Ease::CubicInOut, act::moveTo(0.4f, {477, 530.5f})));
    // Ten seconds of rest, then 1080 / 360 = 3 full turns in 2 s, which leaves the title facing
    // front again.
    title->runAction(act::repeatForever(
        act::sequence({act::delay(10.0f), act::ease(Ease::CubicInOut, act::rotateYBy(2.0f, 1080))})));
    // A 4 s drift whose steps cancel out (-2 + 4 - 2 and 2 - 4 + 2), so the title does not wander
    // off.
    title->runAction(act::repeatForever(
        act::sequence({act::moveBy(1.0f, {-2, 2}), act::moveBy(2.0f, {4, -4}), act::moveBy(1.0f, {-2, 2})})));
}

void MainMenu::lookAt(Vec2 p) {
    iMover(5, boyLens, boyLensRest, p);
    iMover(5, girlLens, girlLensRest, p);
}

void MainMenu::lookAhead() {
    boyLens->setPosition(boyLensRest);
    girlLens->setPosition(girlLensRest);
}

void MainMenu::talk(Sprite* guest, Sprite* lips, const char* lipsPrefix, const char* voiceFormat, int voices,
                    bool MainMenu::*ready) {
    // Lowered first and raised again by the delayed call below. The pointer to member lets one
    // function serve both guests' flags.
    this->*ready = false;
    playAnimation(lips, 3, lipsPrefix, 0.25f, 1, false);
    char voice[96];
    // The format must hold exactly one int conversion. With voices 10 the number is asked for from
    // 0 to 9.
    std::snprintf(voice, sizeof voice, voiceFormat, rng().range(0, voices - 1));
    playEffect(voice, false);
    // On the guest, not the layer: the buttons stop the layer's actions, and
    // the guest must not stay mute after a press on more-fun.
    guest->runAction(act::sequence({act::delay(kTalkRest), act::call([this, ready] { this->*ready = true; })}));
}

bool MainMenu::touchBegan(Touch* t, Event*) {
    // Layer space, which is also the space of the lenses and of the guests' bounding boxes, since
    // all are children of the layer.
    const Vec2 p = convertToNodeSpace(t->getLocation());
    lookAt(p);
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
    // Each guest has a flag of its own, so one can talk while the other rests. During a rest a
    // touch still moves the eyes and the sparkle.
    if (girlReady && girl->getBoundingBox().containsPoint(p))
        talk(girl, girlLips, "mainMenu/girl-lips/", "sounds/expressions-sound/girl/%i.mp3", 10, &MainMenu::girlReady);
    if (boyReady && boy->getBoundingBox().containsPoint(p))
        talk(boy, boyLips, "mainMenu/boy-lips/", "sounds/expressions-sound/boy/%i.mp3", 4, &MainMenu::boyReady);
    return true;
}

void MainMenu::eventHandler(Ref* sender) {
    stopAllActions();
    // Before the click sound, which would otherwise be cut off too.
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    if (sender == moreFunButton) {
        ParentalGate::openURL(kMoreFunUrl);
        // Leaves before the listeners are removed, so the menu still works afterwards.
        return;
    }
    if (sender != playButton) return;
    // The idle pulse also sets the scale and would fight the press animation. It belongs to the
    // button, so stopping the layer's actions did not end it.
    playButton->stopAllActions();
    Director::instance().getEventDispatcher().removeAllEventListeners();
    playButton->runAction(act::sequence({act::scaleTo(0.2f, 0.6f, 0.8f), act::scaleTo(0.15f, 0.8f, 0.6f),
                                         act::scaleTo(0.1f, 0.7f), act::call([this] { leaveForHub(); })}));
    playButton->setEnabled(false);
}

void MainMenu::leaveForHub() {
    loadBannerAd(this);
    Settings::instance().setBool(key::isOnMain, false);
    host::send(msg::showAd);
    leave({.to = route::kHub, .stopEffects = false, .settle = [this] { unscheduleAllCallbacks(); },
           .selectionSound = false, .hush = false, .dropListeners = false});
}

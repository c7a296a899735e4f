#include "game/activities/ActivityScene.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/layout.h"
#include "engine/menu.h"
#include "engine/particle.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "game/activities/Coins.h"
#include "game/promotion/exitMenu.h"
#include <cstdio>

using namespace engine;

namespace {
constexpr float kLeaveFade = 0.5f;
constexpr int kPopupTag = 0x1E7E1;

void playRandom(Music& audio, const char* format, int count) {
    char path[96];
    std::snprintf(path, sizeof path, format, static_cast<int>(rng().next() % static_cast<uint32_t>(count)));
    audio.playEffect(path, false);
}
} // namespace

ActivityScene::~ActivityScene() = default;

bool ActivityScene::init() {
    if (!loadAd::init()) return false;
    TextureCache::instance().removeAllTextures();
    setSceneScale(this);

    auto* touch = TouchListener::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch* t, Event*) { return onBegan(t); };
    touch->onTouchMoved = [this](Touch* t, Event*) { touchMoved(toLayer(t)); };
    touch->onTouchEnded = [this](Touch* t, Event*) { touchEnded(toLayer(t)); };
    touch->onTouchCancelled = touch->onTouchEnded;
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touch, this);

    completionBurst = ParticleSystem::create("particles/explosion.plist");
    completionBurst->setPosition(580, 220);
    addChild(completionBurst, 5);
    completionBurst->stopSystem();
    touchSparkle = ParticleSystem::create("particles/littleExp.plist");
    touchSparkle->setPosition(480, 320);
    addChild(touchSparkle, 5);
    touchSparkle->stopSystem();

    auto onPress = [this](Ref* sender) { eventHandler(sender); };
    backButton = MenuItemImage::create("back_btn.png", "back_btn.png", onPress);
    backButton->setPosition(frame.backButton);
    nextButton = MenuItemImage::create("next_btn.png", "next_btn.png", onPress);
    nextButton->setPosition(frame.nextButton);
    buttonMenu = Menu::create({backButton, nextButton});
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu, 4);
    loadInterAd(this, buttonMenu);

    background = Sprite::create(frame.background);
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background, 0);

    coins = Coins::createCoins();
    if (coins) {
        addChild(coins, frame.coinsZ);
        coins->setLevel(1);
        coins->setScale(0.85f);
        coins->setBucketPosition(frame.bucket);
    }

    levelUpNode = Layout::createNode("levelUp.csb");
    if (!levelUpNode) levelUpNode = Node::create();   // missing file: the popup is just empty
    levelUpNode->setPosition(480, 300);
    levelUpNode->setAnchorPoint({0.5f, 0.5f});
    levelUpNode->setScale(0);
    addChild(levelUpNode, 5);
    levelUpTimeline = Layout::createTimeline("levelUp.csb");
    if (levelUpTimeline) {
        levelUpNode->runAction(levelUpTimeline);
        levelUpTimeline->gotoFrameAndPause(0);
    }

    buildProps();

    hand = addSprite("hand-XS.png", frame.handStart, 3);
    hand->setVisible(false);
    shakeNode(hand, 0, 4, 0.3f);

    if (frame.expressionsAtCreation) startExpressionLoop();

    addTopBand();

    exitDialog = exitMenu::attachTo(this);
    return true;
}

void ActivityScene::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    start();
}

Vec2 ActivityScene::toLayer(Touch* t) const {
    return convertToNodeSpace(Director::instance().convertToGL(t->getLocationInView()));
}

bool ActivityScene::onBegan(Touch* t) {
    const Vec2 p = toLayer(t);
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
    touchBegan(p);
    return frame.claimsTouches;
}

void ActivityScene::eventHandler(Ref* sender) {
    stopAllActions();
    // The popup's own sequence would award and sound on into the next scene.
    levelUpNode->stopActionByTag(kPopupTag);
    stopAllEffect();
    if (sender == backButton) leave(backButton, frame.back);
    else if (sender == nextButton) {
        leave(nextButton, frame.next);
        nextButton->runAction(act::sequence(
            {act::scaleTo(0.2f, 0.9f, 1.1f), act::scaleTo(0.15f, 1.1f, 0.9f), act::scaleTo(0.1f, 1.0f, 1.0f)}));
    }
}

void ActivityScene::leave(MenuItem* pressed, Scene* (*target)()) {
    pressed->setEnabled(false);
    playEffect("sounds/selection.mp3", false);
    // Before the next scene exists: it registers listeners of its own.
    Director::instance().getEventDispatcher().removeAllEventListeners();
    Scene* next = target ? target() : nullptr;
    if (!next) {
        engine::log("load next scene crash");
        return;
    }
    Director::instance().replaceSceneWithFade(next, kLeaveFade);
}

Sprite* ActivityScene::addSprite(const char* image, Vec2 pos, int z, Node* parent) {
    Sprite* s = Sprite::create(image);
    s->setPosition(pos);
    (parent ? parent : this)->addChild(s, z);
    return s;
}

void ActivityScene::addEyeBlink(Node* guest, const char* image, Vec2 pos, float closedFor) {
    eyeBlink(addSprite(image, pos, 4, guest), closedFor);
}

IntervalAction* ActivityScene::then(std::function<void()> fn) {
    return act::callWhileAlive(this, [fn = std::move(fn)](ActivityScene*) { fn(); });
}

void ActivityScene::runOnLayer(std::initializer_list<IntervalAction*> steps) { runAction(act::sequence(steps)); }

IntervalAction* ActivityScene::during(Node* node, IntervalAction* a) {
    const float d = a->getDuration();
    return act::sequence({then([node, a = RefPtr<IntervalAction>(a)] { node->runAction(a.get()); }), act::delay(d)});
}

void ActivityScene::pulse(Node* target) { scaleUpDown(target, 0.3f, 1.1f, 1.0f); }

void ActivityScene::stageDone() {
    playEffect("sounds/completion.mp3", false);
    completionBurst->resetSystem();
}

void ActivityScene::startExpressionLoop() {
    runAction(act::repeatForever(act::sequence({
        act::delay(10),
        then([this] { playRandom(*this, "sounds/expressions-sound/girl/%i.mp3", 10); }),
        act::delay(5),
        then([this] { playRandom(*this, "sounds/expressions-sound/boy/%i.mp3", 4); }),
    })));
}

void ActivityScene::runCompletionPopup() {
    Action* popup = act::sequence({
        act::scaleTo(0.4f, 1.0f),
        then([this] {
            playEffect("sounds/apply-on-completion-popup.mp3", false);
            if (levelUpTimeline) levelUpTimeline->play("starAnimation", false);
        }),
        act::delay(2),
        then([this] {
            if (coins) coins->updateCoins(10);
            shakeNodeEase(nextButton, 10, 0, 0.5f);
            completionBurst->resetSystem();
        }),
        act::ease(Ease::CubicInOut, act::scaleTo(0.3f, 0)),
    });
    popup->setTag(kPopupTag);
    levelUpNode->runAction(popup);
}

void ActivityScene::scaleSet(std::initializer_list<Node*> set, float scale, float d) {
    for (Node* n : set) n->runAction(act::scaleTo(d, scale));
}

bool ActivityScene::rub(Node* tool, Node* target) {
    if (!meets(tool, target)) return false;
    hand->setVisible(false);
    if (target->getOpacity() > 20) target->setOpacity(static_cast<uint8_t>(target->getOpacity() - 1));
    return true;
}

bool ActivityScene::isClean(const Node* target) { return target->getOpacity() < 30; }

Sprite* ActivityScene::replaceSlot(int i, const char* image, Vec2 pos, int z) {
    Sprite*& slot = toolSlots.at(static_cast<size_t>(i));
    if (slot) slot->removeFromParentAndCleanup(true);
    slot = addSprite(image, pos, z);
    return slot;
}

bool ActivityScene::hit(const Node* node, Vec2 p) {
    // A node scaled to nothing is not there to touch, though its empty box "contains" its anchor.
    const Rect box = node->getBoundingBox();
    return box.size.width > 0 && box.size.height > 0 && box.containsPoint(p);
}

bool ActivityScene::meets(const Node* a, const Node* b) { return a->getBoundingBox().intersectsRect(b->getBoundingBox()); }

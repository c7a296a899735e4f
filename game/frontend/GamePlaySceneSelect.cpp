#include "game/frontend/GamePlaySceneSelect.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/base/random.h"
#include "engine/media/scrollview.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/promotion/exitMenu.h"
#include "game/shell/Route.h"
#include <algorithm>
#include <string>

using namespace engine;

namespace {
constexpr float kFade = 0.5f;
// The index ties together this position, the numbered button picture, the slot in roomButtons and
// the entry in route::rooms(). Index 2 sits at (1638, 290.5) and opens rooms()[2], so reordering
// one means reordering the others.
const Vec2 kRoomPos[GamePlaySceneSelect::kRooms] = {{513, 517},    {999, 515.5f},    {1638, 290.5f}, {1912.5f, 542.5f},
                                                    {2238, 260.5f}, {2428.5f, 524.5f}, {3118.5f, 532}};
const Vec2 kTreePos[4] = {{30, 287.5f}, {688.5f, 397}, {1399, 59.5f}, {3207, 59.5f}};
// Seconds of rest before the sway. The wait is part of the repeated sequence, so it comes back in
// every round, not just the first.
const float kTreeWait[4] = {0, 4, 4, 6};
const Vec2 kBurstPos[3] = {{747, 127}, {1461, 446.5f}, {3036, 128.5f}};

// Sway, pause r s, then a springy squash and back.
IntervalAction* treeIdle(float wait, int r) {
    std::vector<IntervalAction*> steps;
    if (wait > 0) steps.push_back(act::delay(wait));
    // The two turns cancel out (-5 + 5) and the scales are absolute, so a tree keeps its pose
    // however often this repeats. With wait 6 and r 2 a round lasts 6 + 0.5 + 0.5 + 2 + 0.5 + 1 =
    // 10.5 s.
    for (IntervalAction* a : {act::rotateBy(0.5f, -5), act::rotateBy(0.5f, 5), act::delay(float(r)),
                              act::ease(Ease::ElasticIn, act::scaleTo(0.5f, 0.95f)),
                              act::ease(Ease::ElasticOut, act::scaleTo(1.0f, 1.0f))})
        steps.push_back(a);
    return act::sequence(steps);
}
} // namespace

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneSelect::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kExitDialog, kBand, {
            "selection/bg.png", "particles/flower.png", "selection/tree.png", "selection/cloud.png",
            "selection/btn_0.png", "selection/btn_1.png", "selection/btn_2.png", "selection/btn_3.png",
            "selection/btn_4.png", "selection/btn_5.png", "selection/btn_6.png", "black.png"}}),
        .inPlay = {"particles/spark.png"},
    };
    return lists;
}

bool GamePlaySceneSelect::init() {
    if (!loadAd::init()) return false;
    // Done before this scene loads its pictures; later in init it would drop the cache entries
    // just made.
    TextureCache::instance().removeAllTextures();
    setSceneScale(this);
    selectedRoom = 0;

    auto* touch = TouchListener::create();
    touch->onTouchBegan = [this](Touch* t, Event*) {
        // Null until the first room is chosen, so earlier touches show no sparkle.
        if (roomSparkle) {
            roomSparkle->setPosition(convertToNodeSpace(t->getLocation()));
            roomSparkle->resetSystem();
        }
        return true;
    };
    auto& events = Director::instance().getEventDispatcher();
    events.addEventListenerWithSceneGraphPriority(touch, this);

    auto handler = [this](Ref* sender) { eventHandler(sender); };
    backButton = MenuItemImage::create("back_btn.png", "back_btn.png", handler);
    backButton->setPosition(80, 60);
    nextButton = MenuItemImage::create("next_btn.png", "next_btn.png", handler);
    nextButton->setPosition(880, 60);
    buttonMenu = Menu::create({backButton, nextButton});
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu, 4);

    const Size visible = Director::instance().getVisibleSize();
    roomStrip = ScrollView::create(visible);
    roomStrip->setInnerContainerSize({kStripWidth, visible.height});
    roomStrip->setPosition(0, 0);
    addChild(roomStrip, 1);
    auto* stripTouch = TouchListener::create();
    stripTouch->onTouchBegan = touch->onTouchBegan;
    events.addEventListenerWithSceneGraphPriority(stripTouch, roomStrip);

    Sprite* picture = Sprite::create("selection/bg.png");
    picture->setAnchorPoint({0, 0});
    picture->setPosition(0, 0);
    roomStrip->addContent(picture, 0);

    for (size_t i = 0; i < flowerBursts.size(); ++i) {
        flowerBursts[i] = ParticleSystem::create("particles/Flawar.plist");
        flowerBursts[i]->setPosition(kBurstPos[i]);
        roomStrip->addContent(flowerBursts[i], 2);
        // Held back until the opening pan has run its time.
        flowerBursts[i]->stopSystem();
    }
    for (size_t i = 0; i < trees.size(); ++i) {
        trees[i] = Sprite::create("selection/tree.png");
        // Anchored on the bottom edge, so sway and squash pivot at the foot of the tree.
        trees[i]->setAnchorPoint({0.4f, 0});
        trees[i]->setPosition(kTreePos[i]);
        roomStrip->addContent(trees[i], 0);
        trees[i]->runAction(act::repeatForever(treeIdle(kTreeWait[i], rng().range(0, 3))));
    }
    cloud = Sprite::create("selection/cloud.png");
    cloud->setPosition(-139.5f, 359);
    roomStrip->addContent(cloud, 0);
    // The far end, 3800, lies past the 3602-point strip, so the cloud's centre leaves the picture
    // before it turns. A round takes 40 + 40 + 20 = 100 s.
    cloud->runAction(act::repeatForever(
        act::sequence({act::moveTo(40, {3800, 359}), act::moveTo(40, {-139, 359}), act::delay(20)})));

    Menu* rooms = Menu::create();
    rooms->setPosition(0, 0);
    roomStrip->addContent(rooms, 0);
    for (int i = 0; i < kRooms; ++i) {
        auto image = "selection/btn_" + std::to_string(i) + ".png";
        roomButtons[i] = MenuItemImage::create(image, image, handler);
        roomButtons[i]->setPosition(kRoomPos[i]);
        rooms->addItem(roomButtons[i]);
        // The moves add up to zero (-5 + 10 - 5 across, 5 - 10 + 5 up), so a button comes back to
        // its place each round. The random delay is drawn once per button and helps keep them out
        // of step.
        roomButtons[i]->runAction(act::repeatForever(act::sequence({act::delay(float(rng().range(1, 2))),
                                                                    act::moveBy(1, {-5, 5}), act::moveBy(2, {10, -10}),
                                                                    act::moveBy(1, {-5, 5})})));
    }

    addTopBand();

    exitDialog = exitMenu::attachTo(this);
    return true;
}

void GamePlaySceneSelect::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // The 0.1 s jump to the right end fits inside the 0.3 s delay, so the 5 s pan starts from
    // there. The flowers fire at 0.3 + 5 = 5.3 s, as the pan ends.
    roomStrip->scrollToRight(0.1f, true);
    runAction(act::sequence({act::delay(0.3f), act::call([this] { roomStrip->scrollToLeft(5.0f, true); }),
                             act::delay(5.0f), act::call([this] {
                                 for (ParticleSystem* b : flowerBursts) b->resetSystem();
                             })}));
}

void GamePlaySceneSelect::eventHandler(Ref* sender) {
    if (sender == backButton) {
        leave({.to = route::kMainMenu, .fade = kFade, .pressed = backButton, .hush = false});
        return;
    }
    stopAllActions();
    stopAllEffect();
    if (sender == nextButton) {
        openRoom();
        return;
    }
    auto room = std::find(roomButtons.begin(), roomButtons.end(), sender);
    if (room != roomButtons.end()) chooseRoom(static_cast<int>(room - roomButtons.begin()));
}

void GamePlaySceneSelect::chooseRoom(int i) {
    MenuItemImage* button = roomButtons[i];
    roomStrip->stopAllActions();
    playEffect("sounds/selection.mp3", false);
    // Pressing the same room again replaces its sparkle instead of stacking a second one.
    if (roomSparkle && roomSparkle->getParent() == button) roomSparkle->removeFromParent();
    roomSparkle = ParticleSystem::create("particles/littleExp.plist");
    button->addChild(roomSparkle, 5);
    // The button's strip position, taken as a point of the button's own space (as designed).
    roomSparkle->setPosition(button->getPosition());
    roomSparkle->resetSystem();
    // All shrink at once and the chosen one then grows back to full size, so a single button
    // stands out.
    for (MenuItemImage* b : roomButtons) b->setScale(0.75f);
    button->runAction(act::scaleTo(0.3f, 1.0f));
    selectedRoom = i;
    // The shake is started once; later choices leave it alone.
    if (!goShaking) {
        goShaking = true;
        shakeNode(nextButton, 10, 0, 0.5f);
    }
}

void GamePlaySceneSelect::openRoom() {
    const char* target = route::rooms()[static_cast<size_t>(selectedRoom)];
    if (!route::has(target)) {
        // Rooms land one by one: until this one exists its button leads nowhere.
        log("room %d (%s) is not built yet", selectedRoom, target);
        return;
    }
    // The sound and the listeners go at the tap; the switch after the button's squash.
    nextButton->setEnabled(false);
    playEffect("sounds/selection.mp3", false);
    Director::instance().getEventDispatcher().removeAllEventListeners();
    nextButton->runAction(act::sequence({act::scaleTo(0.2f, 0.9f, 1.1f), act::scaleTo(0.15f, 1.1f, 0.9f),
                                         act::scaleTo(0.1f, 1.0f, 1.0f), act::call([this, target] {
                                             leave({.to = target, .fade = kFade, .stopActions = false,
                                                    .stopEffects = false, .selectionSound = false,
                                                    .pressed = nextButton, .hush = false});
                                         })}));
}

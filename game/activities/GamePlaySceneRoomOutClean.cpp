#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"
#include <cstdio>

using namespace engine;

namespace {
const ActivityFrame kRoomOutside{
    .name = route::kRoomOutside,
    .backButton = {80, 60},
    .nextButton = {880, 60},
    .bucket = {420, 60},
    .handStart = {150, 440},
    .startVoice = "sounds/outside-cleaning/speaking/start.mp3",
    .background = "roomOutsideClean/bg.png",
};

constexpr int kProps = 3;
constexpr int kEyes = 2;    // eye whites and lenses, under the guests
const char* const kSelection = "sounds/selection.mp3";
} // namespace

const Vec2 GamePlaySceneRoomOutClean::kSweeperHome{200, 156};
const Vec2 GamePlaySceneRoomOutClean::kBrushHome{281, 195};
const Vec2 GamePlaySceneRoomOutClean::kShowerHome{438, 245.5f};

GamePlaySceneRoomOutClean::GamePlaySceneRoomOutClean() : ActivityScene(kRoomOutside) {}

void GamePlaySceneRoomOutClean::buildProps() {
    door = addSprite("roomOutsideClean/Door/0.png", {114, 385});
    paintPatch1 = addSprite("roomOutsideClean/paint.png", {138, 266});
    paintPatch2 = addSprite("roomOutsideClean/paint.png", {76, 428});
    boy = addSprite("roomOutsideClean/boy/boy.png", {676, 286.5f}, kProps);
    // Eye whites and lenses are placed in scene coordinates, while the lips are children of the
    // guest and use the guest's own. Moving a guest therefore means moving the eye sprites by
    // hand.
    addSprite("roomOutsideClean/boy/eyeWhite.png", {674.5f, 483}, kEyes);
    boyLens = addSprite("roomOutsideClean/boy/lenz.png", {673.5f, 481.5f}, kEyes);
    addSprite("roomOutsideClean/boy/lips/0.png", {105.5f, 448}, kProps, boy);
    girl = addSprite("roomOutsideClean/girl/girl.png", {857.5f, 273.5f}, kProps);
    addSprite("roomOutsideClean/girl/whitePart.png", {877.5f, 411.5f}, kEyes);
    girlLens = addSprite("roomOutsideClean/girl/lenz.png", {876, 409}, kEyes);
    addSprite("roomOutsideClean/girl/lips/0.png", {110, 372}, kProps, girl);
    spider1 = addSprite("roomOutsideClean/spider1.png", {142, 542}, kProps);
    spider2 = addSprite("roomOutsideClean/spider2.png", {146, 340}, kProps);
    brushStand = addSprite("roomOutsideClean/brushBtn.png", {356, 202}, kProps);
    brush = addSprite("roomOutsideClean/brush.png", kBrushHome, kProps);
    tree = addSprite("roomOutsideClean/tree.png", {49, 87}, kProps);
    // Anchored at the bottom centre, so the tree grows upwards from (49, 87) and its foot stays
    // put. It starts at half size and wateringSteps() brings it to full size.
    tree->setAnchorPoint({0.5f, 0});
    tree->setScale(0.5f);
    shower = addSprite("roomOutsideClean/showerBtn.png", kShowerHome, kProps);
    sweeper = addSprite("roomOutsideClean/sweeper.png", kSweeperHome, kProps);
    keyButton = addSprite("roomOutsideClean/keyBtn.png", {585, 155.5f}, kProps);
    lockBackdrop = addSprite("roomOutsideClean/key/bg.png", {480, 320}, kProps);
    lockButton = addSprite("roomOutsideClean/key/btn.png", {882, 386.5f}, kProps);
    lockLatch = addSprite("roomOutsideClean/key/rotate.png", {315.5f, 419.5f}, kProps);
    // Anchored at the middle of its left edge, which makes that edge the pivot when
    // unlockingSteps() turns it.
    lockLatch->setAnchorPoint({0, 0.5f});
    lock = addSprite("roomOutsideClean/key/lock.png", {354.7f, 263.3f}, kProps);
    for (Sprite* s : {lockBackdrop, lockButton, lockLatch, lock}) s->setScale(0);
    // Three pictures of the key, each with its own position. They keep full scale and are hidden
    // by opacity, so showing one is a single setOpacity call.
    const Vec2 keyAt[3] = {{450.7f, 227.3f}, {428.7f, 240}, {428, 240.7f}};
    for (int i = 0; i < 3; ++i) {
        char path[40];
        std::snprintf(path, sizeof path, "roomOutsideClean/key/%d.png", i);
        keyFrames[i] = addSprite(path, keyAt[i], kProps);
        keyFrames[i]->setOpacity(0);
    }

    addEyeBlink(boy, "eyeBlinks/room out side/eye-close-boy.png", {107.5f, 484.5f}, 0.3f);
    addEyeBlink(girl, "eyeBlinks/room out side/eye-close-girl.png", {108.7f, 415.3f}, 0.5f);
    // The lenses must exist before they are handed over, as must the guests for the blinks above.
    addEyeLens(boyLens);
    addEyeLens(girlLens);

    waterSpray = ParticleSystem::create("particles/water2.plist");
    // The position is in the shower's own space, 30 below its top edge. As a child of the shower
    // the spray moves and tilts with it.
    waterSpray->setPosition(10, shower->getContentSize().height - 30);
    shower->addChild(waterSpray, 5);
    // Keeps the spray off until wateringSteps() resets it.
    waterSpray->stopSystem();
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneRoomOutClean::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "roomOutsideClean/bg.png", "roomOutsideClean/Door/0.png", "roomOutsideClean/paint.png",
            "roomOutsideClean/boy/boy.png", "roomOutsideClean/boy/eyeWhite.png",
            "roomOutsideClean/boy/lenz.png", "roomOutsideClean/boy/lips/0.png",
            "roomOutsideClean/girl/girl.png", "roomOutsideClean/girl/whitePart.png",
            "roomOutsideClean/girl/lenz.png", "roomOutsideClean/girl/lips/0.png",
            "roomOutsideClean/spider1.png", "roomOutsideClean/spider2.png", "roomOutsideClean/brushBtn.png",
            "roomOutsideClean/brush.png", "roomOutsideClean/tree.png", "roomOutsideClean/showerBtn.png",
            "roomOutsideClean/sweeper.png", "roomOutsideClean/keyBtn.png", "roomOutsideClean/key/bg.png",
            "roomOutsideClean/key/btn.png", "roomOutsideClean/key/rotate.png", "roomOutsideClean/key/lock.png",
            "roomOutsideClean/key/0.png", "roomOutsideClean/key/1.png", "roomOutsideClean/key/2.png",
            "eyeBlinks/room out side/eye-close-boy.png", "eyeBlinks/room out side/eye-close-girl.png",
            "particles/drop.png"}}),
        .inPlay = join({{"particles/dust.png", "particles/paint.png", "roomOutsideClean/Door/1.png"}, kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlaySceneRoomOutClean::stages() {
    return {sweeping(), painting(), watering(), keyButtonTap(), unlocking()};
}

Stage GamePlaySceneRoomOutClean::sweeping() {
    return {
        .name = "spiders",
        .pulse = {node(sweeper)},
        .gate = Gate::Rub,
        .target = node(sweeper),
        .rub = {.targets = {node(spider1), node(spider2)},
                .sound = "sounds/outside-cleaning/spider-clean.mp3",
                .particles = [this] { return rubParticles; }},
        .picked =
            [this] {
                sweeper->settleAllActions();
                playEffect("sounds/outside-cleaning/speaking/spiders-clean.mp3", false);
                hand->setVisible(true);
                remakeParticles(rubParticles, sweeper, "particles/spiderRubingPartical.plist",
                                {sweeper->getContentSize().width / 2, -10});
            },
        // The spiders keep the opacity they reached.
        .released =
            [this] {
                stopAllEffect();
                rubParticles->stopSystem();
                hand->setVisible(false);
                sweeper->setPosition(kSweeperHome);
                pulse(sweeper);
            },
        .hit =
            [this] {
                stopAllEffect();
                rubParticles->stopSystem();
                moveCount = 0;
                spider1->setOpacity(0);
                spider2->setOpacity(0);
                hand->setVisible(false);
                sweeper->setPosition(kSweeperHome);
                stageDone();
            },
    };
}

Stage GamePlaySceneRoomOutClean::painting() {
    return {
        .name = "door",
        .pulse = {node(brush)},
        .gate = Gate::Rub,
        .target = node(brush),
        .rub = {.targets = {node(paintPatch1), node(paintPatch2)},
                .sound = "sounds/outside-cleaning/paint-brush.mp3",
                .particles = [this] { return paintParticles; }},
        .picked =
            [this] {
                brush->settleAllActions();
                playEffect("sounds/outside-cleaning/speaking/door-colour.mp3", false);
                hand->setVisible(true);
                const Size s = brush->getContentSize();
                remakeParticles(paintParticles, brush, "particles/paintRubingPartical.plist", {s.width / 2, s.height - 20});
            },
        // Unlike the sweeper's, the hint hand stays as it was.
        .released =
            [this] {
                stopAllEffect();
                paintParticles->stopSystem();
                brush->setPosition(kBrushHome);
                pulse(brush);
            },
        .hit =
            [this] {
                stopAllEffect();
                paintParticles->stopSystem();
                hand->setVisible(false);
                paintPatch1->setOpacity(0);
                paintPatch2->setOpacity(0);
                brush->setPosition(kBrushHome);
                stageDone();
            },
    };
}

Stage GamePlaySceneRoomOutClean::watering() {
    return {
        .name = "tree",
        .pulse = {node(shower)},
        .target = node(shower),
        .hit =
            [this] {
                playEffect("sounds/outside-cleaning/speaking/watering-plants-start.mp3", false);
                shower->stopAllActions();
                shower->runAction(act::moveTo(0.5f, {122, 340}));
            },
        .steps = [this] { return wateringSteps(); },
    };
}

Stage GamePlaySceneRoomOutClean::keyButtonTap() {
    return {
        .name = "keyButton",
        .voice = "sounds/outside-cleaning/speaking/drag-key-to-door.mp3",
        .pulse = {node(keyButton)},
        .target = node(keyButton),
        .hit =
            [this] {
                playEffect(kSelection, false);
                keyButton->stopAllActions();
                scaleSet({lockBackdrop, lockButton, lock, lockLatch}, 1.0f, 0.5f);
            },
        .steps = [] { return act::delay(0.5f); },
    };
}

Stage GamePlaySceneRoomOutClean::unlocking() {
    return {
        .name = "lock",
        .pulse = {node(lockButton)},
        .target = node(lockButton),
        .hit =
            [this] {
                playEffect("sounds/outside-cleaning/speaking/move-key.mp3", false);
                lockButton->stopAllActions();
                lockButton->setOpacity(0);
                keyFrames[0]->setOpacity(255);
            },
        .steps = [this] { return unlockingSteps(); },
    };
}

// 4 s from the tap to the key button's stage; the tree grows once, to full size.
IntervalAction* GamePlaySceneRoomOutClean::wateringSteps() {
    // Counted from the tap, the shower arrives at 0.5 s, has tilted at 0.75 s, pours until 3.75 s
    // and is upright at 4 s. The trip home takes another 0.5 s that no wait covers, so it overlaps
    // the next stage.
    return act::sequence({
        act::delay(0.5f),
        then([this] { shower->runAction(act::rotateBy(0.25f, -50)); }),
        act::delay(0.25f),
        then([this] {
            // Loops until stopAllEffect() below, so the two calls belong together.
            playEffect("sounds/outside-cleaning/watering-plants.mp3", true);
            waterSpray->resetSystem();
            // Grows from 0.5 to 1 over the same 3 s that the water runs.
            tree->runAction(act::scaleTo(3, 1.0f));
        }),
        act::delay(3),
        then([this] {
            stopAllEffect();
            waterSpray->stopSystem();
            // Undoes the earlier turn of -50. Both turns are relative, so changing one angle means
            // changing the other or the shower stays tilted.
            shower->runAction(act::rotateBy(0.25f, 50));
        }),
        act::delay(0.25f),
        then([this] { shower->runAction(act::moveTo(0.5f, kShowerHome)); }),
    });
}

// 5.75 s from the tap to the completion popup.
IntervalAction* GamePlaySceneRoomOutClean::unlockingSteps() {
    // Counted from the tap, the key pictures change at 0.5 s and 1 s, the close-up shrinks from 3
    // s to 3.25 s, the door opens then, and the closing voice starts at 4.75 s with 1 s left for
    // it.
    return act::sequence({
        act::delay(0.5f),
        then([this] {
            // One picture goes as the next comes, so a single key is visible at a time.
            keyFrames[0]->setOpacity(0);
            keyFrames[1]->setOpacity(255);
        }),
        act::delay(0.5f),
        then([this] {
            playEffect("sounds/outside-cleaning/door-unlock.mp3", false);
            keyFrames[1]->setOpacity(0);
            keyFrames[2]->setOpacity(255);
            // Turns for 1 s of the 2 s wait that follows, so the open latch is seen for another
            // second.
            lockLatch->runAction(act::rotateBy(1, 20));
        }),
        act::delay(2),
        then([this] { scaleSet({lockBackdrop, lockButton, lock, lockLatch, keyFrames[2]}, 0, 0.25f); }),
        act::delay(0.25f),
        then([this] {
            // Done after the close-up has shrunk away, so the child sees the door change.
            changeTexture(door, "roomOutsideClean/Door/1.png");
            playEffect("sounds/outside-cleaning/speaking/when-door-open.mp3", false);
        }),
        act::delay(1.5f),
        then([this] { playEffect("sounds/outside-cleaning/speaking/at-last.mp3", false); }),
        act::delay(1),
    });
}

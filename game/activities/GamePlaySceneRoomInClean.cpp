#include "game/activities/GamePlaySceneRoomInClean.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"
#include <cstdio>

using namespace engine;

namespace {
const ActivityFrame kRoomInside{
    .name = route::kRoomInside,
    .backButton = {80, 560},
    .nextButton = {880, 560},
    .bucket = {420, 560},
    .handStart = {153, 131.5f},
    .startVoice = "sounds/room-cleaning/speaking/start.mp3",
    .background = "roomInsideClean/bg.png",
};

constexpr int kProps = 3;
// The machine drops to this layer once the floor is done. Left on kProps, where it is added last,
// it could cover the pillow close-up.
constexpr int kBehindCloseUp = 2;
const char* const kSelection = "sounds/selection.mp3";
// Used for the pile stages' own names and for the floor's .after list, so the two cannot drift
// apart.
const char* const kPileNames[4] = {"pile0", "pile1", "pile2", "pile3"};
// The first three entries are also the piles' return points through kPileHome, so changing one
// moves both.
const Vec2 kPileAt[4] = {{613.5f, 28}, {429, 71.5f}, {274.5f, 41.5f}, {380, 36}};
} // namespace

// The fourth pile goes back beside the dustbin, not where it lay.
const Vec2 GamePlaySceneRoomInClean::kPileHome[4] = {kPileAt[0], kPileAt[1], kPileAt[2], {99, 16}};
const Vec2 GamePlaySceneRoomInClean::kMachineHome{747, 137.5f};

GamePlaySceneRoomInClean::GamePlaySceneRoomInClean() : ActivityScene(kRoomInside) {}

void GamePlaySceneRoomInClean::buildProps() {
    dustbin = addSprite("roomInsideClean/basket.png", {162, 47.5f}, kProps);
    floorStains[0] = addSprite("roomInsideClean/Dust/5.png", {402, 25}, kProps);
    floorStains[1] = addSprite("roomInsideClean/Dust/7.png", {472, 35.5f}, kProps);
    floorStains[2] = addSprite("roomInsideClean/Dust/6.png", {543, 55}, kProps);
    addSprite("roomInsideClean/chair.png", {894, 73}, kProps);
    bedSheet = addSprite("roomInsideClean/redBedSheet.png", {376, 119.5f}, kProps);
    tornPillow = addSprite("roomInsideClean/pillow_cut.png", {534, 205}, kProps);
    pillowBackdrop = addSprite("roomInsideClean/pilloow/bg.png", {480, 320}, kProps);
    pillowCloseUp = addSprite("roomInsideClean/pilloow/pillow.png", {529.5f, 310}, kProps);
    needleButton = addSprite("roomInsideClean/pilloow/btn.png", {76.5f, 397}, kProps);
    pillowTear = addSprite("roomInsideClean/pilloow/cut.png", {471, 335.5f}, kProps);
    stitches = addSprite("roomInsideClean/pilloow/stitches.png", {616, 332.2f}, kProps);
    // Anchored at the right edge, so x = 616 is where the stitches end and they shrink towards
    // that edge.
    stitches->setAnchorPoint({1, 0.5f});
    // Hidden by opacity instead of scale because the needle's stage fades them in; their scale is
    // already 1.
    stitches->setOpacity(0);
    needle = addSprite("roomInsideClean/pilloow/needle.png", {760.5f, 248.5f}, kProps);
    for (Sprite* s : {pillowBackdrop, pillowCloseUp, needleButton, pillowTear, needle}) s->setScale(0);
    for (int i = 0; i < 4; ++i) {
        char path[40];
        // Pile 0 uses picture 1, pile 3 picture 4; pictures 5 to 7 are the floor stains.
        std::snprintf(path, sizeof path, "roomInsideClean/Dust/%d.png", i + 1);
        dustPiles[i] = addSprite(path, kPileAt[i], kProps);
    }
    cleaningMachine = addSprite("roomInsideClean/cleaning_machine.png", kMachineHome, kProps);
}

// A pile stays selected when let go outside the dustbin: the next drag, begun
// anywhere, moves it again, until another pile is touched.
Stage GamePlaySceneRoomInClean::pile(int n) {
    Sprite* dust = dustPiles[n];
    // The drop needs two things: the finger inside the pile's box and the pile meeting the
    // dustbin. A held pile can be dragged from anywhere, so the finger may be well away from it,
    // and then touching the dustbin is not enough.
    return {
        .name = kPileNames[n],
        .after = {Stage::kAtStart},
        .pulse = {node(dust)},
        .gate = Gate::Drop,
        .target = node(dust),
        .dropped = [this, dust](Vec2 p) { return dust->getBoundingBox().containsPoint(p) && meets(dust, dustbin); },
        .staysHeld = true,
        // It keeps pulsing while it is dragged.
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/room-cleaning/speaking/move-in-dustbin.mp3", false);
                hand->setVisible(true);
            },
        .released =
            [this, dust, n] {
                stopAllEffect();
                dust->setPosition(kPileHome[n]);
                pulse(dust);
                hand->setVisible(false);
            },
        .hit =
            [this, dust] {
                playEffect("sounds/room-cleaning/in-dustbin.mp3", false);
                hand->setVisible(false);
                // The pulse has to end first, or it would go on changing the scale that is about
                // to shrink to 0.
                dust->stopAllActions();
                // Both run at once, so the pile shrinks while it slides to a point within 2 units
                // of the dustbin's centre.
                dust->runAction(act::spawn({act::scaleTo(0.25f, 0), act::moveTo(0.25f, {163.5f, 46})}));
            },
    };
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneRoomInClean::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "roomInsideClean/bg.png", "roomInsideClean/basket.png", "roomInsideClean/Dust/5.png",
            "roomInsideClean/Dust/7.png", "roomInsideClean/Dust/6.png", "roomInsideClean/chair.png",
            "roomInsideClean/redBedSheet.png", "roomInsideClean/pillow_cut.png",
            "roomInsideClean/pilloow/bg.png", "roomInsideClean/pilloow/pillow.png",
            "roomInsideClean/pilloow/btn.png", "roomInsideClean/pilloow/cut.png",
            "roomInsideClean/pilloow/stitches.png", "roomInsideClean/pilloow/needle.png",
            "roomInsideClean/Dust/1.png", "roomInsideClean/Dust/2.png", "roomInsideClean/Dust/3.png",
            "roomInsideClean/Dust/4.png", "roomInsideClean/cleaning_machine.png"}}),
        .inPlay = join({{"particles/bubble.png", "roomInsideClean/pillow.png"}, kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlaySceneRoomInClean::stages() {
    return {pile(0), pile(1), pile(2), pile(3), floor(), pillow(), sewing(), sheet()};
}

Stage GamePlaySceneRoomInClean::floor() {
    return {
        .name = "floor",
        .after = {kPileNames[0], kPileNames[1], kPileNames[2], kPileNames[3]},
        .pulse = {node(cleaningMachine)},
        .onOpen = [this] { stageDone(); },   // in the move that binned the last pile
        .gate = Gate::Rub,
        .target = node(cleaningMachine),
        .rub = {.targets = {node(floorStains[0]), node(floorStains[1]), node(floorStains[2])},
                .every = 50,
                .sound = "sounds/room-cleaning/cleaner-sound.mp3",
                .underFinger = true,
                .hidesHand = false,
                .particles = [this] { return machineParticles; }},
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/room-cleaning/speaking/floor-clean.mp3", false);
                remakeParticles(machineParticles, cleaningMachine, "particles/machineRubingPartical.plist", {30, 0});
                scaleUpDown(floorStains[0], 0.3f, 1.1f, 1.0f);
                scaleUpDown(floorStains[1], 0.15f, 1.1f, 1.0f);   // twice as fast, as designed
                scaleUpDown(floorStains[2], 0.3f, 1.1f, 1.0f);
                cleaningMachine->settleAllActions();
            },
        // The stains keep the opacity they reached.
        .released =
            [this] {
                stopAllEffect();
                for (Sprite* s : floorStains) s->stopAllActions();
                machineParticles->stopSystem();
                moveCount = 0;
                cleaningMachine->setPosition(kMachineHome);
                pulse(cleaningMachine);
            },
        .hit =
            [this] {
                machineParticles->stopSystem();
                stopAllEffect();
                moveCount = 0;
                stageDone();
                for (Sprite* s : floorStains) s->setOpacity(0);
                cleaningMachine->stopAllActions();
                cleaningMachine->setLocalZOrder(kBehindCloseUp);
                cleaningMachine->setPosition(kMachineHome);
            },
    };
}

Stage GamePlaySceneRoomInClean::pillow() {
    return {
        .name = "pillow",
        .pulse = {node(tornPillow)},
        .target = node(tornPillow),
        // The needle button's stage opens at once, while the button still grows.
        .hit =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/room-cleaning/speaking/stitch-pillow.mp3", false);
                tornPillow->stopAllActions();
                scaleSet({pillowBackdrop, pillowCloseUp, needleButton, pillowTear}, 1.0f, 0.25f);
            },
    };
}

Stage GamePlaySceneRoomInClean::sewing() {
    return {
        .name = "needle",
        .pulse = {node(needleButton)},
        .target = node(needleButton),
        .hit =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/room-cleaning/needle-with-thread.mp3", true);
                needle->setScale(1.0f);
                shakeNode(needle, 0, 2, 0.5f);
                needle->runAction(act::moveTo(2, {649.5f, 292}));
                stitches->runAction(act::fadeTo(8, 255));   // still part transparent when the close-up shuts
            },
        .steps = [this] { return stitchingSteps(); },
    };
}

Stage GamePlaySceneRoomInClean::sheet() {
    return {
        .name = "bedSheet",
        .voice = "sounds/room-cleaning/speaking/move-bed-sheet.mp3",
        .onOpen = [this] { showHand({408, 240}); },
        .target = node(bedSheet),
        .hit =
            [this] {
                hand->setVisible(false);
                playEffect(kSelection, false);
                bedSheet->stopAllActions();
                bedSheet->runAction(act::ease(Ease::BounceInOut, act::moveTo(1, {378, 161.5f})));
            },
        // 2 s from the tap to the completion popup.
        .steps =
            [this] {
                return act::sequence({
                    act::delay(1),
                    then([this] { stageDone(); }),
                    act::delay(1),
                    then([this] { playEffect("sounds/room-cleaning/speaking/at-last.mp3", false); }),
                });
            },
    };
}

// 5.25 s from the tap to the bed sheet's stage; the needle sound loops for the first 5.
IntervalAction* GamePlaySceneRoomInClean::stitchingSteps() {
    // The second leg ends at 4 s, which leaves the needle shaking in place for a second before the
    // close-up shuts.
    return act::sequence({
        act::delay(2),
        then([this] { needle->runAction(act::moveTo(2, {502, 317.5f})); }),
        act::delay(3),
        then([this] {
            // Silencing comes before stageDone(), since in the other order it would also cut any
            // sound that call starts.
            stopAllEffect();
            needle->stopAllActions();
            stageDone();
            // The stitches and the needle were not in the list that opened the close-up, but they
            // must be in this one or they would stay over the room.
            scaleSet({pillowBackdrop, pillowCloseUp, needleButton, pillowTear, stitches, needle}, 0, 0.25f);
            // Swapped as the close-up starts to shrink, so the mended pillow is already there when
            // the room comes back into view.
            changeTexture(tornPillow, "roomInsideClean/pillow.png");
        }),
        act::delay(0.25f),
    });
}

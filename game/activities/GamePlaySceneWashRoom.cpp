#include "game/activities/GamePlaySceneWashRoom.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"

using namespace engine;

namespace {
const ActivityFrame kWashRoom{
    .name = route::kWashRoom,
    .backButton = {80, 570},
    .nextButton = {800, 570},
    .bucket = {250, 590},
    .handStart = {852, 155.5f},   // over the basket
    .startVoice = "sounds/washroom-cleaning/speaking/start.mp3",
    .background = "washRoom/bg.png",
};

const char* const kSelection = "sounds/selection.mp3";
const char* const kInDustbin = "sounds/washroom-cleaning/in-dustbin.mp3";
const char* const kPaintBrush = "sounds/washroom-cleaning/paint-brush.mp3";
// Where the hint hand points for the spray and for the crack brush. The hand is also their drop
// target, so moving one of these points moves the place where the tool has to be brought.
const Vec2 kAtGerms{663, 476.5f};
const Vec2 kAtCrack{199.5f, 140.5f};
} // namespace

GamePlaySceneWashRoom::GamePlaySceneWashRoom() : ActivityScene(kWashRoom) {}

void GamePlaySceneWashRoom::buildProps() {
    // Slot 0 is the cleaner, 1 the spray bottle and 2 the brush, which serves twice: to open the
    // crack's close-up and to paint the patch.
    addToolBar("washRoom/button/", {{79.5f, 475}, {81, 329.5f}, {79.5f, 190}}, {kSlot[0], kSlot[1], kSlot[2]});
    // The dining hall's dirt art, as the game ships it.
    dirtSpots = {addSprite("diningClean/dirt/1.png", {367.5f, 154}, 3), addSprite("diningClean/dirt/2.png", {381, 109}, 3),
                 addSprite("diningClean/dirt/3.png", {345, 46}, 3)};
    floorStain = addSprite("washRoom/floorCrack.png", {192, 76}, 3);
    flourStain = addSprite("washRoom/besanDirt.png", {667.5f, 431.5f}, 3);
    insect1 = addSprite("washRoom/bug/0.png", {714, 427}, 3);
    insect2 = addSprite("washRoom/bug/0.png", {654, 386.5f}, 3);
    wiper = addSprite("washRoom/wiper.png", kWiperHome, 3);
    magnifier = addSprite("washRoom/magnifier.png", kMagnifierHome, 3);
    brokenGlass = addSprite("washRoom/glass.png", {519, 116.5f}, 3);
    // The basket is drawn in two layers, its back at z 3 and its front at z 5. The thrown-in
    // magnifier and glass are separate sprites between them, hidden until their stage is done, so
    // they appear to lie inside.
    basketBack = addSprite("washRoom/basket1.png", {858, 68.5f}, 3);
    magnifierInBasket = addSprite("washRoom/magnifier.png", {847.5f, 31}, 3);
    glassInBasket = addSprite("washRoom/glass.png", {853.5f, 32.5f}, 3);
    basketFront = addSprite("washRoom/basket2.png", {849, 38.5f}, 5);
    magnifierInBasket->setVisible(false);
    glassInBasket->setVisible(false);

    closeUp.build(*this, {
        .filledCrack = "washRoom/floor/crack2.png",
        .closed =
            [this] {
                stopAllEffect();
                // The cement patch takes the place of the crack in floorStain. The paint stage
                // rubs this patch, so the close-up has to close before it.
                replaceSprite(floorStain, "washRoom/cementOnCrack.png", {192, 76}, 3);
            },
    });

    // Walking on for ever, invisible too once sprayed away.
    struct Walk {
        Sprite* insect;
        float dx, out, restOut, back, restBack;
    };
    // Each walk goes dx to the left and the same dx back, so repeating it for ever causes no
    // drift. The first insect covers 70 points and needs 9 + 15 + 10 + 15 = 49 s a round, the
    // second 40 points in 30 s, which keeps them out of step.
    for (const Walk& w : {Walk{insect1, 70, 9, 15, 10, 15}, Walk{insect2, 40, 5, 10, 5, 10}}) {
        playAnimation(w.insect, 14, "washRoom/bug/", 0.351f, -1, false);
        w.insect->runAction(act::repeatForever(act::sequence(
            {act::moveBy(w.out, {-w.dx, 0}), act::delay(w.restOut), act::moveBy(w.back, {w.dx, 0}), act::delay(w.restBack)})));
    }
}

// Builds the released callback for a slot tool; the arguments are captured by value because the
// callback outlives this call. The pulse goes on the sprite restoreSlot returns, since the tool
// that was dragged no longer fills the slot. Only the spray asks for the hand to be hidden; the
// brush leaves it pointing at the work.
std::function<void()> GamePlaySceneWashRoom::slotBack(int i, bool hidesHand) {
    return [this, i, hidesHand] {
        if (hidesHand) hand->setVisible(false);
        pulse(restoreSlot(i, 4));
    };
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneWashRoom::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "washRoom/bg.png", "washRoom/button/back.png", "washRoom/button/0.png", "washRoom/button/1.png",
            "washRoom/button/2.png", "diningClean/dirt/1.png", "diningClean/dirt/2.png",
            "diningClean/dirt/3.png", "washRoom/floorCrack.png", "washRoom/besanDirt.png",
            "washRoom/bug/0.png", "washRoom/wiper.png", "washRoom/magnifier.png", "washRoom/glass.png",
            "washRoom/basket1.png", "washRoom/basket2.png", "washRoom/floor/bg.png",
            "washRoom/floor/floor.png", "washRoom/floor/crack2.png", "washRoom/floor/crack1.png",
            "washRoom/floor/table.png", "washRoom/floor/cementBox.png", "washRoom/floor/balti.png",
            "washRoom/floor/bowl.png", "washRoom/floor/cement.png", "washRoom/floor/krandi2.png",
            "washRoom/bug/1.png", "washRoom/bug/2.png", "washRoom/bug/3.png", "washRoom/bug/4.png",
            "washRoom/bug/5.png", "washRoom/bug/6.png", "washRoom/bug/7.png", "washRoom/bug/8.png",
            "washRoom/bug/9.png", "washRoom/bug/10.png", "washRoom/bug/11.png", "washRoom/bug/12.png",
            "washRoom/bug/13.png"}}),
        .inPlay = join({{"washRoom/cleaner.png", "washRoom/cleanerWithGlass.png", "washRoom/tiltBottle.png",
             "particles/drop.png", "washRoom/brush.png"},
            kCementCloseUp, {"washRoom/cementOnCrack.png", "particles/dust.png"}, kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlaySceneWashRoom::stages() {
    std::vector<Stage> list{magnifierDrop(), cleaner(), dustbin(), spray(), crackBrush()};
    for (Stage& s : closeUp.stages()) list.push_back(std::move(s));
    list.push_back(paint());
    list.push_back(wipe());
    return list;
}

// made after the stages
Stage GamePlaySceneWashRoom::magnifierDrop() {
    return {
        .name = "magnifier",
        .pulse = {node(magnifier)},
        .gate = Gate::Drop,
        .target = node(magnifier),
        .onto = [this] { return hand; },   // the hand (made after the stages) waits over the basket
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/washroom-cleaning/speaking/move-in-dustbin.mp3", false);
                magnifier->settleActionByTag(kPulseTag);
                hand->setVisible(true);
            },
        .released =
            [this] {
                hand->setVisible(false);
                magnifier->setPosition(kMagnifierHome);
                pulse(magnifier);
            },
        .hit =
            [this] {
                playEffect(kInDustbin, false);
                hand->setVisible(false);
                magnifier->setVisible(false);
                magnifierInBasket->setVisible(true);
                stageDone();
            },
    };
}

Stage GamePlaySceneWashRoom::cleaner() {
    return {
        .name = "cleaner",
        .pulse = {slot(0)},
        .gate = Gate::Drop,
        .target = slot(0),
        .onto = node(brokenGlass),
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/washroom-cleaning/speaking/pick-broken-pieces.mp3", false);
                pulse(brokenGlass);
                replaceSlot(0, "washRoom/cleaner.png", kSlot[0], 4);
            },
        .released = slotBack(0, false),
        .hit =
            [this] {
                playEffect("sounds/washroom-cleaning/brush with picker.mp3", false);
                changeTexture(toolSlots[0], "washRoom/cleanerWithGlass.png");
                brokenGlass->setVisible(false);
            },
    };
}

Stage GamePlaySceneWashRoom::dustbin() {
    return {
        .name = "dustbin",
        .pulse = {slot(0)},
        .target = slot(0),
        .hit =
            [this] {
                playEffect(kSelection, false);
                toolSlots[0]->stopAllActions();
                toolSlots[0]->setAnchorPoint({0.5f, 0});   // tips over the basket from its foot
            },
        // 1.45 s: over the basket, tipped in and back.
        .steps =
            [this] {
                Sprite* loaded = toolSlots[0];
                return act::sequence({
                    during(loaded, act::moveTo(0.5f, {823, 72})),
                    act::delay(0.1f),
                    during(loaded, act::rotateBy(0.25f, 25)),
                    act::delay(0.1f),
                    then([this] {
                        playEffect(kInDustbin, false);
                        glassInBasket->setVisible(true);
                        changeTexture(toolSlots[0], "washRoom/cleaner.png");
                    }),
                    during(loaded, act::rotateBy(0.25f, -25)),
                    act::delay(0.25f),
                    then([this] {
                        restoreSlot(0, 3);
                        stageDone();
                    }),
                });
            },
    };
}

Stage GamePlaySceneWashRoom::spray() {
    return {
        .name = "spray",
        .pulse = {slot(1)},
        .gate = Gate::Drop,
        .target = slot(1),
        .onto = [this] { return hand; },   // the hand (made after the stages) points at the germs
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/washroom-cleaning/speaking/dirty-gerems-spray.mp3", false);
                showHand(kAtGerms);
                replaceSlot(1, "washRoom/tiltBottle.png", kSlot[1], 3);
            },
        .released = slotBack(1, true),
        .hit =
            [this] {
                playEffect(kSelection, false);
                Sprite* bottle = toolSlots[1];
                bottle->setPosition(777, 464.5f);
                hand->setVisible(false);
                sprayDrops = ParticleSystem::create("particles/drops.plist");
                sprayDrops->setPosition(10, bottle->getContentSize().height - 10);
                bottle->addChild(sprayDrops, 5);
                playEffect("sounds/washroom-cleaning/spray-bottle.mp3", true);
                shakeNode(bottle, 0, 7, 0.25f);
                bottle->runAction(act::moveTo(8, {617, 464.5f}));
                for (Sprite* s : {flourStain, insect1, insect2}) s->runAction(act::fadeTo(9, 0));
            },
        // 10.5 s: the insects wriggle after 4 s, the bottle goes back to its slot.
        .steps =
            [this] {
                return act::sequence({
                    act::delay(4),
                    then([this] {
                        for (Sprite* s : {insect1, insect2}) shakeNode(s, 3, 4, 0.015f);
                    }),
                    act::delay(6.5f),
                    then([this] {
                        stopAllEffect();
                        stageDone();
                        restoreSlot(1, 3);
                        sprayDrops = nullptr;   // gone with the bottle
                    }),
                });
            },
    };
}

Stage GamePlaySceneWashRoom::crackBrush() {
    return {
        .name = "crackBrush",
        .pulse = {slot(2)},
        .gate = Gate::Drop,
        .target = slot(2),
        .onto = [this] { return hand; },   // the hand (made after the stages) points at the crack
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                showHand(kAtCrack);
                replaceSlot(2, "washRoom/brush.png", kSlot[2], 3);
            },
        .released = slotBack(2, false),
        .hit =
            [this] {
                hand->setVisible(false);
                restoreSlot(2, 2);
            },
        .steps = [this] { return closeUp.openSteps(); },
    };
}

// The patch fades only while the brush is on it: 226 rubbing moves from opaque.
Stage GamePlaySceneWashRoom::paint() {
    return {
        .name = "paint",
        .pulse = {slot(2)},
        .gate = Gate::Rub,
        .target = slot(2),
        .rub = {.targets = {[this] { return static_cast<Node*>(floorStain); }},
                .every = 30,
                .sound = kPaintBrush,
                .countAll = false},
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/washroom-cleaning/speaking/colour-it.mp3", false);
                hand->setVisible(true);
                replaceSlot(2, "washRoom/brush.png", kSlot[2], 4);
            },
        .released = slotBack(2, false),
        .hit =
            [this] {
                moveCount = 0;
                stopAllEffect();
                floorStain->setOpacity(0);
                stageDone();
                restoreSlot(2, 4);
            },
    };
}

Stage GamePlaySceneWashRoom::wipe() {
    return {
        .name = "wiper",
        .voice = "sounds/washroom-cleaning/speaking/tiles-fine.mp3",
        .pulse = {node(wiper)},
        .target = node(wiper),
        .hit =
            [this] {
                playEffect(kSelection, false);
                wiper->stopAllActions();
                wiper->setPosition(381, 290.5f);
                for (Sprite* s : dirtSpots) s->runAction(act::fadeTo(5, 0));
                if (wiperParticles) wiperParticles->removeFromParentAndCleanup(true);
                wiperParticles = ParticleSystem::create("particles/spiderRubingPartical.plist");
                wiperParticles->setPosition(wiper->getContentSize().width / 2, -10);
                wiper->addChild(wiperParticles, -1);
                wiperParticles->stopSystem();
            },
        // 5.5 s: four strokes over the dirt, home, then the last voice and the popup.
        .steps =
            [this] {
                const Vec2 up{381, 290.5f}, down{360, 148};
                return act::sequence({
                    during(wiper, act::moveTo(0.5f, down)),
                    then([this] { wiperParticles->resetSystem(); }),
                    during(wiper, act::sequence({act::moveTo(0.5f, up), act::moveTo(0.5f, down), act::moveTo(0.5f, up),
                                                 act::moveTo(0.5f, down), act::moveTo(0.5f, up), act::moveTo(0.5f, down),
                                                 act::moveTo(0.5f, up), act::moveTo(0.5f, kWiperHome)})),
                    then([this] {
                        wiperParticles->stopSystem();
                        stageDone();
                    }),
                    act::delay(1),
                    then([this] { playEffect("sounds/washroom-cleaning/speaking/at-last.mp3", false); }),
                });
            },
    };
}

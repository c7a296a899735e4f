#include "game/activities/GamePlaySceneDiningClean.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"

using namespace engine;

namespace {
const ActivityFrame kDiningHall{
    .name = route::kDiningHall,
    .backButton = {80, 590},
    .nextButton = {780, 590},
    .bucket = {270, 590},
    .handStart = {161, 121},   // by the dirt
    .startVoice = "sounds/dining-cleaning/speaking/start.mp3",
    .background = "diningClean/bg.png",
};

const char* const kSelection = "sounds/selection.mp3";
const char* const kPaintBrush = "sounds/dining-cleaning/paint-brush.mp3";
const char* const kHammerSounds = "sounds/dining-cleaning/Hammer Sounds.mp3";
const char* const kBrushButtonImage = "diningClean/Painting/brush_button.png";
const Vec2 kAtSpiders{640.5f, 449.5f};
const Vec2 kAtCrack{375, 259};
// Serves two stages: the hand points here while the wall brush is held, and stays for the picture,
// whose centre lies about 21 points above that of the stain.
const Vec2 kAtPicture{519, 469};

struct Guest {
    const char* body;
    Vec2 at;
    const char* eyeWhite;
    Vec2 eyeWhiteAt;
    const char* lens;
    Vec2 lensAt;
    const char* lips;
    Vec2 lipsAt;
    const char* eyeClosed;
    Vec2 eyeClosedAt;
    float closedFor;
};
const Guest kBoy{"roomOutsideClean/boy/boy.png", {184.5f, 280}, "roomOutsideClean/boy/eyeWhite.png", {106.5f, 482},
                 "roomOutsideClean/boy/lenz.png", {106.5f, 481.9f}, "roomOutsideClean/boy/lips/0.png", {105.5f, 448},
                 "eyeBlinks/room out side/eye-close-boy.png", {107.5f, 484.5f}, 0.3f};
const Guest kGirl{"roomOutsideClean/girl/girl.png", {367.5f, 299.5f}, "roomOutsideClean/girl/whitePart.png", {110, 415},
                  "roomOutsideClean/girl/lenz.png", {109, 411}, "roomOutsideClean/girl/lips/0.png", {110, 372},
                  "eyeBlinks/room out side/eye-close-girl.png", {108.7f, 415.3f}, 0.5f};
// Stops every action of the nodes (a released tool's pulses).
std::function<void()> stopAll(std::vector<Sprite*> nodes) {
    return [nodes] {
        for (Sprite* n : nodes) n->stopAllActions();
    };
}
} // namespace

GamePlaySceneDiningClean::GamePlaySceneDiningClean() : ActivityScene(kDiningHall) {}

// Many props share z 3, so the order of creation decides what covers what: the close-up is created
// after the room and guests in order to lie over them.
void GamePlaySceneDiningClean::buildProps() {
    wallStain = addSprite("diningClean/wall paint/paint.png", {532.5f, 410.5f}, 3);
    wallPicture = addSprite("diningClean/Painting-1.png", {529.5f, 431.5f}, 3);
    addToolBar("diningClean/Button/", {{883.5f, 536.5f}, {886.5f, 401.5f}, {886.5f, 277}, {880.5f, 161.5f}},
               {kSlot[0], kSlot[1], kSlot[2], kSlot[3]});
    Sprite* light = addSprite("diningClean/light.png", {507, 548.5f}, 3);
    // Turns 5 degrees one way and 5 back, 2 s a cycle; the two turns cancel out, so the light does
    // not drift however long it swings.
    light->runAction(act::repeatForever(act::sequence({act::rotateBy(1, 5), act::rotateBy(1, -5)})));

    // Each guest: eye white and lens behind the body, lips and the blinking lid on it.
    auto guest = [this](const Guest& g, Sprite*& lens) {
        Sprite* body = addSprite(g.body, g.at, 3);
        addSprite(g.eyeWhite, g.eyeWhiteAt, -3, body);
        // lens is a reference to the member passed in, so this line is what sets boyLens or
        // girlLens.
        lens = addSprite(g.lens, g.lensAt, -3, body);
        addSprite(g.lips, g.lipsAt, 3, body);
        addEyeBlink(body, g.eyeClosed, g.eyeClosedAt, g.closedFor);
        addEyeLens(lens);
        return body;
    };
    boy = guest(kBoy, boyLens);
    girl = guest(kGirl, girlLens);
    // The rest positions can be read once guest() has set the lenses. They are in the space of the
    // guest's body, not of the scene.
    boyLensHome = boyLens->getPosition();
    girlLensHome = girlLens->getPosition();

    chair = addSprite("diningClean/Chair/chair.png", {237, 118}, 3);
    chairCrack = addSprite("diningClean/Chair/crack.png", {372, 167.5f}, 3);
    // Assigned as a whole, so the vector holds exactly these three; the sponge stage indexes 0 to
    // 2.
    dirtSpots = {addSprite("diningClean/dirt/1.png", {112.5f, 29.5f}, 3), addSprite("diningClean/dirt/2.png", {266, 65.5f}, 3),
                 addSprite("diningClean/dirt/3.png", {72, 103}, 3)};
    closeUpBack = addSprite("diningClean/Painting/bg.png", {480, 320}, 3);
    spider1 = addSprite("diningClean/spider1.png", {633, 406}, 3);
    spider2 = addSprite("diningClean/spider2.png", {643.5f, 121}, 3);
    // Colour under grey under frame: rubbing the grey away shows the colour.
    colourPicture = addSprite("diningClean/Painting/colorPainting.png", {481.5f, 425.5f}, 3);
    greyPicture = addSprite("diningClean/Painting/blackWhite.png", {481.5f, 425.5f}, 3);
    pictureFrame = addSprite("diningClean/Painting/frame.png", {481.5f, 425.5f}, 3);
    palette = addSprite("diningClean/Painting/button.png", {282, 116.5f}, 3);
    brushButton = addSprite(kBrushButtonImage, kBrushButton, 3);
    // Scale 0 keeps the close-up out of sight until the picture is tapped. closeUpTo names the
    // same six sprites, so a new close-up prop belongs in both lists.
    for (Sprite* s : {closeUpBack, colourPicture, greyPicture, pictureFrame, palette, brushButton}) s->setScale(0);
}

// Opens the close-up with 1 and shuts it with 0. The picture stage waits the same 0.25 s before
// the colouring starts, so the two durations should change together.
void GamePlaySceneDiningClean::closeUpTo(float scale) {
    scaleSet({closeUpBack, greyPicture, pictureFrame, palette, brushButton, colourPicture}, scale, 0.25f);
}

// Returns the handler instead of running it. The extra step is moved into the closure and comes
// last, after the button is back; an empty function tests false and is skipped.
std::function<void()> GamePlaySceneDiningClean::slotBack(int i, std::function<void()> also) {
    return [this, i, also = std::move(also)] {
        stopAllEffect();
        hand->setVisible(false);
        pulse(restoreSlot(i, 2));
        if (also) also();
    };
}

// Up 30 degrees, down with a bounce, twice: 1.5 s.
IntervalAction* GamePlaySceneDiningClean::twoStrikes() {
    // Each call builds a new action, so the two strikes do not share one object. A strike takes
    // 0.5 + 0.25 = 0.75 s and turns +30 then -30 degrees, leaving the hammer at the angle it began
    // with.
    auto strike = [] { return act::sequence({act::rotateBy(0.5f, 30), act::ease(Ease::BounceInOut, act::rotateBy(0.25f, -30))}); };
    return act::sequence({strike(), strike()});
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneDiningClean::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "diningClean/bg.png", "diningClean/wall paint/paint.png", "diningClean/Painting-1.png",
            "diningClean/Button/back.png", "diningClean/Button/0.png", "diningClean/Button/1.png",
            "diningClean/Button/2.png", "diningClean/Button/3.png", "diningClean/light.png",
            "roomOutsideClean/boy/boy.png", "roomOutsideClean/boy/eyeWhite.png",
            "roomOutsideClean/boy/lenz.png", "roomOutsideClean/boy/lips/0.png",
            "eyeBlinks/room out side/eye-close-boy.png", "roomOutsideClean/girl/girl.png",
            "roomOutsideClean/girl/whitePart.png", "roomOutsideClean/girl/lenz.png",
            "roomOutsideClean/girl/lips/0.png", "eyeBlinks/room out side/eye-close-girl.png",
            "diningClean/Chair/chair.png", "diningClean/Chair/crack.png", "diningClean/dirt/1.png",
            "diningClean/dirt/2.png", "diningClean/dirt/3.png", "diningClean/Painting/bg.png",
            "diningClean/spider1.png", "diningClean/spider2.png", "diningClean/Painting/colorPainting.png",
            "diningClean/Painting/blackWhite.png", "diningClean/Painting/frame.png",
            "diningClean/Painting/button.png", "diningClean/Painting/brush_button.png"}}),
        .inPlay = join({{"diningClean/sponge.png", "diningClean/cleaner.png", "diningClean/hammer.png",
             "diningClean/wall paint/brush.png", "diningClean/Painting/brush.png", "diningClean/Painting-2.png"},
            kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlaySceneDiningClean::stages() {
    return {sponge(), spiders(), hammer(), strikes(), wall(), picture(), colouring()};
}

Stage GamePlaySceneDiningClean::sponge() {
    return {
        .name = "sponge",
        .pulse = {slot(0)},
        .gate = Gate::Rub,
        .target = slot(0),
        .rub = {.targets = {node(dirtSpots[0]), node(dirtSpots[1]), node(dirtSpots[2])},
                .sound = "sounds/dining-cleaning/rub-table.mp3"},
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/dining-cleaning/speaking/clean-table.mp3", false);
                hand->setVisible(true);
                replaceSlot(0, "diningClean/sponge.png", kSlot[0], 4);
            },
        .released = slotBack(0, stopAll(dirtSpots)),
        .hit =
            [this] {
                hand->setVisible(false);
                stopAllEffect();
                moveCount = 0;
                for (Sprite* s : dirtSpots) s->setOpacity(0);
                stageDone();
                restoreSlot(0, 2);
            },
    };
}

// The counter goes on from the sponge's moves.
Stage GamePlaySceneDiningClean::spiders() {
    return {
        .name = "spiders",
        .pulse = {slot(1)},
        .gate = Gate::Rub,
        .target = slot(1),
        .rub = {.targets = {node(spider1), node(spider2)}, .sound = "sounds/dining-cleaning/cleaner-sound.mp3"},
        .staysHeld = true,
        .picked =
            [this] {
                showHand(kAtSpiders);
                playEffect(kSelection, false);
                playEffect("sounds/dining-cleaning/speaking/spiders.mp3", false);
                replaceSlot(1, "diningClean/cleaner.png", kSlot[1], 4);
            },
        .released = slotBack(1, stopAll({spider1, spider2})),
        .hit =
            [this] {
                hand->setVisible(false);
                stopAllEffect();
                spider1->setOpacity(0);
                spider2->setOpacity(0);
                stageDone();
                restoreSlot(1, 2);
            },
    };
}

Stage GamePlaySceneDiningClean::hammer() {
    return {
        .name = "hammer",
        .pulse = {slot(2)},
        .gate = Gate::Drop,
        .target = slot(2),
        .onto = node(chairCrack),
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                showHand(kAtCrack);
                playEffect("sounds/dining-cleaning/speaking/hammer.mp3", false);
                replaceSlot(2, "diningClean/hammer.png", kSlot[2], 4);
            },
        .released = slotBack(2),
        .hit =
            [this] {
                hand->setVisible(false);
                playEffect(kHammerSounds, false);
                Sprite* h = toolSlots[2];
                h->setPosition(488.5f, 147);
                h->setAnchorPoint({1, 0});   // swings from its foot at the chair
                h->stopAllActions();
            },
        // 2 s: two strikes; the crack stays until the hammer is tapped.
        .steps =
            [this] {
                return act::sequence({act::delay(0.5f), during(toolSlots[2], twoStrikes()), then([this] { stageDone(); })});
            },
    };
}

Stage GamePlaySceneDiningClean::strikes() {
    return {
        .name = "hammerHit",
        .pulse = {slot(2)},
        .target = slot(2),
        .hit =
            [this] {
                playEffect(kSelection, false);
                chairCrack->runAction(act::fadeTo(2, 0));
                toolSlots[2]->stopAllActions();
                playEffect(kHammerSounds, false);
            },
        // 1.75 s, then the hammer is back in its slot.
        .steps =
            [this] {
                return act::sequence({
                    act::delay(0.25f),
                    during(toolSlots[2], twoStrikes()),
                    then([this] {
                        stageDone();
                        restoreSlot(2, 2);
                    }),
                });
            },
    };
}

Stage GamePlaySceneDiningClean::wall() {
    const NodeRef brush = [this]() -> Node* { return brushButton; };
    return {
        .name = "wall",
        .pulse = {slot(3)},
        .gate = Gate::Rub,
        .target = slot(3),
        .rub = {.targets = {node(wallStain)}, .sound = kPaintBrush},
        .staysHeld = true,
        .picked =
            [this] {
                showHand(kAtPicture);
                playEffect(kSelection, false);
                playEffect("sounds/dining-cleaning/speaking/colour-wall.mp3", false);
                replaceSlot(3, "diningClean/wall paint/brush.png", kSlot[3], 4);
            },
        .released = slotBack(3),
        .hit =
            [this] {
                hand->setVisible(false);
                moveCount = 0;
                stopAllEffect();
                wallStain->setOpacity(0);
                stageDone();
                restoreSlot(3, 2);
                hand->setVisible(true);   // by the picture, the next thing to tap
            },
    };
}

Stage GamePlaySceneDiningClean::picture() {
    return {
        .name = "picture",
        .target = node(wallPicture),
        .hit =
            [this] {
                hand->setVisible(false);
                playEffect(kSelection, false);
                wallPicture->stopAllActions();
                closeUpTo(1);
            },
        .steps = [] { return act::delay(0.25f); },
    };
}

Stage GamePlaySceneDiningClean::colouring() {
    const NodeRef brush = [this]() -> Node* { return brushButton; };
    return {
        .name = "colouring",
        .pulse = {brush},
        .gate = Gate::Rub,
        .target = brush,
        .rub = {.targets = {node(greyPicture)}, .sound = kPaintBrush},
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/dining-cleaning/speaking/colours.mp3", false);
                replaceSprite(brushButton, "diningClean/Painting/brush.png", kBrushButton, 4);
                hand->setVisible(true);
                hand->setLocalZOrder(8);   // over the close-up
            },
        .moved =
            [this](Vec2) {
                if (!meets(brushButton, greyPicture)) return;
                greyPicture->stopAllActions();
                pictureFrame->stopAllActions();
            },
        .released =
            [this] {
                stopAllEffect();
                hand->setVisible(false);
                pulse(replaceSprite(brushButton, kBrushButtonImage, kBrushButton, 4));
            },
        .hit =
            [this] {
                stopAllEffect();
                greyPicture->setOpacity(0);
                stageDone();
                replaceSprite(brushButton, kBrushButtonImage, kBrushButton, 4);
            },
        // 1 s, then the picture on the wall is in colour and the popup follows.
        .steps =
            [this] {
                return act::sequence({
                    act::delay(1),
                    then([this] {
                        playEffect("sounds/dining-cleaning/speaking/at-last.mp3", false);
                        changeTexture(wallPicture, "diningClean/Painting-2.png");
                        closeUpTo(0);
                    }),
                });
            },
    };
}

#include "game/activities/GamePlaySceneSwimmingPool.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"

using namespace engine;

namespace {
const ActivityFrame kSwimmingPool{
    .name = route::kSwimmingPool,
    .backButton = {80, 570},
    .nextButton = {800, 570},
    .bucket = {320, 590},
    .handStart = {160, 120},   // by the broken wall
    .startVoice = "sounds/pool-cleaning/speaking/start.mp3",
    .background = "swinmingPool/bg.png",
};

const char* const kSelection = "sounds/selection.mp3";
const char* const kHammerSound = "sounds/pool-cleaning/Hammer Sounds.mp3";
const char* const kNail = "sounds/pool-cleaning/nail.mp3";
const char* const kWaterClean = "sounds/pool-cleaning/water-clean.mp3";
const char* const kHammerImage = "swinmingPool/chair/hammer.png";

// Resting places in the water. The girl is built at {612, 800}, so she drops about 461 points to
// get here; the boy is built at {1062, 178} and slides 300 to the left. Their later jumps start
// and end on these same points.
const Vec2 kGirlInPool{613, 338.5f};
const Vec2 kBoyInPool{762, 178};
// Where each throw lands; the second lands half a point off the still ball shown there.
const Vec2 kThrowTo[3] = {{646.5f, 83.5f}, {603.5f, 83.5f}, {580, 83.5f}};
const Vec2 kCaughtAt[3] = {{646.5f, 83.5f}, {603, 83.5f}, {580, 83.5f}};
// Indexed by the throw number, for the first two throws. throwBall takes its other branch for the
// third, since index 2 would read past the end.
const char* const kBoyCatches[2] = {"sounds/expressions-sound/boy/0.mp3", "sounds/expressions-sound/boy/1.mp3"};

// Two jumps in place, 0.5 s each.
IntervalAction* jumpsAt(Vec2 p, float height) {
    // The goal is the guest's own resting place, so a jump ends exactly on p and repeated jumps
    // never add up to a drift.
    return act::sequence({act::jumpTo(0.5f, p, height, 1), act::jumpTo(0.5f, p, height, 1)});
}

// Three strikes, 0.85 s each.
IntervalAction* strikes() {
    // The second turn undoes the first, 25 and then -25 degrees, so the hammer is back at its
    // starting angle after each strike. Three strikes take 2.55 s, the figure the hammer stages
    // count with.
    return act::repeat(act::sequence({act::rotateBy(0.5f, 25), act::rotateBy(0.35f, -25)}), 3);
}
} // namespace

// Rest positions of the tools, top to bottom: 0 fills the pool, 1 is the sponge, 2 the wall tool,
// 3 the sunshade and 4 the deck chair. The tool bar is built from the same values that the sponge
// and the wall tool use, so a tool put back lands where it started.
const Vec2 GamePlaySceneSwimmingPool::kSlotHome[5] = {
    {906, 550}, {901.5f, 439}, {904.5f, 329.5f}, {901.5f, 223}, {903, 112}};
const Vec2 GamePlaySceneSwimmingPool::kBallHome{489, 247};

GamePlaySceneSwimmingPool::GamePlaySceneSwimmingPool() : ActivityScene(kSwimmingPool) {}

void GamePlaySceneSwimmingPool::buildUnderBackground() {
    addSprite("swinmingPool/floor.png", {478.5f, 139});
    poolWater = addSprite("swinmingPool/water.png", {646.5f, 163});
    // The pool starts empty: fill grows the water from this 0 to full size in 3 s.
    poolWater->setScale(0);
}

void GamePlaySceneSwimmingPool::buildProps() {
    addToolBar("swinmingPool/Button/", {{907.5f, 548.5f}, {901.5f, 437.5f}, {904.5f, 328}, {906, 220}, {906, 110.5f}},
               {kSlotHome[0], kSlotHome[1], kSlotHome[2], kSlotHome[3], kSlotHome[4]});

    // Out of sight until the pool is full.
    girl = addSprite("swinmingPool/swiing/girl-2.png", {612, 800}, 1);
    boy = addSprite("swinmingPool/boy 2.png", {1062, 178}, 1);
    addEyeBlink(boy, "eyeBlinks/swiming pool/eye-close-boy.png", {67, 297}, 0.3f);
    addEyeBlink(girl, "eyeBlinks/swiming pool/eye-close-girl.png", {75.3f, 237.3f}, 0.5f);

    ball = addSprite("swinmingPool/swiing/Ball/ball-1.png", kBallHome, 1);
    ball->setVisible(false);
    // The ball already turns while it is hidden, so poolFull needs only to show it. The tap of the
    // first throw ends this spin.
    spin(ball);
    // Pushed in throw order, because throwBall uses its n as the index here: throw 0 shows the
    // ball at {646.5, 83.5}.
    for (const Vec2& p : kCaughtAt) {
        caughtBalls.push_back(addSprite("swinmingPool/swiing/Ball/ball.png", p, 1));
        caughtBalls.back()->setVisible(false);
    }
    tube = addSprite("swinmingPool/tube.png", {757, 147.5f}, 1);
    tube->setVisible(false);
    brokenWall = addSprite("swinmingPool/wall/floor.png", {159, 82}, 1);
    spilledWater = addSprite("swinmingPool/extraWater.png", {264, 91}, 1);
    spilledWater->setScale(0);
    pipe = addSprite("swinmingPool/pipe.png", {282, 65.5f}, 1);
    pipe->setVisible(false);

    // The callbacks tie the wall's close-up to this scene. The broken wall disappears while the
    // cement is being spread, when the close-up is in front, and the stage is reported done once
    // the close-up has closed.
    wall.build(*this, {
        .floor = "swinmingPool/wall/floor2.png",
        .crack = "swinmingPool/wall/floor.png",
        .pourSound = "sounds/pool-cleaning/pouring-liquid.mp3",
        .mixSound = "sounds/dining-cleaning/rub-table.mp3",
        .mixLoops = true,
        .spreadSound = "sounds/dining-cleaning/rub-table.mp3",
        .cementShowsAtOpen = true,
        .cueWhenPoured = true,
        .spreading = [this] { brokenWall->setVisible(false); },
        .closed = [this] { stageDone(); },
    });
    // These can be taken only after build has made them. The sunshade and the chair open and close
    // the same two sprites with their own props, so nothing may remove them when the wall is
    // finished.
    closeUpBack = wall.closeUpBack;
    table = wall.table;

    brokenUmbrella = addSprite("swinmingPool/swiing/unambrela/break.png", {460.5f, 343}, 5);
    umbrellaButtonPlate = addSprite("swinmingPool/chair/back.png", {480, 106}, 5);
    umbrellaHammerButton = addSprite("swinmingPool/chair/hammerBtn.png", {480, 106}, 5);
    brokenChair = addSprite("swinmingPool/chair/breakChair.png", {405, 341.5f}, 5);
    glueButtonPlate = addSprite("swinmingPool/chair/back.png", {453, 53.5f}, 5);
    glueButton = addSprite("swinmingPool/swiing/chair/glue button.png", {454, 55}, 5);
    chairButtonPlate = addSprite("swinmingPool/chair/back.png", {609, 52}, 5);
    chairHammerButton = addSprite("swinmingPool/chair/hammerBtn.png", {613, 58}, 5);
    glue = addSprite("swinmingPool/swiing/chair/glue.png", {420, 263.5f}, 5);
    glueTube = addSprite("swinmingPool/swiing/chair/glue-tube.png", {496, 322}, 5);
    // Scale 0 is the closed state of the close-up props. scaleSet brings most of them to 1 and
    // back; the glue and its tube are opened by the glue stage instead.
    for (Sprite* s : {brokenUmbrella, umbrellaButtonPlate, umbrellaHammerButton, brokenChair,
                      glueButtonPlate, glueButton, chairButtonPlate, chairHammerButton, glue, glueTube})
        s->setScale(0);
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlaySceneSwimmingPool::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "swinmingPool/floor.png", "swinmingPool/water.png", "swinmingPool/bg.png",
            "swinmingPool/Button/back.png", "swinmingPool/Button/0.png", "swinmingPool/Button/1.png",
            "swinmingPool/Button/2.png", "swinmingPool/Button/3.png", "swinmingPool/Button/4.png",
            "swinmingPool/swiing/girl-2.png", "swinmingPool/boy 2.png",
            "eyeBlinks/swiming pool/eye-close-boy.png", "eyeBlinks/swiming pool/eye-close-girl.png",
            "swinmingPool/swiing/Ball/ball-1.png", "swinmingPool/swiing/Ball/ball.png",
            "swinmingPool/tube.png", "swinmingPool/wall/floor.png", "swinmingPool/extraWater.png",
            "swinmingPool/pipe.png", "washRoom/floor/bg.png", "swinmingPool/wall/floor2.png",
            "washRoom/floor/table.png", "washRoom/floor/cementBox.png", "washRoom/floor/balti.png",
            "washRoom/floor/bowl.png", "washRoom/floor/cement.png", "washRoom/floor/krandi2.png",
            "swinmingPool/swiing/unambrela/break.png", "swinmingPool/chair/back.png",
            "swinmingPool/chair/hammerBtn.png", "swinmingPool/chair/breakChair.png",
            "swinmingPool/swiing/chair/glue button.png", "swinmingPool/swiing/chair/glue.png",
            "swinmingPool/swiing/chair/glue-tube.png"}}),
        .inPlay = join({{"particles/drop.png", "swinmingPool/sponge.png"}, kCementCloseUp,
            {"swinmingPool/chair/hammer.png", "swinmingPool/swiing/unambrela/umbrella.png",
             "swinmingPool/chair/chair.png"},
            kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlaySceneSwimmingPool::stages() {
    std::vector<Stage> list = {fill(), sponge(), wallTool()};
    // The wall's own stages follow wallTool directly, because its steps open the close-up in which
    // they are played.
    for (Stage& s : wall.stages()) list.push_back(std::move(s));
    // Elements of a braced list are const, so each stage is copied into s first and the copy is
    // then moved into the list.
    for (Stage s : {sunshade(), sunshadeHammer(), chair(), glueing(), chairHammer()}) list.push_back(std::move(s));
    list.push_back(throwBall("ball1", 0));
    list.push_back(throwBall("ball2", 1));
    list.push_back(throwBall("ball3", 2));
    return list;
}

// One full turn in 10 s. Since 360 degrees ends at the angle it began with, the repeat shows no
// jump.
void GamePlaySceneSwimmingPool::spin(Node* n) { n->runAction(act::repeatForever(act::rotateBy(10, 360))); }

// --- water --------------------------------------------------------------------------

// 7 s from the tap to the pool full.
Stage GamePlaySceneSwimmingPool::fill() {
    return {
        .name = "fill",
        .pulse = {slot(0)},
        .target = slot(0),
        .hit =
            [this] {
                playEffect(kSelection, false);
                playEffect("sounds/pool-cleaning/speaking/fill-with-water.mp3", false);
                toolSlots[0]->stopAllActions();
                pipe->setVisible(true);
                pumpParticles = ParticleSystem::create("particles/waterPump.plist");
                // The jet is a child of the pipe, placed in the pipe's own coordinates 60 points
                // in from its right edge and 35 below its top. It therefore leaves with the pipe,
                // and z -5 keeps it behind.
                const Size s = pipe->getContentSize();
                pumpParticles->setPosition(s.width - 60, s.height - 35);
                pipe->addChild(pumpParticles, -5);
                changeTexture(poolWater, "swinmingPool/water.png");
                poolWater->runAction(act::scaleTo(3, 1.0f));
            },
        .steps =
            [this] {
                // Counted from the tap: the looping water sound starts at 0.5 s, the pipe starts
                // to slide out at 4.5 s and poolFull runs at 7 s. The slide takes 3 s, so the pipe
                // is still moving for the first half second of the guests' arrival.
                return act::sequence({
                    act::delay(0.5f),
                    then([this] { playEffect("sounds/pool-cleaning/water-fill.mp3", true); }),
                    act::delay(4),
                    then([this] { pipe->runAction(act::moveTo(3, {-300, pipe->getPositionY()})); }),
                    act::delay(2.5f),
                    then([this] { poolFull(); }),
                });
            },
    };
}

// The girl drops in from above, the boy comes in from the right; both splash about.
void GamePlaySceneSwimmingPool::poolFull() {
    // This ends the looping water sound and has to come first: called any later, it would also cut
    // off the girl's voice and the stage-done cue.
    stopAllEffect();
    spilledWater->runAction(act::scaleTo(1, 1.0f));
    tube->setVisible(true);
    playEffect("sounds/expressions-sound/girl/3.mp3", false);
    girl->runAction(act::ease(Ease::ElasticInOut, act::moveTo(0.5f, kGirlInPool)));
    boy->runAction(act::sequence({
        act::delay(0.5f),
        then([this] { playEffect("sounds/expressions-sound/boy/2.mp3", false); }),
        act::ease(Ease::ElasticInOut, act::moveTo(0.5f, kBoyInPool)),
    }));
    pumpParticles->stopSystem();
    ball->setVisible(true);
    stageDone();
    // A second action on the same sprite, running beside the arrival started above. The boy's
    // arrival takes 0.5 s of waiting and 0.5 s of moving, so a delay of 1 s starts his jumps just
    // as he lands; the girl moves at once and needs 0.5 s. A shorter delay would have two actions
    // setting one position.
    boy->runAction(act::sequence({act::delay(1), jumpsAt(kBoyInPool, 150)}));
    girl->runAction(act::sequence({act::delay(0.5f), jumpsAt(kGirlInPool, 116.67f)}));
}

// The spilled water fades by 1 at each move the sponge meets it, down to 20;
// the meeting move after that ends the step (236 in all).
Stage GamePlaySceneSwimmingPool::sponge() {
    // Shared by released and hit, so the slot gets its button image back whether the wiping was
    // finished or broken off.
    auto buttonBack = [this] { restoreSlot(1, 2); };
    return {
        .name = "sponge",
        .pulse = {slot(1)},
        .gate = Gate::Drop,
        .target = slot(1),
        .dropped = [this](Vec2) { return waterWiped_; },
        .staysHeld = true,
        .picked =
            [this] {
                hand->setVisible(true);
                playEffect(kSelection, false);
                playEffect("sounds/pool-cleaning/speaking/clean-water.mp3", false);
                toolSlots[1]->stopAllActions();
                scaleUpDown(spilledWater, 0.15f, 1.1f, 1.0f);
                // The button image gives way to the sponge itself, so toolSlots[1] now holds the
                // tool being dragged; the other callbacks read the slot afresh for that reason.
                replaceSlot(1, "swinmingPool/sponge.png", kSlotHome[1], 2);
            },
        .moved =
            [this](Vec2) {
                Sprite* s = toolSlots[1];
                s->setLocalZOrder(5);
                // Every move counts here, whether the sponge touches the water or not. With the
                // count starting at 0, the sound comes at moves 40, 80, 120 and so on.
                if (++moveCount % 40 == 0) playEffect(kWaterClean, false);
                if (!meets(s, spilledWater)) return;
                hand->setVisible(false);
                // At 21 the water still fades, to 20; at 20 the flag is set and the opacity stays.
                // The unsigned value thus never gets near wrapping below 0, and hit takes away the
                // faint rest.
                const uint8_t o = spilledWater->getOpacity();
                if (o < 21) waterWiped_ = true;
                else spilledWater->setOpacity(static_cast<uint8_t>(o - 1));
            },
        .released =
            [this, buttonBack] {
                // The water keeps its opacity and the flag its value, so a child who lets go
                // halfway carries on from there with the next lift.
                hand->setVisible(false);
                buttonBack();
                pulse(toolSlots[1]);
            },
        .hit =
            [this, buttonBack] {
                // Silence first, then stageDone, or its cue would be cut off as well.
                stopAllEffect();
                hand->setVisible(false);
                stageDone();
                // The counter belongs to the base scene and other stages may count with it, so it
                // is left at 0.
                moveCount = 0;
                spilledWater->setOpacity(0);
                buttonBack();
            },
    };
}

// The slot's own button image is the tool; the hint hand by the wall is the drop target.
Stage GamePlaySceneSwimmingPool::wallTool() {
    return {
        .name = "wallTool",
        .pulse = {slot(2)},
        .gate = Gate::Drop,
        .target = slot(2),
        .onto = [this] { return hand; },
        .staysHeld = true,
        .picked =
            [this] {
                playEffect(kSelection, false);
                toolSlots[2]->settleAllActions();
                hand->setVisible(true);
            },
        // The hint hand stays up: the wall still waits for the tool.
        .released =
            [this] {
                toolSlots[2]->setPosition(kSlotHome[2]);
                pulse(toolSlots[2]);
            },
        .hit =
            [this] {
                playEffect(kNail, false);
                // A drag begun off the slot still carries the pulse its last lift started.
                toolSlots[2]->stopAllActions();
                hand->setVisible(false);
            },
        // The cement in the bowl shows at once.
        .steps =
            [this] {
                return act::sequence({wall.openSteps(), then([this] { toolSlots[2]->setPosition(kSlotHome[2]); })});
            },
    };
}

// --- sunshade -----------------------------------------------------------------------

Stage GamePlaySceneSwimmingPool::sunshade() {
    return {
        .name = "sunshade",
        .pulse = {slot(3)},
        .target = slot(3),
        .hit =
            [this] {
                playEffect(kSelection, false);
                toolSlots[3]->stopAllActions();
                // The panel and table left closed by the wall come back, this time with the broken
                // sunshade and its button on them.
                scaleSet({closeUpBack, table, brokenUmbrella, umbrellaHammerButton, umbrellaButtonPlate}, 1, 0.25f);
            },
    };
}

// The anchor is the lower right corner, so the strikes swing the hammer about that end and the
// position given is that corner's. The old pointer is simply overwritten: a caller that still has
// a hammer on screen must remove it first. The sound loops until hammering stops it.
Sprite* GamePlaySceneSwimmingPool::newHammer(Vec2 at) {
    hammer = addSprite(kHammerImage, at, 5);
    hammer->setAnchorPoint({1, 0});
    playEffect(kHammerSound, true);
    return hammer;
}

// The strikes with their looping sound, then the nail, the stage-done cue and the mended picture.
IntervalAction* GamePlaySceneSwimmingPool::hammering(Sprite* broken, const char* mended, std::function<void()> andThen) {
    // The hammer member is read while the sequence is being built, so newHammer must have run
    // before; both callers do that in hit and call this from steps. When the strikes end, the loop
    // is silenced before the nail and the cue are played, and andThen comes last, with the mended
    // picture already in place.
    return act::sequence({
        during(hammer, strikes()),
        then([this, broken, mended, andThen = std::move(andThen)] {
            stopAllEffect();
            playEffect(kNail, false);
            stageDone();
            changeTexture(broken, mended);
            andThen();
        }),
    });
}

// 2.55 s of strikes, then the close-up closes 1 s later.
Stage GamePlaySceneSwimmingPool::sunshadeHammer() {
    return {
        .name = "sunshadeHammer",
        .pulse = {[this] { return umbrellaHammerButton; }},
        .target = [this] { return umbrellaHammerButton; },
        .hit =
            [this] {
                playEffect(kSelection, false);
                umbrellaHammerButton->stopAllActions();
                umbrellaHammerButton->removeFromParentAndCleanup(true);
                // The sprite is gone after the removal. The lambdas above read the member each
                // time they are asked, so from here on they return null rather than a dead
                // pointer.
                umbrellaHammerButton = nullptr;
                newHammer({668, 148});
            },
        .steps =
            [this] {
                return act::sequence({
                    hammering(brokenUmbrella, "swinmingPool/swiing/unambrela/umbrella.png",
                              [this] { umbrellaButtonPlate->runAction(act::scaleTo(0.25f, 0)); }),
                    act::delay(1),
                    then([this] { scaleSet({closeUpBack, table, brokenUmbrella, hammer}, 0, 0.25f); }),
                });
            },
    };
}

// --- deck chair ---------------------------------------------------------------------

Stage GamePlaySceneSwimmingPool::chair() {
    return {
        .name = "chair",
        .pulse = {slot(4)},
        .target = slot(4),
        .hit =
            [this] {
                playEffect(kSelection, false);
                toolSlots[4]->stopAllActions();
                // The glue and its tube are left out here, since they appear only when the glue
                // button is tapped.
                scaleSet({closeUpBack, table, brokenChair, chairButtonPlate, chairHammerButton, glueButtonPlate,
                          glueButton},
                         1, 0.25f);
            },
    };
}

// The glue flows for 4 s, the tube slides out in 0.5 s, the hammer button opens.
Stage GamePlaySceneSwimmingPool::glueing() {
    return {
        .name = "glue",
        .pulse = {node(glueButton)},
        .target = node(glueButton),
        .hit =
            [this] {
                playEffect(kSelection, false);
                glueButton->stopAllActions();
                playEffect(kWaterClean, true);
                glueTube->runAction(act::scaleTo(0.15f, 1.0f));
                shakeNode(glueTube, 20, 0, 0.25f);
                // The glue grows over the same 4 s that steps waits before it takes the tube away;
                // change the two together.
                glue->runAction(act::scaleTo(4, 1.0f));
            },
        .steps =
            [this] {
                return act::sequence({
                    act::delay(4),
                    then([this] {
                        stopAllEffect();
                        // The shaking must end before the slide, or both would go on setting the
                        // tube's position. The tube leaves at full size for x 1200, which is why
                        // the closing of the close-up need not shrink it.
                        glueTube->stopAllActions();
                        glueTube->runAction(act::moveTo(0.5f, {1200, glueTube->getPositionY()}));
                    }),
                    act::delay(0.5f),
                    then([this] { stageDone(); }),
                });
            },
    };
}

// 2.55 s of strikes; the close-up closes 1 s later and the ball is ready 0.25 s after that.
Stage GamePlaySceneSwimmingPool::chairHammer() {
    return {
        .name = "chairHammer",
        .pulse = {node(chairHammerButton)},
        .target = node(chairHammerButton),
        .hit =
            [this] {
                playEffect(kSelection, false);
                chairHammerButton->stopAllActions();   // it stays on screen until the close-up closes
                // The sunshade's hammer was only scaled to 0 and is still a child of the scene. It
                // is removed here because newHammer is about to overwrite the one pointer to it.
                if (hammer) hammer->removeFromParentAndCleanup(true);
                newHammer({588, 149.5f});
            },
        .steps =
            [this] {
                // Strikes until 2.55 s, closing from 3.55 s, end at 3.8 s. The last delay equals
                // the 0.25 s of the closing, so the sequence does not end with the close-up still
                // in front of the pool. The hammer slides out in 0.5 s, well inside the 1 s pause.
                return act::sequence({
                    hammering(brokenChair, "swinmingPool/chair/chair.png",
                              [this] { hammer->runAction(act::moveTo(0.5f, {1150, hammer->getPositionY()})); }),
                    act::delay(1),
                    then([this] {
                        scaleSet({closeUpBack, table, brokenChair, hammer, chairButtonPlate, chairHammerButton,
                                  glueButtonPlate, glueButton, glue},
                                 0, 0.25f);
                    }),
                    act::delay(0.25f),
                });
            },
    };
}

// --- ball ---------------------------------------------------------------------------

void GamePlaySceneSwimmingPool::boyJump() {
    // With the delay this takes 1.5 s and runs on the boy alone. It starts when the ball arrives,
    // 1 s after the tap, and so goes on for a second after the steps of a first or second throw
    // have ended.
    boy->runAction(act::sequence({act::delay(0.5f), jumpsAt(kBoyInPool, 150)}));
}

// Throw n (0-2) to the boy; after the first two the ball only pulses, after the last it spins again.
Stage GamePlaySceneSwimmingPool::throwBall(const char* name, int n) {
    Stage s{
        .name = name,
        .target = node(ball),
        .hit =
            [this] {
                playEffect(kSelection, false);
                ball->stopAllActions();   // its pulse, and its spin
            },
    };
    // The first throw opens with a spoken hint and starts its own scaling, on top of the spin the
    // ball still has. By the later throws the tap has stopped that spin, and the usual pulse is
    // enough.
    if (n == 0) {
        s.voice = "sounds/pool-cleaning/speaking/playing-with-ball.mp3";
        s.onOpen = [this] { scaleUpDown(ball, 0.15f, 1.1f, 1.0f); };
    } else {
        s.pulse = {node(ball)};
    }
    // The flying ball is swapped for the still one of this throw, which stays visible, so that
    // after three throws three balls lie in the water.
    auto caught = [this, n] {
        ball->setVisible(false);
        caughtBalls[static_cast<size_t>(n)]->setVisible(true);
    };
    // Both branches fly for 1 s and bring the ball home at 1.5 s. The first two add a cheer from
    // the boy; the last restarts the spin and waits until 2 s for the closing voice, so that it
    // does not talk over the stage-done cue.
    if (n < 2) {
        s.steps = [this, n, caught] {
            return act::sequence({
                during(ball, act::ease(Ease::SineInOut, act::moveTo(1, kThrowTo[n]))),
                then([this, caught] {
                    playEffect("sounds/pool-cleaning/ball-movement.mp3", false);
                    boyJump();
                    caught();
                }),
                act::delay(0.5f),
                then([this, n] {
                    playEffect(kBoyCatches[n], false);
                    stageDone();
                    ball->setVisible(true);
                    ball->setPosition(kBallHome);
                }),
            });
        };
    } else {
        s.steps = [this, n, caught] {
            return act::sequence({
                during(ball, act::ease(Ease::SineInOut, act::moveTo(1, kThrowTo[n]))),
                then([this, caught] {
                    boyJump();
                    playEffect("sounds/pool-cleaning/ball-movement.mp3", false);
                    caught();
                }),
                act::delay(0.5f),
                then([this] {
                    ball->setVisible(true);
                    ball->setPosition(kBallHome);
                    spin(ball);
                    stageDone();
                }),
                act::delay(0.5f),
                then([this] { playEffect("sounds/pool-cleaning/speaking/at-last.mp3", false); }),
            });
        };
    }
    return s;
}

#include "game/activities/GamePlayScenePassport.h"
#include "engine/media/sprite.h"
#include "game/shell/Route.h"

using namespace engine;

namespace {
const ActivityFrame kReception{
    .name = route::kReception,
    .backButton = {80, 60},
    .nextButton = {880, 60},
    .bucket = {420, 60},
    .handStart = {250, 440},
    .startVoice = "sounds/reception/speaking/start.mp3",
    .background = "passport/bg.png",
    .coinsZ = 4,
    .expressionsAtCreation = true,
    .claimsTouches = false,
};

// Lies (3, -12) from kBagCheckerHome, so moving the checker means moving this point as well.
const Vec2 kBagInMachine{280.5f, 349};
// Used both to place the bags and to send them back, in the order bag1, bag2, bag3.
const Vec2 kBagHome[3] = {{399, 293.5f}, {449, 293.5f}, {499, 293.5f}};
const char* const kSelection = "sounds/selection.mp3";
const char* const kOnPassport = "sounds/reception/speaking/on-pasport-touch.mp3";
} // namespace

const Vec2 GamePlayScenePassport::kStampHome{552, 296.5f};
const Vec2 GamePlayScenePassport::kBagCheckerHome{277.5f, 361};

GamePlayScenePassport::GamePlayScenePassport() : ActivityScene(kReception) {}

void GamePlayScenePassport::buildProps() {
    bagChecker = addSprite("passport/machine.png", kBagCheckerHome);
    bag1 = addSprite("passport/bag.png", kBagHome[0]);
    bag2 = addSprite("passport/bag-2.png", kBagHome[1]);
    bag3 = addSprite("passport/bag-3.png", kBagHome[2]);
    // The guests wait to the right of their places: start() slides the boy 400 left in 1 s and the
    // girl 320 left in 2 s.
    boy = addSprite("passport/boy.png", {1027, 319});
    girl = addSprite("passport/girl.png", {1141.5f, 316});
    addSprite("passport/table.png", {480, 191.5f});
    receptionBack = addSprite("passport/back.png", {270, 304});
    boyPassport = addSprite("passport/passport.png", {627, 195});
    girlPassport = addSprite("passport/passport.png", {841.5f, 195});
    passportPanel = addSprite("passport/passportStuff/passportBack.png", {457.5f, 307});
    passportPage = addSprite("passport/passportStuff/passport.png", {559.5f, 340});
    stampButton = addSprite("passport/passportStuff/stumpBtn.png", {72, 412});
    approvedMark = addSprite("passport/passportStuff/approved.png", {571.5f, 179.5f});
    stamp = addSprite("passport/passportStuff/stump.png", kStampHome);
    roomKey = addSprite("passport/key.png", {711, 190});
    roomNumberPopup = addSprite("passport/popup.png", {391, 440});
    // The passports are hidden twice, by opacity and by scale, and start() has to undo both before
    // they show.
    for (Sprite* s : {boyPassport, girlPassport}) s->setOpacity(0);
    for (Sprite* s : {boyPassport, girlPassport, passportPanel, passportPage, stampButton, approvedMark, stamp, roomKey,
                      roomNumberPopup})
        s->setScale(0);

    // Needs boy and girl already assigned, so it follows their addSprite calls.
    addEyeBlink(boy, "eyeBlinks/reseption/eye-close-boy.png", {125, 546.5f}, 0.3f);
    addEyeBlink(girl, "eyeBlinks/reseption/eye-close-girl.png", {132, 495}, 0.5f);
}

// Arrival: the first stage opens as the passports appear.
void GamePlayScenePassport::start() {
    playEffect(frame.startVoice, false);
    boy->runAction(act::ease(Ease::ElasticInOut, act::moveTo(1, {627, 319})));
    girl->runAction(act::ease(Ease::ElasticInOut, act::moveTo(2, {821.5f, 316})));
    // The waits before the passports add up to 3 s, longer than the girl's 2 s slide, so she has
    // arrived before her skew starts. The skews come in pairs of +1 and -1, which leave the guest
    // upright again.
    runOnLayer({
        act::delay(1),
        during(boy, act::sequence({act::skewBy(0.5f, 1, 1), act::skewBy(0.5f, -1, -1)})),
        act::delay(2),
        then([this] {
            for (Sprite* p : {boyPassport, girlPassport}) {
                p->setOpacity(255);
                p->runAction(act::scaleTo(1, 1.0f));
            }
            girl->runAction(act::sequence({act::skewBy(0.5f, 1, 1), act::skewBy(0.5f, -1, -1)}));
            openFirstStages();
        }),
        act::delay(2),
        then([this] {
            // The guests' cycles both last 10 s and take turns: the girl moves from second 1 to 5,
            // the boy from 5 to 9. The third cycle lasts 10 + 4 + 1 = 15 s.
            idleSway(girl, 1, 5);
            idleSway(boy, 5, 1);
            idleSway(receptionBack, 10, 1);
        }),
    });
}

void GamePlayScenePassport::idleSway(Node* node, float before, float after) {
    // One cycle lasts before + 4 + after seconds. It ends at scale 1, so the repeat joins without
    // a jump, and it runs until the node's actions are stopped.
    node->runAction(act::repeatForever(act::sequence({
        act::delay(before),
        act::scaleTo(1, 0.99f), act::scaleTo(1, 1.0f), act::scaleTo(1, 0.99f), act::scaleTo(1, 1.0f),
        act::delay(after),
    })));
}

// What it loads while it is built, and later in play (decoded ahead).
const shell::ScenePictures& GamePlayScenePassport::pictures() {
    using namespace shell::pictures;
    static const shell::ScenePictures lists{
        .built = join({kActivityFrame, {
            "passport/bg.png", "passport/machine.png", "passport/bag.png", "passport/bag-2.png",
            "passport/bag-3.png", "passport/boy.png", "passport/girl.png", "passport/table.png",
            "passport/back.png", "passport/passport.png", "passport/passportStuff/passportBack.png",
            "passport/passportStuff/passport.png", "passport/passportStuff/stumpBtn.png",
            "passport/passportStuff/approved.png", "passport/passportStuff/stump.png", "passport/key.png",
            "passport/popup.png", "eyeBlinks/reseption/eye-close-boy.png",
            "eyeBlinks/reseption/eye-close-girl.png"}}),
        .inPlay = join({{"passport/passportStuff/girlPassport.png"}, kCoinFlight}),
    };
    return lists;
}

std::vector<Stage> GamePlayScenePassport::stages() {
    return {
        passport("boyPassport", boyPassport, nullptr),
        stamping("firstStamp"),
        passport("girlPassport", girlPassport,
                 [this] {
                     changeTexture(passportPage, "passport/passportStuff/girlPassport.png");
                     stamp->setPosition(kStampHome);
                 }),
        stamping("secondStamp"),
        bagCheck("bag1", "sounds/reception/speaking/bags-checking.mp3", bag1, kBagHome[0]),
        bagCheck("bag2", nullptr, bag2, kBagHome[1]),
        bagCheck("bag3", nullptr, bag3, kBagHome[2]),
        keyStage(),
    };
}

Stage GamePlayScenePassport::keyStage() {
    return {
        .name = "key",
        .voice = "sounds/reception/speaking/take-keys.mp3",
        .pulse = {node(roomKey)},   // grows out of nothing into its pulse
        .target = node(roomKey),
        .hit =
            [this] {
                roomKey->stopAllActions();
                playEffect("sounds/reception/speaking/room-no-popup.mp3", false);
                roomNumberPopup->runAction(act::scaleTo(1, 1.0f));
            },
        // 6 s from the tap to the completion popup.
        .steps =
            [this] {
                return act::sequence({
                    act::delay(3),
                    then([this] { roomNumberPopup->runAction(act::scaleTo(1, 0)); }),
                    act::delay(1),
                    then([this] {
                        playEffect("sounds/reception/while-picking-keys.mp3", false);
                        roomKey->runAction(act::moveTo(1, {845, 241}));
                    }),
                    act::delay(2),
                    then([this] { playEffect("sounds/reception/speaking/at-last.mp3", false); }),
                });
            },
    };
}

// Stages 1 and 3: the passport opens on the desk, the stamp button follows.
Stage GamePlayScenePassport::passport(const char* name, Sprite* passport, std::function<void()> turnPage) {
    return {
        .name = name,
        .voice = kOnPassport,
        .pulse = {node(passport)},
        .target = node(passport),
        .hit =
            [this, passport, turnPage] {
                // The boy's passport passes nullptr, and calling an empty std::function throws,
                // hence the test.
                if (turnPage) turnPage();
                playEffect(kSelection, false);
                passport->stopAllActions();
                // The longest of these three tweens takes 0.25 s, the same as the wait in .steps,
                // so the stamp button is full size when its own stage opens.
                passportPanel->runAction(act::scaleTo(0.25f, 1.0f));
                passportPage->runAction(act::scaleTo(0.25f, 1.0f));
                stampButton->runAction(act::scaleTo(0.2f, 1.0f));
            },
        .steps = [] { return act::delay(0.25f); },
    };
}

// Stages 2 and 4: 5.2 s from the tap to the next stage.
Stage GamePlayScenePassport::stamping(const char* name) {
    return {
        .name = name,
        .pulse = {node(stampButton)},
        .target = node(stampButton),
        .hit =
            [this] {
                playEffect(kSelection, false);
                stampButton->stopAllActions();
                stamp->runAction(act::scaleTo(0.25f, 1.0f));
            },
        .steps = [this] { return stampSteps(); },
    };
}

IntervalAction* GamePlayScenePassport::stampSteps() {
    // Counted from the tap, the stamp slides from 0.25 s to 2.25 s, the mark appears at 2.5 s and
    // the desk props start to shrink at 5 s.
    return act::sequence({
        act::delay(0.25f),
        then([this] {
            playEffect("sounds/reception/stamp-apply.mp3", false);
            stamp->stopAllActions();
            stamp->runAction(act::ease(Ease::ElasticInOut, act::moveTo(2, {561, 235})));
        }),
        act::delay(2.25f),
        then([this] {
            playEffect("sounds/reception/speaking/stamp-apply.mp3", false);
            approvedMark->runAction(act::scaleTo(0.2f, 1.0f));
            // The stamp leaves as the mark appears, which is why the later scaleSet list does not
            // name it.
            stamp->runAction(act::scaleTo(0.2f, 0));
            stageDone();
        }),
        act::delay(2.5f),
        then([this] { scaleSet({stampButton, passportPanel, passportPage, approvedMark}, 0, 0.3f); }),
        act::delay(0.2f),
    });
}

// Stages 5 to 7: 4 s from the tap to the next stage.
Stage GamePlayScenePassport::bagCheck(const char* name, const char* voice, Sprite* bag, Vec2 home) {
    // Only the first bag brings a voice line; the other two pass nullptr.
    return {
        .name = name,
        .voice = voice,
        .pulse = {node(bag)},
        .target = node(bag),
        .hit =
            [this, bag] {
                playEffect(kSelection, false);
                bag->stopAllActions();
                // Takes as long as the first wait in .steps, so the bag has arrived when the
                // checker starts to sound and shake.
                bag->runAction(act::moveTo(1, kBagInMachine));
            },
        .steps =
            [this, bag, home] {
                return act::sequence({
                    act::delay(1),
                    then([this] {
                        playEffect("sounds/reception/bag-checker.mp3", false);
                        shakeNode(bagChecker, 1, 2, 0.15f);
                    }),
                    act::delay(2),
                    then([this, bag, home] {
                        // Stopped mid-shake it would sit up to (1, 2) off, more with every bag.
                        bagChecker->stopAllActions();
                        bagChecker->setPosition(kBagCheckerHome);
                        // The 1 s trip fills the last wait, so the bag is back before the next
                        // stage opens.
                        bag->runAction(act::moveTo(1, home));
                    }),
                    act::delay(1),
                });
            },
    };
}

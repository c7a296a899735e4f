// The activity frame: when the guests' idle chatter starts in each kind of
// scene, hit tests in a squashed layer, and the helpers the later activities
// build their stages from.
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/activities/ActivityScene.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/shell/Keys.h"

using engine::Vec2;

namespace {
// The stage test expects startVoice as the first sound heard. With expressionsAtCreation false,
// Bench belongs to the kind of scene whose chatter counts from the end of its entry.
const ActivityFrame kBench{
    .name = "Bench",
    .backButton = {80, 60}, .nextButton = {880, 60}, .bucket = {420, 60}, .handStart = {150, 440},
    .startVoice = "sounds/outside-cleaning/speaking/start.mp3", .background = "roomOutsideClean/bg.png",
    .coinsZ = 0, .expressionsAtCreation = false, .claimsTouches = true,
};

// A scene with a tap, two stages opened together, a drop, a rub that waits for
// both, and the helpers to work on.
class Bench : public ActivityScene {
public:
    HOTEL_SCENE(Bench, "Bench")
    Bench() : ActivityScene(kBench) {}
    engine::Sprite* patch = nullptr;
    engine::Sprite* box = nullptr;
    engine::Sprite* box2 = nullptr;
    engine::Sprite* bin = nullptr;
    engine::Sprite* tool = nullptr;
    int releases = 0;
    static constexpr Vec2 kToolHome{700, 100};
    using ActivityScene::isClean;
    using ActivityScene::pulse;
    using ActivityScene::replaceSlot;
    using ActivityScene::rub;
    using ActivityScene::toolSlots;
protected:
    // The tests rely on these distances: a drag let go at (600, 200) must miss the bin at (850,
    // 300), and one ending at (600, 600) must miss the patch at (138, 266).
    void buildProps() override {
        patch = addSprite("roomOutsideClean/paint.png", {138, 266});
        box = addSprite("roomOutsideClean/paint.png", {500, 500});
        box2 = addSprite("roomOutsideClean/paint.png", {300, 500});
        bin = addSprite("roomOutsideClean/paint.png", {850, 300});
        tool = addSprite("roomOutsideClean/paint.png", kToolHome);
        toolSlots.push_back(addSprite("washRoom/button/0.png", {84, 470.5f}, 3));
    }
    // The names in .after join the stages: tapA leads to tapB and drop, and rub needs both of
    // those. The one-second delay in tapA leaves a gap in which tapA is closed and its followers
    // are not open yet, which the stage test checks. tapB has no steps, so it is done at the tap
    // itself.
    std::vector<Stage> stages() override {
        // Shared by a miss, a hit and a lifted rub, so the tool is back at kToolHome whichever way
        // a drag ends and the next scrub can start there.
        auto home = [this] { tool->setPosition(kToolHome); ++releases; };
        return {
            {.name = "tapA", .pulse = {node(box)}, .target = node(box), .steps = [] { return engine::act::delay(1); }},
            {.name = "tapB", .after = {"tapA"}, .target = node(box2)},
            {.name = "drop", .after = {"tapA"}, .gate = Gate::Drop, .target = node(tool), .onto = node(bin),
             .staysHeld = true, .released = home, .hit = home},
            {.name = "rub", .after = {"tapB", "drop"}, .gate = Gate::Rub, .target = node(tool),
             .rub = {.targets = {node(patch)}}, .released = home},
        };
    }
};
// Picks the voices by folder, "girl" or "boy", and returns their virtual times in the order they
// were heard.
std::vector<double> chatterTimes(const char* who) {
    std::vector<double> out;
    for (const Heard& h : ActivityTest::heard())
        if (h.path.find(std::string("expressions-sound/") + who + "/") != std::string::npos) out.push_back(h.t);
    return out;
}
} // namespace

class Frame : public ActivityTest {};

TEST_F(Frame, ChatterStartsAtCreationInTheReceptionAndAtEntryElsewhere) {
    struct Case {
        const char* what;
        engine::Scene* (*factory)();
        double entry;   // the entry transition ends
        bool fromCreation;
    } cases[] = {
        {"reception", &GamePlayScenePassport::createScene, 0.5, true},
        {"room outside", &GamePlaySceneRoomOutClean::createScene, 0.5, false},
    };
    // The expected times count from zero, so the fixture is torn down and set up again for each
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // An empty scene runs first so that the tested one enters through a real half-second fade,
        // which separates creation at 0 from entry at 0.5.
        engine::Director::instance().runWithScene(engine::Scene::create());
        engine::Director::instance().replaceSceneWithFade(c.factory(), 0.5f);
        // 41 s takes in the girl at 10, 25 and 40 and the boy at 15 and 30, even when shifted by
        // the 0.5 s entry; the boy's next turn, at 45, stays out.
        runUntil(41);
        const double s = c.fromCreation ? 0 : c.entry;
        const auto girl = chatterTimes("girl"), boy = chatterTimes("boy");
        ASSERT_EQ(girl.size(), 3u);
        ASSERT_EQ(boy.size(), 2u);
        for (size_t k = 0; k < girl.size(); ++k) EXPECT_NEAR(girl[k], s + 10 + 15.0 * k, kFrameSlack);
        for (size_t k = 0; k < boy.size(); ++k) EXPECT_NEAR(boy[k], s + 15 + 15.0 * k, kFrameSlack);
    }
}

TEST_F(Frame, HitTestsUseLayerPointsInASquashedLayer) {
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 64);   // a tenth of the 640 px screen
    auto* scene = enter<GamePlayScenePassport>(&GamePlayScenePassport::createScene);
    runUntil(6.2 + kFrameSlack);          // the overlay has gone and refitted the layer
    ASSERT_FLOAT_EQ(scene->getScaleY(), 0.9f);
    tap({627, 195 * 0.9f});               // where the boy's passport shows on screen
    // The tap lands at 175.5 on screen, and 175.5 / 0.9 gives 195 in the layer. A point used
    // without conversion would leave the sparkle at 175.5.
    EXPECT_NEAR(scene->touchSparkle->getPosition().y, 195, 0.01);
    EXPECT_FALSE(scene->isOpen("boyPassport"));
    EXPECT_EQ(heard().back().path, "sounds/selection.mp3");
}

TEST_F(Frame, RubbingLowersATouchedTargetToTwentyAndCleanMeansBelowThirty) {
    auto* bench = enter<Bench>(&Bench::createScene);
    engine::Sprite* tool = bench->toolSlots[0];

    tool->setPosition(600, 600);   // nowhere near
    EXPECT_FALSE(bench->rub(tool, bench->patch));
    EXPECT_EQ(bench->patch->getOpacity(), 255);

    tool->setPosition(bench->patch->getPosition());
    // rub's result is added up, so only moves that touch the patch count. The limit of 1000 ends
    // the loop with a failed count, not a hang, if the patch never gets clean.
    int rubs = 0;
    while (!Bench::isClean(bench->patch) && rubs < 1000) rubs += bench->rub(tool, bench->patch);
    EXPECT_EQ(rubs, 226);          // 255 down to 29
    // Nine of these rubs take the opacity from 29 to 20; the other eleven must leave it there.
    for (int i = 0; i < 20; ++i) bench->rub(tool, bench->patch);
    EXPECT_EQ(bench->patch->getOpacity(), 20);
    // Exactly 30 is the boundary: the comparison is strict, so 30 still counts as dirty and 29 as
    // clean.
    engine::Sprite edge;
    edge.setOpacity(30);
    EXPECT_FALSE(Bench::isClean(&edge));
}

TEST_F(Frame, ReplacingASlotRemovesTheOldSpriteAndKeepsTheNewOne) {
    auto* bench = enter<Bench>(&Bench::createScene);
    // The weak reference has to be taken before the swap, since afterwards slot 0 already holds
    // the new sprite. The frame that follows lets a release put off to the frame's end happen
    // before the check.
    engine::WeakRef<engine::Sprite> old(bench->toolSlots[0]);
    engine::Sprite* held = bench->replaceSlot(0, "washRoom/cleaner.png", {84, 470.5f}, 4);
    frames(1);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(bench->toolSlots[0], held);
    EXPECT_EQ(held->getParent(), bench);
    EXPECT_EQ(held->getLocalZOrder(), 4);
    EXPECT_EQ(held->getPosition(), Vec2(84, 470.5f));
}

TEST_F(Frame, RunsTheStageListWithJoinsHeldToolsAndThePopupAfterTheLast) {
    auto* bench = enter<Bench>(&Bench::createScene);
    frames(1);
    EXPECT_EQ(heard().front().path, kBench.startVoice);
    EXPECT_TRUE(bench->isOpen("tapA"));
    EXPECT_GT(bench->box->getNumberOfRunningActions(), 0u) << "pulsed at its opening";
    tap(bench->box2->getPosition());
    EXPECT_FALSE(bench->isDone("tapB")) << "closed until tapA is done";

    // The tap closes tapA at once, but what follows it opens only when its steps have run, here
    // one second later.
    tap(bench->box->getPosition());
    EXPECT_FLOAT_EQ(bench->stepsDuration("tapA"), 1);
    EXPECT_FALSE(bench->isOpen("tapA"));
    EXPECT_FALSE(bench->isOpen("drop"));
    runUntil(now() + 1 + kFrameSlack);
    EXPECT_TRUE(bench->isOpen("tapB"));
    EXPECT_TRUE(bench->isOpen("drop")) << "both open when the steps end";

    // Let go short of the bin: it goes home and stays held; the next drag, begun anywhere, moves it.
    drag(Bench::kToolHome, {600, 200}, 5);
    // staysHeld separates this stage from rub: the tool's position is reset on release, yet the
    // stage still counts it as held.
    EXPECT_EQ(bench->tool->getPosition(), Bench::kToolHome);
    EXPECT_TRUE(bench->isHeld("drop"));
    drag({400, 400}, bench->bin->getPosition(), 10);
    EXPECT_TRUE(bench->isDone("drop"));
    EXPECT_FALSE(bench->isOpen("rub")) << "still waits for tapB";
    // No frame runs between this tap and the check, so the last missing predecessor must open rub
    // immediately.
    tap(bench->box2->getPosition());
    ASSERT_TRUE(bench->isOpen("rub"));

    // Rubbing keeps what it reached across lifts; clean opens nothing more but the popup.
    auto scrub = [&](int moves) { rubWith(Bench::kToolHome, bench->patch->getPosition(), moves); };
    drag(Bench::kToolHome, {600, 600}, 50);   // nowhere near: nothing rubbed
    EXPECT_EQ(bench->patch->getOpacity(), 255);
    // Each move over the patch takes off one: 255 - 100 = 155, then 155 - 125 = 30, and the single
    // last move reaches 29, the first clean value.
    scrub(100);
    EXPECT_FALSE(bench->isHeld("rub"));
    EXPECT_EQ(bench->patch->getOpacity(), 155);
    scrub(125);
    EXPECT_FALSE(bench->isDone("rub")) << "30 is not clean yet";
    scrub(1);
    EXPECT_TRUE(bench->isDone("rub"));
    runUntil(now() + 0.4 + kFrameSlack);
    EXPECT_FLOAT_EQ(bench->levelUpNode->getScale(), 1);
}

// The first pulse is still under way after 30 frames, and the two further calls come with no frame
// between them; either way one action must remain. No stage lists the patch in its pulse, so the
// count reflects these calls.
TEST_F(Frame, PulsingAPulsingNodeRestartsItsOnePulse) {
    auto* bench = enter<Bench>(&Bench::createScene);
    bench->pulse(bench->patch);
    frames(30);
    bench->pulse(bench->patch);
    bench->pulse(bench->patch);
    EXPECT_EQ(bench->patch->getNumberOfRunningActions(), 1u);
}

TEST_F(Frame, LeavingTowardASceneThatIsNotBuiltTearsNothingDown) {
    auto* bench = enter<Bench>(&Bench::createScene);   // not on the route: neither neighbour exists
    runUntil(6.2 + kFrameSlack);                       // the loading overlay lets go of the menu
    const size_t scenes = countEvents("\"ev\":\"scene\"");
    for (engine::MenuItemImage* button : {bench->backButton, bench->nextButton}) {
        // Counted anew for each button, so a sound caused by the first cannot hide one caused by
        // the second.
        const size_t before = heard().size();
        tap(button->getPosition());
        frames(2);
        EXPECT_EQ(heard().size(), before) << "no selection sound, nothing stopped";
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenes);
    EXPECT_EQ(countEvents("not built yet"), 2u);
    // tapA closing is the proof that the touch arrived: a scene that had begun to tear itself down
    // would leave it open.
    tap(bench->box->getPosition());
    EXPECT_FALSE(bench->isOpen("tapA")) << "the stages still take touches";
}

TEST_F(Frame, NothingTheLeavingSceneStillRunsMaySoundInTheNextOne) {
    auto* scene = enter<GamePlayScenePassport>(&GamePlayScenePassport::createScene);
    runUntil(6.2 + kFrameSlack);
    // A sequence on a prop, as the later scenes' pour and hammer steps are: it outlives the layer's stop.
    scene->bag1->runAction(engine::act::sequence(
        {engine::act::delay(0.3f), engine::act::call([scene] { scene->playEffect("sounds/reception/bag-checker.mp3", true); })}));
    tap(scene->nextButton->getPosition());
    // One second covers the moment the sound was due, 0.3 s after the sequence began. The checks
    // below read only the trace, as the scene may be gone by now.
    runUntil(now() + 1);
    EXPECT_EQ(countEvents("bag-checker"), 0u);
    // Shows that the switch really took place, without which the missing sound would prove
    // nothing.
    EXPECT_EQ(countEvents("\"name\":\"GamePlaySceneRoomOutClean\""), 1u);
}

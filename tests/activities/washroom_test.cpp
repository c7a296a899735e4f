// The washroom on the virtual clock: its eleven stages in order and how long
// each runs, drops that miss, taps while a sequence runs, the patch's rubbing
// count, the cement close-up, the insects after the spray, and leaving in the
// middle of a sequence.
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/activities/GamePlaySceneWashRoom.h"
#include "game/shell/Animations.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include "stage_play.h"

using engine::Vec2;
using Scene = GamePlaySceneWashRoom;

namespace {
const char* const kSelection = "sounds/selection.mp3";
const char* const kPaintBrush = "sounds/washroom-cleaning/paint-brush.mp3";

// The asset a sprite shows, as the scene names it.
std::string imageOf(const engine::Sprite* s) {
    // A sprite with no texture gives an empty string, and a path without "assets/" comes back
    // whole. Otherwise the cut falls 7 characters past the last "assets/", so
    // ".../assets/washRoom/brush.png" becomes "washRoom/brush.png".
    const std::string path = s->getTexture() ? s->getTexture()->path() : "";
    const size_t at = path.rfind("assets/");
    return at == std::string::npos ? path : path.substr(at + 7);
}
// Looks for the running action by its tag, so the answer doesn't depend on the scale the pulse has
// reached in this frame.
bool pulsing(const engine::Node* n) { return n->getActionByTag(Animations::kPulseTag) != nullptr; }
double lastStopAll() {
    // Reads the trace from its start and overwrites t at each match, so the latest stop wins; -1
    // means no stop was traced.
    double t = -1;
    for (const auto& line : engine::Trace::instance().lines()) {
        if (line.find("\"ev\":\"effects_stop_all\"") == std::string::npos) continue;
        json_t* root = json_loads(line.c_str(), 0, nullptr);
        t = json_number_value(json_object_get(root, "t"));
        // The value read from the object is borrowed from root, so releasing root is enough, and
        // it must come after t is read.
        json_decref(root);
    }
    return t;
}
} // namespace

class WashRoom : public StagePlayTest {
protected:
    Scene* scene = nullptr;
    void SetUp() override {
        StagePlayTest::SetUp();
        // The starting total that later checks build on: 30 after a full play (20 + 10), still 20
        // when the scene is left early.
        settings().setInt(key::totalCoins, 20);
        scene = enter<Scene>(&Scene::createScene);
    }
};

TEST_F(WashRoom, StageListIsThePlayOrderWithItsGatesAndDurations) {
    expectStageList(scene, {
        {"magnifier", 0, Gate::Drop}, {"cleaner", 0, Gate::Drop},      {"dustbin", 1.45f, Gate::Tap},
        {"spray", 10.5f, Gate::Drop}, {"crackBrush", 0.25f, Gate::Drop}, {"cementBox", 5, Gate::Tap},
        {"bucket", 5, Gate::Tap},     {"trowelMix", 2.25f, Gate::Tap},  {"trowelSpread", 4.75f, Gate::Tap},
        {"paint", 0, Gate::Rub},      {"wiper", 5.5f, Gate::Tap},
    });
}

TEST_F(WashRoom, PlaysThroughToThePopupAndTenCoins) {
    frames(1);
    EXPECT_EQ(heard().front().path, "sounds/washroom-cleaning/speaking/start.mp3");
    EXPECT_TRUE(pulsing(scene->magnifier));
    // The wiper is now open but not yet passed, so the checks that follow see what the ten stages
    // before it left behind.
    ASSERT_TRUE(playTo(scene, "wiper"));
    EXPECT_TRUE(scene->magnifierInBasket->isVisible());
    EXPECT_TRUE(scene->glassInBasket->isVisible());
    EXPECT_FALSE(scene->brokenGlass->isVisible());
    EXPECT_EQ(scene->flourStain->getOpacity(), 0);
    EXPECT_EQ(imageOf(scene->floorStain), "washRoom/cementOnCrack.png");
    EXPECT_EQ(scene->floorStain->getOpacity(), 0);
    const double wiped = pass(scene, *scene->findStage("wiper"));
    // The wiper's own sequence takes 5.5 s; the popup sound follows 0.4 s later and the coins 2 s
    // after that, so the last sound is due 7.9 s after the pass.
    runUntil(wiped + 5.5 + 2.4 + kFrameSlack);
    for (const engine::Sprite* s : scene->dirtSpots) EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(scene->wiper->getPosition(), Scene::kWiperHome);
    const auto got = heardAfter(0);
    // Guards the indexing from the end: with fewer than three sounds, size() - 3 would wrap
    // around, being unsigned.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 3].path, "sounds/washroom-cleaning/speaking/at-last.mp3");
    EXPECT_NEAR(got[got.size() - 3].t, wiped + 5.5, kFrameSlack);
    EXPECT_EQ(got.back().path, "coins/sounds/coins.mp3");
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
    EXPECT_FALSE(anyStageOpen(scene));
}

namespace {
struct Miss {
    const char* stage;
    Vec2 home;             // where the tool's picture is put back
    const char* image;     // what is put back there
    int z;
    bool handShown;        // the hint hand after the lift
};
} // namespace

// Let go anywhere but on the target: the tool goes home pulsing and stays held,
// so the next drag, begun anywhere, still drops it.
TEST_F(WashRoom, DropsThatMissPutTheToolBackAndKeepItHeld) {
    const Miss cases[] = {
        {"magnifier", {444, 254.5f}, "washRoom/magnifier.png", 3, false},
        {"cleaner", {84, 470.5f}, "washRoom/button/0.png", 4, false},
        {"spray", {81, 326.5f}, "washRoom/button/1.png", 4, false},
        {"crackBrush", {84, 181}, "washRoom/button/2.png", 4, true},   // the hand stays, as it always did
    };
    for (const Miss& c : cases) {
        SCOPED_TRACE(c.stage);
        // The framework has already run SetUp once, so each row first tears that scene down and
        // then builds a new one. This replaces `scene`, so no pointer into the old scene may be
        // carried from row to row.
        TearDown();
        SetUp();
        ASSERT_TRUE(playTo(scene, c.stage));
        const Stage& s = *scene->findStage(c.stage);
        touch(kDown, centre(s.target()));
        frames(1);
        touch(kMove, {480, 600});   // empty wall
        EXPECT_EQ(s.target()->getPosition(), Vec2(480, 600)) << "follows the finger";
        // Moving over the wall neither passes the stage nor sends the tool home; the return is
        // checked after the lift below.
        EXPECT_TRUE(scene->isOpen(c.stage));
        touch(kUp, {480, 600});
        auto* tool = static_cast<engine::Sprite*>(s.target());
        // No frame runs between the lift and this check, so the tool has to be put home at once,
        // not by a timed move.
        EXPECT_EQ(tool->getPosition(), c.home);
        EXPECT_EQ(imageOf(tool), c.image);
        EXPECT_EQ(tool->getLocalZOrder(), c.z);
        EXPECT_TRUE(pulsing(tool));
        EXPECT_EQ(scene->hand->isVisible(), c.handShown);
        EXPECT_TRUE(scene->isHeld(c.stage));
        // Starts where the finger was lifted, although the tool's picture is back home by now; the
        // drop works because the stage still counts the tool as held.
        dragOverFrames({480, 600}, centre(s.onto()), 3);
        EXPECT_FALSE(scene->isOpen(c.stage)) << "dropped by a drag begun away from it";
    }
}

namespace {
struct Busy {
    const char* running;   // the stage whose sequence runs
    // Has to be shorter than the running stage's duration, or the tap would land after the
    // sequence: 0.5 of the dustbin's 1.45 s, for example.
    double into;           // seconds after its pass
    Vec2 tap;              // a target whose stage is not open yet, or the running one's own
    const char* next;      // opens when the sequence ends
};
} // namespace

TEST_F(WashRoom, TapsDuringARunningSequenceOnlySparkle) {
    const Busy cases[] = {
        {"dustbin", 0.5, Scene::kSlot[1], "spray"},
        {"spray", 5, Scene::kSlot[2], "crackBrush"},
        {"cementBox", 2, CementCloseUp::kBucketHome, "bucket"},
        {"trowelMix", 1, {580.5f, 199}, "trowelSpread"},   // a second touch on the stirring trowel
        {"trowelSpread", 2, Scene::kSlot[2], "paint"},
        {"wiper", 2, Scene::kWiperHome, nullptr},
    };
    for (const Busy& c : cases) {
        SCOPED_TRACE(c.running);
        TearDown();
        SetUp();
        const double passed = start(scene, c.running);
        ASSERT_GE(passed, 0);
        runUntil(passed + c.into);
        const size_t before = heard().size();
        tap(c.tap);
        EXPECT_EQ(heard().size(), before);
        EXPECT_FALSE(anyStageOpen(scene));
        // Shows that the touch did reach the scene, so the silence checked above is not merely a
        // tap that went nowhere.
        EXPECT_EQ(scene->touchSparkle->getPosition(), c.tap);
        if (c.next) {
            // The tap must neither restart nor shorten the sequence: the trowel touched 1 s into
            // its stirring still hands over 2.25 s after its pass. The limit of 12 s leaves room
            // for the longest sequence, the spray's 10.5 s.
            EXPECT_NEAR(firstTime([&] { return scene->isOpen(c.next); }, passed + 12),
                        passed + scene->stepsDuration(c.running), kFrameSlack);
        }
    }
}

// 226 rubbing moves take the patch from 255 to 29; moves off it count for nothing.
TEST_F(WashRoom, PatchNeedsTwoHundredTwentySixRubsWithTheBrushSoundEveryThirtieth) {
    ASSERT_TRUE(playTo(scene, "paint"));
    engine::Sprite* patch = scene->floorStain;
    const Vec2 on = centre(patch);
    const size_t before = heard().size();
    touch(kDown, Scene::kSlot[2]);
    EXPECT_EQ(imageOf(scene->toolSlots[2]), "washRoom/brush.png");
    // Had these 60 moves counted, the patch would be at 195 and the brush sound would have played
    // twice; the opacity here and the sound count at the end both rule that out.
    scrub({600, 300}, 60);   // over the bare floor
    touch(kUp, {600, 300});
    EXPECT_EQ(patch->getOpacity(), 255);
    EXPECT_EQ(imageOf(scene->toolSlots[2]), "washRoom/button/2.png");
    EXPECT_TRUE(scene->hand->isVisible()) << "the hand stays after the paint is let go";
    touch(kDown, {700, 100});   // anywhere: the brush is still held
    // Each rub on the patch takes one point of opacity: 255 - 100 = 155.
    scrub(on, 100);
    touch(kUp, on);
    EXPECT_EQ(patch->getOpacity(), 155) << "lifting keeps what was reached";
    EXPECT_FALSE(scene->hand->isVisible()) << "gone at the first stroke on the patch";
    touch(kDown, {700, 100});
    // 155 - 125 = 30, the last value that still counts as dirty, since a target is clean below 30.
    scrub(on, 125);
    EXPECT_EQ(patch->getOpacity(), 30);
    EXPECT_TRUE(scene->isOpen("paint")) << "30 is not clean yet";
    // The 226th rub reaches 29, which passes the stage; the patch is then set straight to 0
    // instead of staying faintly visible.
    scrub(on, 1);
    EXPECT_FALSE(scene->isOpen("paint"));
    EXPECT_EQ(patch->getOpacity(), 0);
    touch(kUp, on);
    const auto got = heardAfter(before);
    // 226 / 30 gives 7 whole intervals, the last ending at rub 210; the next would need rub 240.
    EXPECT_EQ(count(got, kPaintBrush), 7u) << "at rubs 30, 60, ..., 210";
    EXPECT_EQ(got.back().path, "sounds/washroom-cleaning/speaking/tiles-fine.mp3");
    // The paint has no timed steps after its pass, so the wiper is open without another frame
    // being run.
    EXPECT_TRUE(scene->isOpen("wiper"));
    EXPECT_EQ(scene->moveCount, 0);
}

TEST_F(WashRoom, CloseUpPoursCementIntoTheBowlAndClosesOntoThePatch) {
    // A reference into the scene, valid as long as this scene lives; the test never rebuilds it.
    CementCloseUp& c = scene->closeUp;
    const double dropped = start(scene, "crackBrush");
    ASSERT_GE(dropped, 0);
    // The close-up grows to full size during the 0.25 s that follow the drop, and the cement box
    // opens at the end of it.
    runUntil(dropped + 0.25 + kFrameSlack);
    EXPECT_EQ(c.filledCrack->getOpacity(), 255);
    for (engine::Node* n : {c.closeUpBack, c.closeUpFloor, c.openCrack, c.table, c.cementBox, c.bucket, c.bowl, c.trowel})
        EXPECT_FLOAT_EQ(n->getScale(), 1);
    EXPECT_FLOAT_EQ(c.bowlCement->getScale(), 0) << "empty until the cement pours";
    EXPECT_TRUE(scene->isOpen("cementBox"));

    const double poured = pass(scene, *scene->findStage("cementBox"));
    // Pouring starts 0.5 s after the tap and lasts 4 s, so 2 s into it the cement has grown to
    // half its size. The tolerance of 0.02 covers the frame slack.
    runUntil(poured + 0.5 + 2 + kFrameSlack);
    EXPECT_NEAR(c.bowlCement->getScale(), 0.5, 0.02);
    // While pouring, the standing box is hidden and a separate tipped sprite shows in its place;
    // the null check comes before that sprite is used.
    EXPECT_FALSE(c.cementBox->isVisible());
    ASSERT_NE(c.tippedCementBox, nullptr);
    EXPECT_TRUE(c.tippedCementBox->isVisible());
    runUntil(poured + 5 + kFrameSlack);
    EXPECT_FLOAT_EQ(c.bowlCement->getScale(), 1);
    EXPECT_EQ(c.cementBox->getPosition(), CementCloseUp::kCementBoxHome);
    EXPECT_EQ(c.cementBox->getLocalZOrder(), 4);
    // Getting to the mixing plays the bucket stage in between, which is how the water is poured
    // before the next check.
    ASSERT_TRUE(playTo(scene, "trowelMix"));
    EXPECT_FLOAT_EQ(c.bowlCement->getScale(), 1) << "the water leaves it as it is";
    EXPECT_TRUE(c.bucket->isVisible());

    ASSERT_TRUE(playTo(scene, "paint"));
    // The paint opens when the spreading ends, but the close-up still needs 0.25 s to shrink away.
    runUntil(now() + 0.25 + kFrameSlack);
    for (engine::Sprite* n : {c.closeUpBack, c.closeUpFloor, c.openCrack, c.table, c.cementBox, c.bucket, c.bowl, c.trowel,
                              c.bowlCement})
        EXPECT_FLOAT_EQ(n->getScale(), 0);
    EXPECT_EQ(c.filledCrack->getOpacity(), 0);
    EXPECT_EQ(c.openCrack->getOpacity(), 0);
    // The patch on the floor now shows the cemented crack at full opacity, the 255 from which the
    // paint stage rubs it down.
    EXPECT_EQ(imageOf(scene->floorStain), "washRoom/cementOnCrack.png");
    EXPECT_EQ(scene->floorStain->getOpacity(), 255);
    EXPECT_EQ(c.trowel->getPosition(), CementCloseUp::kTrowelHome);
}

// They fade out with the stain but walk and flip on; the flip-book's endless loop count included.
TEST_F(WashRoom, InsectsWalkAndFlipOnInvisibleAfterTheSpray) {
    // This stage opens after the spray's whole 10.5 s sequence, so the fading is over by the time
    // the insects are looked at.
    ASSERT_TRUE(playTo(scene, "crackBrush"));
    EXPECT_EQ(scene->insect1->getOpacity(), 0);
    EXPECT_EQ(scene->insect2->getOpacity(), 0);
    const Vec2 was = scene->insect2->getPosition();
    const std::string frame = imageOf(scene->insect2);
    bool flipped = false, walked = false;
    for (int f = 0; f < 60 * 6; ++f) {
        frames(1);
        // Both flags keep a difference once seen, because an insect may be back at its first
        // picture or place when the 6 s end.
        flipped |= imageOf(scene->insect2) != frame;
        walked |= scene->insect2->getPosition() != was;
    }
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(walked);
}

namespace {
struct Leave {
    const char* what;
    const char* running;
    double into;
    bool next;
};
} // namespace

TEST_F(WashRoom, LeavingDuringASequenceStopsItsSoundsForGood) {
    const Leave cases[] = {
        {"next while the cement pours", "cementBox", 2, true},
        {"next while the spray runs", "spray", 3, true},
        {"back while the trowel spreads", "trowelSpread", 1, false},
    };
    for (const Leave& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const char* to = c.next ? route::next(route::kWashRoom) : route::previous(route::kWashRoom);
        const double passed = start(scene, c.running);
        ASSERT_GE(passed, 0);
        // Takes the later of the two times. Even if the menu's 6.2 s decides for the spray row,
        // the spray's 10.5 s sequence is still running then.
        runUntil(std::max(passed + c.into, 6.2 + kFrameSlack));   // the loading overlay lets go of the menu
        // Watches the scene without keeping it alive; after the change the raw `scene` pointer may
        // dangle, so the end of the scene is checked through this.
        engine::WeakRef<Scene> old(scene);
        const size_t before = heard().size();
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        // The position is copied before the first press, so the second one needs nothing from the
        // scene that is being left.
        const Vec2 button = (c.next ? scene->nextButton : scene->backButton)->getPosition();
        tap(button);
        tap(button);
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1) << "one scene change for both presses";
        EXPECT_EQ(entered(to), 1u);
        // One millisecond is far less than a frame of 1/60 s, so a stop that waited for a later
        // frame would not satisfy this.
        EXPECT_NEAR(lastStopAll(), now(), 1e-3) << "the looping sound stops at the press";
        EXPECT_NEAR(fadeLength(), 0.5, kFrameSlack);
        // Longer than the longest sequence, 10.5 s, so a step that survived the change would have
        // been heard by now.
        runUntil(now() + 12);
        EXPECT_TRUE(old.expired());
        // The scene entered next may play sounds of its own; what must not appear are the
        // washroom's sounds and the completion sound that ends several of its sequences.
        for (const Heard& h : heardAfter(before))
            EXPECT_FALSE(h.path.starts_with("sounds/washroom-cleaning/") || h.path == "sounds/completion.mp3")
                << h.path << " at " << h.t;
        EXPECT_EQ(heardAfter(before).front().path, kSelection);
        EXPECT_EQ(settings().getInt(key::totalCoins, 0), 20);
    }
}

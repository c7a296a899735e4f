// The dining hall on the virtual clock: its stages and durations, the guests'
// eyes, the shared rubbing counter, tools let go early, the hammer, taps while
// a sequence runs, leaving; and the route through the washroom and the dining
// hall, from the room inside and from the hub.
#include "engine/media/menu.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/activities/GamePlaySceneDiningClean.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/shell/Animations.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include "stage_play.h"

using engine::Vec2;
using Scene = GamePlaySceneDiningClean;

namespace {
const char* const kPaintBrush = "sounds/dining-cleaning/paint-brush.mp3";

// Cuts the path after the last "assets/", 7 characters long, so that checks don't depend on where
// the assets lie: "x/assets/diningClean/Button/0.png" gives "diningClean/Button/0.png". A sprite
// without a texture gives an empty string, and a path without the folder comes back whole.
std::string imageOf(const engine::Sprite* s) {
    const std::string path = s->getTexture() ? s->getTexture()->path() : "";
    const size_t at = path.rfind("assets/");
    return at == std::string::npos ? path : path.substr(at + 7);
}
bool pulsing(const engine::Node* n) { return n->getActionByTag(Animations::kPulseTag) != nullptr; }
} // namespace

// Fixture that enters a fresh dining hall for each test. Tests with several cases call TearDown
// and SetUp themselves, which replaces scene, so pointers into the old scene must not be carried
// from one case to the next.
class DiningHall : public StagePlayTest {
protected:
    Scene* scene = nullptr;
    void SetUp() override {
        StagePlayTest::SetUp();
        // Set before the scene is entered, because the coin bucket reads the saved total when it
        // is built. The play-through counts on this 20 to end at 30.
        settings().setInt(key::totalCoins, 20);
        scene = enter<Scene>(&Scene::createScene);
    }
    // Picks the stage's tool and makes `moves` moves on the spot at `at`; the finger stays down.
    void pickAndMove(const char* stage, Vec2 at, int moves) {
        touch(kDown, centre(scene->findStage(stage)->target()));
        scrub(at, moves);
    }
};

TEST_F(DiningHall, StageListIsThePlayOrderWithItsGatesAndDurations) {
    // The number is the time in seconds between passing a stage's gate and the next stage opening.
    // With 0 the next one opens without a wait.
    expectStageList(scene, {
        {"sponge", 0, Gate::Rub},        {"spiders", 0, Gate::Rub}, {"hammer", 2, Gate::Drop},
        {"hammerHit", 1.75f, Gate::Tap}, {"wall", 0, Gate::Rub},    {"picture", 0.25f, Gate::Tap},
        {"colouring", 1, Gate::Rub},
    });
}

TEST_F(DiningHall, PlaysThroughToTheColouredPictureThePopupAndTenCoins) {
    frames(1);
    EXPECT_EQ(heard().front().path, "sounds/dining-cleaning/speaking/start.mp3");
    EXPECT_TRUE(pulsing(scene->toolSlots[0]));
    ASSERT_TRUE(playTo(scene, "colouring"));
    for (const engine::Sprite* s : scene->dirtSpots) EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(scene->spider1->getOpacity(), 0);
    EXPECT_EQ(scene->spider2->getOpacity(), 0);
    EXPECT_EQ(scene->chairCrack->getOpacity(), 0);
    EXPECT_EQ(scene->wallStain->getOpacity(), 0);
    EXPECT_FLOAT_EQ(scene->greyPicture->getScale(), 1);
    const double coloured = pass(scene, *scene->findStage("colouring"));
    ASSERT_GE(coloured, 0);
    // 1 s for the colouring stage's own sequence, then 0.25 s for the close-up to shrink away.
    runUntil(coloured + 1 + 0.25 + kFrameSlack);
    EXPECT_EQ(imageOf(scene->wallPicture), "diningClean/Painting-2.png");
    for (const engine::Sprite* s : {scene->closeUpBack, scene->greyPicture, scene->pictureFrame, scene->palette,
                                    scene->brushButton, scene->colourPicture})
        EXPECT_FLOAT_EQ(s->getScale(), 0);
    runUntil(coloured + 1 + 2.4 + kFrameSlack);
    const auto got = heardAfter(0);
    ASSERT_GE(got.size(), 3u);
    // Counted from the end, since the number of sounds before the finish doesn't matter here: the
    // closing voice is third from last and the coin sound last.
    EXPECT_EQ(got[got.size() - 3].path, "sounds/dining-cleaning/speaking/at-last.mp3");
    EXPECT_NEAR(got[got.size() - 3].t, coloured + 1, kFrameSlack);
    EXPECT_EQ(got.back().path, "coins/sounds/coins.mp3");
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
    EXPECT_FALSE(anyStageOpen(scene));
}

TEST_F(DiningHall, GuestsEyesFollowTheFingerAndGoHomeWhenItLifts) {
    struct Eye {
        engine::Sprite* lens;
        Vec2 home;
    };
    const Eye eyes[] = {{scene->boyLens, scene->boyLensHome}, {scene->girlLens, scene->girlLensHome}};
    // One finger on either side of the screen's centre (480, 320), up and right, then down and
    // left, so both signs of the movement are tried.
    for (Vec2 finger : {Vec2{900, 600}, Vec2{20, 20}}) {
        touch(kDown, finger);
        frames(30);
        touch(kMove, finger + Vec2(1, 0));
        frames(30);
        for (const Eye& e : eyes) {
            const Vec2 moved = e.lens->getPosition() - e.home;
            // The product is positive only if lens and finger lie the same way: for the finger at
            // x = 20 the factor is -460, so the lens must have moved left too.
            EXPECT_GT(moved.x * (finger.x - 480), 0) << "toward the finger";
            EXPECT_GT(moved.y * (finger.y - 320), 0) << "toward the finger";
            EXPECT_LT(moved.length(), 8) << "a little";
        }
        touch(kUp, finger);
        // No frame is run after the lift, so the lenses must be back at once and not glide home.
        for (const Eye& e : eyes) EXPECT_EQ(e.lens->getPosition(), e.home);
    }
}

// One counter for all four rubbing steps, counting every move of the held tool.
TEST_F(DiningHall, RubbingSoundFollowsTheMovesOnACounterTheSpidersDoNotReset) {
    // A spot clear of the things to be cleaned, so moves here raise the counter without fading
    // anything.
    const Vec2 empty{700, 250};
    ASSERT_TRUE(playTo(scene, "sponge"));
    size_t before = heard().size();
    pickAndMove("sponge", empty, 39);
    EXPECT_EQ(count(heardAfter(before), "sounds/dining-cleaning/rub-table.mp3"), 0u);
    scrub(empty, 1);
    EXPECT_EQ(count(heardAfter(before), "sounds/dining-cleaning/rub-table.mp3"), 1u) << "the 40th move, in empty space";
    for (const engine::Sprite* s : scene->dirtSpots) EXPECT_EQ(s->getOpacity(), 255);
    touch(kUp, empty);

    ASSERT_TRUE(playTo(scene, "spiders"));
    EXPECT_EQ(scene->moveCount, 0) << "reset when the dirt is gone";
    pickAndMove("spiders", empty, 7);
    touch(kUp, empty);
    pass(scene, *scene->findStage("spiders"));
    const int carried = scene->moveCount;
    // Each stroke takes 1 off the opacity, so 226 strokes bring a spider from 255 to 29. In all 7
    // + 452 = 459 moves, which leaves 19 after dividing by 40. Comparing remainders holds whether
    // or not the counter wraps.
    EXPECT_EQ(carried % 40, (7 + 2 * 226) % 40) << "7 strays, then 226 strokes on each spider";

    ASSERT_TRUE(playTo(scene, "wall"));
    before = heard().size();
    // With 19 carried over, 21 moves reach the next multiple of 40. Had the spiders reset the
    // counter, these 21 would stay silent.
    pickAndMove("wall", empty, 40 - carried % 40);
    EXPECT_EQ(count(heardAfter(before), kPaintBrush), 1u) << "early: the count went on from the spiders";
    touch(kUp, empty);
    pass(scene, *scene->findStage("wall"));
    EXPECT_EQ(scene->moveCount, 0) << "reset when the wall is painted";

    ASSERT_TRUE(playTo(scene, "colouring"));
    before = heard().size();
    // The wall left the counter at 0, so here the full 40 moves are needed again.
    pickAndMove("colouring", {100, 300}, 39);
    EXPECT_EQ(count(heardAfter(before), kPaintBrush), 0u);
    scrub({100, 300}, 1);
    EXPECT_EQ(count(heardAfter(before), kPaintBrush), 1u);
}

TEST_F(DiningHall, EachDirtSpotFadesOnlyUnderTheSpongeAndAllVanishTogether) {
    ASSERT_TRUE(playTo(scene, "sponge"));
    auto& spots = scene->dirtSpots;
    touch(kDown, Scene::kSlot[0]);
    scrub(centre(spots[0]), 226);
    // 255 - 226 = 29, and the spot stays at that faint level while others are still dirty.
    EXPECT_EQ(spots[0]->getOpacity(), 29);
    EXPECT_EQ(spots[1]->getOpacity(), 255);
    EXPECT_EQ(spots[2]->getOpacity(), 255);
    scrub(centre(spots[1]), 226);
    EXPECT_EQ(spots[1]->getOpacity(), 29);
    EXPECT_TRUE(scene->isOpen("sponge"));
    scrub(centre(spots[2]), 226);
    // Checked before the finger lifts: the last stroke itself ends the stage and takes the spots
    // from 29 to 0 together.
    EXPECT_FALSE(scene->isOpen("sponge"));
    for (const engine::Sprite* s : spots) EXPECT_EQ(s->getOpacity(), 0);
    touch(kUp, centre(spots[2]));
    EXPECT_EQ(imageOf(scene->toolSlots[0]), "diningClean/Button/0.png");
    EXPECT_TRUE(pulsing(scene->toolSlots[1]));
}

namespace {
struct LetGo {
    const char* stage;
    const char* image;   // put back at its place
    Vec2 home;
    // Expected draw order once the tool is back in place; the brush button lies higher than the
    // four slots.
    int z;
};
} // namespace

// Lifting the finger mid-task: quiet, no hand, the button back and pulsing,
// and the targets keep what they reached.
TEST_F(DiningHall, ToolsLetGoEarlyGoBackPulsingAndTheTargetsKeepWhatTheyReached) {
    // The five stages with a held tool. The other two, hammerHit and picture, are single taps, so
    // there is nothing to let go.
    const LetGo cases[] = {
        {"sponge", "diningClean/Button/0.png", Scene::kSlot[0], 2},
        {"spiders", "diningClean/Button/1.png", Scene::kSlot[1], 2},
        {"hammer", "diningClean/Button/2.png", Scene::kSlot[2], 2},
        {"wall", "diningClean/Button/3.png", Scene::kSlot[3], 2},
        {"colouring", "diningClean/Painting/brush_button.png", Scene::kBrushButton, 4},
    };
    for (const LetGo& c : cases) {
        SCOPED_TRACE(c.stage);
        TearDown();
        SetUp();
        ASSERT_TRUE(playTo(scene, c.stage));
        const Stage& s = *scene->findStage(c.stage);
        // The hammer is dropped, not rubbed, and has no target to fade; it is moved over empty
        // floor instead. For the rubbing stages the first target is enough.
        engine::Node* target = s.gate == Gate::Rub ? s.rub.targets.front()() : nullptr;
        pickAndMove(c.stage, target ? centre(target) : Vec2{700, 250}, 50);
        EXPECT_TRUE(scene->isOpen(c.stage));
        touch(kUp, {700, 250});
        EXPECT_TRUE(countEvents("\"ev\":\"effects_stop_all\"") > 0);
        EXPECT_FALSE(scene->hand->isVisible());
        auto* tool = static_cast<engine::Sprite*>(s.target());
        EXPECT_EQ(imageOf(tool), c.image);
        EXPECT_EQ(tool->getPosition(), c.home);
        EXPECT_EQ(tool->getLocalZOrder(), c.z);
        EXPECT_TRUE(pulsing(tool));
        if (target) {
            // 50 moves on the target, 1 off for each: 205 must remain after the lift.
            EXPECT_EQ(target->getOpacity(), 255 - 50);
        }
        EXPECT_TRUE(scene->isHeld(c.stage));
        EXPECT_GE(pass(scene, s), 0) << "and the task can still be finished";
    }
}

TEST_F(DiningHall, HammerMendsTheChairOnlyWhenTappedAtTheCrack) {
    ASSERT_TRUE(playTo(scene, "hammer"));
    // A drop away from the crack must leave the stage open, or the real drop below could not pass.
    dragOverFrames(Scene::kSlot[2], {600, 150}, 5);   // the floor, not the crack
    EXPECT_TRUE(scene->isOpen("hammer"));
    const double dropped = pass(scene, *scene->findStage("hammer"));
    ASSERT_GE(dropped, 0);
    engine::Sprite* hammer = scene->toolSlots[2];
    EXPECT_EQ(hammer->getPosition(), Vec2(488.5f, 147));
    EXPECT_EQ(hammer->getAnchorPoint(), Vec2(1, 0));
    runUntil(dropped + 1);
    // Halfway through the 2 s of striking, the next stage must not be open yet, so this tap must
    // neither open nor pass it.
    tap(centre(hammer));   // while it strikes
    EXPECT_FALSE(scene->isOpen("hammerHit"));
    runUntil(dropped + 2 + kFrameSlack);
    EXPECT_EQ(scene->chairCrack->getOpacity(), 255) << "the first two strikes leave the crack";
    ASSERT_TRUE(scene->isOpen("hammerHit"));
    const double tapped = pass(scene, *scene->findStage("hammerHit"));
    runUntil(tapped + 1);
    // The fade outlasts its stage: about half gone at 1 s, still faintly there when the wall opens
    // at 1.75 s, and gone by 2 s.
    EXPECT_NEAR(scene->chairCrack->getOpacity(), 128, 3);
    runUntil(tapped + 1.75 + kFrameSlack);
    EXPECT_GT(scene->chairCrack->getOpacity(), 0) << "still fading as the wall opens";
    EXPECT_EQ(imageOf(scene->toolSlots[2]), "diningClean/Button/2.png");
    EXPECT_EQ(scene->toolSlots[2]->getPosition(), Scene::kSlot[2]);
    EXPECT_TRUE(scene->isOpen("wall"));
    runUntil(tapped + 2 + kFrameSlack);
    EXPECT_EQ(scene->chairCrack->getOpacity(), 0);
}

TEST_F(DiningHall, TapsDuringASequenceAndOnThePaletteOnlySparkle) {
    // Each time lies inside the running sequence (1 of 1.75 s, 0.1 of 0.25 s, 0.5 of 1 s), when no
    // stage is open to take the tap.
    const struct {
        const char* running;
        double into;
        Vec2 tap;
    } cases[] = {
        {"hammerHit", 1, Scene::kSlot[3]},
        {"picture", 0.1, Scene::kBrushButton},
        {"colouring", 0.5, {529.5f, 431.5f}},
    };
    for (const auto& c : cases) {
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
        if (std::string_view(c.running) == "picture") {
            // This case goes on until the close-up is open, because the palette must also be
            // tapped while colouring waits for its brush.
            runUntil(passed + 0.25 + kFrameSlack);
            tap(centre(scene->palette));
            EXPECT_EQ(heard().size(), before) << "the palette is only a picture";
            EXPECT_TRUE(scene->isOpen("colouring"));
        }
    }
}

TEST_F(DiningHall, LeavingMidSequenceStopsItAndOpensTheNeighbourOnce) {
    const struct {
        const char* what;
        const char* running;
        bool next;
    } cases[] = {{"back while the hammer strikes", "hammerHit", false}, {"next while the close-up opens", "picture", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const char* to = c.next ? route::next(route::kDiningHall) : route::previous(route::kDiningHall);
        const double passed = start(scene, c.running);
        ASSERT_GE(passed, 0);
        runUntil(std::max(passed + 0.1, 6.2 + kFrameSlack));
        const size_t before = heard().size();
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        // A weak reference doesn't keep the scene alive, so its expiry shows that the old scene
        // was really freed. The plain scene pointer must not be used after that.
        engine::WeakRef<Scene> old(scene);
        // The place is read once, before the first press starts the scene change, so both taps
        // land on the same point.
        const Vec2 button = (c.next ? scene->nextButton : scene->backButton)->getPosition();
        tap(button);
        tap(button);
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1) << "one scene change for both presses";
        EXPECT_EQ(entered(to), 1u);
        EXPECT_NEAR(fadeLength(), 0.5, kFrameSlack);
        // Far longer than the rest of either sequence, so a step that survived the leaving would
        // have been heard by now.
        runUntil(now() + 6);
        EXPECT_TRUE(old.expired());
        ASSERT_FALSE(heardAfter(before).empty());
        EXPECT_EQ(heardAfter(before).front().path, "sounds/selection.mp3");
        for (const Heard& h : heardAfter(before))
            EXPECT_FALSE(h.path.starts_with("sounds/dining-cleaning/") || h.path == "sounds/completion.mp3")
                << h.path << " at " << h.t;
    }
}

// Plays no stages, so the plain activity fixture is enough.
class WashRoomAndDiningRoute : public ActivityTest {};

// Room inside -> washroom -> dining hall -> pool on the route; the hub's rooms 3 and 5.
TEST_F(WashRoomAndDiningRoute, LeadsThroughTheWashroomAndTheHubOpensBoth) {
    EXPECT_STREQ(route::next(route::kRoomInside), route::kWashRoom);
    EXPECT_STREQ(route::next(route::kWashRoom), route::kDiningHall);
    EXPECT_STREQ(route::next(route::kDiningHall), route::kSwimmingPool);
    EXPECT_STREQ(route::previous(route::kDiningHall), route::kWashRoom);
    EXPECT_STREQ(route::previous(route::kWashRoom), route::kRoomInside);
    for (int room : {3, 5}) {
        SCOPED_TRACE(room);
        TearDown();
        SetUp();
        auto* hub = enter<GamePlaySceneSelect>(&GamePlaySceneSelect::createScene);
        runUntil(6.3);
        // The first press picks the room and the second opens it. The handler is called directly,
        // without touches, and the room number is itself the index into roomButtons.
        hub->eventHandler(hub->roomButtons[static_cast<size_t>(room)]);
        hub->eventHandler(hub->nextButton);
        runUntil(now() + 1);
        const char* expected = room == 3 ? route::kWashRoom : route::kDiningHall;
        EXPECT_EQ(entered(expected), 1u);
    }
}

// The room inside on the virtual clock: dust piles binned in any order and
// kept selected when let go, the floor stains scrubbed with the machine, the
// pillow sewn in its close-up, the bed sheet, and leaving mid-sequence.
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/activities/GamePlaySceneRoomInClean.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"

using engine::Vec2;
using Scene = GamePlaySceneRoomInClean;

namespace {
// Start points, indexed like dustPiles and the stage names pile0 to pile3. They double as the
// return points in the let-go test, except for pile 3, which goes back to {99, 16} and not to its
// start.
const Vec2 kPiles[4] = {{613.5f, 28}, {429, 71.5f}, {274.5f, 41.5f}, {380, 36}};
const Vec2 kDustbin{162, 47.5f}, kMachine{747, 137.5f}, kPillow{534, 205}, kNeedleButton{76.5f, 397}, kSheet{376, 119.5f};
const Vec2 kOverStains{472, 60};   // the machine covers all three
// No pile lies here, so a drag begun at this point selects nothing new and moves whatever is still
// held.
const Vec2 kEmptyFloor{800, 300};
const char* const kSelection = "sounds/selection.mp3";
const char* const kCompletion = "sounds/completion.mp3";
const char* const kCleaner = "sounds/room-cleaning/cleaner-sound.mp3";
} // namespace

// The helpers play the stages by touch in their fixed order: piles, floor, pillow. Each relies on
// the one before it having finished, because a target touched before its stage opens does not
// react.
class RoomInside : public SceneTest<Scene> {
protected:
    // The floor stage opens during the last of the four drags, so callers can use the machine
    // without running the clock on.
    void binAll() {
        for (Vec2 p : kPiles) drag(p, kDustbin, 20);
    }
    // A rubbing move takes 1 off each stain's opacity. From 255, 225 moves leave 30, which still
    // counts as dirty; the 226th ends the stage and the stains drop to 0.
    void cleanFloor() { rubWith(kMachine, kOverStains, 226); }
    // The needle stage opens at the tap itself; the wait lets the close-up finish growing in over
    // 0.25 s, so that later taps meet a full-size button.
    void openPillow() {
        tap(kPillow);
        runUntil(now() + 0.25 + kFrameSlack);
    }
};

// A 0 marks a stage that ends with a touch and has no running time. The sheet's 2 s end before the
// popup at 2.4 s and the coins at 4.4 s, which are not part of the stage.
TEST_F(RoomInside, StageListIsThePlayOrderWithItsDurations) {
    expectStageList(scene, {{"pile0", 0}, {"pile1", 0}, {"pile2", 0}, {"pile3", 0}, {"floor", 0}, {"pillow", 0},
                            {"needle", 5.25f}, {"bedSheet", 2}});
}

TEST_F(RoomInside, PilesGoIntoTheDustbinInAnyOrderAndTheMachineOpensOnceAfterTheFourth) {
    EXPECT_EQ(heard().front().path, "sounds/room-cleaning/speaking/start.mp3");
    // The four pile stages are open together from the start, which is what lets the loop below
    // take them in a mixed order.
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(scene->isOpen(std::string("pile") + char('0' + n)));
        EXPECT_GT(scene->dustPiles[n]->getNumberOfRunningActions(), 0u);
    }
    // Pile 1 comes last, so the check for the completion sound below looks for n == 1 and not for
    // the highest index.
    for (int n : {2, 0, 3, 1}) {
        SCOPED_TRACE(n);
        // Asked before each pile, so it also covers the moment when three are binned and one is
        // left.
        EXPECT_FALSE(scene->isOpen("floor"));
        const size_t before = heard().size();
        // The touch is sent in separate phases, not with drag, so the hand and the pulse can be
        // looked at between the press and the move.
        touch(&engine::EventDispatcher::touchBegan, kPiles[n]);
        EXPECT_TRUE(scene->hand->isVisible());
        EXPECT_EQ(scene->hand->getPositionX(), 153);
        // The hand shakes by 4 around its height, so anything from 127.49 to 135.51 passes; x does
        // not shake and is compared exactly.
        EXPECT_NEAR(scene->hand->getPositionY(), 131.5f, 4.01f) << "give or take its shake";
        EXPECT_GT(scene->dustPiles[n]->getNumberOfRunningActions(), 0u) << "it keeps pulsing while dragged";
        // A single move that lands on the bin is enough. The hint hand goes at this move, before
        // the finger lifts.
        touch(&engine::EventDispatcher::touchMoved, kDustbin);
        EXPECT_FALSE(scene->hand->isVisible());
        touch(&engine::EventDispatcher::touchEnded, kDustbin);
        // The pile shrinks into the bin in 0.25 s. It comes to rest at its own point near the bin,
        // not at the finger's position.
        runUntil(now() + 0.25 + kFrameSlack);
        EXPECT_EQ(scene->dustPiles[n]->getScale(), 0);
        EXPECT_EQ(scene->dustPiles[n]->getPosition(), Vec2(163.5f, 46));
        // Only the order of the sounds matters here, so the times are dropped before comparing.
        std::vector<std::string> paths;
        for (const Heard& h : heardAfter(before)) paths.push_back(h.path);
        std::vector<std::string> expected = {kSelection, "sounds/room-cleaning/speaking/move-in-dustbin.mp3",
                                             "sounds/room-cleaning/in-dustbin.mp3"};
        if (n == 1) expected.push_back(kCompletion);   // in the same move as the fourth pile
        EXPECT_EQ(paths, expected);
    }
    EXPECT_TRUE(scene->isOpen("floor"));
    EXPECT_GT(scene->cleaningMachine->getNumberOfRunningActions(), 0u);
    const size_t before = heard().size();
    // Drags across the spot the last pile left. A second completion sound here would mean that the
    // floor stage had been opened again.
    drag(kPiles[1], kDustbin, 10);
    EXPECT_EQ(count(heardAfter(before), kCompletion), 0u) << "the floor stage opened once";
}

TEST_F(RoomInside, APileLetGoStaysSelectedUntilAnotherIsTouched) {
    struct Case {
        const char* what;
        int pile;
        Vec2 letGo;
        Vec2 backAt;   // where it returns
    } cases[] = {
        {"first pile", 0, {700, 300}, kPiles[0]},
        {"the fourth pile returns beside the dustbin", 3, {500, 300}, {99, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture builds one scene per test, so it is torn down and set up by hand to start
        // each case with four unbinned piles. The scene of the last case stays in use after the
        // loop.
        TearDown();
        SetUp();
        drag(kPiles[c.pile], c.letGo, 10);
        EXPECT_EQ(scene->dustPiles[c.pile]->getPosition(), c.backAt);
        EXPECT_FALSE(scene->hand->isVisible());
        EXPECT_GT(scene->dustPiles[c.pile]->getNumberOfRunningActions(), 0u) << "pulsing again";
        EXPECT_TRUE(scene->isHeld(std::string("pile") + char('0' + c.pile)));
        // A drag that begins on the empty floor moves it again, into the bin.
        const size_t before = heard().size();
        // The pile was not touched again, so it can reach the bin only if the earlier selection
        // outlived the lift.
        drag(kEmptyFloor, kDustbin, 30);
        EXPECT_TRUE(scene->isDone(std::string("pile") + char('0' + c.pile)));
        EXPECT_EQ(heardAfter(before).at(0).path, "sounds/room-cleaning/in-dustbin.mp3") << "no pick-up voice";
    }
    // Touching another pile selects that one instead.
    drag(kPiles[1], {700, 300}, 10);
    // This is still the scene of the second case: pile 3 is binned and pile 1 was just let go, so
    // pile 1 is the held one until this press.
    touch(&engine::EventDispatcher::touchBegan, kPiles[2]);
    touch(&engine::EventDispatcher::touchEnded, kPiles[2]);
    drag(kEmptyFloor, {600, 400}, 10);
    EXPECT_EQ(scene->dustPiles[1]->getPosition(), kPiles[1]);
    EXPECT_EQ(scene->dustPiles[2]->getPosition(), kPiles[2]) << "back home after the move";
    // Both piles are back at their homes after the lift, so the held state is what tells which of
    // them was selected.
    EXPECT_TRUE(scene->isHeld("pile2"));
}

TEST_F(RoomInside, TheMachineScrubsAllThreeStainsAndParksBehindTheCloseUp) {
    binAll();
    ASSERT_TRUE(scene->isOpen("floor"));
    size_t before = heard().size();
    // The press is kept down without a move, so the stains can be sampled while nothing rubs them.
    // The machine's own pulse stops at the press.
    touch(&engine::EventDispatcher::touchBegan, kMachine);
    EXPECT_EQ(scene->cleaningMachine->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(scene->hand->isVisible());
    // The second stain pulses twice as fast: its scale repeats every 0.6 s, the others' every 1.2 s.
    std::vector<float> s0, s1;
    // 150 frames are 2.5 s at 60 frames a second. That is more than two of the 1.2 s pulses, so
    // every sample below has a partner one period later.
    for (int f = 0; f < 150; ++f) {
        frames(1);
        s0.push_back(scene->floorStains[0]->getScaleX());
        s1.push_back(scene->floorStains[1]->getScaleX());
    }
    float off0 = 0, rep0 = 0, rep1 = 0;
    // A period of 1.2 s is 72 frames and one of 0.6 s is 36. With 150 samples, k runs from 0 to
    // 77, and each variable keeps the largest difference found.
    for (size_t k = 0; k + 72 < s0.size(); ++k) {
        rep0 = std::max(rep0, std::abs(s0[k] - s0[k + 72]));
        off0 = std::max(off0, std::abs(s0[k] - s0[k + 36]));
        rep1 = std::max(rep1, std::abs(s1[k] - s1[k + 36]));
    }
    EXPECT_LT(rep0, 1e-3);
    EXPECT_LT(rep1, 1e-3);
    // Guards against a false pass: stain 0 must differ after 36 frames, otherwise a stain that
    // stood still or pulsed at the fast rate would satisfy the first check too.
    EXPECT_GT(off0, 0.01);

    // The x shifts between 472 and 473, so successive moves are real movements while the machine
    // still covers the stains. 100 moves take the opacity from 255 to 155.
    for (int k = 0; k < 100; ++k) touch(&engine::EventDispatcher::touchMoved, kOverStains + Vec2(float(k % 2), 0));
    touch(&engine::EventDispatcher::touchEnded, kOverStains);
    for (engine::Sprite* s : scene->floorStains) {
        EXPECT_EQ(s->getOpacity(), 155) << "all three rubbed by each move";
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u) << "their pulses stop at the lift";
    }
    EXPECT_EQ(scene->cleaningMachine->getPosition(), kMachine);
    EXPECT_TRUE(scene->isHeld("floor")) << "still selected";
    // The lift clears the move counter that spaces out the cleaner sound, but leaves the selection
    // and the stains' opacity alone.
    EXPECT_EQ(scene->moveCount, 0);
    EXPECT_FALSE(scene->machineParticles->isActive());
    auto got = heardAfter(before);
    EXPECT_EQ(got.at(0).path, kSelection);
    EXPECT_EQ(got.at(1).path, "sounds/room-cleaning/speaking/floor-clean.mp3");
    EXPECT_EQ(count(got, kCleaner), 2u) << "every 50th move";

    // Still held: a drag begun on the floor moves it; the stains go on from where they were.
    before = heard().size();
    // Starts on the stains and not on the machine, which is back at its home. 155 less 125 moves
    // is 30, the last value that still counts as dirty.
    rubWith(kOverStains, kOverStains, 125);
    EXPECT_TRUE(scene->isOpen("floor"));
    EXPECT_EQ(scene->floorStains[2]->getOpacity(), 30);
    EXPECT_EQ(count(heardAfter(before), kCleaner), 2u) << "the count starts again at the lift";
    // One move more takes the opacity below 30 and ends the stage.
    rubWith(kOverStains, kOverStains, 1);
    EXPECT_TRUE(scene->isDone("floor"));
    for (engine::Sprite* s : scene->floorStains) EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(heard().back().path, kCompletion);
    EXPECT_EQ(scene->cleaningMachine->getPosition(), kMachine);
    EXPECT_EQ(scene->cleaningMachine->getLocalZOrder(), 2);
    // The machine's parked order must stay below the backdrop's, or it would be drawn over the
    // pillow close-up.
    EXPECT_LT(scene->cleaningMachine->getLocalZOrder(), scene->pillowBackdrop->getLocalZOrder());
    EXPECT_TRUE(scene->isOpen("pillow"));
    EXPECT_GT(scene->tornPillow->getNumberOfRunningActions(), 0u);
}

TEST_F(RoomInside, PillowNeedleAndSheetPlayTheirSequencesOnTime) {
    binAll();
    cleanFloor();
    const struct {
        const char* what;
        Vec2 target;
        // Cue times are seconds from the tap that starts the step, and lasts is when the next
        // stage opens or, for the sheet, when the coins are heard.
        const char* opens;   // null: the popup
        double lasts;
        std::vector<Cue> cues;
    } steps[] = {
        {"torn pillow", kPillow, "needle", 0,
         {{0, kSelection}, {0, "sounds/room-cleaning/speaking/stitch-pillow.mp3"}}},
        {"needle", kNeedleButton, "bedSheet", 5.25,
         {{0, kSelection},
          {0, "sounds/room-cleaning/needle-with-thread.mp3"},
          {5, kCompletion},
          {5.25, "sounds/room-cleaning/speaking/move-bed-sheet.mp3"}}},
        {"bed sheet", kSheet, nullptr, 4.4,
         {{0, kSelection},
          {1, kCompletion},
          {2, "sounds/room-cleaning/speaking/at-last.mp3"},
          {2.4, "sounds/apply-on-completion-popup.mp3"},
          {4.4, "coins/sounds/coins.mp3"}}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        // Lets the close-up finish its 0.25 s of growing before the needle button is tapped.
        runUntil(now() + 0.5);
        const double tapped = now();
        const size_t before = heard().size();
        tap(st.target);
        // The cue lists hold no sound twice, so a sequence restarted by this tap would show up as
        // extra sounds.
        tap(st.target);   // a second tap while it runs
        expectStep(scene, st.opens, tapped, st.lasts, before, st.cues);
    }
    EXPECT_EQ(countEvents(R"("path":"sounds/room-cleaning/needle-with-thread.mp3","loop":true)"), 1u);
    EXPECT_NE(scene->tornPillow->getTexture()->path().find("roomInsideClean/pillow.png"), std::string::npos);
    EXPECT_EQ(scene->bedSheet->getPosition(), Vec2(378, 161.5f));
    EXPECT_FALSE(scene->hand->isVisible());
    // The player starts with 20 coins, and finishing the room adds 10.
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
}

TEST_F(RoomInside, TheNeedleSewsWhileTheStitchesFadeInAndTheCloseUpShuts) {
    binAll();
    cleanFloor();
    openPillow();
    const double tapped = now();
    tap(kNeedleButton);
    EXPECT_FLOAT_EQ(scene->needle->getScale(), 1);
    // Read one frame before the 2 s mark, with room for the frame's travel in x and for the shake
    // in y.
    runUntil(tapped + 2 - engine::kFrameStep);
    EXPECT_NEAR(scene->needle->getPositionX(), 649.5f, 1.5f);
    EXPECT_NEAR(scene->needle->getPositionY(), 292, 2.5f) << "give or take its shake";
    const size_t stops = countEvents("effects_stop_all");
    // Two frames short of 5 s, so the stop that comes with the completion sound cannot have
    // happened yet.
    runUntil(tapped + 5 - 2 * engine::kFrameStep);
    EXPECT_EQ(countEvents("effects_stop_all"), stops) << "the needle sound loops on";
    runUntil(tapped + 5.25 + kFrameSlack);
    EXPECT_EQ(countEvents("effects_stop_all"), stops + 1);
    // The members have different sprite types, so the casts give the list one common type. The
    // whole close-up set has to be gone at 5.25 s.
    for (engine::Node* n : {(engine::Node*)scene->pillowBackdrop, (engine::Node*)scene->pillowCloseUp,
                            (engine::Node*)scene->needleButton, (engine::Node*)scene->pillowTear,
                            (engine::Node*)scene->stitches, (engine::Node*)scene->needle})
        EXPECT_EQ(n->getScale(), 0);
    // The fade is cut short on purpose of the timing: an even fade from 0 would stand near 255 * 5
    // / 8 = 159 after 5 s, well inside these bounds.
    EXPECT_GT(scene->stitches->getOpacity(), 100);
    EXPECT_LT(scene->stitches->getOpacity(), 255) << "8 s to full, the close-up shut after 5";
    // With the close-up shut, the hand comes back to point out the sheet, the next target.
    EXPECT_TRUE(scene->hand->isVisible());
    EXPECT_EQ(scene->hand->getPositionX(), 408);
    EXPECT_NEAR(scene->hand->getPositionY(), 240, 4.01f);
}

// The needle's stage opens while its button still grows in over 0.25 s; a tap
// then must not leave the button frozen part-grown for the 5 s of sewing.
TEST_F(RoomInside, AButtonTappedWhileItGrowsInStandsAtFullSize) {
    binAll();
    cleanFloor();
    // Tapped directly and not through openPillow, which would wait until the button had finished
    // growing.
    tap(kPillow);
    ASSERT_TRUE(scene->isOpen("needle"));
    frames(9);   // 0.15 s
    // These two checks prove that the tap falls in mid-growth; even growth gives about 0.15 / 0.25
    // = 0.6 here.
    ASSERT_GT(scene->needleButton->getScale(), 0.3f);
    ASSERT_LT(scene->needleButton->getScale(), 0.9f);
    tap(kNeedleButton);
    ASSERT_FALSE(scene->isOpen("needle"));
    // Half a second is past the 0.1 s of growth that was left and still far from the end of the
    // sewing.
    frames(30);
    EXPECT_FLOAT_EQ(scene->needleButton->getScale(), 1);
    EXPECT_FLOAT_EQ(scene->pillowCloseUp->getScale(), 1) << "the rest of the set grew on";
}

TEST_F(RoomInside, TargetsDoNothingButSparkleBeforeTheirStageOpens) {
    auto quiet = [&](Vec2 p, const char* what) {
        SCOPED_TRACE(what);
        const size_t before = heard().size();
        tap(p);
        EXPECT_EQ(heardAfter(before).size(), 0u);
        // The sparkle jumping to the finger shows that the scene did receive the tap, so the
        // silence comes from the closed stage.
        EXPECT_EQ(scene->touchSparkle->getPosition(), p);
    };
    for (Vec2 p : {kMachine, kPillow, kNeedleButton, kSheet}) quiet(p, "while the piles wait");
    binAll();
    quiet(kPillow, "pillow while the floor waits");
    quiet(kSheet, "sheet while the floor waits");
    cleanFloor();
    openPillow();
    tap(kNeedleButton);
    // The sheet opens 5.25 s after the needle is tapped, so at 5 s it must still be closed.
    runUntil(now() + 5);
    quiet(kSheet, "sheet while the needle sews");
    EXPECT_EQ(scene->bedSheet->getPosition(), kSheet);
}

TEST_F(RoomInside, LeavingDuringTheSewingStopsItsLoop) {
    const struct {
        const char* what;
        bool next;
    } cases[] = {{"back", false}, {"next", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        binAll();
        cleanFloor();
        openPillow();
        // The menu does not respond until the loading overlay lets go. max keeps the target from
        // lying in the past if the helpers took longer.
        runUntil(std::max(now(), 6.2 + kFrameSlack));
        tap(kNeedleButton);
        runUntil(now() + 2);
        // A weak reference watches the scene without keeping it alive, so it can show that the
        // scene is released after the fade.
        engine::WeakRef<Scene> old(scene);
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        const size_t before = heard().size();
        const double left = now();
        engine::MenuItem* button = c.next ? scene->nextButton : scene->backButton;
        tap(button->getPosition());
        tap(button->getPosition());
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1) << "one scene change for both presses";
        EXPECT_EQ(entered(c.next ? route::kWashRoom : route::kRoomOutside), 1u);
        EXPECT_NEAR(fadeLength(), 0.5, kFrameSlack);
        runUntil(left + 0.5 + kFrameSlack);
        EXPECT_TRUE(old.expired());
        // The sewing's remaining cues were due 3 s and 3.25 s after the press, so 8 s is long
        // enough to catch one that was not cancelled.
        runUntil(left + 8);
        for (const Heard& h : heardAfter(before))
            EXPECT_FALSE(h.path.starts_with("sounds/room-cleaning/") || h.path == kCompletion) << h.path << " at " << h.t;
    }
}

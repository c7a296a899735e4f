// The room outside on the virtual clock: the spiders and the door rubbed clean
// with their tools, the timed tap stages with what the child hears and when,
// the held tools let go early, the guests' eyes, and leaving mid-sequence.
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/shell/Keys.h"

using engine::Vec2;
using Scene = GamePlaySceneRoomOutClean;

namespace {
// Where each tool or button waits. The sweeper and brush points are also their homes, checked
// after a lift or a finished stage.
const Vec2 kSweeper{200, 156}, kBrush{281, 195}, kShower{438, 245.5f}, kKeyButton{585, 155.5f}, kLockButton{882, 386.5f};
// Where the sweeper covers both spiders, and the brush both patches.
const Vec2 kOverSpiders{144, 441}, kOverPatches{107, 347};
// Clear of both spiders and both patches, so a tool moved here makes its move sounds but cleans
// nothing.
const Vec2 kFarAway{600, 600};

const char* const kSpiderVoice = "sounds/outside-cleaning/speaking/spiders-clean.mp3";
const char* const kSpiderSound = "sounds/outside-cleaning/spider-clean.mp3";
const char* const kDoorVoice = "sounds/outside-cleaning/speaking/door-colour.mp3";
const char* const kCompletion = "sounds/completion.mp3";
} // namespace

// The helpers play the stages in their fixed order: spiders, door, tree, key button. A test that
// starts with a later one has to run the earlier ones first.
class RoomOutside : public SceneTest<Scene> {
protected:
    // One move takes 1 off both opacities. 255 less 225 is 30, which is not clean yet, so the
    // 226th move is the one that ends the stage.
    void cleanSpiders() { rubWith(kSweeper, kOverSpiders, 226); }
    void paintDoor() { rubWith(kBrush, kOverPatches, 226); }
    // Runs out the tree stage's 4 s, after which the key button can be tapped.
    void water() {
        tap(kShower);
        runUntil(now() + 4 + kFrameSlack);
    }
    // The lock stage opens once the close-up has grown for 0.5 s; a tap on the lock before that
    // does nothing.
    void openLock() {
        tap(kKeyButton);
        runUntil(now() + 0.5 + kFrameSlack);
    }
};

// Rubbed stages have no running time and are listed with 0. The lock's 5.75 s end before the popup
// at 6.15 s and the coins at 8.15 s.
TEST_F(RoomOutside, StageListIsThePlayOrderWithItsDurations) {
    expectStageList(scene, {{"spiders", 0}, {"door", 0}, {"tree", 4}, {"keyButton", 0.5f}, {"lock", 5.75f}});
}

TEST_F(RoomOutside, SweeperAndBrushRubBothTargetsCleanIn226Moves) {
    struct Case {
        const char* what;
        const char* stage;
        Vec2 pick, over;
        // Pointers to members let the table name a sprite without a scene; scene->*c.tool looks it
        // up in the current scene when the case runs.
        engine::Sprite* Scene::*tool;
        engine::Sprite* Scene::*a;
        engine::Sprite* Scene::*b;
        Vec2 home;
        const char* voice;
        const char* sound;
        const char* opens;
        engine::Sprite* Scene::*opened;
    } cases[] = {
        {"spiders", "spiders", kSweeper, kOverSpiders, &Scene::sweeper, &Scene::spider1, &Scene::spider2, kSweeper,
         kSpiderVoice, kSpiderSound, "door", &Scene::brush},
        {"door", "door", kBrush, kOverPatches, &Scene::brush, &Scene::paintPatch1, &Scene::paintPatch2, kBrush,
         kDoorVoice, "sounds/outside-cleaning/paint-brush.mp3", "tree", &Scene::shower},
    };
    EXPECT_EQ(heard().front().path, "sounds/outside-cleaning/speaking/start.mp3");
    // Both cases share one scene and cannot change places, because the door stage opens when the
    // spiders are done.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(scene->isOpen(c.stage));
        engine::Sprite* tool = scene->*c.tool;
        EXPECT_GT(tool->getNumberOfRunningActions(), 0u) << "pulsing while it waits";
        const size_t before = heard().size();
        // Separate touch phases are used so the state can be checked after the press, after the
        // first move and before the last one.
        touch(&engine::EventDispatcher::touchBegan, c.pick);
        EXPECT_TRUE(scene->isHeld(c.stage));
        EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(scene->hand->isVisible());
        EXPECT_EQ(scene->hand->getPosition(), Vec2(150, 440)) << "shown where it stands";
        // The first move already counts, taking both targets from 255 to 254.
        touch(&engine::EventDispatcher::touchMoved, c.over);
        EXPECT_EQ((scene->*c.a)->getOpacity(), 254) << "both lowered by the same move";
        EXPECT_EQ((scene->*c.b)->getOpacity(), 254);
        EXPECT_FALSE(scene->hand->isVisible()) << "hidden once the tool meets a target";
        // Adds 224 moves to the one above, 225 in all, which leaves 255 - 225 = 30. The x shifts
        // by one so that successive moves differ.
        for (int k = 1; k < 225; ++k) touch(&engine::EventDispatcher::touchMoved, c.over + Vec2(float(k % 2), 0));
        EXPECT_EQ((scene->*c.a)->getOpacity(), 30);
        EXPECT_TRUE(scene->isOpen(c.stage)) << "30 is not clean yet";
        // The 226th move falls below 30: the stage ends during the move, the targets drop to 0 and
        // the tool goes home with the finger still down.
        touch(&engine::EventDispatcher::touchMoved, c.over);
        EXPECT_TRUE(scene->isDone(c.stage));
        EXPECT_EQ((scene->*c.a)->getOpacity(), 0);
        EXPECT_EQ((scene->*c.b)->getOpacity(), 0);
        EXPECT_EQ(tool->getPosition(), c.home);
        EXPECT_TRUE(scene->isOpen(c.opens));
        EXPECT_GT((scene->*c.opened)->getNumberOfRunningActions(), 0u);
        // The finger comes up after the stage has ended, so this lift must not disturb the tool or
        // add a sound.
        touch(&engine::EventDispatcher::touchEnded, c.over);
        EXPECT_EQ(tool->getPosition(), c.home) << "the lift after the end changes nothing";

        // The voice at the pick, the sound on moves 40 to 200, the end cue after everything stopped.
        const auto got = heardAfter(before);
        // One voice, five move sounds and one completion sound make seven.
        ASSERT_EQ(got.size(), 7u);
        EXPECT_EQ(got.front().path, c.voice);
        // Five for the brush too, since its moves are counted afresh. Carried on from the
        // sweeper's 226, the count would pass 240, 280 and so on to 440, giving six.
        EXPECT_EQ(count(got, c.sound), 5u);
        EXPECT_EQ(got.back().path, kCompletion);
        EXPECT_GT(countEvents("effects_stop_all"), 0u);
    }
}

TEST_F(RoomOutside, TappedStagesPlayTheirSequencesOnTime) {
    cleanSpiders();
    paintDoor();
    ASSERT_TRUE(scene->isOpen("tree"));
    const struct {
        const char* what;
        Vec2 target;
        // Cue times are seconds from the tap. lasts is when the next stage opens or, for the lock,
        // when the coins are heard.
        const char* opens;   // null: the popup
        double lasts;
        std::vector<Cue> cues;
    } steps[] = {
        {"shower", kShower, "keyButton", 4,
         {{0, "sounds/outside-cleaning/speaking/watering-plants-start.mp3"},
          {0.75, "sounds/outside-cleaning/watering-plants.mp3"},
          {4, "sounds/outside-cleaning/speaking/drag-key-to-door.mp3"}}},
        {"key button", kKeyButton, "lock", 0.5, {{0, "sounds/selection.mp3"}}},
        {"lock button", kLockButton, nullptr, 8.15,
         {{0, "sounds/outside-cleaning/speaking/move-key.mp3"},
          {1, "sounds/outside-cleaning/door-unlock.mp3"},
          {3.25, "sounds/outside-cleaning/speaking/when-door-open.mp3"},
          {4.75, "sounds/outside-cleaning/speaking/at-last.mp3"},
          {6.15, "sounds/apply-on-completion-popup.mp3"},
          {8.15, "coins/sounds/coins.mp3"}}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        // Leaves a gap after the previous step, so its last sounds are over before the next count
        // begins.
        runUntil(now() + 1);
        const double tapped = now();
        const size_t before = heard().size();
        tap(st.target);
        // Must change nothing: a restarted sequence would add sounds that the cue list does not
        // have.
        tap(st.target);   // a second tap while it runs
        expectStep(scene, st.opens, tapped, st.lasts, before, st.cues);
    }
    // The watering sound has to be started as a loop, and just once in spite of the second tap.
    EXPECT_EQ(countEvents(R"("path":"sounds/outside-cleaning/watering-plants.mp3","loop":true)"), 1u);
    EXPECT_FLOAT_EQ(scene->tree->getScale(), 1.0f);
    EXPECT_NE(scene->door->getTexture()->path().find("Door/1.png"), std::string::npos) << "the door stands open";
    // Casts to the common base type, since the members differ in type. The whole lock close-up
    // must be shut by the end.
    for (engine::Node* n : {(engine::Node*)scene->lockBackdrop, (engine::Node*)scene->lockButton,
                            (engine::Node*)scene->lock, (engine::Node*)scene->lockLatch, (engine::Node*)scene->keyFrames[2]})
        EXPECT_EQ(n->getScale(), 0);
    // 20 coins at the start and 10 for finishing the room.
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
}

TEST_F(RoomOutside, TheTreeGrowsOnceWhileTheWateringLoopPlays) {
    cleanSpiders();
    paintDoor();
    const double tapped = now();
    tap(kShower);
    // The tree is at half size when the watering begins, and the growth to 1 runs from there.
    EXPECT_FLOAT_EQ(scene->tree->getScale(), 0.5f);
    // The shower needs 0.75 s to reach the tree and tilt; the spray and its looped sound start
    // when it arrives.
    runUntil(tapped + 0.75 + kFrameSlack);
    EXPECT_FLOAT_EQ(scene->shower->getRotation(), -50);
    EXPECT_EQ(scene->shower->getPosition(), Vec2(122, 340));
    EXPECT_TRUE(scene->waterSpray->isActive());
    // Halfway through the spray, which runs from 0.75 s to 3.75 s. Even growth from 0.5 to 1 gives
    // 0.75 here, in the middle of the bounds.
    runUntil(tapped + 2.25);
    EXPECT_GT(scene->tree->getScale(), 0.6f);
    EXPECT_LT(scene->tree->getScale(), 0.9f);
    // Counted while the spray runs, so that exactly one stop can be tied to its end.
    const size_t stopsBefore = countEvents("effects_stop_all");
    runUntil(tapped + 3.75 + kFrameSlack);
    EXPECT_EQ(countEvents("effects_stop_all"), stopsBefore + 1) << "the loop ends with the spray";
    EXPECT_FALSE(scene->waterSpray->isActive());
    EXPECT_FLOAT_EQ(scene->tree->getScale(), 1.0f);
    // The shower travels home until 4.5 s, half a second after the stage itself has ended and the
    // key button has opened.
    runUntil(tapped + 4.5 + kFrameSlack);
    EXPECT_EQ(scene->shower->getPosition(), Scene::kShowerHome);
    EXPECT_NEAR(scene->shower->getRotation(), 0, 1e-3);
    const size_t before = heard().size();
    tap(kShower);
    // Waits out the length of a full watering, so a repeated one would be heard even though its
    // loop starts 0.75 s after the tap.
    runUntil(now() + 4);
    EXPECT_EQ(heardAfter(before).size(), 0u) << "watered once";
}

TEST_F(RoomOutside, ToolsLetGoEarlyKeepTheProgressAndPickUpAgain) {
    // Swept, but nowhere near a spider: only the move sound, every 40th move.
    size_t before = heard().size();
    rubWith(kSweeper, kFarAway, 80);
    auto got = heardAfter(before);
    // The voice at the pick and the move sound on moves 40 and 80. The sound follows the moves,
    // whether or not the tool touches a target.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].path, kSpiderVoice);
    EXPECT_EQ(count(got, kSpiderSound), 2u);
    EXPECT_EQ(scene->spider1->getOpacity(), 255);
    EXPECT_EQ(scene->spider2->getOpacity(), 255);
    // Unlike the machine in the room inside, the sweeper does not stay selected after a lift; it
    // has to be picked up at its home again.
    EXPECT_FALSE(scene->isHeld("spiders"));
    EXPECT_EQ(scene->sweeper->getPosition(), kSweeper);
    EXPECT_GT(scene->sweeper->getNumberOfRunningActions(), 0u) << "pulsing again";
    EXPECT_FALSE(scene->hand->isVisible());
    EXPECT_FALSE(scene->rubParticles->isActive());

    // Let go over the spiders: they keep what they lost; the next pick replays the prompt and shows the hand.
    rubWith(kSweeper, kOverSpiders, 100);
    // 100 moves over the spiders take 255 down to 155; the 80 moves made far away took nothing.
    EXPECT_EQ(scene->spider1->getOpacity(), 155);
    EXPECT_EQ(scene->spider2->getOpacity(), 155);
    before = heard().size();
    touch(&engine::EventDispatcher::touchBegan, kSweeper);
    EXPECT_EQ(heardAfter(before).at(0).path, kSpiderVoice);
    EXPECT_TRUE(scene->hand->isVisible());
    // 155 less 126 is 29, just under the limit of 30, so the progress from before the lift must
    // have been kept for the stage to end here.
    for (int k = 0; k < 126; ++k) touch(&engine::EventDispatcher::touchMoved, kOverSpiders + Vec2(float(k % 2), 0));
    EXPECT_TRUE(scene->isDone("spiders"));
    touch(&engine::EventDispatcher::touchEnded, kOverSpiders);

    // The brush let go before it reached a patch leaves the hint hand up.
    rubWith(kBrush, kFarAway, 10);
    // The hand hides when a tool meets its target, not when the tool is lifted, so a drag that
    // misses leaves it showing.
    EXPECT_TRUE(scene->hand->isVisible());
    EXPECT_EQ(scene->brush->getPosition(), kBrush);
    EXPECT_EQ(scene->paintPatch1->getOpacity(), 255);
    // A drag begun away from the brush moves nothing.
    rubWith(kFarAway, kOverPatches, 10);
    EXPECT_EQ(scene->paintPatch1->getOpacity(), 255);
}

TEST_F(RoomOutside, TargetsDoNothingButSparkleBeforeTheirStageOpens) {
    auto quiet = [&](Vec2 p, const char* what) {
        SCOPED_TRACE(what);
        const size_t before = heard().size();
        tap(p);
        EXPECT_EQ(heardAfter(before).size(), 0u);
        // The sparkle at the finger proves that the tap arrived, so the silence means that the
        // stage was closed.
        EXPECT_EQ(scene->touchSparkle->getPosition(), p);
    };
    for (Vec2 p : {kBrush, kShower, kKeyButton, kLockButton}) quiet(p, "while the spiders wait");
    EXPECT_EQ(scene->brush->getPosition(), kBrush);
    cleanSpiders();
    paintDoor();
    const double tapped = now();
    tap(kShower);
    // A tenth of a second before the tree stage ends, the key button must still be closed.
    runUntil(tapped + 3.9);
    quiet(kKeyButton, "key button while the tree is watered");
    runUntil(tapped + 4 + kFrameSlack);
    tap(kKeyButton);
    // The close-up takes 0.5 s to grow, so at 0.4 s the lock has not opened; the wait below covers
    // the rest.
    runUntil(now() + 0.4);
    quiet(kLockButton, "lock button while the close-up grows");
    EXPECT_FALSE(scene->isDone("lock"));
    runUntil(now() + 0.1 + kFrameSlack);
    ASSERT_TRUE(scene->isOpen("lock"));
}

TEST_F(RoomOutside, GuestsEyesFollowTheFingerAndComeHomeWhenItLifts) {
    // The resting points are read before any touch, because the checks compare the lenses with
    // them.
    const Vec2 boyHome = scene->boyLens->getPosition(), girlHome = scene->girlLens->getPosition();
    EXPECT_EQ(boyHome, Vec2(673.5f, 481.5f));
    touch(&engine::EventDispatcher::touchBegan, {100, 100});   // lower left of both
    EXPECT_LT(scene->boyLens->getPositionX(), boyHome.x);
    EXPECT_LT(scene->boyLens->getPositionY(), boyHome.y);
    EXPECT_LT(scene->girlLens->getPositionX(), girlHome.x);
    touch(&engine::EventDispatcher::touchMoved, {940, 620});   // upper right
    EXPECT_GT(scene->boyLens->getPositionX(), boyHome.x);
    EXPECT_GT(scene->girlLens->getPositionY(), girlHome.y);
    // A shift of 2 on both axes has a length of about 2.83, so 3 allows the full range and little
    // more.
    EXPECT_LT((scene->boyLens->getPosition() - boyHome).length(), 3) << "a small shift, range 2";
    // A cancelled touch must bring the eyes back exactly, or they would keep looking at a finger
    // that is gone.
    touch(&engine::EventDispatcher::touchCancelled, {940, 620});
    EXPECT_EQ(scene->boyLens->getPosition(), boyHome);
    EXPECT_EQ(scene->girlLens->getPosition(), girlHome);
}

TEST_F(RoomOutside, LeavingDuringASequenceStopsItAndChangesSceneOnce) {
    const struct {
        const char* what;
        bool atLock;      // else at the shower
        Vec2 tapped;
        // Seconds from the tap to leaving. 1.5 falls inside the watering loop, which plays from
        // 0.75 to 3.75; 1.2 falls just after the unlock sound at 1.
        double into;
        bool next;
        const char* arrives;
    } cases[] = {
        {"next while the watering loop plays", false, kShower, 1.5, true, "GamePlaySceneRoomInClean"},
        {"back while the key turns", true, kLockButton, 1.2, false, "GamePlayScenePassport"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh scene, since the one before has left its scene and changed to
        // another.
        TearDown();
        SetUp();
        cleanSpiders();
        paintDoor();
        if (c.atLock) {
            water();
            openLock();
        }
        runUntil(std::max(now(), 6.2 + kFrameSlack));   // the loading overlay lets go of the menu
        tap(c.tapped);
        runUntil(now() + c.into);

        // Watches the scene without owning it, so its release after the fade can be seen.
        engine::WeakRef<Scene> old(scene);
        engine::MenuItem* button = c.next ? scene->nextButton : scene->backButton;
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        const size_t stopsBefore = countEvents("effects_stop_all");
        const size_t before = heard().size();
        const double left = now();
        tap(button->getPosition());
        // The second press comes while the scene is already leaving and must not start another
        // change or another stop.
        tap(button->getPosition());
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1);
        EXPECT_EQ(countEvents(std::string("\"ev\":\"scene\",\"name\":\"") + c.arrives + "\""), 1u);
        EXPECT_EQ(countEvents("effects_stop_all"), stopsBefore + 1) << "the loop stops at the press";
        runUntil(left + 0.5 + kFrameSlack);
        EXPECT_TRUE(old.expired());
        // The lock's last cue, the coins at 8.15 s, would come 8.15 - 1.2 = 6.95 s after leaving,
        // so 8 s covers whatever was still to be played.
        runUntil(left + 8);
        for (const Heard& h : heardAfter(before)) {
            const bool fromOld = h.path.starts_with("sounds/outside-cleaning/") || h.path == kCompletion ||
                                 h.path.starts_with("coins/") || h.path == "sounds/apply-on-completion-popup.mp3";
            EXPECT_FALSE(fromOld) << h.path << " at " << h.t;
        }
        // The press makes its own sound, which comes first and is not among the old scene's sounds
        // ruled out above.
        EXPECT_EQ(heardAfter(before).front().path, "sounds/selection.mp3");
        // Still the starting 20: the 10 coins are paid at the end of the lock sequence, which was
        // cut off.
        EXPECT_EQ(settings().getInt(key::totalCoins, 0), 20);
    }
}

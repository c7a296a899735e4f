// The swimming pool played through on the virtual clock: every stage's gesture,
// what the child hears and when, touches while a stage is closed, and the
// timed steps that matter (the guests jumping in, the looping water, the
// spilled water's 236 moves, the wall tool let go, the hammers and the glue,
// the three throws).
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/sprite.h"
#include "engine/media/texture.h"
#include "game/activities/Coins.h"
#include "game/activities/GamePlaySceneSwimmingPool.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include <functional>

using engine::Vec2;
using Scene = GamePlaySceneSwimmingPool;

namespace {
// The index is the order of use: fill, sponge, wallTool, sunshade, chair. The scene's toolSlots
// use the same index, as the tests compare toolSlots[2] with kSlot[2].
const Vec2 kSlot[5] = {{906, 550}, {901.5f, 439}, {904.5f, 329.5f}, {901.5f, 223}, {903, 112}};
const Vec2 kSpilledWater{264, 91}, kHand{160, 120};
// The trowel has two places because it is tapped twice: at kTrowel to mix, then at kTrowelAtBowl,
// where the stirring leaves it, to spread.
const Vec2 kCementBox{162, 170}, kBucket{339, 154}, kTrowel{790.5f, 106}, kTrowelAtBowl{580.5f, 199};
// One kBall serves all three throws, since the ball is back at its home before the next throw
// opens.
const Vec2 kUmbrellaHammer{480, 106}, kGlueButton{454, 55}, kChairHammer{613, 58}, kBall{489, 247};

const char* const kSelection = "sounds/selection.mp3";
const char* const kDone = "sounds/completion.mp3";
const char* const kPour = "sounds/pool-cleaning/pouring-liquid.mp3";
const char* const kRubTable = "sounds/dining-cleaning/rub-table.mp3";
const char* const kHammer = "sounds/pool-cleaning/Hammer Sounds.mp3";
const char* const kNail = "sounds/pool-cleaning/nail.mp3";
const char* const kWaterClean = "sounds/pool-cleaning/water-clean.mp3";
const char* const kBallMoves = "sounds/pool-cleaning/ball-movement.mp3";

// Tap touches the step's own point and DragToWall starts from it and ends at kHand. Scrub ignores
// that point, because scrub() has its start and its target built in.
enum class Gesture { Tap, DragToWall, Scrub };

// One row per stage, in play order. The same rows drive the full play-through and playUntil(), so
// a changed time or position here reaches every test that first plays its way to a later stage.
struct Step {
    const char* stage;
    Gesture gesture;
    Vec2 at;
    const char* opens;   // null: the popup
    // Zero means the next stage opens with the gesture itself. The sponge has 0 as well, because
    // its rubs all fall within one frame of virtual time. For the last throw, which opens nothing,
    // it is the time until the coins sound.
    double lasts;        // gesture to that opening
    std::vector<Cue> cues;   // everything heard until then, the guests' voices left out
    Vec2 stray;          // tapped right after: its stage is closed, or its target not there yet
};

// Shared by the cement box and the bucket. The next stage opens at 5 s, half a second after the
// completion sound at 4.5 s.
std::vector<Cue> pour() { return {{0, kSelection}, {0.5, kPour}, {4.5, kDone}}; }
// The strokes end at 2.55 s, when the nail and completion sounds come together. Extra cues go at
// the end, so they must lie at 2.55 s or later to keep the list in time order; the chair's voice
// at 3.8 s does.
std::vector<Cue> hammer(std::vector<Cue> more) {
    std::vector<Cue> c{{0, kSelection}, {0, kHammer}, {2.55, kNail}, {2.55, kDone}};
    c.insert(c.end(), more.begin(), more.end());
    return c;
}
// The ball's sound comes 1 s after the tap and completion at 1.5 s, which is also when the next
// throw opens. Only the third throw adds cues, all later than 1.5 s, so the list stays in time
// order.
std::vector<Cue> throwCues(std::vector<Cue> more) {
    std::vector<Cue> c{{0, kSelection}, {1, kBallMoves}, {1.5, kDone}};
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

// The table is built on the first call and kept, so the reference and the iterators into it stay
// valid between calls. Row order matters: playUntil() plays from the first row and has no other
// idea of which stage comes before which.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        {"fill", Gesture::Tap, kSlot[0], "sponge", 7,
         {{0, kSelection}, {0, "sounds/pool-cleaning/speaking/fill-with-water.mp3"}, {0.5, "sounds/pool-cleaning/water-fill.mp3"},
          {7, kDone}},
         kSlot[1]},
        // 236 moves over the water; the cleaning sound on every 40th.
        {"sponge", Gesture::Scrub, kSlot[1], "wallTool", 0,
         {{0, kSelection}, {0, "sounds/pool-cleaning/speaking/clean-water.mp3"}, {0, kWaterClean}, {0, kWaterClean},
          {0, kWaterClean}, {0, kWaterClean}, {0, kWaterClean}, {0, kDone}},
         kSlot[3]},
        {"wallTool", Gesture::DragToWall, kSlot[2], "cementBox", 0.25, {{0, kSelection}, {0, kNail}}, kSlot[0]},
        {"cementBox", Gesture::Tap, kCementBox, "bucket", 5, pour(), kBucket},
        {"bucket", Gesture::Tap, kBucket, "trowelMix", 5, pour(), kTrowel},
        // A second touch on the trowel while it stirs does nothing.
        {"trowelMix", Gesture::Tap, kTrowel, "trowelSpread", 2.25, {{0, kSelection}, {0.75, kRubTable}}, kTrowelAtBowl},
        {"trowelSpread", Gesture::Tap, kTrowelAtBowl, "sunshade", 4.75, {{0, kSelection}, {0, kRubTable}, {4.75, kDone}},
         kSlot[3]},
        // The hammer button is open at once but still growing out of nothing.
        {"sunshade", Gesture::Tap, kSlot[3], "sunshadeHammer", 0, {{0, kSelection}}, kUmbrellaHammer},
        {"sunshadeHammer", Gesture::Tap, kUmbrellaHammer, "chair", 3.55, hammer({}), kSlot[4]},
        {"chair", Gesture::Tap, kSlot[4], "glue", 0, {{0, kSelection}}, kGlueButton},
        {"glue", Gesture::Tap, kGlueButton, "chairHammer", 4.5, {{0, kSelection}, {0, kWaterClean}, {4.5, kDone}},
         kChairHammer},
        {"chairHammer", Gesture::Tap, kChairHammer, "ball1", 3.8,
         hammer({{3.8, "sounds/pool-cleaning/speaking/playing-with-ball.mp3"}}), kBall},
        {"ball1", Gesture::Tap, kBall, "ball2", 1.5, throwCues({}), kBall},
        {"ball2", Gesture::Tap, kBall, "ball3", 1.5, throwCues({}), kBall},
        {"ball3", Gesture::Tap, kBall, nullptr, 4.4,
         throwCues({{2, "sounds/pool-cleaning/speaking/at-last.mp3"},
                    {2.4, "sounds/apply-on-completion-popup.mp3"},
                    {4.4, "coins/sounds/coins.mp3"}}),
         kBall},
    };
    return s;
}

// How long the child looks before acting on a stage that has just opened
// (the close-up buttons grow in for 0.25 s).
constexpr double kLook = 0.5;

// Gives the time of each trace line that contains the text, in the order the lines were written.
// The text is matched against the raw JSON, so it needs its quotes exactly as the trace writes
// them.
std::vector<double> timesOfEvent(const std::string& needle) {
    std::vector<double> out;
    for (const auto& line : engine::Trace::instance().lines()) {
        if (line.find(needle) == std::string::npos) continue;
        json_t* root = json_loads(line.c_str(), 0, nullptr);
        // A line without a numeric t would count as time 0, which is what jansson answers for a
        // missing number.
        out.push_back(json_number_value(json_object_get(root, "t")));
        // The object lent out by json_object_get belongs to root, so releasing root is enough, and
        // it has to wait until the number has been read.
        json_decref(root);
    }
    return out;
}
// Jumps land within rounding of where they were sent.
bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

// Finds the first playing of the sound at or after the given time; the small tolerance keeps one
// that falls exactly on it. The answer for none is -1, which no virtual time comes near, so a
// missing sound fails the caller's EXPECT_NEAR.
double heardAt(const std::string& path, double from) {
    for (const Heard& h : ActivityTest::heard())
        if (h.path == path && h.t >= from - 1e-6) return h.t;
    return -1;
}
} // namespace

class Pool : public SceneTest<Scene> {
protected:
    // Press, move and lift are separate so that a test can look at the scene while the finger is
    // still down, which a whole drag does not allow.
    static void press(Vec2 p) { touch(&engine::EventDispatcher::touchBegan, p); }
    static void moveTo(Vec2 p) { touch(&engine::EventDispatcher::touchMoved, p); }
    static void lift(Vec2 p) { touch(&engine::EventDispatcher::touchEnded, p); }
    // Picks the sponge up and rubs on the spilled water, `moves` times (moves within one frame count as well).
    static void scrub(int moves) { rubWith(kSlot[1], kSpilledWater, moves); }

    // The scrub makes 240 moves though 236 are enough. The last four fall on a finished stage, so
    // the 240th brings no sixth cleaning sound and the row in steps() lists five.
    static void perform(const Step& st) {
        switch (st.gesture) {
        case Gesture::Tap: tap(st.at); break;
        case Gesture::DragToWall: drag(st.at, kHand, 10); break;
        case Gesture::Scrub: scrub(240); break;
        }
    }

    // Plays the stages before `name` to their ends; answers the moment the last of them opened `name`.
    void playUntil(const char* name) {
        // The name has to be one of the stages in steps(). Otherwise the loop would run on to the
        // last row, whose opens is null and gives nothing to wait for.
        for (const Step& st : steps()) {
            // Compared as text, since two equal literals need not share one address.
            if (std::string_view(st.stage) == name) return;
            runUntil(now() + kLook);
            perform(st);
            // The wait allows one second more than the stage should last, so a small delay is left
            // to the tests that measure times, while a stage that never opens stops here. The
            // ASSERT leaves only this helper; the calling test runs on and fails in its own
            // checks.
            ASSERT_GE(firstTime([&] { return scene->isOpen(st.opens); }, now() + st.lasts + 1), 0) << st.stage;
        }
    }

    // Compares the number of sounds and every stage's open flag before and after the tap. The
    // sparkle's position is the proof that the touch reached the scene at all; without it, a tap
    // that got lost would pass as well.
    void expectOnlySparkle(Vec2 p) {
        const size_t before = heard().size();
        // The flags are matched by index afterwards, which relies on stageList() keeping its
        // order.
        std::vector<bool> open;
        for (const ::Stage& st : scene->stageList()) open.push_back(scene->isOpen(st.name));
        tap(p);
        EXPECT_EQ(heard().size(), before);
        for (size_t i = 0; i < open.size(); ++i) EXPECT_EQ(scene->isOpen(scene->stageList()[i].name), open[i]);
        EXPECT_EQ(scene->touchSparkle->getPosition(), p);
    }
};

TEST_F(Pool, PlaysThroughEveryStageWithItsVoicesAndTimes) {
    EXPECT_EQ(heard().front().path, "sounds/pool-cleaning/speaking/start.mp3");
    ASSERT_TRUE(scene->isOpen("fill"));
    for (const Step& st : steps()) {
        SCOPED_TRACE(st.stage);
        runUntil(now() + kLook);
        // Both the time and the sound count are taken before the gesture, because the cues are
        // counted from its start and include the selection sound it makes.
        const double at = now();
        const size_t before = heard().size();
        perform(st);
        // The stray tap comes while the sequence is still running. Sent after expectStep(), it
        // could hit a stage that has opened by then and would start it.
        expectOnlySparkle(st.stray);
        expectStep(scene, st.opens, at, st.lasts, before, st.cues);
    }
    EXPECT_FALSE(anyStageOpen(scene));
    // The total starts at 20 and the popup adds 10.
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
}

// These are the same durations as lasts in steps(), except for the third throw. Its stage ends at
// 2 s with the closing voice, while its row runs on through the popup to the coins at 4.4 s.
TEST_F(Pool, StageListIsThePlayOrderWithItsDurations) {
    expectStageList(scene, {{"fill", 7}, {"sponge", 0}, {"wallTool", 0.25f}, {"cementBox", 5}, {"bucket", 5},
                            {"trowelMix", 2.25f}, {"trowelSpread", 4.75f}, {"sunshade", 0}, {"sunshadeHammer", 3.55f},
                            {"chair", 0}, {"glue", 4.5f}, {"chairHammer", 3.8f}, {"ball1", 1.5f}, {"ball2", 1.5f},
                            {"ball3", 2}});
}

namespace {
// Something that holds a given time after a stage's gesture.
struct Probe {
    // Counted from the start of the gesture. Probes often stand on both sides of a change, such as
    // 2.5 and 2.6 s around the mending at 2.55 s, so a change that comes too early fails as well
    // as one that comes too late.
    double after;
    const char* what;
    std::function<bool(const Scene&)> holds;
};
} // namespace

TEST_F(Pool, TimedStepsAsWritten) {
    using S = const Scene&;
    // Each case begins with a new scene and plays forward to its own stage, so the cases do not
    // depend on each other's order.
    const struct {
        const char* stage;
        std::vector<Probe> probes;   // in time order
    } cases[] = {
        {"fill",
         {{0.4, "the pipe shows, the water grows",
           [](S s) { return s.pipe->isVisible() && s.poolWater->getScale() > 0 && s.poolWater->getScale() < 1; }},
          {3.1, "the pool is full of water after 3 s", [](S s) { return s.poolWater->getScale() == 1; }},
          {6.9, "the guests are still off screen",
           [](S s) { return s.girl->getPosition() == Vec2(612, 800) && s.boy->getPosition() == Vec2(1062, 178); }},
          {6.9, "nothing spilled yet, no tube, no ball",
           [](S s) { return s.spilledWater->getScale() == 0 && !s.tube->isVisible() && !s.ball->isVisible(); }},
          {7.1, "the pump stops", [](S s) { return !s.pumpParticles->isActive(); }},
          {7.6, "the pipe has slid out to the left", [](S s) { return s.pipe->getPositionX() == -300; }},
          {8.1, "the spilled water, the tube and the ball show",
           [](S s) { return s.spilledWater->getScale() == 1 && s.tube->isVisible() && s.ball->isVisible(); }},
          {9.1, "both guests in the pool",
           [](S s) {
               return near(s.girl->getPosition(), {613, 338.5f}) && near(s.boy->getPosition(), {762, 178});
           }}}},
        {"sunshadeHammer",
         {{0, "the button is gone, the hammer stands bottom right at (668, 148)",
           [](S s) {
               // The sunshade's button is expected to be gone as a pointer, whereas the chair's
               // button below must still be a child of the scene. With the anchor at (1, 0), the
               // position given is the hammer's bottom right corner.
               return !s.umbrellaHammerButton && s.hammer->getAnchorPoint() == Vec2(1, 0) &&
                      s.hammer->getPosition() == Vec2(668, 148);
           }},
          {2.5, "still striking, still broken",
           [](S s) { return s.brokenUmbrella->getTexture()->path().find("break.png") != std::string::npos; }},
          {2.6, "mended after 2.55 s",
           [](S s) { return s.brokenUmbrella->getTexture()->path().find("umbrella.png") != std::string::npos; }},
          {3.5, "the close-up is still open", [](S s) { return s.closeUpBack->getScale() == 1; }},
          {3.85, "and closed 1 s later", [](S s) { return s.closeUpBack->getScale() == 0 && s.hammer->getScale() == 0; }}}},
        {"glue",
         {{3.9, "the glue still flows", [](S s) { return s.glue->getScale() < 1 && s.glueTube->getPositionX() < 600; }},
          {4.55, "the tube has slid out to the right", [](S s) { return s.glueTube->getPositionX() == 1200; }}}},
        {"chairHammer",
         {{0, "the sunshade's hammer is replaced at (588, 149.5)",
           [](S s) { return s.hammer->getPosition() == Vec2(588, 149.5f) && s.hammer->getScale() == 1; }},
          {3.5, "the tapped hammer button stays on screen",
           [](S s) { return s.chairHammerButton->getParent() == &s && s.chairHammerButton->getScale() >= 1; }},
          {3.85, "until the close-up closes",
           [](S s) { return s.chairHammerButton->getScale() == 0 && s.brokenChair->getScale() == 0; }}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // The framework calls these once per test, not once per case, so the loop renews the
        // fixture itself. The scene pointer changes with it and must not be kept from one case to
        // the next.
        TearDown();
        SetUp();
        playUntil(c.stage);
        runUntil(now() + kLook);
        const double at = now();
        // Every case has to name a row of steps(), as the iterator found is dereferenced straight
        // away.
        perform(*std::find_if(steps().begin(), steps().end(), [&](const Step& st) { return c.stage == std::string_view(st.stage); }));
        for (const Probe& p : c.probes) {
            // Time only runs forward, which is why the probes must be sorted. A probe at 0 looks
            // at the scene just after the gesture.
            runUntil(at + p.after);
            EXPECT_TRUE(p.holds(*scene)) << p.what << " at +" << p.after;
        }
    }
}

TEST_F(Pool, GuestsAndTheWaterSoundAtTheirTimes) {
    const double at = now();
    tap(kSlot[0]);
    // Long enough to take in the boy's voice at 7.5 s.
    runUntil(at + 8);
    const double loop = heardAt("sounds/pool-cleaning/water-fill.mp3", at);
    EXPECT_NEAR(loop, at + 0.5, kFrameSlack);
    const auto stops = timesOfEvent("\"ev\":\"effects_stop_all\"");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(stops[0], at + 7, kFrameSlack) << "the looping water stops when the pool is full";
    // The search starts just before the jump, so the voice found is the one that goes with it and
    // not an earlier playing of the same sound.
    EXPECT_NEAR(heardAt("sounds/expressions-sound/girl/3.mp3", at + 6.9), at + 7, kFrameSlack);
    EXPECT_NEAR(heardAt("sounds/expressions-sound/boy/2.mp3", at + 6.9), at + 7.5, kFrameSlack);
}

TEST_F(Pool, SpilledWaterTakes236MovesOverItAndEveryFortiethMoveSounds) {
    playUntil("sponge");
    runUntil(now() + 1.1);   // the spilled water has grown in
    const size_t before = heard().size();
    // Away from the water: counted for the sound, nothing wiped.
    press(kSlot[1]);
    EXPECT_TRUE(scene->hand->isVisible());
    // These 40 moves bring the first cleaning sound, although the water keeps its full opacity.
    for (int k = 0; k < 40; ++k) moveTo({600, 400});
    EXPECT_EQ(scene->spilledWater->getOpacity(), 255);
    EXPECT_TRUE(scene->hand->isVisible());
    lift({600, 400});
    EXPECT_FALSE(scene->hand->isVisible());
    EXPECT_TRUE(scene->isHeld("sponge"));
    EXPECT_NE(scene->toolSlots[1]->getTexture()->path().find("Button/1.png"), std::string::npos);

    // Each move over the water takes one step of opacity, so 255 - 235 leaves 20. The next move
    // finishes the stage and clears the rest at once.
    scrub(235);
    EXPECT_EQ(scene->spilledWater->getOpacity(), 20);
    EXPECT_TRUE(scene->isHeld("sponge")) << "235 is not enough";
    scrub(1);
    EXPECT_TRUE(scene->isDone("sponge"));
    EXPECT_EQ(scene->spilledWater->getOpacity(), 0);
    EXPECT_EQ(scene->moveCount, 0);
    EXPECT_NE(scene->toolSlots[1]->getTexture()->path().find("Button/1.png"), std::string::npos);
    // The steps() row has five of these sounds, for the fortieths within 236 moves. Here the 40
    // moves beside the water are counted too, 40 + 235 + 1 = 276, which brings a sixth.
    size_t sounds = 0;
    for (const Heard& h : heardAfter(before)) sounds += h.path == kWaterClean;
    EXPECT_EQ(sounds, 6u) << "moves 40, 80, ... 240 of 276";

    // Picked up three times, the spilled water still pulses once.
    EXPECT_EQ(scene->spilledWater->getNumberOfRunningActions(), 1u);
}

TEST_F(Pool, WallToolLetGoShortOfTheWallGoesHomeAndTheHintStays) {
    playUntil("wallTool");
    // Let go at (500, 300), short of the hand at (160, 120), the tool is back on its slot with no
    // time passing in between.
    drag(kSlot[2], {500, 300}, 10);
    EXPECT_EQ(scene->toolSlots[2]->getPosition(), kSlot[2]);
    EXPECT_GT(scene->toolSlots[2]->getNumberOfRunningActions(), 0u) << "pulses again";
    EXPECT_TRUE(scene->hand->isVisible()) << "the hint hand stays up";
    EXPECT_TRUE(scene->isHeld("wallTool"));

    // Begun off the slot, the drag still carries it to the wall.
    drag({600, 300}, kHand, 10);
    // The stage closes as soon as the tool reaches the wall, but the cement box opens only after
    // the 0.25 s that follow.
    EXPECT_FALSE(scene->isOpen("wallTool"));
    EXPECT_FALSE(scene->hand->isVisible());
    runUntil(now() + 0.25 + kFrameSlack);
    EXPECT_TRUE(scene->isOpen("cementBox"));
    EXPECT_EQ(scene->wall.bowlCement->getScale(), 1) << "the cement shows as the close-up opens";
    // The wait gives a pulse started late the time to show up before the slot is checked for
    // running actions.
    runUntil(now() + 3);
    EXPECT_EQ(scene->toolSlots[2]->getPosition(), kSlot[2]);
    EXPECT_EQ(scene->toolSlots[2]->getNumberOfRunningActions(), 0u) << "no false hint left pulsing";
}

TEST_F(Pool, ThreeThrowsLeaveThreeStillBallsAndOnlyTheLastSpinsAgain) {
    // The landing and the still ball are kept apart because they differ for the second throw: it
    // lands at x 603.5 and its still ball stands at 603.
    const struct {
        const char* stage;
        Vec2 lands, still;   // where the thrown ball lands, and the still ball shown there
        bool spinsAfter;
    } throws[] = {
        {"ball1", {646.5f, 83.5f}, {646.5f, 83.5f}, false},
        {"ball2", {603.5f, 83.5f}, {603, 83.5f}, false},
        {"ball3", {580, 83.5f}, {580, 83.5f}, true},
    };
    playUntil("ball1");
    for (size_t k = 0; k < std::size(throws); ++k) {
        SCOPED_TRACE(throws[k].stage);
        runUntil(now() + kLook);
        const double at = now();
        tap(kBall);
        // At 1.2 s the ball has landed and is hidden, but has not yet gone home, which it does at
        // 1.5 s. Only in between can its landing place be read.
        runUntil(at + 1.2);
        EXPECT_FALSE(scene->ball->isVisible());
        EXPECT_EQ(scene->ball->getPosition(), throws[k].lands);
        runUntil(at + 1.5 + kFrameSlack);
        EXPECT_EQ(scene->ball->getPosition(), Scene::kBallHome);
        EXPECT_TRUE(scene->ball->isVisible());
        // Looks at the earlier balls again after each throw, so a later throw that moved or hid
        // one of them would fail.
        for (size_t j = 0; j <= k; ++j) {
            EXPECT_TRUE(scene->caughtBalls[j]->isVisible());
            EXPECT_EQ(scene->caughtBalls[j]->getPosition(), throws[j].still);
        }
        const float turned = scene->ball->getRotation();
        // The starting values lie outside the range of the pulse, so the first frame replaces
        // both.
        float smallest = 2, largest = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            smallest = std::min(smallest, scene->ball->getScale());
            largest = std::max(largest, scene->ball->getScale());
        }
        // The ball either spins or pulses, never both: after the first two throws its angle stays
        // put and its scale varies by more than 0.05, and after the third it is the other way
        // round.
        EXPECT_EQ(scene->ball->getRotation() != turned, throws[k].spinsAfter);
        EXPECT_EQ(largest - smallest > 0.05f, !throws[k].spinsAfter) << "pulses instead";
    }
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 20) << "the popup pays 2.4 s after the last throw ends";
    // About 2.5 s have passed since the last tap, 1.5 s of throw and 60 frames of watching. Two
    // more reach 4.5 s, just past the payment at 4.4 s.
    runUntil(now() + 2);
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
}

TEST_F(Pool, DiningHallLeadsHereAndNextOpensTheDecorationOnceWithItsFade) {
    EXPECT_STREQ(route::next(route::kDiningHall), route::kSwimmingPool);
    runUntil(6.2 + kFrameSlack);   // the loading overlay lets go of the menu
    tap(kSlot[0]);                 // the water runs in when the pool is left
    runUntil(now() + 1);
    // A weak reference does not keep the scene alive, so it can tell whether the scene was
    // released.
    engine::WeakRef<Scene> old(scene);
    const size_t before = heard().size();
    const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
    tap(scene->nextButton->getPosition());
    // The second press falls into the fade and must not start another scene change.
    tap(scene->nextButton->getPosition());
    EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1) << "one scene change for both presses";
    EXPECT_EQ(entered(route::kDecoration), 1u);
    EXPECT_NEAR(fadeLength(), 0.5, kFrameSlack);
    // The fill had about 6 s left when the pool was left, so its completion sound would fall
    // within these 8 s if the sequence were still running.
    runUntil(now() + 8);
    EXPECT_TRUE(old.expired());
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(heardAfter(before).empty());
    EXPECT_EQ(heardAfter(before).front().path, kSelection);
    for (const Heard& h : heardAfter(before))
        EXPECT_FALSE(h.path.starts_with("sounds/pool-cleaning/") || h.path == kDone) << h.path << " at " << h.t;
}

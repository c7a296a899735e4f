// The reception played through on the virtual clock: every stage tapped at
// its target, what the child hears and when, taps before a stage opens, the
// coins at the end, and leaving in the middle of a sequence.
#include "activity_fixture.h"
#include "engine/media/label.h"
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "game/activities/Coins.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/shell/Keys.h"

using engine::Vec2;
using Scene = GamePlayScenePassport;

namespace {
struct Step {
    const char* what;
    Vec2 target;
    const char* opens;           // the stage its sequence opens last (null: the popup)
    double lasts;                // tap to that flag
    std::vector<Cue> cues;       // everything heard from the tap until then
    Vec2 stray;                  // a target whose stage is still closed, tapped right after
};

const Vec2 kBoyPassport{627, 195}, kGirlPassport{841.5f, 195}, kStampButton{72, 412};
const Vec2 kBag1{399, 293.5f}, kBag2{449, 293.5f}, kBag3{499, 293.5f}, kKey{711, 190};

// How long the child looks before tapping a target that has just opened
// (the key grows out of nothing into its pulse).
constexpr double kLook = 1.0;

const char* const kSelection = "sounds/selection.mp3";
const char* const kOnPassport = "sounds/reception/speaking/on-pasport-touch.mp3";

std::vector<Cue> stamping(const char* ending) {
    return {{0, kSelection},
            {0.25, "sounds/reception/stamp-apply.mp3"},
            {2.5, "sounds/reception/speaking/stamp-apply.mp3"},
            {2.5, "sounds/completion.mp3"},
            {5.2, ending}};
}
std::vector<Cue> bagCheck() { return {{0, kSelection}, {1, "sounds/reception/bag-checker.mp3"}}; }

const std::vector<Step>& stages() {
    static const std::vector<Step> s = {
        {"boy passport", kBoyPassport, "firstStamp", 0.25, {{0, kSelection}}, kStampButton},
        {"first stamp", kStampButton, "girlPassport", 5.2, stamping(kOnPassport), kGirlPassport},
        {"girl passport", kGirlPassport, "secondStamp", 0.25, {{0, kSelection}}, kStampButton},
        {"second stamp", kStampButton, "bag1", 5.2, stamping("sounds/reception/speaking/bags-checking.mp3"), kBag1},
        {"bag 1", kBag1, "bag2", 4, bagCheck(), kBag2},
        {"bag 2", kBag2, "bag3", 4, bagCheck(), kBag3},
        {"bag 3", kBag3, "key", 4,
         {{0, kSelection}, {1, "sounds/reception/bag-checker.mp3"}, {4, "sounds/reception/speaking/take-keys.mp3"}}, kBag3},
        {"key", kKey, nullptr, 8.4,
         {{0, "sounds/reception/speaking/room-no-popup.mp3"},
          {4, "sounds/reception/while-picking-keys.mp3"},
          {6, "sounds/reception/speaking/at-last.mp3"},
          {6.4, "sounds/apply-on-completion-popup.mp3"},
          {8.4, "coins/sounds/coins.mp3"}},
         kKey},
    };
    return s;
}
} // namespace

class Reception : public SceneTest<Scene> {
protected:
    // The arrival: the boy's passport opens 4 s after the entry.
    void arrive() { ASSERT_NEAR(firstTime([&] { return scene->isOpen("boyPassport"); }, 5), 4.0, kFrameSlack); }

    // Taps stage i, a moment after it opened, and waits until it has opened the next one.
    void play(size_t i) {
        const Step& st = stages()[i];
        runUntil(now() + kLook);
        tap(st.target);
        if (st.opens) firstTime([&] { return scene->isOpen(st.opens); }, now() + st.lasts + 1);
        else runUntil(now() + st.lasts + kFrameSlack);
    }

    // A tap that may only move the sparkle there.
    void expectOnlySparkle(Vec2 p, const char* what) {
        SCOPED_TRACE(what);
        const size_t before = heard().size();
        const bool flags = anyStageOpen(scene);
        tap(p);
        EXPECT_EQ(heard().size(), before);
        EXPECT_EQ(anyStageOpen(scene), flags);
        EXPECT_EQ(scene->touchSparkle->getPosition(), p);
        EXPECT_TRUE(scene->touchSparkle->isActive());
    }
};

TEST_F(Reception, PlaysThroughEveryStageWithItsVoicesAndTimes) {
    EXPECT_EQ(heard().front().path, "sounds/reception/speaking/start.mp3");
    EXPECT_EQ(heard().front().t, 0);
    arrive();
    EXPECT_EQ(heard().back().path, kOnPassport);

    for (size_t i = 0; i < stages().size(); ++i) {
        const Step& st = stages()[i];
        SCOPED_TRACE(st.what);
        runUntil(now() + kLook);
        const double tapped = now();
        const size_t before = heard().size();
        tap(st.target);
        expectOnlySparkle(st.stray, "tap on a target whose stage is closed");
        expectStep(scene, st.opens, tapped, st.lasts, before, st.cues);
    }

    EXPECT_FALSE(anyStageOpen(scene));
    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 30);
    EXPECT_EQ(scene->coins->totalLabel->getString(), "30");
    // The popup has gone again and the next button sways from side to side.
    runUntil(now() + 0.3 + kFrameSlack);
    EXPECT_EQ(scene->levelUpNode->getScale(), 0);
    float left = 880, right = 880;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        left = std::min(left, scene->nextButton->getPositionX());
        right = std::max(right, scene->nextButton->getPositionX());
        EXPECT_EQ(scene->nextButton->getPositionY(), 60);
    }
    EXPECT_GT(right - left, 5);
}

TEST_F(Reception, StageListIsThePlayOrderWithItsDurations) {
    expectStageList(scene, {{"boyPassport", 0.25f}, {"firstStamp", 5.2f}, {"girlPassport", 0.25f}, {"secondStamp", 5.2f},
                            {"bag1", 4}, {"bag2", 4}, {"bag3", 4}, {"key", 6}});
}

TEST_F(Reception, TargetsDoNothingButSparkleBeforeTheirStageOpens) {
    runUntil(2);
    for (Vec2 p : {kBoyPassport, kBag1, kBag2, kBag3, kKey, kStampButton}) expectOnlySparkle(p, "during the arrival");
    arrive();
    expectOnlySparkle(kBag1, "bag while the passports wait");
    play(0);
    play(1);
    expectOnlySparkle(kStampButton, "stamp button before the girl's passport is open");
    EXPECT_EQ(scene->bag1->getPosition(), kBag1);
    for (size_t i = 2; i < 7; ++i) play(i);
    ASSERT_TRUE(scene->isOpen("key"));
    expectOnlySparkle(kKey, "key still growing out of nothing");
}

TEST_F(Reception, GirlsPassportGetsHerPageAndAFreshStamp) {
    arrive();
    for (size_t i = 0; i < 3; ++i) play(i);
    EXPECT_EQ(scene->stamp->getPosition(), Scene::kStampHome);
    EXPECT_NE(scene->passportPage->getTexture()->path().find("girlPassport.png"), std::string::npos);
}

TEST_F(Reception, BagCheckerShakesTwoSecondsThenStandsStillWhereItWas) {
    arrive();
    for (size_t i = 0; i < 4; ++i) play(i);
    for (size_t bag = 4; bag < 7; ++bag) {
        const double tapped = now();
        tap(stages()[bag].target);
        runUntil(tapped + 1.5);
        EXPECT_NE(scene->bagChecker->getPosition(), Scene::kBagCheckerHome);
        runUntil(tapped + 3 + kFrameSlack);
        EXPECT_EQ(scene->bagChecker->getPosition(), Scene::kBagCheckerHome);
        EXPECT_EQ(scene->bagChecker->getNumberOfRunningActions(), 0u);
        firstTime([&] { return scene->isOpen(stages()[bag].opens); }, now() + 2);
    }
}

namespace {
struct LeaveCase {
    const char* what;
    size_t stagesDone;     // stages played to their end first
    double into;           // seconds into the next stage's sequence
    bool next;             // next (else back)
    const char* arrives;   // the scene class that takes over
    int coins;             // the stored total afterwards
};
} // namespace

TEST_F(Reception, LeavingDuringASequenceStopsItAndChangesSceneOnce) {
    const LeaveCase cases[] = {
        {"next during the first stamp", 1, 1.0, true, "GamePlaySceneRoomOutClean", 20},
        {"back during a bag check", 4, 2.0, false, "GamePlaySceneSelect", 20},
        // A finished activity pays at leaving, without the flight or its sound.
        {"next while the popup waits to pay", 7, 7.0, true, "GamePlaySceneRoomOutClean", 30},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        arrive();
        for (size_t i = 0; i < c.stagesDone; ++i) play(i);
        runUntil(now() + kLook);
        tap(stages()[c.stagesDone].target);
        runUntil(now() + c.into);

        engine::WeakRef<Scene> old(scene);
        engine::MenuItem* button = c.next ? scene->nextButton : scene->backButton;
        const size_t scenesBefore = countEvents("\"ev\":\"scene\"");
        runUntil(std::max(now(), 6.2 + kFrameSlack));   // the loading overlay lets go of the menu
        const size_t before = heard().size();
        const double left = now();
        tap(button->getPosition());
        tap(button->getPosition());   // a second press during the fade
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), scenesBefore + 1);
        EXPECT_EQ(countEvents(std::string("\"ev\":\"scene\",\"name\":\"") + c.arrives + "\""), 1u);

        runUntil(left + 0.5 + kFrameSlack);
        EXPECT_TRUE(old.expired()) << "the old scene is released after the fade";
        runUntil(left + 8);
        for (const Heard& h : heardAfter(before)) {
            const bool fromOld = h.path.starts_with("sounds/reception/") || h.path == "sounds/completion.mp3" ||
                                 h.path.starts_with("coins/") || h.path == "sounds/apply-on-completion-popup.mp3";
            EXPECT_FALSE(fromOld) << h.path << " at " << h.t;
        }
        EXPECT_EQ(heardAfter(before).front().path, kSelection);
        EXPECT_EQ(settings().getInt(key::totalCoins, 0), c.coins);
    }
}

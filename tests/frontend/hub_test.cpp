// The room hub: the opening pan, choosing a room, next and back.
#include "engine/media/menu.h"
#include "engine/media/particle.h"
#include "engine/media/scrollview.h"
#include "frontend_fixture.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/shell/Keys.h"

namespace {

// The base set-up comes first, so the promotion server address is already a refusing one when the
// hub is built.
struct HubTest : FrontendTest {
    GamePlaySceneSelect* hub = nullptr;
    void SetUp() override {
        FrontendTest::SetUp();
        hub = enter<GamePlaySceneSelect>(&GamePlaySceneSelect::createScene);
    }
    // Scroll positions run from 0 at the left end down to 960 - 3602 = -2642 at the right end.
    float rightEnd() const { return 960 - 3602; }   // the strip is 3602 points wide
    // True when no burst is empty. False therefore means at least one has no particles, not that
    // all are still.
    bool burstsOn() const {
        for (auto* b : hub->flowerBursts)
            if (b->particleCount() == 0) return false;
        return true;
    }
};

TEST_F(HubTest, OpeningPanShowsTheRightEndThenPansBackAndStartsTheBursts) {
    EXPECT_FALSE(burstsOn());
    runUntil(0.15);
    EXPECT_FLOAT_EQ(hub->roomStrip->getScrollX(), rightEnd());
    runUntil(0.3);
    EXPECT_FLOAT_EQ(hub->roomStrip->getScrollX(), rightEnd()) << "the pan back waits 0.3 s";
    // The checks at 5.25 s and 5.4 s bracket the end of the pan, when the bursts start.
    runUntil(5.25);
    EXPECT_FALSE(burstsOn());
    runUntil(5.4);
    EXPECT_FLOAT_EQ(hub->roomStrip->getScrollX(), 0);
    EXPECT_TRUE(burstsOn());
}

TEST_F(HubTest, ARoomPressedDuringTheFirstMomentStopsThePanForGood) {
    runUntil(0.2);
    hub->eventHandler(hub->roomButtons[1]);
    const float x = hub->roomStrip->getScrollX();
    // 12 s is well past the 5.4 s by which an undisturbed pan has ended, so a pan that was merely
    // delayed would show up.
    runUntil(12);
    EXPECT_FLOAT_EQ(hub->roomStrip->getScrollX(), x);
    EXPECT_FALSE(burstsOn());
}

TEST_F(HubTest, ChoosingRoomsMovesTheMarkAndSwaysNextOnce) {
    hub->eventHandler(hub->roomButtons[2]);
    // 0.75 is the resting size. The chosen button has not grown yet because no frame has run since
    // the press; 0.35 s later it is at full size.
    EXPECT_FLOAT_EQ(hub->roomButtons[5]->getScale(), 0.75f);
    EXPECT_FLOAT_EQ(hub->roomButtons[2]->getScale(), 0.75f);
    step(0.35f);
    EXPECT_FLOAT_EQ(hub->roomButtons[2]->getScale(), 1.0f);
    EXPECT_EQ(hub->selectedRoom, 2);
    engine::ParticleSystem* first = hub->roomSparkle;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), hub->roomButtons[2]);
    // Taken after the first choice, so the sway is already in the count, and a second one would
    // raise it.
    const size_t sway = hub->nextButton->getNumberOfRunningActions();

    hub->eventHandler(hub->roomButtons[2]);   // same room: still one sparkle on it
    auto sparkles = [](engine::Node* button) {
        size_t n = 0;
        // The cast gives null for children that are not particle systems, so each sparkle adds one
        // and other children add nothing.
        for (engine::Node* c : button->getChildren()) n += dynamic_cast<engine::ParticleSystem*>(c) != nullptr;
        return n;
    };
    EXPECT_EQ(sparkles(hub->roomButtons[2]), 1u);
    hub->eventHandler(hub->roomButtons[5]);   // another room: the earlier sparkle stays where it was
    EXPECT_EQ(sparkles(hub->roomButtons[2]), 1u);
    EXPECT_EQ(sparkles(hub->roomButtons[5]), 1u);
    EXPECT_EQ(hub->selectedRoom, 5);
    EXPECT_EQ(hub->nextButton->getNumberOfRunningActions(), sway) << "no second sway";
}

TEST_F(HubTest, NextWithoutAChoiceOpensTheReceptionOnce) {
    tap({880, 60});
    tap({880, 60});   // a second press during the squash
    EXPECT_FALSE(hub->nextButton->isEnabled());
    double at = firstTime([] { return !times({"\"ev\":\"scene\"", "GamePlayScenePassport"}).empty(); }, 2);
    EXPECT_NEAR(at, 0.45, kFrameSlack);
    EXPECT_TRUE(engine::Director::instance().isInTransition());
    // Two extra frames allow for the fade ending on a frame boundary.
    runUntil(at + 0.5 + 2 * engine::kFrameStep);
    EXPECT_FALSE(engine::Director::instance().isInTransition()) << "a 0.5 s fade";
    EXPECT_EQ(times({"\"ev\":\"scene\"", "GamePlayScenePassport"}).size(), 1u);
    EXPECT_EQ(times({"sounds/selection.mp3"}).size(), 1u);
}

TEST_F(HubTest, BackReturnsToTheMainMenuWithAHalfSecondFade) {
    hub->eventHandler(hub->backButton);
    // Checked before any further frame runs: the scene line is written when the change starts, not
    // when the fade ends.
    EXPECT_EQ(times({"\"ev\":\"scene\"", "MainMenu"}).size(), 1u);
    runUntil(0.45);
    EXPECT_TRUE(engine::Director::instance().isInTransition());
    runUntil(0.55);
    EXPECT_FALSE(engine::Director::instance().isInTransition());
}

// The hub asks for a banner as it opens; the host answers after the child has
// gone back to the main menu and the hub is gone. It is still the banner's
// height, kept for the next fitting.
struct HubBanner : FrontendTest {};

TEST_F(HubBanner, AnAnswerArrivingAfterTheHubIsGoneIsKept) {
    // Must be set before the hub is created, because the hub asks for its banner while opening.
    settings().setBool(key::bannerAllowed, true);
    auto* hub = enter<GamePlaySceneSelect>(&GamePlaySceneSelect::createScene);
    ASSERT_FALSE(timesOf(msg::loadAdMobBanner).empty());
    // A weak reference shows when the hub is destroyed without keeping it alive, as an owning one
    // would.
    engine::WeakRef<engine::Node> asked(hub);
    hub->eventHandler(hub->backButton);
    runUntil(1.0);
    ASSERT_TRUE(asked.expired());
    ASSERT_EQ(host::handlerCount(msg::bannerSel), 1u) << "the registration stays, its target is gone";

    // Drops messages sent earlier, so the hideAd counted below can only come from the answer.
    sent.clear();
    // The height arrives as the string "90" and has to be stored as the integer 90.
    host::receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
    EXPECT_TRUE(settings().getBool(key::scaleY, false));
    EXPECT_EQ(settings().getInt(key::adData, 0), 90);
    EXPECT_EQ(timesOf(msg::hideAd).size(), 1u);
}

} // namespace

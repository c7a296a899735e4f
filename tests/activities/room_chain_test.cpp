// The rooms in the chain: reception → room outside → room inside → washroom
// by next, back the other way, and the hub's rooms 1 and 2.
#include "activity_fixture.h"
#include "engine/media/menu.h"
#include "game/activities/GamePlaySceneRoomInClean.h"
#include "game/activities/GamePlaySceneRoomOutClean.h"
#include "game/activities/GamePlayScenePassport.h"
#include "game/activities/GamePlaySceneWashRoom.h"
#include "game/frontend/GamePlaySceneSelect.h"
#include "game/shell/Route.h"

namespace {
constexpr double kOverlay = 6.2;   // the loading overlay holds the menu
} // namespace

// Enters its scenes by hand, since each test starts somewhere else and moves through several of
// them.
class RoomChain : public ActivityTest {
protected:
    // Answers the running scene's first child as the given class, or null when there is no scene,
    // no child or a child of another class. A check for null is therefore also a check that the
    // right room has opened.
    template <class Layer>
    static Layer* running() {
        engine::Scene* s = engine::Director::instance().getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<Layer*>(s->getChildren().at(0)) : nullptr;
    }
    // Presses a button once the overlay has gone, and lets the fade run out.
    static void press(engine::MenuItem* button) {
        // Counted from now, because every scene entered puts up its own overlay.
        runUntil(now() + kOverlay + kFrameSlack);
        tap(button->getPosition());
        // Once the fade is over the old scene is released, so pointers into it, the button
        // included, are no longer valid.
        runUntil(now() + 0.5 + kFrameSlack);
    }
};

TEST_F(RoomChain, NextLeadsThroughBothRoomsAndBackReturns) {
    auto* reception = enter<GamePlayScenePassport>(&GamePlayScenePassport::createScene);
    press(reception->nextButton);
    auto* outside = running<GamePlaySceneRoomOutClean>();
    ASSERT_NE(outside, nullptr);
    press(outside->nextButton);
    auto* inside = running<GamePlaySceneRoomInClean>();
    ASSERT_NE(inside, nullptr);
    press(inside->backButton);
    // Going back builds a new scene, so the earlier pointer cannot be used again.
    outside = running<GamePlaySceneRoomOutClean>();
    ASSERT_NE(outside, nullptr);
    press(outside->backButton);
    ASSERT_NE(running<GamePlayScenePassport>(), nullptr);
    // The entry counts as well: one for the reception and four for the presses.
    EXPECT_EQ(countEvents("\"ev\":\"scene\""), 5u) << "one scene per press";
    EXPECT_EQ(entered(route::kRoomOutside), 2u);
}

TEST_F(RoomChain, NextFromTheRoomInsideOpensTheWashroomOnceWithItsFade) {
    auto* inside = enter<GamePlaySceneRoomInClean>(&GamePlaySceneRoomInClean::createScene);
    engine::WeakRef<GamePlaySceneRoomInClean> old(inside);
    runUntil(kOverlay + kFrameSlack);
    tap(inside->nextButton->getPosition());
    tap(inside->nextButton->getPosition());
    EXPECT_EQ(countEvents("\"ev\":\"scene\""), 2u) << "one scene change for both presses";
    EXPECT_EQ(entered(route::kWashRoom), 1u);
    EXPECT_NEAR(fadeLength(), 0.5, kFrameSlack);
    // Checked after the fade, since the old room lives until it ends.
    EXPECT_TRUE(old.expired());
    EXPECT_NE(running<GamePlaySceneWashRoom>(), nullptr);
}

TEST_F(RoomChain, HubRoomsOneAndTwoOpenTheRooms) {
    const struct {
        int room;
        const char* scene;
    } cases[] = {{1, "GamePlaySceneRoomOutClean"}, {2, "GamePlaySceneRoomInClean"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        auto* hub = enter<GamePlaySceneSelect>(&GamePlaySceneSelect::createScene);
        // The handler is called directly instead of tapping, so there is no overlay to wait for.
        // The first call picks the room and the second goes there.
        hub->eventHandler(hub->roomButtons[static_cast<size_t>(c.room)]);
        hub->eventHandler(hub->nextButton);
        runUntil(now() + 1);
        EXPECT_EQ(entered(c.scene), 1u);
        EXPECT_EQ(countEvents("\"ev\":\"scene\""), 2u) << "the hub, then the room";
    }
}

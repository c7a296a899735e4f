// The title screen: guests that talk at most once a second each, eyes that
// follow the finger, the title's spin, the two buttons.
#include "engine/media/menu.h"
#include "frontend_fixture.h"
#include "game/frontend/MainMenu.h"
#include "support/gate.h"

namespace {

struct MainMenuTest : FrontendTest {
    MainMenu* menu = nullptr;
    void SetUp() override {
        FrontendTest::SetUp();
        menu = enter<MainMenu>(&MainMenu::createScene);
        // The privacy popup (no promotions) takes every touch while it is open.
        step(0.2f);
        backKey();
        step(0.6f);
    }
    static size_t voices(const char* who) { return times({"\"ev\":\"effect\"", std::string("expressions-sound/") + who}).size(); }
};

TEST_F(MainMenuTest, EachGuestTalksAtMostOnceASecond) {
    const engine::Vec2 girl = menu->girl->getPosition(), boy = menu->boy->getPosition();
    tap(girl);
    EXPECT_FALSE(menu->girlReady);
    EXPECT_EQ(menu->girlLips->getNumberOfRunningActions(), 1u);
    step(0.5f);
    tap(girl);   // within the second: nothing
    tap(boy);    // the other guest is not held up
    EXPECT_EQ(voices("girl"), 1u);
    EXPECT_EQ(voices("boy"), 1u);
    step(0.55f);
    tap(girl);
    EXPECT_EQ(voices("girl"), 2u);

    // A button press stops the layer's actions; the guest must not stay mute.
    menu->eventHandler(menu->moreFunButton);
    step(1.1f);
    tap(girl);
    EXPECT_EQ(voices("girl"), 3u);
}

TEST_F(MainMenuTest, PupilsFollowTheFingerAndComeBackExactly) {
    const engine::Vec2 boyRest = menu->boyLensRest, girlRest = menu->girlLensRest;
    touch(&engine::EventDispatcher::touchBegan, {10, 10});   // lower left of both guests
    EXPECT_LT(menu->boyLens->getPositionX(), boyRest.x);
    EXPECT_LT(menu->girlLens->getPositionY(), girlRest.y);
    touch(&engine::EventDispatcher::touchMoved, {950, 630});   // upper right
    EXPECT_GT(menu->boyLens->getPositionX(), boyRest.x);
    EXPECT_GT(menu->girlLens->getPositionY(), girlRest.y);
    touch(&engine::EventDispatcher::touchEnded, {950, 630});
    EXPECT_EQ(menu->boyLens->getPosition(), boyRest);
    EXPECT_EQ(menu->girlLens->getPosition(), girlRest);
}

TEST_F(MainMenuTest, TitleSpinsThreeTurnsEveryTwelveSeconds) {
    runUntil(9.9);
    EXPECT_EQ(menu->title->getRotationY(), 0);
    runUntil(11.0);
    EXPECT_GT(menu->title->getRotationY(), 0);
    runUntil(12.05);
    EXPECT_FLOAT_EQ(menu->title->getRotationY(), 1080);
    runUntil(24.05);
    EXPECT_FLOAT_EQ(menu->title->getRotationY(), 2160);
}

} // namespace

namespace {
TEST_F(MainMenuTest, WithTheGateOnMoreFunOpensTheStoreOnlyPastIt) {
    GateSwitch on(true);
    menu->eventHandler(menu->moreFunButton);
    expectGated("market://search?q=pub:Quellon+Development");
}
} // namespace

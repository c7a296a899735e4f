// Splash: the promotion fetch is under way while the logo plays, the HTTP
// client goes at 5 s, and the main menu follows once.
#include "engine/platform/http.h"
#include "engine/media/particle.h"
#include "frontend_fixture.h"
#include "game/frontend/Splash.h"

namespace {

struct SplashTest : FrontendTest {};

TEST_F(SplashTest, LogoSoundAtOneSecondHttpClientGoneAtFiveOneSwitch) {
    auto* splash = enter<Splash>(&Splash::createScene);
    EXPECT_TRUE(engine::HttpClient::hasInstance()) << "callForLinks sent its requests";
    EXPECT_FALSE(splash->leaving);

    double sound = firstTime([] { return !times({"allPubSounds/quellon.mp3"}).empty(); }, 3);
    EXPECT_NEAR(sound, 1.0, kFrameSlack);
    EXPECT_TRUE(splash->podiumSparkle->isActive());
    EXPECT_FALSE(splash->candySparkle->isActive());

    runUntil(4.95);
    EXPECT_TRUE(engine::HttpClient::hasInstance());
    double gone = firstTime([] { return !engine::HttpClient::hasInstance(); }, 6);
    EXPECT_NEAR(gone, 5.0, kFrameSlack);
    EXPECT_TRUE(splash->leaving);

    splash->loadNextScene();   // a second call: no second log line, no second switch
    double menu = firstTime([] { return !times({"\"ev\":\"scene\"", "MainMenu"}).empty(); }, 8);
    EXPECT_NEAR(menu, 6.0, kFrameSlack);
    runUntil(8);
    EXPECT_EQ(times({"load next scene crash"}).size(), 1u);
    EXPECT_EQ(times({"\"ev\":\"scene\"", "MainMenu"}).size(), 1u);
}

} // namespace

// The loading overlay's run on the virtual clock: when each message goes out,
// when the overlay goes and the menu comes back, per use case; and the
// interstitial closed early.
#include "game/shell/Keys.h"
#include "shell_fixture.h"
#include "support/covered_scene.h"

namespace {
struct Timing {
    int useCase, load, show;
    double interstitial;   // "loadAdMobInterstitial"
    double showAd;         // end A
    double gone;           // overlay removed, menu enabled
};
} // namespace

class Overlay : public ShellTest {
protected:
    Covered* start(int useCase, int load, int show) {
        settings().setInt(key::useCase, useCase);
        settings().setInt(key::load, load);
        settings().setInt(key::show, show);
        engine::Scene* scene = Covered::createScene();
        engine::Director::instance().runWithScene(scene);
        return static_cast<Covered*>(scene->getChildren().at(0));
    }
    // First virtual time, stepping frames up to `limit`, at which `cond` holds.
    template <class F>
    static double firstTime(F cond, double limit) {
        auto& d = engine::Director::instance();
        while (!cond() && d.getTotalTime() < limit) d.tick(engine::kFrameStep);
        return cond() ? d.getTotalTime() : -1;
    }
};

TEST_F(Overlay, OpensAtOnceCoveringTheSceneWithTheMenuOff) {
    Covered* scene = start(2, 5, 1);
    EXPECT_TRUE(scene->overlayShown());
    EXPECT_FALSE(scene->menu->isEnabled());
    EXPECT_TRUE(settings().getBool(key::isOnLoading, false));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, msg::hideAd);
    EXPECT_EQ(sent[1].text, R"({"calling_method_name":"requestAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})");
}

TEST_F(Overlay, RunsOnItsOwnTimerPerUseCase) {
    const Timing cases[] = {
        {2, 5, 1, 2.0, 6.0, 6.2},   // the defaults
        {1, 3, 5, 6.0, 4.0, 4.2},   // the bar ends before the interstitial step
        {3, 5, 1, 0.2, 0.4, 0.4},   // short run
        {7, 5, 1, 2.0, 6.0, 6.2},   // unknown case: the default run, not a stuck overlay
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(testing::Message() << "useCase " << c.useCase);
        TearDown();
        SetUp();
        Covered* scene = start(c.useCase, c.load, c.show);
        double gone = firstTime([&] { return !scene->overlayShown(); }, 10);
        EXPECT_NEAR(gone, c.gone, kFrameSlack);
        EXPECT_TRUE(scene->menu->isEnabled());
        EXPECT_FALSE(settings().getBool(key::isOnLoading, true));
        runUntil(8);
        auto inter = timesOf(msg::loadAdMobInterstitial);
        ASSERT_EQ(inter.size(), 1u);
        EXPECT_NEAR(inter[0], c.interstitial, kFrameSlack);
        auto shows = timesOf(msg::showAd);
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_NEAR(shows[0], c.showAd, kFrameSlack);
        EXPECT_EQ(host::handlerCount(msg::AdSelectors), 1u);   // "onCloseReturn" replaced "returnFromAD"
    }
}

TEST_F(Overlay, MenuStaysOffAndLoadingStaysOnUntilTheEnd) {
    Covered* scene = start(2, 5, 1);
    runUntil(6.1);
    EXPECT_FALSE(settings().getBool(key::isOnLoading, true));   // end A at 6.0
    EXPECT_FALSE(scene->menu->isEnabled());                     // end C only at 6.2
    EXPECT_TRUE(scene->overlayShown());
}

TEST_F(Overlay, ClosedAtThreeSecondsEndsAtOnceWithoutShowAd) {
    Covered* scene = start(2, 5, 1);
    runUntil(3.0);
    engine::RefPtr<engine::ProgressBar> bar(scene->bar());
    host::receive(R"({"calling_method_name":"onCloseReturn"})");
    engine::Director::instance().tick(engine::kFrameStep);
    EXPECT_FALSE(scene->overlayShown());
    EXPECT_TRUE(scene->menu->isEnabled());
    EXPECT_FALSE(settings().getBool(key::isOnLoading, true));
    float stoppedAt = bar->getPercentage();
    EXPECT_NEAR(stoppedAt, 40.0f, 2.0f);   // 2 s of a 5 s fill
    runUntil(8);
    EXPECT_EQ(bar->getPercentage(), stoppedAt);
    EXPECT_TRUE(timesOf(msg::showAd).empty());
    EXPECT_TRUE(logged("i am called onCloseReturn"));

    // A second close only refits and re-enables.
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 64);
    host::receive(R"({"calling_method_name":"onCloseReturn"})");
    engine::Director::instance().tick(engine::kFrameStep);
    EXPECT_NEAR(scene->getScaleY(), 0.9f, 1e-5);
    EXPECT_EQ(timesOf(msg::showAd).size(), 1u);
}

TEST_F(Overlay, ReturnFromAdIsHeardOnlyUntilTheInterstitialStep) {
    start(2, 5, 1);
    runUntil(1.0);
    host::receive(R"({"calling_method_name":"returnFromAD"})");
    runUntil(1.1);
    EXPECT_TRUE(logged("i am called returnFromAD"));
    engine::Trace::instance().clearLines();
    runUntil(2.5);
    host::receive(R"({"calling_method_name":"returnFromAD"})");
    runUntil(2.6);
    EXPECT_FALSE(logged("i am called returnFromAD"));
}

TEST_F(Overlay, CloseWithBundleIdIsABannerReport) {
    Covered* scene = start(2, 5, 1);
    runUntil(3.0);
    host::receive(R"({"calling_method_name":"onCloseReturn","calling_method_params":{"bundleid":"50"}})");
    engine::Director::instance().tick(engine::kFrameStep);
    EXPECT_TRUE(scene->overlayShown());
    EXPECT_EQ(settings().getInt(key::adData, 0), 50);
}

// Launch: the view, the first scene at virtual time 0, the launch defaults,
// and the app going to the background and back.
#include "engine/core/node.h"
#include "game/frontend/Policy.h"
#include "game/app/AppDelegate.h"
#include "game/shell/Keys.h"
#include "shell_fixture.h"

// Checks what AppDelegate does when the app starts, leaves and comes back. Most tests call
// applicationDidFinishLaunching and then move virtual time on, by ticks or runUntil, and look at
// the Director, the stored settings and the trace. ShellTest sets things up first; the search
// paths are then emptied so that those found later come from the launch. Scenes are recognised by
// their trace events, so at least one frame has to run before the first can be counted.
class Launch : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::Files::instance().setSearchPaths({});
    }
    // Counts entries into the named scene. The closing quote is part of the text searched for, so
    // a longer name with the same beginning does not count.
    static size_t sceneEvents(const std::string& name) {
        size_t n = 0;
        for (const auto& l : engine::Trace::instance().lines())
            n += l.find("\"ev\":\"scene\",\"name\":\"" + name + "\"") != std::string::npos;
        return n;
    }
    AppDelegate app;
};

TEST_F(Launch, ConfiguresTheEngineAndReusesAViewThatIsThere) {
    AppDelegate::initGLContextAttrs();
    const int* attrs = engine::View::contextAttributes();
    EXPECT_EQ(std::vector<int>(attrs, attrs + 6), (std::vector<int>{8, 8, 8, 8, 24, 8}));

    auto& d = engine::Director::instance();
    engine::View* existing = d.getView();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(d.getView(), existing);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(d.getView()->getDesignResolutionSize(), engine::Size(960, 640));
    std::vector<std::string> paths;
    for (std::string p : engine::Files::instance().searchPaths()) {
        // The check is about the folders and their order, so a closing slash is dropped and either
        // way of storing them passes.
        if (p.ends_with('/')) p.pop_back();
        paths.push_back(p);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"Armatures", "misc", "scenes", "sounds"}));
}

TEST_F(Launch, CreatesOneViewNamedThisGameWhenThereIsNone) {
    auto& d = engine::Director::instance();
    // Takes away the view that the fixture supplied, so the launch has to make its own from
    // framePixels. Its vertical scale is then 1080 / 640 = 1.6875.
    d.setView(nullptr);
    app.framePixels = {1920, 1080};
    app.applicationDidFinishLaunching();
    ASSERT_NE(d.getView(), nullptr);
    EXPECT_EQ(d.getView()->getName(), "thisGame");
    EXPECT_EQ(d.getView()->getFrameSize(), engine::Size(1920, 1080));
    EXPECT_FLOAT_EQ(d.getView()->getScaleY(), 1080.0f / 640);
}

TEST_F(Launch, PolicyEntersAtTimeZeroAndHandsOverToTheSplashAfterPointFour) {
    app.applicationDidFinishLaunching();
    auto& d = engine::Director::instance();
    EXPECT_FALSE(d.isInTransition());
    d.tick(engine::kFrameStep);
    EXPECT_EQ(sceneEvents("Policy"), 1u);
    EXPECT_NE(engine::Trace::instance().lines().front().find("\"t\":0.000"), std::string::npos);
    // 0.38 and 0.42 lie a little more than one frame of 1/60 s either side of 0.4, so rounding to
    // whole frames cannot tip the result.
    runUntil(0.38);
    EXPECT_EQ(sceneEvents("Splash"), 0u);
    runUntil(0.42);
    EXPECT_EQ(sceneEvents("Splash"), 1u);
    EXPECT_TRUE(d.isInTransition());
}

// Values that differ from the launch defaults are stored first, so a default that was not written
// would show. The reads afterwards use a fallback different from the expected value, so a missing
// key fails as well.
TEST_F(Launch, DefaultsOverwriteStoredValuesButNotIsOnMain) {
    settings().setInt(key::totalCoins, 75);
    settings().setInt(key::currentLevel, 4);
    settings().setBool(key::scaleY, true);
    settings().setInt(key::adData, 90);
    settings().setBool(key::touchState, false);
    settings().setBool(key::bannerAllowed, true);
    settings().setBool(key::KSound, false);
    settings().setInt(key::useCase, 3);
    settings().setBool(key::isOnMain, true);
    // A new launch reads what the previous run left on disk.
    settings().close();
    settings().open(tempDir);
    // Drops the events of the preparation above, as the list built below must hold the launch's
    // own writes and no others.
    engine::Trace::instance().clearLines();
    app.applicationDidFinishLaunching();

    EXPECT_EQ(settings().getInt(key::totalCoins, 0), 20);
    EXPECT_EQ(settings().getInt(key::currentLevel, 9), 0);
    EXPECT_FALSE(settings().getBool(key::scaleY, true));
    EXPECT_EQ(settings().getInt(key::adData, 9), 0);
    EXPECT_TRUE(settings().getBool(key::touchState, false));
    EXPECT_FALSE(settings().getBool(key::bannerAllowed, true));
    EXPECT_TRUE(settings().getBool(key::KSound, false));
    EXPECT_EQ(settings().getInt(key::useCase, 0), 2);
    EXPECT_TRUE(settings().getBool(key::isOnMain, false));

    // Written in the fixed order, each with its value (as a type of its own).
    std::vector<std::string> written;
    for (const auto& l : engine::Trace::instance().lines()) {
        size_t k = l.find("\"ev\":\"setting\",\"key\":\"");
        if (k == std::string::npos) continue;
        // 22 is the length of the text just matched, so rest begins at the key's name. A write of
        // 20 to totalCoins leaves totalCoins","type":"int","value":20} and ends up as "totalCoins
        // int 20".
        std::string rest = l.substr(k + 22);
        std::string name = rest.substr(0, rest.find('"'));
        size_t ty = rest.find("\"type\":\"") + 8, va = rest.find("\"value\":") + 8;
        written.push_back(name + " " + rest.substr(ty, rest.find('"', ty) - ty) + " " +
                          rest.substr(va, rest.rfind('}') - va));
    }
    EXPECT_EQ(written, (std::vector<std::string>{
                           "scaleY bool false", "adData int 0", "totalCoins int 20", "currentLevel int 0",
                           "soundState bool true", "effectState bool true", "touchState bool true",
                           "bannerAllowed bool false", "KSound bool true", "useCase int 2", "load int 5",
                           "show int 1"}));
}

TEST_F(Launch, BackgroundStopsFramesUntilTheForeground) {
    app.applicationDidFinishLaunching();
    auto& d = engine::Director::instance();
    runUntil(0.2);
    // Leaves an unsaved change behind, without which the check that nothing is dirty would prove
    // little.
    settings().setInt(key::totalCoins, 33);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(settings().dirty());   // flushed on the way out
    engine::Scene* running = d.getRunningScene();
    uint64_t frames = d.getFrameCount();
    // 120 ticks are 2 s, five times Policy's 0.4 s, so the Splash would appear here if time still
    // ran.
    for (int i = 0; i < 120; ++i) d.tick(engine::kFrameStep);
    EXPECT_EQ(d.getFrameCount(), frames);
    EXPECT_EQ(sceneEvents("Splash"), 0u);   // Policy's 0.4 s did not run out
    app.applicationWillEnterForeground();
    EXPECT_EQ(d.getRunningScene(), running);
    // 20 ticks add about 0.33 s to the 0.2 s played before the break, which passes 0.4 s. The
    // Splash comes now because the wait resumed where it had stopped.
    for (int i = 0; i < 20; ++i) d.tick(engine::kFrameStep);
    EXPECT_EQ(sceneEvents("Splash"), 1u);
}

// Fitting a scene to the banner: when the host's report is used, what is sent,
// and reports that must not wreck the scene.
#include "game/shell/Keys.h"
#include "game/shell/SceneFactory.h"
#include "game/shell/loadAd.h"
#include "shell_fixture.h"
#include <climits>

namespace {
class Plain : public loadAd {
public:
    HOTEL_SCENE(Plain, "Plain")
};
} // namespace

class Banner : public ShellTest {
protected:
    Plain* layer = nullptr;
    void SetUp() override {
        ShellTest::SetUp();
        layer = Plain::create();
        layer->retain();
    }
    void TearDown() override {
        layer->release();
        ShellTest::TearDown();
    }
    // Puts the settings in the state a report leaves behind without going through the host, so no
    // hideAd message lands in sent.
    void known(int adData) {
        settings().setBool(key::scaleY, true);
        settings().setInt(key::adData, adData);
    }
};

TEST_F(Banner, UnknownHeightAndBannersNotAllowedDoNothing) {
    layer->setSceneScale(layer);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(layer->getScaleY(), 1.0f);
    EXPECT_EQ(host::handlerCount(msg::bannerSel), 0u);
}

TEST_F(Banner, UnknownHeightRequestsBannerAndKeepsOneRegistrationForTheLastLayer) {
    settings().setBool(key::bannerAllowed, true);
    Plain* other = Plain::create();
    other->retain();
    layer->setSceneScale(layer);
    layer->setSceneScale(other);
    // Has to be an ASSERT, since the next line indexes sent[0].
    ASSERT_EQ(timesOf(msg::loadAdMobBanner).size(), 2u);
    EXPECT_EQ(sent[0].text, R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})");
    EXPECT_EQ(host::handlerCount(msg::bannerSel), 1u);
    EXPECT_EQ(layer->getScaleY(), 1.0f);
    // The registration follows the last layer and dies with it, but the
    // host's answer is still the banner's height and must be kept.
    other->release();
    // The release above gives up the test's own reference and the drain gives up the pool's, so
    // the layer and its registration are gone before the report arrives.
    engine::AutoreleasePool::instance().drain();
    host::receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
    EXPECT_TRUE(settings().getBool(key::scaleY, false));
    EXPECT_EQ(settings().getInt(key::adData, 0), 90);
    EXPECT_EQ(timesOf(msg::hideAd).size(), 1u);
}

TEST_F(Banner, LoadBannerAdIgnoresBannerAllowed) {
    layer->loadBannerAd(layer);
    EXPECT_EQ(timesOf(msg::loadAdMobBanner).size(), 1u);
    // Once the height is known it fits instead.
    known(90);
    // The earlier request would otherwise still be listed and break the check that no new one is
    // sent.
    sent.clear();
    layer->loadBannerAd(layer);
    EXPECT_EQ(timesOf(msg::showAd).size(), 1u);
    EXPECT_TRUE(timesOf(msg::loadAdMobBanner).empty());
}

// The factor is 1 - adData / screenH, held between 0.5 and 1. On a 640 screen a height of 319
// gives about 0.5016 and stands, 321 would give about 0.498 and is raised to 0.5, and -200 would
// give 1.3125 and is cut to 1.
TEST_F(Banner, KnownHeightSquashesAboutTheBottomLeft) {
    struct Case { float screenH; int adData; float factor; };
    const Case cases[] = {
        {1080, 90, 1.0f - 90.0f / 1080.0f},   // about 0.9167
        {640, 0, 1.0f},
        {640, 100, 1.0f - 100.0f / 640.0f},
        // Bogus reports: never flipped, never beyond full size, never squashed
        // below half the height.
        {1080, 1080, 0.5f},
        {640, 5000, 0.5f},
        {640, 320, 0.5f},
        {640, 321, 0.5f},
        {640, 319, 1.0f - 319.0f / 640.0f},
        {640, -200, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screenH << " banner " << c.adData);
        setScreen(c.screenH * 1.5f, c.screenH);
        known(c.adData);
        // One layer serves all the cases, so its scale is put back first. The anchor starts off
        // the corner so that finding it at (0, 0) afterwards proves the fit moved it.
        layer->setScaleY(1.0f);
        layer->setAnchorPoint({0.5f, 0.5f});
        sent.clear();
        layer->setSceneScale(layer);
        EXPECT_NEAR(layer->getScaleY(), c.factor, 1e-5);
        EXPECT_EQ(layer->getScaleX(), 1.0f);
        EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0, 0));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, msg::showAd);
    }
}

// A report of 100 on a 1080 screen gives 1 - 100 / 1080 = 0.907407, which is logged at once but
// reaches the layer at the second setSceneScale.
TEST_F(Banner, ReportOnA1080PixelScreenIsStoredAndUsedAtTheNextFit) {
    setScreen(1920, 1080);
    settings().setBool(key::bannerAllowed, true);
    layer->setSceneScale(layer);
    host::receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"100"}})");
    EXPECT_EQ(settings().getInt(key::adData, 0), 100);
    EXPECT_TRUE(settings().getBool(key::scaleY, false));
    EXPECT_TRUE(logged("device scene height 1080"));
    EXPECT_TRUE(logged("scale of scene 0.907407"));
    EXPECT_EQ(timesOf(msg::hideAd).size(), 1u);
    EXPECT_EQ(layer->getScaleY(), 1.0f);   // nothing rescaled at the report
    layer->setSceneScale(layer);
    EXPECT_NEAR(layer->getScaleY(), 1.0f - 100.0f / 1080.0f, 1e-5);
}

// Text counts by its leading digits: "90px" gives 90, while "abc", a sign or a leading space gives
// 0, and a number too large for an int stops at INT_MAX. Of the values that are not text, 120 is
// taken as it is, and -3, 1e3, null and an object give 0.
TEST_F(Banner, HeightFromAnyBundleidValueThroughAnyMatchedName) {
    struct Case {
        const char* params;
        int adData;
    } cases[] = {
        {R"({"bundleid":"90"})", 90},
        {R"({"bundleid":"abc"})", 0},
        {R"({"bundleid":"90px"})", 90},
        {R"({"bundleid":""})", 0},
        {R"({"bundleid":"-5"})", 0},
        {R"({"bundleid":" 7"})", 0},
        {R"({"bundleid":"99999999999"})", INT_MAX},
        // not a string
        {R"({"bundleid":120})", 120},
        {R"({"bundleid":-3})", 0},
        {R"({"bundleid":1e3})", 0},
        {R"({"bundleid":null})", 0},
        {R"({"bundleid":{"h":"90"}})", 0},
        {R"({"bundleid":"80","other":"x"})", 80},
    };
    // The overlay's "onCloseReturn" matches its registration; the report wins.
    int closes = 0;
    host::addHandler(msg::AdSelectors, msg::onCloseReturn, layer, [&](engine::Node*, const host::Params*) { ++closes; });
    for (const Case& c : cases) {
        sent.clear();
        // Starting from -1 and false makes a result of 0 and true proof that this case's report
        // wrote them, not the one before.
        settings().setInt(key::adData, -1);
        settings().setBool(key::scaleY, false);
        host::receive(std::string(R"({"calling_method_name":"onCloseReturn","calling_method_params":)") + c.params + "}");
        EXPECT_EQ(settings().getInt(key::adData, -1), c.adData) << c.params;
        EXPECT_TRUE(settings().getBool(key::scaleY, false)) << c.params;
        ASSERT_EQ(sent.size(), 1u) << c.params;
        EXPECT_EQ(sent[0].name, msg::hideAd);
    }
    // Gives a close handler that was merely put off to a later frame the chance to run and be
    // counted.
    frames(2);
    EXPECT_EQ(closes, 0);
}

// Without a view the screen height is 0 and 50 / 0 would spoil the factor, so the log has to show
// a height of 0 and a scale of exactly 1.
TEST_F(Banner, ReportWithoutAViewDoesNotDivideByZero) {
    engine::Director::instance().setView(nullptr);
    settings().setBool(key::bannerAllowed, true);
    layer->setSceneScale(layer);
    engine::Trace::instance().clearLines();
    host::receive(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"50"}})");
    EXPECT_TRUE(logged("device scene height 0"));
    EXPECT_TRUE(logged("scale of scene 1.000000"));
    EXPECT_TRUE(logged("breaked here"));
}

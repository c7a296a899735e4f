// What a hostile or slow promotion server can do to the game: numbers out of
// any sane range, answers that never come.
#include "game/promotion/exitMenu.h"
#include "game/shell/SceneFactory.h"
#include "promotion_fixture.h"
#include "shell/shell_fixture.h"
#include "support/covered_scene.h"
#include <climits>

using engine::Director;

namespace {

struct HostileServer : ShellTest {
    std::string root;
    std::unique_ptr<TestServer> server = std::make_unique<TestServer>();

    void SetUp() override {
        ShellTest::SetUp();
        engine::Files::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds"});
        root = tempDir + "www/";
        server->start(root);
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        Promotion::setServerBase(server->base());
        splashResets();
    }
    void TearDown() override {
        Director::resetForTests();
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        server.reset();
        engine::Files::instance().setSearchPaths({});
        ShellTest::TearDown();
    }
    template <class F>
    static double firstTime(F cond, double limit) {
        auto& d = Director::instance();
        while (!cond() && d.getTotalTime() < limit) networkFrame();
        return cond() ? d.getTotalTime() : -1;
    }
};

// "load" and "show" from the start file are bounded to 0..30 s at the overlay:
// no overflow of show + 1, and the buttons come back on the overlay's own timer.
TEST_F(HostileServer, OverlayTimesFromTheStartFileAreBounded) {
    struct Case { const char* load; const char* show; double interstitial, gone; int logs; };
    const Case cases[] = {
        {"100000", "2147483647", 31.0, 31.2, 2},
        {"-5", "-99", 1.0, 1.2, 2},
        {"30", "30", 31.0, 31.2, 0},   // the bounds themselves are fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.load) + " " + c.show);
        Director::resetForTests();
        Promotion::resetForTests();
        splashResets();
        sent.clear();
        writeFile(root, PromotionTest::kStartFile,
                  std::string("p=on|q=on|u=2|load=") + c.load + "|show=" + c.show + "|ids=|thumb=|link=|ad=");
        Promotion::instance()->callForLinks();
        settle();
        ASSERT_EQ(settings().getInt(key::show), std::stoll(c.show)) << "stored as sent";
        engine::Trace::instance().clearLines();
        const double t0 = Director::instance().getTotalTime();
        engine::Scene* scene = Covered::createScene();
        Covered* covered = static_cast<Covered*>(scene->getChildren().at(0));
        Director::instance().runWithScene(scene);
        double interstitial = firstTime([&] { return !timesOf(msg::loadAdMobInterstitial).empty(); }, t0 + 40) - t0;
        double gone = firstTime([&] { return covered->menu->isEnabled(); }, t0 + 40) - t0;
        EXPECT_NEAR(interstitial, c.interstitial, kFrameSlack);
        EXPECT_NEAR(gone, c.gone, kFrameSlack);
        EXPECT_FALSE(covered->overlayShown());
        EXPECT_EQ(traced("log", "is outside 0..30 s"), c.logs);
    }
}

// The exit file's request has a total deadline: a server that accepts and then
// never answers leaves the back key dead only until then, and the dialog falls
// back to its plain layout.
TEST_F(HostileServer, SlowExitFileFreesTheBackKeyAtTheDeadline) {
    writeFile(root, PromotionTest::kExitFile, "<ids>a,b,c,d</ids><img>x</img>");
    settings().setBool(key::downloadExitImageComplete, true);
    settings().setString(key::exitImagePath, tempDir + "exitImage.png");
    server->stallEverything(60000);
    engine::Scene* scene = shell::createScene<Covered>();
    Director::instance().runWithScene(scene);
    exitMenu* dialog = exitMenu::attachTo(static_cast<Covered*>(scene->getChildren().at(0)));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->layoutPending);
    firstTime([&] { return !dialog->layoutPending; }, 120);
    EXPECT_FALSE(dialog->layoutPending);
    EXPECT_EQ(dialog->promoIcon0, nullptr);
    EXPECT_GE(traced("log", "Timeout was reached"), 1);
    auto& input = Director::instance().getEventDispatcher();
    input.keyReleased(engine::KeyCode::Back);
    EXPECT_TRUE(dialog->isOpen);
}

} // namespace

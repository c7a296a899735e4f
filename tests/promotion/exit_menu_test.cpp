#include "engine/media/layout.h"
#include "engine/media/sprite.h"
#include "game/promotion/exitMenu.h"
#include "game/shell/SceneFactory.h"
#include "promotion_fixture.h"
#include "shell/shell_fixture.h"
#include "support/gate.h"

using engine::Director;
using engine::Vec2;

namespace {

// A scene of the base chain that attaches the dialog the way every scene does,
// and counts the touches that reach it.
class TestRoom : public loadAd {
public:
    HOTEL_SCENE(TestRoom, "TestRoom")
    bool init() override {
        if (!loadAd::init()) return false;
        auto* touches = engine::TouchListener::create();
        touches->onTouchBegan = [this](engine::Touch*, engine::Event*) { ++touchesSeen; return true; };
        Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);
        dialog = exitMenu::createExitMenu(nullptr, this);
        dialog->setGlobalZOrder(10);
        addChild(dialog, 100);
        return true;
    }
    exitMenu* dialog = nullptr;
    int touchesSeen = 0;
};

struct ExitMenuTest : ShellTest {
    std::unique_ptr<TestServer> server;
    TestRoom* room = nullptr;

    void SetUp() override {
        ShellTest::SetUp();
        engine::Files::instance().setSearchPaths({"Armatures", "misc", "scenes", "sounds"});
        // Clears what an earlier test left in the promotion and HTTP singletons before the new
        // server's address is set.
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        splashResets();
        serveFolder(std::string(HOTEL_SOURCE_DIR) + "/promo");
    }
    void TearDown() override {
        // The scene goes first, while the promotion, the HTTP client and the server it may still
        // be using exist.
        Director::resetForTests();
        Promotion::resetForTests();
        engine::HttpClient::destroyInstance();
        server.reset();
        engine::Files::instance().setSearchPaths({});
        ShellTest::TearDown();
    }

    // Each call starts a new server, so the promotion code has to be given the new base address
    // too.
    void serveFolder(const std::string& dir) {
        server = std::make_unique<TestServer>();
        server->start(dir);
        Promotion::setServerBase(server->base());
    }

    // What the splash leaves behind once the sample promotions have arrived.
    void fetchPromotions() {
        // The dialog takes the promotion layout only after this download has finished, so tests
        // that want it call this before entering the room.
        Promotion::instance()->callForLinks();
        settle();
        ASSERT_TRUE(settings().getBool(key::downloadExitImageComplete));
    }

    void enterRoom() {
        engine::Scene* scene = shell::createScene<TestRoom>();
        room = static_cast<TestRoom*>(scene->getChildren().at(0));
        Director::instance().runWithScene(scene);
        // Lets the exit file's answer arrive, so the dialog has chosen its layout by the time a
        // test looks at it.
        settle();
    }

    // Sends a full press and release, so one call toggles the dialog once.
    static void key() {
        Director::instance().getEventDispatcher().keyPressed(engine::KeyCode::Back);
        Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back);
    }
    // Tests give points in the scene's coordinates, but the dispatcher expects view coordinates,
    // as from a real screen.
    static void tap(Vec2 p) {
        auto& input = Director::instance().getEventDispatcher();
        Vec2 view = Director::instance().getView()->engineToView(p);
        input.touchBegan(1, view);
        input.touchEnded(1, view);
    }
    static void step(float s) {
        // Adding 0.5 rounds to the nearest frame, so a float product just under a whole number
        // does not lose one: 0.45 s is 27 frames.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) networkFrame();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.name);
        return out;
    }
    static std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (const auto& l : engine::Trace::instance().lines()) {
            // The pattern is 18 characters long, so the address starts at at + 18 and runs to the
            // next quote. It relies on "url" directly following "ev" in the line.
            size_t at = l.find("\"ev\":\"url\",\"url\":\"");
            if (at != std::string::npos) out.push_back(l.substr(at + 18, l.find('"', at + 18) - at - 18));
        }
        return out;
    }
    // Opens the dialog until it shows the icon row `row` (the row is drawn anew each time).
    void openOnRow(int row) {
        // Returns with the dialog open and its animation over, ready for a tap. On a wrong row it
        // closes the dialog and waits out the half second before trying again; 32 misses in a row
        // fail the test.
        for (int i = 0; i < 32; ++i) {
            key();
            step(0.5f);
            if (room->dialog->promoRow == row) return;
            key();
            step(0.5f);
        }
        FAIL() << "row " << row << " never drawn";
    }
};

TEST_F(ExitMenuTest, BackKeyOpensThenClosesWithTheBannerInStep) {
    // closeSends lists the messages expected at the close, in order. With the overlay still up, a
    // final hideAd follows and the room stays at full height.
    struct Case { const char* name; bool overlayAtClose; std::vector<std::string> closeSends; float scaleAfter; };
    const Case cases[] = {
        {"overlay gone", false, {"showAd", "showAd"}, 0.9f},
        {"overlay still showing", true, {"showAd", "showAd", "hideAd"}, 1.0f},
    };
    server->failEverything(404);   // no promotions: the plain dialog
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are set before the room is entered, since its scale is already checked right after
        // entering.
        settings().setBool(key::scaleY, true);   // a 64 px banner on a 640 px screen
        settings().setInt(key::adData, 64);
        settings().setBool(key::isOnLoading, false);
        enterRoom();
        exitMenu* d = room->dialog;
        ASSERT_FALSE(d->layoutPending);
        ASSERT_EQ(d->rateButton, nullptr);
        ASSERT_NE(d->yesButton, nullptr);
        // The banner takes 64 of 640 pixels, a tenth of the height, which leaves the room a scale
        // of 0.9.
        EXPECT_NEAR(room->getScaleY(), 0.9f, 1e-4);

        sent.clear();
        key();
        // Opening hides the banner, so the room goes back to full height at the same moment.
        EXPECT_EQ(names(), std::vector<std::string>{"hideAd"});
        EXPECT_TRUE(d->isOpen);
        EXPECT_FLOAT_EQ(room->getScaleY(), 1.0f);
        EXPECT_FALSE(settings().getBool(key::touchState));
        step(0.5f);
        EXPECT_EQ(d->yesButton->getPosition(), Vec2(390, 250)) << "exitIn played to the open pose";

        sent.clear();
        settings().setBool(key::isOnLoading, c.overlayAtClose);
        key();
        EXPECT_EQ(names(), c.closeSends);
        EXPECT_NEAR(room->getScaleY(), c.scaleAfter, 1e-4);
        EXPECT_FALSE(d->isOpen);
        // The checks at 0.45 s and 0.55 s bracket the half second after which touches are let in
        // again.
        step(0.45f);
        EXPECT_FALSE(settings().getBool(key::touchState));
        step(0.1f);
        EXPECT_TRUE(settings().getBool(key::touchState)) << "gate open 0.5 s after closing";
        EXPECT_LT(d->yesButton->getPositionY(), 0) << "exitOut played back to the closed pose";
        // Ends this case's scene so that the next one enters a fresh room on the same 960 by 640
        // screen.
        Director::resetForTests();
        setScreen(960, 640);
    }
}

// The back key, Escape and Backspace all open and close it; no other key does.
TEST_F(ExitMenuTest, EveryBackKeyTogglesAndOtherKeysDoNot) {
    enterRoom();
    auto press = [](engine::KeyCode k) {
        Director::instance().getEventDispatcher().keyPressed(k);
        Director::instance().getEventDispatcher().keyReleased(k);
    };
    struct Case { const char* name; engine::KeyCode code; bool toggles; };
    const Case cases[] = {
        {"back", engine::KeyCode::Back, true},
        {"escape", engine::KeyCode::Escape, true},
        {"backspace", engine::KeyCode::Backspace, true},
        {"none", engine::KeyCode::None, false},
        {"enter", engine::KeyCode(13), false},
        {"space", engine::KeyCode(32), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.code);
        EXPECT_EQ(room->dialog->isOpen, c.toggles);
        step(0.5f);
        // The second press closes what the first one opened; for the other keys the dialog simply
        // stays closed through both.
        press(c.code);
        EXPECT_FALSE(room->dialog->isOpen);
        // Longer than the half second after a close, so the next key starts from a settled dialog.
        step(0.6f);
    }
}

TEST_F(ExitMenuTest, BackKeyIsInertWhileTheExitFileIsAwaited) {
    fetchPromotions();
    // Builds the scene by hand because enterRoom() would settle, and the answer would be in before
    // the key is pressed.
    engine::Scene* scene = shell::createScene<TestRoom>();
    room = static_cast<TestRoom*>(scene->getChildren().at(0));
    Director::instance().runWithScene(scene);
    sent.clear();
    key();
    EXPECT_TRUE(room->dialog->layoutPending);
    EXPECT_FALSE(room->dialog->isOpen);
    EXPECT_TRUE(sent.empty());
    settle();
    EXPECT_FALSE(room->dialog->layoutPending);
}

TEST_F(ExitMenuTest, PromotionLayoutOpensTheStorePages) {
    fetchPromotions();
    enterRoom();
    exitMenu* d = room->dialog;
    ASSERT_NE(d->rateButton, nullptr);
    ASSERT_NE(d->promoIcon0, nullptr);
    const auto& ids = d->promoIds;
    EXPECT_EQ(ids[0], "net.vizuvuduvizudovare.PetVet");

    openOnRow(1);
    // The sheet has 200-pixel cells, two to a row. Row 1 starts at y = 200, and its cells are ids
    // 2 and 3, that is, row * 2 and the one after.
    EXPECT_EQ(d->promoIcon0->getTextureRect(), engine::Rect(0, 200, 200, 200));
    EXPECT_EQ(d->promoIcon1->getTextureRect(), engine::Rect(200, 200, 200, 200));
    tap({330, 330});
    EXPECT_FALSE(d->isOpen);
    step(0.5f);
    // Tapping an icon closes the dialog, so it is opened again on the same row for the second
    // icon.
    openOnRow(1);
    tap({630, 330});
    step(0.5f);
    // The rate button does not depend on the icon row, so a single opening is enough here.
    key();
    step(0.5f);
    tap({480, 330});
    EXPECT_FALSE(d->isOpen);
    EXPECT_EQ(urls(), (std::vector<std::string>{"market://details?id=" + ids[2], "market://details?id=" + ids[3],
                                                "market://details?id=net.vizuvuduvizudovare.Marivelle"}));
}

TEST_F(ExitMenuTest, WithTheGateOnRateUsAndTheIconsOpenOnlyPastIt) {
    fetchPromotions();
    enterRoom();
    GateSwitch on(true);
    exitMenu* d = room->dialog;
    const auto ids = d->promoIds;
    openOnRow(1);
    tap({330, 330});                 // left icon, row 1: id 2, at the start of the close's wait
    step(0.1f);
    EXPECT_FALSE(d->isOpen);
    expectGated("market://details?id=" + ids[2]);
    // Waits out the rest of the close before the dialog is opened again.
    step(0.5f);

    // Drops the first address from the trace, so the next check sees only what the rate button
    // caused.
    engine::Trace::instance().clearLines();
    key();
    step(0.5f);
    tap({480, 330});                 // rate-us: the game's own page
    expectGated("market://details?id=net.vizuvuduvizudovare.Marivelle");
}

TEST_F(ExitMenuTest, YesEndsTheLoopWithStatusZeroAndSendsNothing) {
    enterRoom();
    key();
    step(0.5f);
    sent.clear();
    // Leaves an unsaved change in the settings, so the later dirty() check proves that "yes" wrote
    // it out.
    settings().setInt(key::totalCoins, 77);
    // The baseline for showing that neither this tap nor the later ones reach the room.
    const int seen = room->touchesSeen;
    tap({390, 250});
    EXPECT_TRUE(Director::instance().hasEnded());
    EXPECT_EQ(Director::instance().exitStatus(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(settings().dirty()) << "flushed before the end";
    // After "yes" nothing else happens: not under the dialog, not later.
    EXPECT_EQ(room->touchesSeen, seen);
    tap({20, 20});
    key();
    networkFrame();
    EXPECT_EQ(room->touchesSeen, seen);
    const auto& lines = engine::Trace::instance().lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"ev\":\"exit\""), std::string::npos) << lines.back();
}

// Closed, the dialog only looks at touches; open, it is modal.
TEST_F(ExitMenuTest, TapsReachTheSceneBelowOnlyWhileTheDialogIsClosed) {
    enterRoom();
    tap({20, 20});        // nothing there
    EXPECT_EQ(room->touchesSeen, 1);
    key();
    step(0.5f);
    tap({20, 20});        // outside the dialog's buttons, still the dialog's
    EXPECT_TRUE(room->dialog->isOpen);
    tap({570, 250});      // "no"
    EXPECT_FALSE(room->dialog->isOpen);
    // The tap on "no" closes the dialog yet is still used up by it, so the count has not moved.
    EXPECT_EQ(room->touchesSeen, 1);
    tap({20, 20});
    EXPECT_EQ(room->touchesSeen, 2);
}

// Whatever went wrong with the picture, the plain yes/no dialog, and nothing of
// the promotion layout left under it.
TEST_F(ExitMenuTest, BrokenPromotionFallsBackToThePlainDialog) {
    // An empty picture keeps the downloaded one, and status 0 lets the server answer normally.
    struct Case { const char* name; std::string picture; bool pathNull; int exitFileStatus; };
    const Case cases[] = {
        {"picture is not a PNG", "not a png at all", false, 0},
        {"picture truncated", readFile(std::string(HOTEL_SOURCE_DIR) + "/promo/vizuvuduvizudovare_extra/universal/exit_icons.png").substr(0, 300), false, 0},
        {"path is NULL", "", true, 0},
        {"exit file now fails", "", false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fetchPromotions();
        if (!c.picture.empty()) writeFile(tempDir, "exitImage.png", c.picture);
        if (c.pathNull) settings().setString(key::exitImagePath, "NULL");
        // Without this the picture could come from memory, and the damaged file would never be
        // read.
        engine::TextureCache::instance().removeAllTextures();
        // Comes after the fetch, so the promotions are complete and only the requests made on
        // entering the room fail.
        server->failEverything(c.exitFileStatus);
        enterRoom();
        exitMenu* d = room->dialog;
        EXPECT_FALSE(d->layoutPending);
        EXPECT_EQ(d->rateButton, nullptr);
        EXPECT_EQ(d->promoIcon0, nullptr);
        // The null members do not prove the layout itself is gone, so each child is searched for
        // its rate text.
        for (engine::Node* child : d->getChildren()) EXPECT_EQ(engine::Layout::find(child, "text/rateus"), nullptr);
        ASSERT_NE(d->yesButton, nullptr);
        key();
        EXPECT_TRUE(d->isOpen);
        // The server must answer again before the next case fetches its promotions.
        server->failEverything(0);
        Director::resetForTests();
        setScreen(960, 640);
        Promotion::resetForTests();
        splashResets();
    }
}

TEST_F(ExitMenuTest, AnswerAfterTheSceneIsGoneIsDropped) {
    fetchPromotions();
    engine::Scene* scene = shell::createScene<TestRoom>();
    Director::instance().runWithScene(scene);
    // One frame gets the request going; settling here would let the answer arrive while the dialog
    // still exists.
    networkFrame();
    Director::resetForTests();   // the scene and its dialog are destroyed
    // Gives the late answer time to come in with no dialog left to receive it.
    settle();
    EXPECT_FALSE(Director::instance().hasEnded());
}

} // namespace

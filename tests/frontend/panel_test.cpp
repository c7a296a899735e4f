// The more-apps panel on the main menu, fed by a real promotion server
// serving a copy of the sample folder with the privacy fields set per test.
#include "engine/media/layout.h"
#include "engine/media/sprite.h"
#include "frontend_fixture.h"
#include "support/gate.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/Splash.h"
#include "game/promotion/mainAd.h"
#include "game/shell/Keys.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStartFile = "vizuvuduvizudovare_extra/universal/start_universal_landscape.txt";
// Field 5 of the sample start file, and its field 7.
const char* const kThumbApps[4] = {"net.vizuvuduvizudovare.IceCream", "net.vizuvuduvizudovare.DinoPark",
                                   "net.vizuvuduvizudovare.BabyCare", "net.vizuvuduvizudovare.PizzaChef"};
constexpr const char* kAdApp = "net.vizuvuduvizudovare.SuperMarket";
// Screen points for taps. The privacy link lies over the menu's play button, so a touch that fell
// through would start a scene change.
const engine::Vec2 kThumbnail{892, 566}, kPicture{400, 250}, kPrivacyLink{480, 300};

struct PanelTest : FrontendTest {
    std::unique_ptr<TestServer> server;
    // Not owned: the panel lives with its main menu and the pointer is stale once that scene goes.
    // `openMenu` sets it anew.
    mainAd* panel = nullptr;
    double answeredAt = -1;   // when the panel's start handler ran

    // Serves the sample folder with fields 0 and 1 set, and fetches what the splash would.
    void serve(const char* privacyButton, const char* privacyPopup) {
        // Works on a copy, so the edited start file never touches the sample folder.
        const std::string root = tempDir + "promo";
        fs::copy(std::string(HOTEL_SOURCE_DIR) + "/promo", root, fs::copy_options::recursive);
        std::string text = readFile(root + "/" + kStartFile);
        const std::string sample = "privacyButton=on|privacyPopup=off";
        // The sample text must still contain this exact pair. If it is not found, `replace` throws
        // std::out_of_range and the test fails here.
        text.replace(text.find(sample), sample.size(),
                     std::string("privacyButton=") + privacyButton + "|privacyPopup=" + privacyPopup);
        writeFile(root, kStartFile, text);
        server = std::make_unique<TestServer>();
        server->start(root);
        // The base address has to be set before the links are asked for, and the old promotion
        // state cleared in between, so the flags asserted below come from this fetch.
        Promotion::setServerBase(server->base());
        Splash::resetPromotion();
        Promotion::instance()->callForLinks();
        // Runs until the services are idle, for at most 600 frames. A fetch that hangs then fails
        // the assertions below instead of blocking the test.
        for (int i = 0; i < 600 && engine::Director::instance().servicesBusy(); ++i) networkFrame();
        ASSERT_TRUE(settings().getBool(key::downloadAdImageComplete));
        ASSERT_TRUE(settings().getBool(key::downloadThumbImageComplete));
    }

    // The main menu with its panel; waits for the panel's start file when it asks for one.
    void openMenu(bool awaitAnswer = true) {
        // Clears old lines, because a useCase write from an earlier menu would be taken for this
        // one's answer.
        engine::Trace::instance().clearLines();
        answeredAt = -1;
        panel = enter<MainMenu>(&MainMenu::createScene)->panel;
        ASSERT_NE(panel, nullptr);
        // The write of useCase marks the start handler's run. After 120 frames without it,
        // `answeredAt` stays -1, as it does when the caller does not wait.
        for (int i = 0; awaitAnswer && i < 120 && answeredAt < 0; ++i) {
            networkFrame();
            auto t = times({"\"key\":\"useCase\""});
            if (!t.empty()) answeredAt = t[0];
        }
    }
    // Takes an absolute time, not a duration. The small margin stops rounding from adding an extra
    // frame.
    void waitFor(double seconds) {
        while (now() + 1e-6 < seconds) networkFrame();
    }

    // The picture is in place from the start of its fade, so this can hold while `pictureShown`,
    // which needs almost full opacity, does not.
    bool pictureIn() const { return panel->adPicture->getPositionY() == 320; }
    bool pictureShown() const { return panel->adPicture->getOpacity() > 250; }
    // A closed popup is parked far below the screen, so its height, not its visibility, tells
    // whether it is in.
    bool popupIn() const { return engine::Layout::find(panel->panelRoot, "modal/bg")->getPositionY() > -1000; }
};

TEST_F(PanelTest, PictureFadesInAndTheThumbnailCyclesFromCellZero) {
    serve("off", "off");
    openMenu();
    ASSERT_GT(answeredAt, 0);
    EXPECT_FALSE(panel->privacyButton->isVisible());
    EXPECT_EQ(panel->thumbCell, 0);
    double in = firstTime([&] { return pictureIn(); }, answeredAt + 1);
    EXPECT_NEAR(in - answeredAt, 0.1, 2 * kFrameSlack);
    EXPECT_LT(panel->adPicture->getOpacity(), 50) << "fading in, not popping";

    // The cell changes every 0.7 s after the answer: at 0.7, 1.4 and 2.1, then back to 0 at 2.8.
    // Most checks sit 0.05 s to either side of a change.
    struct { double at; int cell; } cells[] = {{0.65, 0}, {0.75, 1}, {1.35, 1}, {1.45, 2}, {2.15, 3}, {2.85, 0}};
    for (auto c : cells) {
        waitFor(answeredAt + c.at);
        EXPECT_EQ(panel->thumbCell, c.cell) << c.at << " s after the answer";
    }
    EXPECT_FALSE(panel->privacyOpen);
}

TEST_F(PanelTest, ATapOnTheThumbnailOpensTheAppOfTheCellShown) {
    serve("off", "off");
    openMenu();
    // 1.0 s lies between the changes at 0.7 s and 1.4 s, so cell 1 is showing.
    waitFor(answeredAt + 1.0);
    ASSERT_EQ(panel->thumbCell, 1);
    tap(kThumbnail);
    EXPECT_EQ(urlsOpened(std::string("market://details?id=") + kThumbApps[1]).size(), 1u);
}

TEST_F(PanelTest, PictureTapCountsOnlyOnceFullyInThenOpensItsApp) {
    serve("off", "off");
    openMenu();
    // The picture is placed at 0.1 s, so at 0.2 s it is there but not yet opaque.
    waitFor(answeredAt + 0.2);
    ASSERT_FALSE(pictureShown());
    tap(kPicture);   // still fading in: nothing
    waitFor(answeredAt + 1.0);
    ASSERT_TRUE(pictureShown());
    EXPECT_TRUE(times({"\"ev\":\"url\""}).empty());
    tap(kPicture);
    const double tapped = now();
    // Past the 0.5 s between tap and store page, so both the opening and the vanished picture can
    // be checked.
    waitFor(tapped + 0.6);
    auto opened = urlsOpened(std::string("market://details?id=") + kAdApp);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NEAR(opened[0] - tapped, 0.5, kFrameSlack);
    EXPECT_FALSE(pictureShown());
}

TEST_F(PanelTest, WithTheGateOnThePromotedAppsOpenOnlyPastIt) {
    serve("off", "off");
    GateSwitch on(true);
    openMenu();
    waitFor(answeredAt + 1.0);
    tap(kThumbnail);                 // cell 1
    expectGated(std::string("market://details?id=") + kThumbApps[1]);
    step(0.6f);

    // Drops the thumbnail's lines, so the second check sees only what the picture tap causes.
    engine::Trace::instance().clearLines();
    tap(kPicture);                   // opens 0.5 s after the tap
    step(0.6f);
    expectGated(std::string("market://details?id=") + kAdApp);
}

TEST_F(PanelTest, WithTheGateOnThePrivacyPageOpensOnlyPastIt) {
    // Nothing is served here, so the panel falls back to its privacy popup, which holds the link.
    // There is no answer to wait for, hence `openMenu(false)`.
    Splash::resetPromotion();
    GateSwitch on(true);
    openMenu(false);
    step(0.6f);
    tap(kPrivacyLink);                // over the play button: the gate keeps that touch
    expectGated(HOTEL_PRIVACY_URL);
    step(1.0f);
    // `openMenu` cleared the trace just before entering the menu, so the one line is the menu's
    // own.
    EXPECT_EQ(times({"\"ev\":\"scene\""}).size(), 1u);   // still the main menu
}

TEST_F(PanelTest, PrivacyFieldsDecideWhatShows) {
    // Field 1 hides the picture. The popup opens in its place only when field 0 is off; with both
    // on, the button alone shows.
    struct Case { const char* button; const char* popup; bool pictureReady, picture, popupOpen, buttonShown; } cases[] = {
        {"off", "off", true, true, false, false},
        {"on", "off", true, true, false, true},
        {"off", "on", true, false, true, false},
        {"on", "on", true, false, false, true},
        // No button and no picture: the popup still comes, or the notice could not be reached.
        {"off", "on", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field 0 " << c.button << ", field 1 " << c.popup
                                        << (c.pictureReady ? "" : ", no picture"));
        // Each row needs a fresh fixture. Closing the current one and opening another leaves
        // exactly one for the framework's own TearDown at the end.
        TearDown();
        SetUp();
        serve(c.button, c.popup);
        // Has to come after `serve`, which asserts that this flag is true, and before the menu
        // reads it.
        if (!c.pictureReady) settings().setBool(key::downloadAdImageComplete, false);
        openMenu();
        waitFor(answeredAt + 1.0);
        EXPECT_EQ(pictureShown(), c.picture);
        EXPECT_EQ(panel->privacyOpen, c.popupOpen);
        EXPECT_EQ(popupIn(), c.popupOpen);
        EXPECT_EQ(panel->privacyButton->isVisible(), c.buttonShown);
    }
}

TEST_F(PanelTest, WithoutPromotionsThePrivacyPopupOpensAfterATenthOfASecond) {
    struct Case { const char* name; bool storedText; } cases[] = {{"nothing stored", false}, {"server gone", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Splash::resetPromotion();
        // A stored text makes the panel request its start file. No server is running, so the
        // request is refused and the popup comes by that path.
        if (c.storedText) settings().setString(key::rulesMetaResponce, "privacyButton=on|privacyPopup=off");
        // Taken before the menu opens, because the tenth of a second counts from the menu's
        // opening.
        double start = now();
        openMenu(false);
        double in = firstTime([&] { return popupIn(); }, start + 1);
        // With a stored text the fallback waits for the failed request (a frame or two).
        EXPECT_NEAR(in - start, 0.1, (c.storedText ? 3 : 2) * kFrameSlack);
        EXPECT_TRUE(panel->privacyOpen);
        EXPECT_FALSE(panel->privacyButton->isVisible());
        EXPECT_FALSE(panel->adPicture->isVisible());
        EXPECT_FALSE(panel->thumbnail->isVisible());
    }
}

TEST_F(PanelTest, PrivacyLinkOpensThePrivacyPage) {
    Splash::resetPromotion();
    openMenu(false);
    step(0.6f);
    tap(kPrivacyLink);
    EXPECT_EQ(urlsOpened(HOTEL_PRIVACY_URL).size(), 1u);
    // The flag falls at the tap, but the popup needs time to leave, so its position is checked
    // only after 0.6 s.
    EXPECT_FALSE(panel->privacyOpen);
    EXPECT_FALSE(panel->privacyLink->isVisible());
    step(0.6f);
    EXPECT_FALSE(popupIn());
}

// The first back key closes what the panel shows; the next opens the exit prompt.
TEST_F(PanelTest, BackKeyClosesWhatShowsThenOpensTheExitPrompt) {
    struct Case { const char* name; bool promotions; } cases[] = {{"promotion picture", true}, {"privacy popup", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.promotions) serve("off", "off");
        else Splash::resetPromotion();
        // Waiting for an answer makes sense only in the case that has a server.
        openMenu(c.promotions);
        waitFor(now() + 1.0);
        ASSERT_TRUE(c.promotions ? pictureShown() : popupIn());
        // From here on `sent` holds only what the back keys cause: nothing about hideAd after the
        // first, one message after the second.
        sent.clear();

        backKey();
        waitFor(now() + 0.6);
        EXPECT_FALSE(pictureShown());
        EXPECT_FALSE(popupIn());
        EXPECT_FALSE(panel->exitOpen);
        EXPECT_TRUE(timesOf("hideAd").empty());

        backKey();
        EXPECT_TRUE(panel->exitOpen);
        EXPECT_EQ(timesOf("hideAd").size(), 1u);
        // The default is the opposite of the expected value, here and in the last check, so an
        // unset key fails the test.
        EXPECT_FALSE(settings().getBool(key::touchState, true));
        ASSERT_NE(panel->exitNo, nullptr);
        EXPECT_EQ(panel->exitRate != nullptr, c.promotions) << "the promotion prompt once the exit picture is in";
        waitFor(now() + 0.5);
        // The button's position is relative to the exit panel, while a tap needs screen
        // coordinates.
        tap(panel->exitPanel->convertToWorldSpace(panel->exitNo->getPosition()));
        EXPECT_FALSE(panel->exitOpen);
        waitFor(now() + 0.6);
        // Touch is given back only after the prompt has had time to close, not at the tap on No.
        EXPECT_TRUE(settings().getBool(key::touchState, false));
    }
}

// Accepts one connection and answers it only when told to.
struct HeldServer {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    // Port 0 lets the system pick a free port, which getsockname then reads back. Once listening,
    // the kernel completes connections by itself, so a client can connect and send before `answer`
    // accepts.
    HeldServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~HeldServer() { ::close(fd); }
    // Blocks until a client has connected, so call it only once the request is out. The request is
    // read but not examined.
    void answer(const std::string& body) {
        int c = ::accept(fd, nullptr, nullptr);
        char buf[4096];
        (void)!::read(c, buf, sizeof buf);
        std::string r = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body;
        (void)!::write(c, r.data(), r.size());
        ::close(c);
    }
};

TEST_F(PanelTest, AnAnswerAfterTheMainMenuHasGoneNeverReachesThePanel) {
    HeldServer held;
    Promotion::setServerBase("http://127.0.0.1:" + std::to_string(held.port));
    Splash::resetPromotion();
    const std::string text = "privacyButton=off|privacyPopup=off|useCase=3|load=4|show=2";
    // With a stored text the new panel asks for its start file, and that is the request being
    // held.
    settings().setString(key::rulesMetaResponce, text);
    engine::Scene* scene = MainMenu::createScene();
    engine::Director::instance().runWithScene(scene);
    // The menu is the scene's first child. The weak reference lets the test see the panel die
    // without keeping it alive.
    engine::WeakRef<mainAd> weak(static_cast<MainMenu*>(scene->getChildren().at(0))->panel);
    for (int i = 0; i < 3; ++i) engine::Director::instance().tick(engine::kFrameStep);   // the request goes out
    ASSERT_TRUE(engine::HttpClient::getInstance()->busy());

    // The replacement has no fade, so a few frames are enough for the old menu and its panel to be
    // destroyed while the request is still open.
    engine::Director::instance().replaceScene(engine::Scene::create());
    for (int i = 0; i < 3; ++i) engine::Director::instance().tick(engine::kFrameStep);
    ASSERT_TRUE(weak.expired());

    // Cleared before the answer goes out, so a useCase line found below could only come from the
    // late reply.
    engine::Trace::instance().clearLines();
    held.answer(text);
    // Frames must run for the client to take the answer in. Without the busy check that follows, a
    // reply that never arrived would pass as one ignored.
    for (int i = 0; i < 60 && engine::Director::instance().servicesBusy(); ++i) networkFrame();
    EXPECT_FALSE(engine::HttpClient::getInstance()->busy()) << "the answer was taken in";
    EXPECT_TRUE(times({"\"key\":\"useCase\""}).empty()) << "the start handler ran for a panel that is gone";
}

} // namespace

// The committed driver scripts for the front-end chain, run by the real
// hotel-driver with no promotion server, read back from its trace.
#include "promotion/promo_server_fixture.h"
#include "engine/media/texture.h"
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>

namespace {

// One trace line. `text` keeps the raw JSON, so the tests match fields as plain substrings and
// depend on the order and spacing the driver writes.
struct Event {
    double t;
    std::string ev, text;
};

// Time checks allow two of these frames, about 0.033 s, either way.
constexpr double kFrame = 1.0 / 60;

// `run` fills `trace` from the driver's output, and the other helpers only search it. Each test
// works in its own temporary directory.
struct Chain : ::testing::Test {
    std::string dir;
    std::vector<Event> trace;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array. The slash added
        // below lets file names be appended directly.
        char tmpl[] = "/tmp/hotel-chain-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs a script from the test's directory (captures land under it).
    void run(const std::string& script, const std::string& start = "") {
        // A bare script name is looked up in the front-end scripts folder, while one holding a
        // slash is used as given, which is how the demo is run.
        std::string cmd = "cd " + dir + " && " + std::string(HOTEL_DRIVER) + " --seed 1 --promo-server " + TestServer::refusedUrl("") +
                          (start.empty() ? "" : " --start " + start) + " --writable " + dir + "w --trace " + dir +
                          "trace.jsonl --script " + (script.find('/') == std::string::npos ? std::string(HOTEL_SOURCE_DIR) + "/tests/frontend/scripts/" + script : script) + " 2>/dev/null";
        int rc = std::system(cmd.c_str());
        // A fatal assertion leaves only this helper. The calling test goes on, with whatever trace
        // was read so far.
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
        std::istringstream in(readFile(dir + "trace.jsonl"));
        for (std::string l; std::getline(in, l);) {
            json_t* root = json_loads(l.c_str(), 0, nullptr);
            ASSERT_NE(root, nullptr) << l;
            // The strings are copied into the event before `root` is released, because jansson's
            // string pointers belong to the JSON object.
            trace.push_back({json_number_value(json_object_get(root, "t")),
                             json_string_value(json_object_get(root, "ev")), l});
            json_decref(root);
        }
    }

    // Matches keep the order of the trace, so callers can take `[0]` as the first and `back()` as
    // the latest.
    std::vector<Event> events(const std::string& ev, const std::string& needle = "") const {
        std::vector<Event> out;
        for (const Event& e : trace)
            if (e.ev == ev && e.text.find(needle) != std::string::npos) out.push_back(e);
        return out;
    }
    // Time of the one event that matches; fails the test when there is not exactly one.
    double once(const std::string& ev, const std::string& needle) const {
        auto found = events(ev, needle);
        // A fatal assertion cannot be used in a function that returns a value, so this one records
        // the failure and goes on. No match gives -1, a time no event has, and several matches
        // give the first.
        EXPECT_EQ(found.size(), 1u) << ev << " " << needle;
        return found.empty() ? -1 : found[0].t;
    }
    // Both quotes are part of the pattern, so a name matches whole and never as the start of a
    // longer one.
    static std::string named(const std::string& name) { return "\"name\":\"" + name + "\""; }
    // Keys written between two times, both ends included, in the order written and with repeats
    // kept. The 1e-9 margin keeps rounding from dropping a write made in the same frame as a scene
    // change.
    std::vector<std::string> settingKeys(double from, double to) const {
        std::vector<std::string> keys;
        for (const Event& e : events("setting"))
            if (e.t >= from - 1e-9 && e.t <= to + 1e-9) {
                // 7 is the length of `"key":"`, so `at` is the first character of the key and the
                // substring ends before its closing quote.
                size_t at = e.text.find("\"key\":\"") + 7;
                keys.push_back(e.text.substr(at, e.text.find('"', at) - at));
            }
        return keys;
    }
};

TEST_F(Chain, PlainLaunchReachesTheMainMenuAboutSixPointFourSecondsAfterTheSplash) {
    run("launch.script");
    const double policy = once("scene", named("Policy")), splash = once("scene", named("Splash"));
    const double menu = once("scene", named("MainMenu"));
    // The comparison covers order and repeats too: an added, missing or moved write before the
    // Policy scene fails here.
    const std::vector<std::string> defaults = {"scaleY",     "adData",        "totalCoins", "currentLevel",
                                               "soundState", "effectState",   "touchState", "bannerAllowed",
                                               "KSound",     "useCase",       "load",       "show"};
    EXPECT_EQ(settingKeys(0, policy), defaults);
    const std::vector<std::string> resets = {"rulesMetaResponce",       "rulesExitMetaResponce",
                                             "exitImagePath",           "adImagePath",
                                             "newImagePath",            "laodingImages",
                                             "downloadAdImageComplete", "downloadExitImageComplete",
                                             "downloadThumbImageComplete"};
    // With both ends equal, the window holds just the writes stamped with the splash's own time.
    EXPECT_EQ(settingKeys(splash, splash), resets);
    EXPECT_NEAR(splash - policy, 0.4, 2 * kFrame);
    // On screen once the 0.4 s fade has ended: the greeting starts then.
    EXPECT_NEAR(once("effect", "sounds/welcome.mp3") - splash, 6.4, 2 * kFrame);
    EXPECT_NEAR(once("effect", "allPubSounds/quellon.mp3") - splash, 1.4, 2 * kFrame);
    // Exact equality of times is meant here and below: these events must carry the same timestamp
    // as the menu's scene line.
    EXPECT_EQ(once("send", named("hideAd")), menu);
    EXPECT_EQ(once("music", "sounds/bg.mp3"), menu);
    // The value is part of the needle, so a write of false to the same key is not counted.
    EXPECT_EQ(once("setting", "\"key\":\"bannerAllowed\",\"type\":\"bool\",\"value\":true"), menu);
    EXPECT_EQ(once("setting", "\"key\":\"isOnMain\",\"type\":\"bool\",\"value\":true"), menu);
    EXPECT_EQ(events("send", named("loadAdMobBanner")).size(), 0u) << "no banner before play";
}

TEST_F(Chain, TwoQuickPlayPressesLeaveForTheHubOnceWithTheBannerAsked) {
    run("play_twice.script");
    // `once` also proves that the second press made no sound, since two selection sounds would
    // fail it.
    const double press = once("effect", "sounds/selection.mp3");
    const double hub = once("scene", named("GamePlaySceneSelect"));
    EXPECT_NEAR(hub - press, 0.45, 2 * kFrame) << "the squash, then the switch";
    // The banner messages may come more than once, so only the first of each is tied to the hub's
    // time.
    auto banner = events("send", named("loadAdMobBanner"));
    auto show = events("send", named("showAd"));
    ASSERT_FALSE(banner.empty());
    ASSERT_FALSE(show.empty());
    EXPECT_EQ(banner[0].t, hub);
    EXPECT_EQ(show[0].t, hub);
    EXPECT_EQ(once("setting", "\"key\":\"isOnMain\",\"type\":\"bool\",\"value\":false"), hub);
}

TEST_F(Chain, MoreFunOpensTheMakersStoreListAndTheSceneStays) {
    run("more_fun.script");
    auto urls = events("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_NE(urls[0].text.find("\"market://search?q=pub:Quellon+Development\""), std::string::npos);
    // The launch passes through earlier scenes, so it is the last scene line that must be the main
    // menu.
    EXPECT_EQ(events("scene").back().text.find(named("MainMenu")) != std::string::npos, true);
}

// The privacy popup (no promotions) lies over Play. While it is open every
// touch that begins is its own: OK, the link and the cross close it and press
// nothing beneath, a guest does not talk; closed, Play works again.
TEST_F(Chain, ThePrivacyPopupTakesTheTouchesThatBeginWhileItIsOpen) {
    struct Case { const char* name; const char* at; bool closes; const char* url; } cases[] = {
        {"OK", "480 193", true, nullptr},
        {"link", "480 302", true, "https://"},
        {"cross", "724 482", true, nullptr},
        {"the boy, beside it", "180 300", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        const std::string script = dir + "popup.script";
        std::ofstream(script) << "wait 7.5\ntap " << c.at << "\nwait 1\ntap 502.5 238\nwait 1\n";
        run(script);
        EXPECT_EQ(events("effect", "expressions-sound/").size(), 0u) << "a guest heard the touch";
        EXPECT_EQ(events("url").size(), c.url ? 1u : 0u);
        auto hub = events("scene", named("GamePlaySceneSelect"));
        // Only the second tap, on Play once the popup has gone, leaves for the hub.
        ASSERT_EQ(hub.size(), c.closes ? 1u : 0u);
        if (c.closes) {
            EXPECT_GT(hub[0].t, 8.5);
        }
    }
}

TEST_F(Chain, RoomZeroAndNextOpenTheReception) {
    run("reception.script");
    // The latest selection sound belongs to the next button, and the 0.45 s runs from there.
    const double next = events("effect", "sounds/selection.mp3").back().t;
    EXPECT_NEAR(once("scene", named("GamePlayScenePassport")) - next, 0.45, 2 * kFrame);
}

// The swimming pool comes before the dining hall in the hub, after it in play.
TEST_F(Chain, HubIndicesFourAndFiveChooseTheSwimmingPoolAndTheDiningHall) {
    for (auto [script, scene] : {std::pair{"room_4.script", "GamePlaySceneSwimmingPool"},
                                 std::pair{"room_5.script", "GamePlaySceneDiningClean"}}) {
        SCOPED_TRACE(script);
        // `run` appends to `trace`, so without this the second script would also count the scenes
        // of the first.
        trace.clear();
        run(script, "GamePlaySceneSelect");
        EXPECT_EQ(events("scene", named(scene)).size(), 1u);
        EXPECT_EQ(events("scene").size(), 2u) << "the hub, then no other room";
    }
}

// The run script's demo, without a promotion server (the privacy popup stands
// in for the promotion picture): the whole game, every activity played through.
TEST_F(Chain, TheDemoPlaysTheWholeGameToASavedPhoto) {
    run(std::string(HOTEL_SOURCE_DIR) + "/apps/driver/demo.script");
    std::vector<std::string> scenes;
    // Cuts each line from its name to the end, giving for example `"name":"Splash"}`. That is why
    // a brace is added to the expected strings, and why the name has to be the last field.
    for (const Event& e : events("scene")) scenes.push_back(e.text.substr(e.text.find("\"name\"")));
    std::vector<std::string> expected;
    for (const char* s : {"Policy", "Splash", "MainMenu", "GamePlaySceneSelect", "GamePlayScenePassport",
                          "GamePlaySceneRoomOutClean", "GamePlaySceneRoomInClean", "GamePlaySceneWashRoom",
                          "GamePlaySceneDiningClean", "GamePlaySceneSwimmingPool", "GamePlaySceneDress",
                          "GamePlaySceneSnapShot", "MainMenu"})
        expected.push_back(named(s) + "}");
    EXPECT_EQ(scenes, expected);

    // 20 at launch, 10 more at each of the six completion popups and never otherwise.
    EXPECT_EQ(events("effect", "sounds/apply-on-completion-popup.mp3").size(), 6u);
    // Each write may repeat the total or raise it by 10, so a drop or a jump of 20 fails. Six
    // raises take it from 20 to 80.
    int total = 20;
    for (const Event& e : events("setting", "\"key\":\"totalCoins\"")) {
        // 8 is the length of `"value":`, and stoi stops at the first character after the digits.
        const int v = std::stoi(e.text.substr(e.text.find("\"value\":") + 8));
        EXPECT_TRUE(v == total || v == total + 10) << e.text;
        total = v;
    }
    EXPECT_EQ(total, 80);

    // One "savePhoto", after the photo was written; the file is a whole 960 x 640 picture.
    const auto saves = events("send", named("savePhoto"));
    ASSERT_EQ(saves.size(), 1u);
    const auto photos = events("capture", "GalleryImageName.png");
    ASSERT_FALSE(photos.empty());
    EXPECT_NE(photos.back().text.find("\"ok\":true"), std::string::npos);
    // The last capture is compared, as the photo is captured twice. Equal times pass, so both may
    // happen in one frame.
    EXPECT_LE(photos.back().t, saves[0].t);
    const std::string png = readFile(dir + "w/GalleryImageName.png");
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), w, h, rgba, "photo"));
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 640);

    auto captures = events("capture");
    EXPECT_EQ(captures.size(), 14u);   // twelve screenshots and the photo twice
    for (const Event& c : captures) EXPECT_NE(c.text.find("\"ok\":true"), std::string::npos) << c.text;
    // Shows that the trace runs through to the driver's exit.
    EXPECT_EQ(trace.back().ev, "exit");
}

} // namespace

// The runner behind hotel-driver: script lines turned into input on the
// virtual clock, the program's options, and reproducible traces.
#include "engine/core/event.h"
#include "engine/media/texture.h"
#include "game/app/GameRunner.h"
#include "shell_fixture.h"
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {
// Tests scripted play at two levels. The Script tests run a GameRunner inside the test process,
// feed it single lines and record what reaches the engine's listeners and on which frame. The
// Driver tests start the built program through the shell, then read its trace and picture files
// back as raw bytes and compare them. Both rest on the virtual clock: a line moves time on by
// whole frames, so frame numbers and trace text can be compared exactly. A Script test has to call
// start before it uses the runner.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the driver program; returns its exit status.
int driver(const std::string& args) {
    // std::system returns a wait status, not an exit code, so it has to be decoded; -1 stands for
    // a shell that did not exit normally. The shell splits args at spaces, so it can carry several
    // options in one string.
    int rc = std::system((std::string(HOTEL_DRIVER) + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
} // namespace

// Stands apart from ShellTest because the runner does the launching here. The engine and host
// singletons are reset on both sides of a test, so nothing carries over from one test to the next.
class Script : public ::testing::Test {
protected:
    // One touch event as a listener got it: phase is 'd' for down, 'm' for move, 'u' for up or 'c'
    // for cancel, and frame is the engine's frame count at that moment.
    struct Seen {
        char phase;
        engine::Vec2 at;
        uint64_t frame;
    };
    void SetUp() override {
        engine::Director::resetForTests();
        host::resetForTests();
        engine::Files::instance().setSearchPaths({});
    }
    void TearDown() override {
        // The runner goes first, while the engine and host it was launched on are still as it left
        // them.
        runner.reset();
        engine::Director::resetForTests();
        host::resetForTests();
    }
    // Launches the game at the given screen size and then adds the recording listener. A failed
    // ASSERT in here leaves only this method, so the calling test would still carry on.
    void start(engine::Size screen) {
        shell::RunOptions o;
        o.trace = "none";
        o.screen = screen;
        runner = std::make_unique<shell::GameRunner>(o);
        std::string error;
        ASSERT_TRUE(runner->launch(error)) << error;
        auto* l = engine::TouchListener::create();
        // Builds the callback for one phase letter. The began callback is written out separately
        // because it has to return a bool.
        auto note = [this](char p) {
            return [this, p](engine::Touch* t, engine::Event*) {
                seen.push_back({p, t->getLocation(), engine::Director::instance().getFrameCount()});
            };
        };
        l->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            seen.push_back({'d', t->getLocation(), engine::Director::instance().getFrameCount()});
            return true;
        };
        l->onTouchMoved = note('m');
        l->onTouchEnded = note('u');
        l->onTouchCancelled = note('c');
        engine::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
    }
    std::unique_ptr<shell::GameRunner> runner;
    std::vector<Seen> seen;
};

// Script coordinates are design points, so the same numbers are expected back on both screens. A
// tap lifts one frame after it lands. A drag of 3 steps from (0, 0) to (300, 600) moves by (100,
// 200) a frame on frames 1 to 3 and lifts on frame 4.
TEST_F(Script, TouchesArriveAtTheDesignPointsOnAnyScreen) {
    struct Case {
        const char* before;   // sets the scene up, not checked
        const char* line;
        std::vector<std::pair<char, engine::Vec2>> touches;
        std::vector<int> frames;   // frame of each touch, counted from the line's start
    };
    const Case cases[] = {
        {"", "tap 100 200", {{'d', {100, 200}}, {'u', {100, 200}}}, {0, 1}},
        {"", "drag 0 0 300 600 3",
         {{'d', {0, 0}}, {'m', {100, 200}}, {'m', {200, 400}}, {'m', {300, 600}}, {'u', {300, 600}}}, {0, 1, 2, 3, 4}},
        {"", "down 10 20  # a comment", {{'d', {10, 20}}}, {0}},
        {"down 1 1", "cancel 960 640", {{'c', {960, 640}}}, {0}},
    };
    for (engine::Size screen : {engine::Size(960, 640), engine::Size(1920, 1080)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.line << " on " << screen.width << "x" << screen.height);
            // Called by hand to give each case a fresh engine, as the test framework does this
            // only between tests. They leave seen alone, which is why it is cleared below,
            // together with any touches from the preparing line.
            TearDown();
            SetUp();
            start(screen);
            runner->runLine(c.before);
            seen.clear();
            // Read after the preparing line, so frames that line used up are not counted against
            // the one under test.
            uint64_t f0 = engine::Director::instance().getFrameCount();
            EXPECT_TRUE(runner->runLine(c.line));
            ASSERT_EQ(seen.size(), c.touches.size());
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(seen[i].phase, c.touches[i].first);
                EXPECT_NEAR(seen[i].at.x, c.touches[i].second.x, 0.01f);
                EXPECT_NEAR(seen[i].at.y, c.touches[i].second.y, 0.01f);
                EXPECT_EQ(seen[i].frame - f0, uint64_t(c.frames[i]));
            }
        }
    }
}

// Three lines must give six events, each press followed by its own release, with back and escape
// arriving as the same key.
TEST_F(Script, EveryBackKeySpellingPressesAndReleasesItsKey) {
    start({960, 640});
    std::vector<std::pair<char, int>> keys;
    auto* l = engine::KeyListener::create();
    l->onKeyPressed = [&](engine::KeyCode k, engine::Event*) { keys.push_back({'p', int(k)}); };
    l->onKeyReleased = [&](engine::KeyCode k, engine::Event*) { keys.push_back({'r', int(k)}); };
    engine::Director::instance().getEventDispatcher().addEventListenerWithFixedPriority(l, 1);
    for (const char* line : {"key back", "key escape", "key backspace"}) EXPECT_TRUE(runner->runLine(line)) << line;
    // The device's back key is 6 (Escape maps there), Backspace 7.
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'p', 6}, {'r', 6}, {'p', 6}, {'r', 6}, {'p', 7}, {'r', 7}}));
}

TEST_F(Script, WaitAdvancesWholeFramesAndBadLinesChangeNothing) {
    start({960, 640});
    auto& d = engine::Director::instance();
    EXPECT_TRUE(runner->runLine("wait 0.5"));
    // Half a second at 60 frames a second is 30 frames.
    EXPECT_EQ(d.getFrameCount(), 30u);
    EXPECT_TRUE(runner->runLine("   # only a comment"));
    EXPECT_TRUE(runner->runLine(""));
    // Covers missing, surplus and unreadable arguments, a drag of no steps, an unknown key and an
    // unknown command. The frame count must still be 30 afterwards, so a refused line takes no
    // time either.
    for (const char* bad : {"wait", "wait -1", "wait x", "tap 1", "tap 1 2 3", "drag 0 0 1 1 0", "key home", "jump 1 2",
                            "host", "background now"}) {
        EXPECT_FALSE(runner->runLine(bad)) << bad;
    }
    EXPECT_EQ(d.getFrameCount(), 30u);
    EXPECT_TRUE(seen.empty());
    // Absurd numbers are mistakes too, and the message gives the limit.
    struct Absurd { const char* line; const char* limit; };
    const Absurd absurd[] = {
        {"wait 1e300", "0 to 3600 s"},        {"wait 3600.5", "0 to 3600 s"},
        {"wait nan", "cannot run"},           {"wait -0.5", "cannot run"},
        {"tap 1e300 5", "-10000 to 10000"},   {"down 5 -10001", "-10000 to 10000"},
        {"drag 0 0 1 1 1e10", "steps 1 to 3600"}, {"drag 0 0 1e10 1 3", "-10000 to 10000"},
        {"drag 0 0 1 1 -3", "cannot run"},    {"tap nan 1", "cannot run"},
    };
    for (const Absurd& a : absurd) {
        // Cleared for each line, or a limit quoted for an earlier mistake could satisfy this one.
        // Recording is switched on here because start launches with the trace set to "none".
        engine::Trace::instance().clearLines();
        engine::Trace::instance().setRecording(true);
        EXPECT_FALSE(runner->runLine(a.line)) << a.line;
        bool said = false;
        for (const auto& l : engine::Trace::instance().lines()) said |= l.find(a.limit) != std::string::npos;
        EXPECT_TRUE(said) << a.line;
    }
    engine::Trace::instance().setRecording(false);
    // Both ends of the range are allowed. This tap uses one frame and the wait of 0 uses none,
    // which takes the count from 30 to 31.
    EXPECT_TRUE(runner->runLine("tap -10000 10000"));   // the limits themselves are fine
    EXPECT_TRUE(runner->runLine("wait 0"));
    EXPECT_EQ(d.getFrameCount(), 31u);
    EXPECT_EQ(runner->finish(), 2);   // a rejected line fails the run
}

// Every byte, alone on a line, around a command and between its words: the
// six spaces are blank (or separate words), anything else is no command. A
// line of a vertical tab once had no words at all and crashed the driver.
TEST_F(Script, EveryCharacterAloneOrAroundWordsIsReadSafely) {
    start({960, 640});
    auto& d = engine::Director::instance();
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const std::string ch(1, char(c));
        const bool space = std::strchr(" \t\n\v\f\r", c) && c != 0;
        EXPECT_EQ(runner->runLine(ch), space || c == '#');
        EXPECT_EQ(runner->runLine(ch + "wait" + ch + "0" + ch), space || c == '#');
        EXPECT_EQ(runner->runLine("wait" + ch + ch + "0"), space);
    }
    EXPECT_EQ(d.getFrameCount(), 0u);
    EXPECT_EQ(runner->finish(), 2);

    // The program itself, as the lines come from a file.
    std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-blank-lines";
    std::filesystem::create_directories(base);
    std::ofstream(base + "/s.script") << "wait 1\n\v\nwait 1\n\f\n \v\f\t\r\nwait 0.1\n";
    EXPECT_EQ(driver("--trace none --promo-server http://127.0.0.1:1 --script " + base + "/s.script"), 0);
    std::filesystem::remove_all(base);
}

// The trace is the program's output: a write that fails (a full disk) ends
// the run with status 3 and says so, whether to a file or standard output.
TEST(Driver, ATraceThatCannotBeWrittenFailsTheRun) {
    std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-trace-full";
    std::filesystem::create_directories(base);
    std::ofstream(base + "/s.script") << "wait 60\ntap 480 320\nwait 60\n";
    const std::string run = std::string(HOTEL_DRIVER) + " --promo-server http://127.0.0.1:1 --script " + base + "/s.script";
    for (const char* how : {" --trace /dev/full 2>", " --trace - >/dev/full 2>"}) {
        SCOPED_TRACE(how);
        int rc = std::system((run + how + base + "/err").c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 3);
        EXPECT_NE(readFile(base + "/err").find("cannot write the trace to "), std::string::npos);
    }
    EXPECT_EQ(driver("--trace none --promo-server http://127.0.0.1:1 --script " + base + "/s.script"), 0);
    std::filesystem::remove_all(base);
}

// Two programs on one writable directory: the second says so and exits
// before it reads, sweeps or writes anything there (it used to delete the
// first one's downloads in flight and overwrite its settings).
TEST(Driver, ASecondInstanceOnTheSameWritableDirectoryExits) {
    engine::Director::resetForTests();
    host::resetForTests();
    const std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-two-instances", w = base + "/w";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::ofstream(base + "/s.script") << "wait 1\nmute\nwait 1\n";
    const std::string second = std::string(HOTEL_DRIVER) + " --writable " + w + " --trace none --promo-server http://127.0.0.1:1 --script " +
                               base + "/s.script 2>" + base + "/err";
    {
        shell::RunOptions o;
        o.writable = w;
        o.trace = "none";
        o.promoServer = "http://127.0.0.1:1";
        shell::GameRunner first(o);
        std::string error;
        ASSERT_TRUE(first.launch(error)) << error;
        first.advance(1);
        engine::Settings::instance().sync();   // the file as the writer thread leaves it
        std::ofstream(w + "/picture.png.part") << "half a download";
        const std::string settings = readFile(w + "/settings.json");
        ASSERT_FALSE(settings.empty());

        int rc = std::system(second.c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
        EXPECT_NE(readFile(base + "/err").find("another instance of the game is using " + w), std::string::npos)
            << readFile(base + "/err");
        EXPECT_EQ(readFile(w + "/picture.png.part"), "half a download");
        EXPECT_EQ(readFile(w + "/settings.json"), settings);

        shell::GameRunner again(o);   // in the same process too
        EXPECT_FALSE(again.launch(error));
        first.finish();
    }
    engine::Director::resetForTests();
    host::resetForTests();
    // Once the first has ended the directory is free again.
    int rc = std::system(second.c_str());
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << readFile(base + "/err");
    std::filesystem::remove_all(base);
}

// A run that ends as the play button starts the fade out of the main menu, or
// a frame or a few later: what the press stopped is released all the same
// (under the sanitizers a leak fails the program).
TEST(Driver, ARunEndingAsAFadeBeginsReleasesEverything) {
    const std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-end-in-fade";
    std::filesystem::create_directories(base);
    for (const char* tail : {"", "wait 0.017\n", "wait 0.2\n", "wait 0.4\n", "wait 0.5\nkey back\n"}) {
        SCOPED_TRACE(tail);
        std::ofstream(base + "/s.script") << "wait 8\ntap 534 205\n" << tail;
        EXPECT_EQ(driver("--trace none --promo-server http://127.0.0.1:1 --script " + base + "/s.script"), 0);
    }
    std::filesystem::remove_all(base);
}

// Failures from the network reach the trace by kind, never with real
// milliseconds: a refused server gives the same trace every run.
TEST(Driver, NetworkFailuresGiveTheSameTraceEveryRun) {
    // The folder is emptied before use, so files from an interrupted earlier run cannot be
    // mistaken for this run's output.
    std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-network-failures";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::string script = base + "/play.script";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the driver starts.
    std::ofstream(script) << "wait 7\ntap 480 100\nwait 1\nkey back\nwait 1\n";
    std::string first;
    for (int run = 0; run < 20; ++run) {
        std::string trace = base + "/trace.jsonl";
        // The server address is a port on this machine where no server is expected, so the
        // connection is refused. The driver must still exit with 0: a network failure is part of
        // the play, not a failed run.
        ASSERT_EQ(driver("--promo-server http://127.0.0.1:1 --script " + script + " --trace " + trace), 0);
        std::string text = readFile(trace);
        if (run == 0) {
            first = text;
            // Shows that the failure really was recorded. Without this, twenty equal traces might
            // simply have nothing about the network in them.
            EXPECT_NE(first.find("failed: Couldn't connect to server"), std::string::npos) << first;
        } else {
            ASSERT_EQ(text, first) << "run " << run;
        }
    }
    std::filesystem::remove_all(base);
}

TEST(Driver, SameScriptAndSeedGiveTheSameTraceByteForByte) {
    std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-determinism";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::string script = base + "/play.script";
    std::ofstream(script) << "# launch, splash, a few touches and host messages\n"
                             "wait 0.5\n"
                             "tap 480 320\n"
                             "host {\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"90\"}}\n"
                             "host not json\n"
                             "drag 100 100 800 500 5\n"
                             "key back\n"
                             "background\n"
                             "wait 1\n"
                             "foreground\n"
                             "wait 2\n"
                             "capture " + base + "/shot.png\n";
    std::string traces[2];
    for (int run = 0; run < 2; ++run) {
        // Both runs use the same writable folder, so it is removed before each; otherwise the
        // second would start from whatever the first had saved.
        std::filesystem::remove_all(base + "/w");
        std::string trace = base + "/trace" + std::to_string(run) + ".jsonl";
        // The script holds a host line whose text is not JSON, and 0 is still expected here. Such
        // a line is delivered as a bad message, unlike a rejected script line, which makes the run
        // end with 2.
        ASSERT_EQ(driver("--writable " + base + "/w --seed 7 --script " + script + " --trace " + trace), 0);
        traces[run] = readFile(trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // rfind with position 0 can match only at the very start, so this asks whether the trace
    // begins at time 0.
    EXPECT_EQ(traces[0].rfind("{\"t\":0.000,", 0), 0u);
    EXPECT_NE(traces[0].find("{\"t\":0.000,\"ev\":\"scene\",\"name\":\"Policy\"}"), std::string::npos);
    EXPECT_NE(traces[0].find("\"ev\":\"exit\",\"status\":0}\n"), std::string::npos);
    std::filesystem::remove_all(base);
}

TEST(Driver, StartScreenAndCaptureOptions) {
    std::string base = std::string(HOTEL_BINARY_DIR) + "/shell-options";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    std::string script = base + "/s.script";
    // Only the base folder has been made, so the capture has to create "out" itself.
    std::ofstream(script) << "wait 0.1\ncapture " << base << "/out/frame.png\n";
    std::string trace = base + "/t.jsonl";
    ASSERT_EQ(driver("--start Splash --screen 1920x1080 --script " + script + " --trace " + trace), 0);
    std::string text = readFile(trace);
    EXPECT_EQ(text.find("\"name\":\"Policy\""), std::string::npos);
    EXPECT_NE(text.find("{\"t\":0.000,\"ev\":\"scene\",\"name\":\"Splash\"}"), std::string::npos);
    // Started elsewhere, the run still begins from the launch defaults.
    EXPECT_NE(text.find("\"key\":\"totalCoins\",\"type\":\"int\",\"value\":20"), std::string::npos);
    // The picture must have the size given by --screen, not the 960x640 of the design.
    auto png = readFile(base + "/out/frame.png");
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(engine::decodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), w, h, px, "frame"));
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    // An unknown scene, a screen with no width and an option without its value are all refused
    // with status 2, the same status a rejected script line gives.
    EXPECT_EQ(driver("--start NoSuchScene --script " + script), 2);
    EXPECT_EQ(driver("--screen 0x5 --script " + script), 2);
    EXPECT_EQ(driver("--seed"), 2);
    std::filesystem::remove_all(base);
}

// The desktop window without a display: SDL's dummy video driver, events
// built by hand. A short session is recorded and replayed by hotel-driver,
// and the two traces must match byte for byte.
#include "apps/desktop/DesktopSession.h"
#include "apps/desktop/ScriptRecorder.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "game/shell/Keys.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::Vec2;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Letterbox, KeepsTheProportionsAndMapsTheMouseInEverySize) {
    struct Case { int ww, wh; SDL_Rect box; } cases[] = {
        {960, 640, {0, 0, 960, 640}},        // as made
        {1920, 1080, {150, 0, 1620, 1080}},  // wider: bars left and right
        {800, 800, {0, 133, 800, 533}},      // taller: bars above and below
        {480, 320, {0, 0, 480, 320}},        // smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ww) + "x" + std::to_string(c.wh));
        SDL_Rect b = letterbox(c.ww, c.wh, 960, 640);
        EXPECT_EQ(std::tie(b.x, b.y, b.w, b.h), std::tie(c.box.x, c.box.y, c.box.w, c.box.h));
        Vec2 px;
        // The box's first pixel is the frame's top-left corner, its last the bottom-right.
        ASSERT_TRUE(windowToFrame(b, 960, 640, b.x, b.y, false, px));
        EXPECT_LT(px.x, 2.0f);
        EXPECT_LT(px.y, 2.0f);
        ASSERT_TRUE(windowToFrame(b, 960, 640, b.x + b.w - 1, b.y + b.h - 1, false, px));
        EXPECT_GT(px.x, 958.0f);
        EXPECT_GT(px.y, 638.0f);
        if (b.x > 0) {
            EXPECT_FALSE(windowToFrame(b, 960, 640, b.x - 1, b.y + 10, false, px));   // on a bar
            ASSERT_TRUE(windowToFrame(b, 960, 640, b.x - 1, b.y + 10, true, px));    // pulled to the edge
            EXPECT_EQ(px.x, 0.0f);
        }
        if (b.y > 0) {
            EXPECT_FALSE(windowToFrame(b, 960, 640, b.x + 10, b.y + b.h, false, px));
        }
    }
}

struct DesktopReplay : ::testing::Test {
    std::string dir;
    std::unique_ptr<DesktopSession> s;

    void SetUp() override {
        char tmpl[] = "/tmp/hotel-desktop-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        engine::Director::resetForTests();
    }
    void TearDown() override {
        s.reset();
        engine::Director::resetForTests();
        std::filesystem::remove_all(dir);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) s->frame();
    }
    void send(SDL_Event e) { s->handle(e); }
    void mouse(Uint32 type, Vec2 design) {
        Vec2 w = s->designToWindow(design);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = int(w.x);
            e.motion.y = int(w.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(w.x);
            e.button.y = int(w.y);
        }
        send(e);
    }
    void key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        send(e);
    }
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        send(e);
    }
};

TEST_F(DesktopReplay, ARecordedSessionReplaysToTheSameTrace) {
    // The driver would read the machine's locale; the session here speaks English.
    const std::string common = " --seed 5 --start GamePlayScenePassport --promo-server http://127.0.0.1:1 --lang en";
    DesktopOptions o;
    std::vector<std::string> words{"hotel-desktop", "--record", dir + "session.script", "--trace", dir + "desktop.jsonl",
                                   "--writable", dir + "w1", "--seed", "5", "--start", "GamePlayScenePassport",
                                   "--promo-server", "http://127.0.0.1:1"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    std::string error;
    ASSERT_TRUE(parseDesktopOptions(int(argv.size()), argv.data(), o, error)) << error;
    o.sound = false;
    s = std::make_unique<DesktopSession>(o);
    ASSERT_TRUE(s->open(error)) << error;
    SDL_SetWindowSize(s->window(), 1200, 600);   // bars left and right: the mouse must still land right

    frames(20);
    mouse(SDL_MOUSEBUTTONDOWN, {300, 200});
    frames(3);
    mouse(SDL_MOUSEMOTION, {350, 220});
    frames(2);
    mouse(SDL_MOUSEBUTTONUP, {350, 220});
    for (int i = 0; i < 400 && !s->cardShown(); ++i) frames(1);
    ASSERT_TRUE(s->cardShown());                 // the overlay's interstitial step
    mouse(SDL_MOUSEBUTTONDOWN, {480, 320});      // on the card, not its close button: stays
    mouse(SDL_MOUSEBUTTONUP, {480, 320});
    frames(10);
    EXPECT_TRUE(s->cardShown());
    mouse(SDL_MOUSEBUTTONDOWN, DesktopSession::cardCloseCentre());
    mouse(SDL_MOUSEBUTTONUP, DesktopSession::cardCloseCentre());
    EXPECT_FALSE(s->cardShown());
    frames(30);
    key(SDL_KEYUP, SDLK_ESCAPE);                 // the exit dialog opens ...
    frames(40);
    key(SDL_KEYUP, SDLK_BACKSPACE);              // ... and closes
    frames(10);
    key(SDL_KEYDOWN, SDLK_m);                    // all sound off
    EXPECT_TRUE(engine::Settings::instance().getBool(key::isSoundMute, false));
    EXPECT_TRUE(engine::Settings::instance().getBool(key::isMuteOnOff, false));
    frames(10);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(s->inBackground());
    frames(15);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(s->inBackground());
    frames(20);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    EXPECT_EQ(s->finish(), 0);
    s.reset();

    const std::string script = readFile(dir + "session.script");
    // Through the bars and the scaling, within the window pixel aimed at (1.07 points here).
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(script.c_str() + script.find("\ndown "), "\ndown %f %f", &x, &y), 2) << script;
    EXPECT_NEAR(x, 300, 1.1);
    EXPECT_NEAR(y, 200, 1.1);
    for (const char* line : {"\nmove 35", "\nup 35", "\nkey back\n", "\nkey backspace\n",
                             "\nmute\n", "\nbackground\n", "\nforeground\n", "\nhost {\"calling_method_name\":\"onCloseReturn\"}\n"})
        EXPECT_NE(script.find(line), std::string::npos) << line << " not in\n" << script;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("session.script.part"), std::string::npos) << e.path();

    const std::string cmd = std::string(HOTEL_DRIVER) + common + " --writable " + dir + "w2 --script " + dir +
                            "session.script --trace " + dir + "replay.jsonl 2>/dev/null";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    const std::string desktop = readFile(dir + "desktop.jsonl"), replay = readFile(dir + "replay.jsonl");
    EXPECT_GT(desktop.size(), 1000u);
    EXPECT_NE(desktop.find("\"ev\":\"exit\""), std::string::npos);
    EXPECT_TRUE(desktop == replay) << "desktop:\n" << desktop << "\nreplay:\n" << replay;
}

// A recording goes only where a regular file may be replaced: a directory or
// a device is refused at the start (it was found out only at the end, and the
// session lost), and a link planted where a temporary file once went is not
// followed.
TEST_F(DesktopReplay, ARecordingRefusesWhatItMustNotReplace) {
    std::filesystem::create_directories(dir + "folder");
    ::mkfifo((dir + "fifo").c_str(), 0644);
    std::ofstream(dir + "victim") << "keep";
    std::filesystem::create_symlink(dir + "victim", dir + "link");
    for (const std::string& target : {dir + "folder", std::string("/dev/full"), std::string("/dev/null"), dir + "fifo",
                                     dir + "link", dir + "missing/rec.script"}) {
        SCOPED_TRACE(target);
        ScriptRecorder r;
        EXPECT_FALSE(r.open(target, {"h"}));
        EXPECT_FALSE(r.error().empty());
    }
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // The old fixed temporary name, planted as a link: its target stays as it was.
    std::filesystem::create_symlink(dir + "victim", dir + "rec.script.part");
    {
        ScriptRecorder r;
        ASSERT_TRUE(r.open(dir + "rec.script", {"h"})) << r.error();
        r.frame();
        r.line("tap 1 2");
        EXPECT_TRUE(r.close());
    }
    EXPECT_EQ(readFile(dir + "victim"), "keep");
    EXPECT_EQ(readFile(dir + "rec.script"), "# h\nwait 0.0167\ntap 1 2\n");

    // A directory put in its place during the session: left alone, the recording kept beside it.
    {
        ScriptRecorder r;
        ASSERT_TRUE(r.open(dir + "late.script", {"h"}));
        r.line("mute");
        std::filesystem::create_directories(dir + "late.script");
        EXPECT_FALSE(r.close());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir + "late.script"));
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("late.script.part-", 0) == 0) kept += readFile(e.path()) == "# h\nmute\n";
    EXPECT_EQ(kept, 1);

    // The program refuses it before the session starts.
    DesktopOptions o;
    o.record = dir + "folder";
    o.sound = false;
    o.run.trace = "none";
    s = std::make_unique<DesktopSession>(o);
    std::string error;
    EXPECT_FALSE(s->open(error));
    EXPECT_NE(error.find("cannot write the recording to " + dir + "folder: it is a directory"), std::string::npos) << error;

    // A session that cannot start (another program holds its writable
    // directory) leaves an earlier recording at the path as it was.
    s.reset();
    engine::Director::resetForTests();
    std::filesystem::create_directories(dir + "w");
    std::string why;
    const int held = engine::Files::lockDirectory(dir + "w", why);
    ASSERT_GE(held, 0) << why;
    o.record = dir + "rec.script";
    o.run.writable = dir + "w";
    s = std::make_unique<DesktopSession>(o);
    EXPECT_FALSE(s->open(error));
    EXPECT_NE(error.find("another instance of the game is using"), std::string::npos) << error;
    s.reset();
    engine::Files::unlockDirectory(held);
    EXPECT_EQ(readFile(dir + "rec.script"), "# h\nwait 0.0167\ntap 1 2\n");
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("rec.script.part-"), std::string::npos) << e.path();
}

} // namespace

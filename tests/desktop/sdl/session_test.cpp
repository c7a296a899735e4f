// The desktop window without a display: SDL's dummy video driver, events
// built by hand. A short session is recorded and replayed by hotel-driver,
// and the two traces must match byte for byte.
#include "apps/desktop/DesktopSession.h"
#include "apps/desktop/ScriptRecorder.h"
#include "engine/core/director.h"
#include "engine/platform/audio.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "host/bridge.h"
#include "game/activities/ActivityScene.h"
#include "game/activities/Coins.h"
#include "game/shell/Keys.h"
#include "game/shell/Route.h"
#include "engine/media/menu.h"
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using engine::Vec2;

namespace {

// Checks the letterbox geometry on its own, then drives a whole DesktopSession through the
// DesktopReplay fixture. The fixture turns design points into window pixels and hands finished SDL
// events straight to the session, advancing it frame by frame, so no real input or timing is
// involved. The session must finish and be destroyed before its script and trace are read. Then
// hotel-driver runs that script with the same seed and start scene, but its own writable folder,
// to produce the second trace.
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
        // The smaller of the two scales decides. For 1920 by 1080 it is 1080 / 640 = 1.6875, so
        // the box is 1620 wide with (1920 - 1620) / 2 = 150 on the left. For 800 by 800 the width
        // decides: 640 * 800 / 960 is 533 after rounding down.
        SDL_Rect b = letterbox(c.ww, c.wh, 960, 640);
        EXPECT_EQ(std::tie(b.x, b.y, b.w, b.h), std::tie(c.box.x, c.box.y, c.box.w, c.box.h));
        Vec2 px;
        // The box's first pixel is the frame's top-left corner, its last the bottom-right.
        ASSERT_TRUE(windowToFrame(b, 960, 640, b.x, b.y, false, px));
        // The margin is two because at 480 by 320 one window pixel spans two frame pixels; the far
        // corner uses the same margin, 960 - 2 and 640 - 2.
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
            // The box's end is exclusive: in the 800 by 800 window row 133 + 533 = 666 is already
            // on the lower bar.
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
        fresh();
    }
    static void fresh() {
        engine::Director::resetForTests();
        host::resetForTests();
        engine::Audio::instance().reset();
    }
    void TearDown() override {
        s.reset();
        fresh();
        std::filesystem::remove_all(dir);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) s->frame();
    }
    // Bypasses SDL's event queue, so the effect can be checked on the next line without running a
    // frame.
    void send(SDL_Event e) { s->handle(e); }
    void mouse(Uint32 type, Vec2 design) {
        // Goes from design point to window pixel, the reverse of what the session does with the
        // event. Cutting to whole pixels loses less than one pixel, which the checks on the script
        // allow for.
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

    void open(std::vector<std::string> words, bool sound = false) {
        words.insert(words.begin(), "hotel-desktop");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        DesktopOptions o;
        std::string error;
        ASSERT_TRUE(parseDesktopOptions(int(argv.size()), argv.data(), o, error)) << error;
        o.sound = sound;
        s = std::make_unique<DesktopSession>(o);
        ASSERT_TRUE(s->open(error)) << error;
    }
    void tap(Vec2 design) {
        mouse(SDL_MOUSEBUTTONDOWN, design);
        frames(1);
        mouse(SDL_MOUSEBUTTONUP, design);
    }
};

// A node's box in frame pixels, from the top-left.
engine::Rect pixelBox(const engine::Renderer& r, const engine::Node* n) {
    const engine::Size c = n->getContentSize();
    return engine::Director::instance().designToPixels(r.pixelSize()).applyRect(n->getNodeToWorldTransform().applyRect({0, 0, c.width, c.height}));
}

// After the banner report every activity scene is squashed under the strip:
// on the drawn window the strip covers only rows the scene left black, the
// rest is the game's frame as drawn, and its buttons lie wholly below the strip.
TEST_F(DesktopReplay, TheBannerStripCoversNothingOfTheScenes) {
    open({"--start", "MainMenu", "--writable", dir + "w", "--promo-server", "http://127.0.0.1:1"});
    frames(60);
    key(SDL_KEYUP, SDLK_ESCAPE);   // the privacy popup (no promotions) closes
    frames(40);
    tap({502.5f, 238});            // Play asks for the banner after its squash
    frames(int((0.5 + DesktopSession::kBannerDelay) * 60) + 10);
    ASSERT_TRUE(engine::Settings::instance().getBool(key::scaleY, false));

    for (const char* name : {route::kReception, route::kRoomOutside, route::kRoomInside, route::kWashRoom,
                             route::kDiningHall, route::kSwimmingPool}) {
        SCOPED_TRACE(name);
        engine::Director::instance().replaceScene(route::make(name));
        // The loading overlay and its interstitial come first; the banner after them.
        for (int i = 0; i < 600 && s->bannerStrip().h == 0; ++i) {
            frames(1);
            if (s->cardShown()) tap(DesktopSession::cardCloseCentre());
        }
        frames(2);
        s->present();
        const SDL_Rect strip = s->bannerStrip();
        ASSERT_EQ(strip.h, DesktopSession::kBannerPx);
        ASSERT_EQ(strip.w, 960);
        const engine::Renderer& fb = *s->runner()->renderer();
        SDL_Surface* win = SDL_GetWindowSurface(s->window());
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(win->w, fb.width());
        ASSERT_EQ(win->h, fb.height());
        int sceneUnderStrip = 0, stripMissing = 0, frameChanged = 0;
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x) {
                const uint8_t* g = fb.pixels() + (size_t(y) * fb.width() + x) * 4;
                Uint8 r, gr, b;
                SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(win->pixels) + y * win->pitch + x * 4),
                           win->format, &r, &gr, &b);
                if (y < strip.h) {
                    sceneUnderStrip += g[0] || g[1] || g[2];
                    stripMissing += r != 128 || gr != 128 || b != 128;
                } else {
                    frameChanged += r != g[0] || gr != g[1] || b != g[2];
                }
            }
        EXPECT_EQ(sceneUnderStrip, 0);
        EXPECT_EQ(stripMissing, 0);
        EXPECT_EQ(frameChanged, 0);
        auto* layer = dynamic_cast<ActivityScene*>(engine::Director::instance().getRunningScene()->getChildren().at(0));
        ASSERT_NE(layer, nullptr);
        // The scene's top edge comes down to the strip's bottom.
        const Vec2 top = engine::Director::instance().designToPixels(fb.pixelSize()).apply(layer->getNodeToWorldTransform().apply({0, 640}));
        EXPECT_NEAR(top.y, float(strip.h), 0.5f);
        for (const engine::Node* button : {static_cast<const engine::Node*>(layer->backButton),
                                           static_cast<const engine::Node*>(layer->nextButton),
                                           static_cast<const engine::Node*>(layer->coins->basket),
                                           static_cast<const engine::Node*>(layer->coins->bar)}) {
            ASSERT_NE(button, nullptr);
            // A box may reach past the scene's top edge by its clear margin (nothing
            // of the scene is drawn under the strip, above); the other edges are held.
            const engine::Rect box = pixelBox(fb, button);
            EXPECT_LT(box.minY(), box.maxY());
            EXPECT_GE(box.minX(), 0.0f);
            EXPECT_LE(box.maxX(), float(fb.width()));
            EXPECT_LE(box.maxY(), float(fb.height()));
        }
    }
}

// Without --writable the window keeps its data where the user's data lives,
// made on first use: what lasts across launches does, the per-launch
// defaults are written anew.
TEST_F(DesktopReplay, ASecondLaunchFindsWhatTheFirstKept) {
    struct Case { const char* xdg; const char* home; std::string expected; } cases[] = {
        {"/data", "/home/u", "/data/Hotel"},
        {nullptr, "/home/u", "/home/u/.local/share/Hotel"},
        {"relative/data", "/home/u", "/home/u/.local/share/Hotel"},   // ignored, as the rules say
        {"", "", ""},
    };
    const char* home = std::getenv("HOME");
    const std::string realHome = home ? home : "";
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(desktopDataDir(), c.expected) << (c.xdg ? c.xdg : "unset") << ", " << c.home;
    }
    setenv("HOME", realHome.c_str(), 1);

    setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
    const std::string data = dir + "data/Hotel";
    open({"--start", "MainMenu", "--promo-server", "http://127.0.0.1:1"});
    EXPECT_EQ(s->runner()->writableDir(), data);
    frames(10);
    key(SDL_KEYDOWN, SDLK_m);   // all sound off
    engine::Settings::instance().setInt(key::totalCoins, 90);
    frames(10);
    EXPECT_EQ(s->finish(), 0);
    s.reset();
    fresh();
    EXPECT_TRUE(std::filesystem::exists(data));

    open({"--start", "MainMenu", "--promo-server", "http://127.0.0.1:1"});
    frames(10);
    EXPECT_TRUE(engine::Settings::instance().getBool(key::isMuteOnOff, false));
    EXPECT_TRUE(engine::Settings::instance().getBool(key::isSoundMute, false));
    EXPECT_EQ(engine::Settings::instance().getInt(key::totalCoins, 0), 20) << "every launch starts with 20 coins";
    EXPECT_EQ(s->finish(), 0);
    s.reset();
    EXPECT_TRUE(std::filesystem::exists(data)) << "kept after the run";
    unsetenv("XDG_DATA_HOME");
}

// The sound device opens once the first frame is on screen; the music the
// launch started before is then heard on it.
TEST_F(DesktopReplay, MusicStartedBeforeTheDeviceOpensPlaysOnIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);   // a device on any machine
    open({"--start", "MainMenu", "--writable", dir + "w", "--promo-server", "http://127.0.0.1:1"}, true);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "no device before the first frame";
    EXPECT_TRUE(engine::Audio::instance().isBackgroundMusicPlaying());
    frames(1);
    s->present();
    ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "SDL's dummy sound device";
    EXPECT_NE(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(engine::Audio::instance().isBackgroundMusicPlaying());
}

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

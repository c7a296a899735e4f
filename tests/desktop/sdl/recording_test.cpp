// The desktop recording held to what the test itself did, frame by frame: a
// session that closes the title screen's privacy popup, taps play (the hub then asks for a banner,
// which the window's stand-in host answers a second later), presses both back
// keys and mutes; each line of the script stands at the frame it happened,
// exactly as written here.
#include "apps/desktop/DesktopSession.h"
#include "engine/core/director.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// The script's lines but the comments, each with the frame it stands at (the waits before it summed).
std::vector<std::pair<long, std::string>> framed(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<long, std::string>> out;
    long frame = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#') continue;
        if (l.rfind("wait ", 0) == 0) {
            frame += std::lround(std::stod(l.substr(5)) * 60);
            continue;
        }
        out.emplace_back(frame, l);
    }
    return out;
}

// The virtual times of the "send"s of `name` in the trace file.
std::vector<double> sentAt(const std::string& trace, const std::string& name) {
    std::ifstream in(trace);
    std::vector<double> out;
    for (std::string l; std::getline(in, l);) {
        if (l.find("\"ev\":\"send\"") == std::string::npos || l.find("\"" + name + "\"") == std::string::npos) continue;
        out.push_back(std::stod(l.substr(l.find("\"t\":") + 4)));
    }
    return out;
}

TEST(DesktopRecording, EachLineStandsAtTheFrameItHappened) {
    char tmpl[] = "/tmp/hotel-desktop-rec-XXXXXX";
    const std::string dir = std::string(mkdtemp(tmpl)) + "/";
    engine::Director::resetForTests();
    std::vector<std::string> words{"hotel-desktop", "--record", dir + "s.script", "--trace", dir + "t.jsonl", "--writable",
                                   dir + "w", "--seed", "3", "--start", "MainMenu", "--promo-server", "http://127.0.0.1:1"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    DesktopOptions o;
    std::string error;
    ASSERT_TRUE(parseDesktopOptions(int(argv.size()), argv.data(), o, error)) << error;
    o.sound = false;
    auto s = std::make_unique<DesktopSession>(o);
    ASSERT_TRUE(s->open(error)) << error;
    SDL_SetWindowSize(s->window(), 960, 640);   // no bars: a window pixel is a design point
    long frame = 0;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i, ++frame) s->frame();
    };
    auto send = [&](Uint32 type, int x, int y, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.sym = k;
        else { e.button.button = SDL_BUTTON_LEFT; e.button.x = x; e.button.y = y; }
        s->handle(e);
    };
    std::vector<std::pair<long, std::string>> want;
    frames(12);
    send(SDL_KEYUP, 0, 0, SDLK_ESCAPE);   // the privacy popup, up with no promotions, takes every touch
    want.push_back({frame, "key back"});
    frames(78);
    // The play button, at (502.5, 238) in design points: window pixel (502, 402), read back at its centre.
    send(SDL_MOUSEBUTTONDOWN, 502, 402, 0);
    send(SDL_MOUSEBUTTONUP, 502, 402, 0);
    want.push_back({frame, "down 502.50 237.50"});
    want.push_back({frame, "up 502.50 237.50"});
    frames(150);
    send(SDL_KEYUP, 0, 0, SDLK_ESCAPE);
    want.push_back({frame, "key back"});
    frames(40);
    send(SDL_KEYUP, 0, 0, SDLK_BACKSPACE);
    want.push_back({frame, "key backspace"});
    frames(10);
    send(SDL_KEYDOWN, 0, 0, SDLK_m);
    want.push_back({frame, "mute"});
    frames(5);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    s->handle(quit);
    EXPECT_EQ(s->finish(), 0);
    s.reset();

    // The stand-in host answers each banner request one second after it was sent.
    const std::vector<double> asked = sentAt(dir + "t.jsonl", "loadAdMobBanner");
    ASSERT_FALSE(asked.empty()) << dir;
    for (double t : asked)
        want.insert(want.begin() + 3, {std::lround(t * 60) + 60,
                                       "host {\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"100\"}}"});
    EXPECT_EQ(framed(dir + "s.script"), want);
    engine::Director::resetForTests();
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

} // namespace

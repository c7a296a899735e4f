// The game in an SDL2 window: the mouse is one finger, Esc and Backspace are
// the back key, M turns all sound off and on, F11 toggles full screen.
// The window keeps the game's proportions with bars at any size; focus loss
// or minimising is going to the background. It also plays the Java host's
// part: a banner height report after "loadAdMobBanner", a grey banner strip
// along the top while "showAd" is in force (where the squashed scene leaves
// room), a labelled stand-in interstitial card after "loadAdMobInterstitial"
// that its close button (or the back key) closes, and the photo gallery for
// "savePhoto".
//
// The engine draws in software; its frame goes to the window's own
// framebuffer (no OpenGL), through an SDL renderer only where the window
// system offers no framebuffer.
//
// Time moves in whole 1/60 s frames, and every input is applied between
// frames in design points, the way the headless driver applies script lines:
// so a session recorded with --record replays in hotel-driver to the same
// trace that --trace wrote.
#pragma once
#include "apps/desktop/ScriptRecorder.h"
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "game/app/GameRunner.h"
#include <SDL.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

struct DesktopOptions {
    shell::RunOptions run;
    std::string record;        // a driver script of the session; empty: none
    bool fullscreen = false;
    std::string gallery;       // where "savePhoto" copies the photo; empty: the pictures folder's "Hotel"
    bool sound = true;         // the SDL audio device when built; false: sound is only recorded
};

// The desktop's own options (--record FILE, --fullscreen, --gallery DIR), the rest as the driver's.
// Without --writable the game keeps its data in desktopDataDir().
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);
// Where the user's data lives: $XDG_DATA_HOME/Hotel (an absolute one), else
// ~/.local/share/Hotel; empty without a home (the run then keeps nothing).
std::string desktopDataDir();
std::string desktopUsage(const char* program);

// Where a frame of fw x fh sits in a window of ww x wh: as large as fits, centred, bars around.
SDL_Rect letterbox(int ww, int wh, int fw, int fh);
// A window point in frame pixels. False on a bar, unless `clamp` pulls it to the frame's edge.
bool windowToFrame(const SDL_Rect& box, int fw, int fh, int x, int y, bool clamp, engine::Vec2& out);

class DesktopSession : engine::platform::Surface {
public:
    explicit DesktopSession(DesktopOptions options);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    static constexpr double kBannerDelay = 1.0;   // "loadAdMobBanner" -> the height report, as the Java host
    static constexpr int kBannerPx = 100;          // the banner on a 640-pixel screen, scaled to this one

    // Window, recording, then the game's launch. False with `error` set.
    bool open(std::string& error);
    // One window or input event; input reaches the game at once, between frames.
    void handle(const SDL_Event& e);
    // One 1/60 s frame: the host's answers that are due, then the game's frame.
    void frame();
    void present();
    bool ended() const;
    // Ends the run (flushing the trace), closes the recording; the exit status.
    int finish();

    // --- what tests look at -------------------------------------------------
    bool cardShown() const { return cardShown_; }
    bool inBackground() const { return background_; }
    SDL_Window* window() const { return window_; }
    shell::GameRunner* runner() const { return runner_.get(); }
    // The banner strip in frame pixels (from the top); empty while no banner shows.
    SDL_Rect bannerStrip() const;
    // A design point in window coordinates (the centre of the pixel it falls on).
    engine::Vec2 designToWindow(engine::Vec2 design) const;
    static engine::Vec2 cardCloseCentre();   // design points

private:
    struct Answer { double due; std::string text; };
    class LateAudio;
    void onHostMessage(const std::string& text);
    void deliver(const std::string& envelope);
    void closeCard();
    void mouse(shell::TouchPhase phase, int x, int y);
    void key(SDL_Keycode k);
    void setBackground(bool on);
    void record(const std::string& line) { recorder_.line(line); }
    SDL_Rect windowBox() const;     // the game's place in window coordinates (mouse)
    const uint8_t* cardPixels();     // drawn when first shown
    void presentToSurface(SDL_Surface* win, const uint8_t* px);
    void presentWithRenderer(const uint8_t* px);
    void setIcon();
    void show(const uint8_t* rgba, int width, int height) override;   // a frame into the window
    bool shown_ = false;   // this present() put a frame in the window

    DesktopOptions opts_;
    std::unique_ptr<shell::GameRunner> runner_;
    ScriptRecorder recorder_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* scaled_ = nullptr;   // the frame in the window's format, when it must be stretched
    // Only without a window framebuffer:
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* frame_ = nullptr;
    std::unique_ptr<engine::Renderer> card_;
    LateAudio* audio_ = nullptr;   // the game's audio backend (the engine owns it); null: recording only
    bool presented_ = false;
    int fw_ = 960, fh_ = 640;
    bool fingerDown_ = false;
    bool background_ = false;
    bool minimised_ = false, focusLost_ = false;
    // The stand-in host.
    bool bannerShown_ = false;
    int bannerPx_ = 0;
    bool cardShown_ = false;
    std::deque<Answer> owed_;
    bool finished_ = false;
    int status_ = 0;
};

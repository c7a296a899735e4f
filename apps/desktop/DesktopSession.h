// The game in an SDL2 window: the mouse is one finger, Esc and Backspace are
// the back key, M turns all sound off and on, F11 toggles full screen.
// The window keeps the game's proportions with bars at any size; focus loss
// or minimising is going to the background. It also plays the Java host's
// part: a grey banner strip while "showAd" is in force, a banner height report
// after "loadAdMobBanner", and a labelled stand-in interstitial card after
// "loadAdMobInterstitial" that its close button (or the back key) closes,
// and the photo gallery for "savePhoto".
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
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);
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

    // Window, renderer, recording, then the game's launch. False with `error` set.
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
    // A design point in window coordinates (the centre of the pixel it falls on).
    engine::Vec2 designToWindow(engine::Vec2 design) const;
    static engine::Vec2 cardCloseCentre();   // design points

private:
    struct Answer { double due; std::string text; };
    void onHostMessage(const std::string& text);
    void deliver(const std::string& envelope);
    void closeCard();
    void mouse(shell::TouchPhase phase, int x, int y);
    void key(SDL_Keycode k);
    void setBackground(bool on);
    void record(const std::string& line) { recorder_.line(line); }
    SDL_Rect windowBox() const;     // the game's place in window coordinates (mouse)
    SDL_Rect outputBox() const;     // ... in renderer pixels (drawing)
    void buildCard();
    void setIcon();
    void show(const uint8_t* rgba, int width, int height) override;   // the game's frame into the window's texture

    DesktopOptions opts_;
    std::unique_ptr<shell::GameRunner> runner_;
    ScriptRecorder recorder_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* frame_ = nullptr;
    SDL_Texture* card_ = nullptr;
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

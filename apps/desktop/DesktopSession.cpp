#include "apps/desktop/DesktopSession.h"
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/platform/language.h"
#include "engine/media/label.h"
#include "engine/media/layer_color.h"
#include "engine/media/renderer.h"
#include "engine/media/sprite.h"
#include "game/shell/Music.h"
#include "host/bridge.h"
#include "host/gallery.h"
#include <jansson.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using engine::Vec2;

namespace {

constexpr const char* kTitle = "Hotel";
constexpr const char* kFont = "coins/fonts/ARLRDBD_0.TTF";
constexpr const char* kIconArt = "mainMenu/boy/boy.png";
constexpr int kIconPx = 64;
// The stand-in card, in design points.
const engine::Rect kCard{120, 80, 720, 480};
// Works out to {776, 496, 48, 48}, which leaves 16 points to the card's right and upper edges, as
// y grows upwards. buildCard() draws this rectangle and mouse() tests it, so both follow a change
// here.
const engine::Rect kCardClose{kCard.origin.x + kCard.size.width - 64, kCard.origin.y + kCard.size.height - 64, 48, 48};

// paramsJson is pasted in as it is, so it must already be valid JSON; when empty, the params key
// is left out altogether.
std::string envelope(const char* name, const std::string& paramsJson = "") {
    std::string text = std::string("{\"calling_method_name\":\"") + name + "\"";
    if (!paramsJson.empty()) text += ",\"calling_method_params\":" + paramsJson;
    return text + "}";
}

// Hundredths of a point: printed exactly, and read back by the driver to the same float.
float hundredths(float v) { return float(std::round(double(v) * 100.0) / 100.0); }

// Two decimals lose nothing here because mouse() has already rounded the point with hundredths():
// (480, 320.5) after "down" gives "down 480.00 320.50".
std::string pointLine(const char* cmd, Vec2 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %.2f %.2f", cmd, double(p.x), double(p.y));
    return buf;
}

// The layer is returned so that it can be a parent in turn; positions of its children are then
// relative to it, as for the X on the close button.
engine::LayerColor* box(engine::Node* parent, engine::Color4B c, engine::Rect r) {
    engine::LayerColor* b = engine::LayerColor::create(c, r.size.width, r.size.height);
    b->setPosition(r.origin);
    parent->addChild(b);
    return b;
}

void text(engine::Node* parent, const std::string& s, float size, Vec2 at, engine::Color4B c) {
    engine::Label* l = engine::Label::createWithTTF(s, kFont, size);
    l->setTextColor(c);
    l->setPosition(at);
    parent->addChild(l);
}

// A rectangle of frame pixels in window pixels, within the frame's box.
SDL_Rect scaledRect(const SDL_Rect& r, const SDL_Rect& box, int fw, int fh) {
    const int y0 = box.y + r.y * box.h / fh, y1 = box.y + (r.y + r.h) * box.h / fh;
    return {box.x + r.x * box.w / fw, y0, r.w * box.w / fw, y1 - y0};
}

std::unique_ptr<engine::AudioBackend> sdlAudio() {
#ifdef HOTEL_HAVE_SDL_AUDIO
    return engine::makeSdlAudio();
#else
    return nullptr;
#endif
}

} // namespace

// Opening the sound device can take longer than starting everything else
// (a sound server to reach, or none to find), so it opens after the first
// frame is on screen. Until then this keeps the music's state and plays it
// on the device once that is there; an effect asked for before is not heard.
class DesktopSession::LateAudio : public engine::AudioBackend {
public:
    void attach(std::unique_ptr<engine::AudioBackend> device) {
        device_ = std::move(device);
        if (!device_) return;
        device_->setMusicVolume(volume_);
        if (!music_.empty()) device_->playMusic(music_, loop_);
    }
    void playMusic(const std::string& absPath, bool loop) override {
        music_ = absPath;
        loop_ = loop;
        if (device_) device_->playMusic(absPath, loop);
    }
    void stopMusic() override {
        music_.clear();
        if (device_) device_->stopMusic();
    }
    void setMusicVolume(float v) override {
        volume_ = v;
        if (device_) device_->setMusicVolume(v);
    }
    bool isMusicPlaying() const override { return device_ ? device_->isMusicPlaying() : !music_.empty(); }
    unsigned playEffect(const std::string& absPath, bool loop, float pitch, float pan, float gain, unsigned id) override {
        return device_ ? device_->playEffect(absPath, loop, pitch, pan, gain, id) : id;
    }
    void stopEffect(unsigned id) override {
        if (device_) device_->stopEffect(id);
    }
    void stopAllEffects() override {
        if (device_) device_->stopAllEffects();
    }

private:
    std::unique_ptr<engine::AudioBackend> device_;
    std::string music_;
    bool loop_ = false;
    float volume_ = 1;
};

std::string desktopUsage(const char* program) {
    return shell::usage(program) + "  desktop: [--record FILE] [--fullscreen] [--gallery DIR]\n"
                                   "  data: --writable DIR, else $XDG_DATA_HOME/Hotel or ~/.local/share/Hotel\n";
}

bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--fullscreen") out.fullscreen = true;
        else if (opt == "--record") {
            if (i + 1 >= argc) {
                error = "missing value for --record";
                return false;
            }
            out.record = argv[++i];
        } else if (opt == "--gallery") {
            if (i + 1 >= argc) {
                error = "missing value for --gallery";
                return false;
            }
            out.gallery = argv[++i];
        } else rest.push_back(argv[i]);
    }
    out.run.trace = "none";
    if (!shell::parseOptions(int(rest.size()), rest.data(), out.run, error)) return false;
    if (out.run.writable.empty()) out.run.writable = desktopDataDir();
    return true;
}

std::string desktopDataDir() {
    namespace fs = std::filesystem;
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    fs::path base = data && *data && fs::path(data).is_absolute() ? fs::path(data)
                    : home && *home                                ? fs::path(home) / ".local" / "share"
                                                                   : fs::path();
    return base.empty() ? std::string() : (base / "Hotel").string();
}

// Tries the full window width first and falls back to the full height when that is too tall. A
// 960x640 frame in a 1280x640 window would need 853 rows, so it becomes 960x640 at x = 160; in a
// 1000x1000 window it becomes 1000x667 at y = 166.
SDL_Rect letterbox(int ww, int wh, int fw, int fh) {
    // Guards the divisions below. A window without area yields a box without area, which
    // windowToFrame() then refuses.
    if (ww <= 0 || wh <= 0 || fw <= 0 || fh <= 0) return {0, 0, std::max(ww, 0), std::max(wh, 0)};
    // Whole pixels, the frame's proportions within a pixel.
    int w = ww, h = int(std::lround(double(ww) * fh / fw));
    if (h > wh) {
        h = wh;
        w = int(std::lround(double(wh) * fw / fh));
    }
    return {(ww - w) / 2, (wh - h) / 2, w, h};
}

// With the box {160, 0, 960, 640} and a 960x640 frame, window x = 160 gives 0.5, while x = 100
// gives -59.5: a bar, so false, or 0 when clamping.
bool windowToFrame(const SDL_Rect& box, int fw, int fh, int x, int y, bool clamp, Vec2& out) {
    if (box.w <= 0 || box.h <= 0) return false;
    // The centre of the window pixel, in frame pixels.
    double fx = (x + 0.5 - box.x) * fw / box.w, fy = (y + 0.5 - box.y) * fh / box.h;
    const bool inside = fx >= 0 && fx < fw && fy >= 0 && fy < fh;
    if (!inside && !clamp) return false;
    // A clamped point may equal fw or fh exactly, one past the last pixel, so it must not be used
    // directly as a pixel index.
    out = {float(std::clamp(fx, 0.0, double(fw))), float(std::clamp(fy, 0.0, double(fh)))};
    return true;
}

// Rendering is forced on because present() shows the runner's pixels. The frame size is fixed
// here, and both textures and all coordinate conversions depend on it.
DesktopSession::DesktopSession(DesktopOptions options) : opts_(std::move(options)) {
    opts_.run.render = true;
    fw_ = int(opts_.run.screen.width);
    fh_ = int(opts_.run.screen.height);
}

DesktopSession::~DesktopSession() {
    if (runner_) finish();
    runner_.reset();
    if (scaled_) SDL_FreeSurface(scaled_);
    if (frame_) SDL_DestroyTexture(frame_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool DesktopSession::open(std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    // The window system's own framebuffer: SDL would otherwise put an OpenGL
    // texture behind the window surface, and loading the GL driver alone
    // costs more than a whole frame budget several times over.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE | (opts_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fw_, fh_, flags);
    if (!window_) {
        error = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (!SDL_GetWindowSurface(window_)) {
        // No framebuffer to be had (a Wayland-only session): the frame goes through a renderer.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, 0);
        frame_ = sdl_ ? SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, fw_, fh_) : nullptr;
        if (!frame_) {
            error = std::string("SDL: ") + SDL_GetError();
            return false;
        }
    }

    if (!opts_.record.empty()) {
        const shell::RunOptions& r = opts_.run;
        std::string replay = "hotel-driver --seed " + std::to_string(r.seed) + " --screen " + std::to_string(fw_) + "x" +
                             std::to_string(fh_);
        if (!r.start.empty()) replay += " --start " + r.start;
        if (!r.promoServer.empty()) replay += " --promo-server " + r.promoServer;
        if (r.parentalGate) replay += " --parental-gate";
        // The language too: the replay's locale may ask for another.
        const std::string code = r.lang.empty() ? engine::Language::instance().code() : engine::Language::instance().match(r.lang);
        replay += " --lang " + (code.empty() ? std::string("en") : code);
        replay += " --script " + opts_.record;
        if (!recorder_.open(opts_.record, {"hotel-desktop session: seed " + std::to_string(r.seed) + ", screen " +
                                               std::to_string(fw_) + "x" + std::to_string(fh_),
                                           "replay from the same settings (a fresh writable directory if it had one):",
                                           "  " + replay})) {
            error = "cannot write the recording to " + opts_.record + ": " + recorder_.error();
            return false;
        }
    }

    if (!opts_.run.writable.empty()) {
        std::error_code ec;   // made on first use
        std::filesystem::create_directories(opts_.run.writable, ec);
        if (ec) {
            error = "cannot make the data folder " + opts_.run.writable + ": " + ec.message();
            return false;
        }
    } else {
        std::fprintf(stderr, "no home folder: nothing is kept after this run\n");
    }
    host::setOutbound([this](const std::string& text) { onHostMessage(text); });
    runner_ = std::make_unique<shell::GameRunner>(opts_.run);
    std::unique_ptr<LateAudio> audio = opts_.sound ? std::make_unique<LateAudio>() : nullptr;
    audio_ = audio.get();
    if (!runner_->launch(error, std::move(audio))) {
        recorder_.discard();   // no session, no recording: an earlier one at the path stays
        return false;
    }
    return true;
}

const uint8_t* DesktopSession::cardPixels() {
    if (card_) return card_->pixels();
    engine::Node* root = engine::Node::create();
    box(root, {40, 40, 48, 255}, {0, 0, 960, 640});
    box(root, {235, 235, 240, 255}, kCard);
    engine::Language& lang = engine::Language::instance();
    text(root, lang.words("Advertisement"), 48, {480, kCard.origin.y + kCard.size.height - 120}, {40, 40, 60, 255});
    text(root, lang.words("a stand-in for the host's interstitial"), 24, {480, 300}, {110, 110, 120, 255});
    engine::Node* close = box(root, {60, 60, 70, 255}, kCardClose);
    text(close, "X", 30, {kCardClose.size.width / 2, kCardClose.size.height / 2}, {255, 255, 255, 255});
    card_ = std::make_unique<engine::Renderer>(fw_, fh_);
    card_->clear({0, 0, 0, 255});
    card_->renderScene(root, engine::Director::instance().designToPixels(card_->pixelSize()));
    return card_->pixels();
}

void DesktopSession::setIcon() {
    engine::Sprite* art = engine::Sprite::create(kIconArt);
    const engine::Size s = art->getContentSize();
    if (s.width <= 0 || s.height <= 0) return;   // logged by the sprite
    engine::Renderer r(kIconPx, kIconPx);
    r.clear({255, 214, 102, 255});
    // Fits the longer side into 90% of the icon. Art of 200x400 gives k = 0.144 and a 28.8x57.6
    // picture, so the margins are ox = 17.6 and oy = 3.2.
    const float k = 0.9f * kIconPx / std::max(s.width, s.height);
    // Puts the art's lower left corner on the origin, which the transform below relies on for
    // centring.
    art->setPosition(s.width / 2, s.height / 2);
    const float ox = (kIconPx - s.width * k) / 2, oy = (kIconPx - s.height * k) / 2;
    // The negative vertical scale turns y-up art into top-down pixel rows: art y = 0 lands at 64 -
    // oy, the bottom of the picture.
    r.renderScene(art, {k, 0, 0, -k, ox, kIconPx - oy});
    std::vector<uint8_t> px(r.pixels(), r.pixels() + kIconPx * kIconPx * 4);   // opaque: no premultiplying to undo
    // The surface borrows the pixels of `px` and does not copy them, so the vector has to outlive
    // it.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kIconPx, kIconPx, 32, kIconPx * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void DesktopSession::onHostMessage(const std::string& text) {
    json_error_t err;
    json_t* root = json_loads(text.c_str(), 0, &err);
    const char* name = root ? json_string_value(json_object_get(root, "calling_method_name")) : nullptr;
    std::string n = name ? name : "";
    json_decref(root);
    double now = engine::Director::instance().getTotalTime();
    if (n == "showAd") bannerShown_ = true;
    else if (n == "hideAd") bannerShown_ = false;
    else if (n == "loadAdMobBanner") {
        bannerPx_ = fh_ * kBannerPx / 640;
        owed_.push_back({now + kBannerDelay, envelope("returnFromBanner", "{\"bundleid\":\"" + std::to_string(bannerPx_) + "\"}")});
    } else if (n == "loadAdMobInterstitial") cardShown_ = true;
    else if (n == "savePhoto")
        host::gallery::save(engine::Files::instance().writablePath() + host::gallery::kPhotoFile,
                            opts_.gallery.empty() ? host::gallery::defaultDir() : opts_.gallery);
}

// Answers reach the game from the main loop, never from inside a send, and go
// into the recording as the host lines they are.
void DesktopSession::deliver(const std::string& text) {
    record("host " + text);
    host::receive(text);
}

void DesktopSession::closeCard() {
    // Cleared before the answer goes out, so that a new interstitial the game asks for while
    // handling it stays shown.
    cardShown_ = false;
    deliver(envelope("onCloseReturn"));
}

SDL_Rect DesktopSession::windowBox() const {
    int w = fw_, h = fh_;
    SDL_GetWindowSize(window_, &w, &h);
    return letterbox(w, h, fw_, fh_);
}

SDL_Rect DesktopSession::bannerStrip() const {
    // The fitting squashes the scene about its bottom-left corner by the
    // reported height: that many pixels at the top are free for the banner.
    if (!bannerShown_ || bannerPx_ <= 0 || cardShown_) return {0, 0, 0, 0};
    return {0, 0, fw_, std::min(bannerPx_, fh_)};
}

// The reverse of the conversion in mouse(). It asks the director's view, so it needs a launched
// game.
Vec2 DesktopSession::designToWindow(Vec2 design) const {
    const Vec2 px = engine::Director::instance().getView()->engineToView(design);
    const SDL_Rect b = windowBox();
    return {b.x + px.x * float(b.w) / float(fw_), b.y + px.y * float(b.h) / float(fh_)};
}

Vec2 DesktopSession::cardCloseCentre() {
    return {kCardClose.origin.x + kCardClose.size.width / 2, kCardClose.origin.y + kCardClose.size.height / 2};
}

// A touch begins with a press inside the frame; moves and releases count only while one is held.
// These are clamped to the frame's edge, so a drag that leaves the picture still reaches the game
// and can end.
void DesktopSession::mouse(shell::TouchPhase phase, int x, int y) {
    const bool down = phase == shell::TouchPhase::Down;
    if (!down && !fingerDown_) return;
    Vec2 px;
    if (!windowToFrame(windowBox(), fw_, fh_, x, y, !down, px)) return;   // a press on a bar is no touch
    const Vec2 raw = engine::Director::instance().getView()->viewToEngine(px);
    // The game gets the rounded point too, not just the script: 123.456 is played and recorded as
    // 123.46, so a replay sees the same coordinates.
    const Vec2 design{hundredths(raw.x), hundredths(raw.y)};
    if (cardShown_) {
        // The card is the host's: the game sees nothing; only its close button
        // acts. A press the game had when the card came up ends cancelled.
        if (down && engine::Rect(kCardClose).containsPoint(design)) closeCard();
        // A press stops here. A move or release of a finger held since before the card goes on as
        // one Cancel, which clears fingerDown_ below, so later events of that finger are dropped
        // at the top.
        if (down || !fingerDown_) return;
        phase = shell::TouchPhase::Cancel;
    }
    if (down && background_) return;
    fingerDown_ = phase == shell::TouchPhase::Down || phase == shell::TouchPhase::Move;
    runner_->touch(phase, design);
    // Indexed by the phase's value, so the order must match the TouchPhase enumerators.
    static const char* kNames[] = {"down", "move", "up", "cancel"};
    record(pointLine(kNames[int(phase)], design));
}

// Any key other than Backspace counts as Back. When the key closes the card, the script gets only
// the host's answer and no "key" line, since the game never saw a key.
void DesktopSession::key(SDL_Keycode k) {
    const char* name = k == SDLK_BACKSPACE ? "backspace" : "back";
    if (cardShown_) {
        closeCard();   // the back key closes an interstitial, as on a device
        return;
    }
    if (background_) return;
    runner_->key(k == SDLK_BACKSPACE ? engine::KeyCode::Backspace : engine::KeyCode::Back);
    record(std::string("key ") + name);
}

void DesktopSession::setBackground(bool on) {
    // Losing focus and being minimised often come as two events; only a real change may reach the
    // runner and the script.
    if (on == background_) return;
    if (on && fingerDown_) {
        // A press that the window lost ends as cancelled, where it was last seen.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Sent before the switch, so that the script has the cancel ahead of its "background"
        // line.
        mouse(shell::TouchPhase::Cancel, x, y);
        // mouse() can return early, for example when the window has no area, so the flag is
        // cleared here in any case.
        fingerDown_ = false;
    }
    background_ = on;
    if (on) runner_->background();
    else runner_->foreground();
    record(on ? "background" : "foreground");
}

// Once the run has ended, or before it exists, events are dropped.
void DesktopSession::handle(const SDL_Event& e) {
    if (!runner_ || ended()) return;
    switch (e.type) {
    // Ends the director and not the process, so that the main loop can leave and call finish().
    case SDL_QUIT: engine::Director::instance().end(0); break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) mouse(shell::TouchPhase::Down, e.button.x, e.button.y);
        break;
    case SDL_MOUSEMOTION: mouse(shell::TouchPhase::Move, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) mouse(shell::TouchPhase::Up, e.button.x, e.button.y);
        break;
    case SDL_KEYDOWN:
        // Without this, holding M or F11 would toggle over and over.
        if (e.key.repeat) break;
        // Full screen changes only the window. Input is recorded in design points, so this leaves
        // no line in the script.
        if (e.key.keysym.sym == SDLK_F11) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else if (e.key.keysym.sym == SDLK_m && !background_) {
            Music::toggleAllSound();
            record("mute");
        }
        break;
    case SDL_KEYUP:
        // Released, like the device's back key.
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE || e.key.keysym.sym == SDLK_AC_BACK)
            key(e.key.keysym.sym);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        default: return;
        }
        // Either flag alone keeps the game in the background: a restored window without focus
        // stays there until focus is gained.
        setBackground(focusLost_ || minimised_);
        break;
    }
}

void DesktopSession::frame() {
    if (!runner_ || ended()) return;
    if (!background_) {
        // The director does not move in the background: owed answers wait for the foreground.
        const double now = engine::Director::instance().getTotalTime() + 1e-9;
        // The tiny margin in `now` keeps an answer from slipping a frame when the summed clock
        // falls a rounding error short of its due time.
        while (!owed_.empty() && owed_.front().due <= now) {
            std::string text = std::move(owed_.front().text);
            // Removed before delivery, because the game may react with a message that queues
            // another answer.
            owed_.pop_front();
            deliver(text);
        }
        runner_->frame();
    }
    // Counted in the background as well, so that the pause between "background" and "foreground"
    // appears in the script as a wait.
    recorder_.frame();
}

void DesktopSession::present() {
    if (!window_) return;
    shown_ = false;
    if (cardShown_) {
        if (const uint8_t* px = cardPixels()) show(px, fw_, fh_);
    } else if (runner_) {
        runner_->present(*this);   // the game's frame, handed to the window
    }
    if (shown_ && !presented_) {
        // What the first frame need not wait for.
        presented_ = true;
        setIcon();
        if (audio_ && engine::Audio::instance().backend() == audio_) {
            std::unique_ptr<engine::AudioBackend> device = sdlAudio();
            if (!device) std::fprintf(stderr, "no audio device: sound is only recorded\n");
            audio_->attach(std::move(device));
        }
    }
}

void DesktopSession::presentToSurface(SDL_Surface* win, const uint8_t* px) {
    const SDL_Rect b = letterbox(win->w, win->h, fw_, fh_);
    // The bars, each time: a resize may have left anything there.
    const Uint32 black = SDL_MapRGB(win->format, 0, 0, 0);
    const SDL_Rect bars[] = {{0, 0, win->w, b.y}, {0, b.y + b.h, win->w, win->h - b.y - b.h},
                             {0, b.y, b.x, b.h}, {b.x + b.w, b.y, win->w - b.x - b.w, b.h}};
    for (const SDL_Rect& r : bars)
        if (r.w > 0 && r.h > 0) SDL_FillRect(win, &r, black);

    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(px), fw_, fh_, 32, fw_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!src) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);   // opaque: a copy, not a blend
    SDL_Rect dst = b;
    if (b.w == fw_ && b.h == fh_) {
        SDL_BlitSurface(src, nullptr, win, &dst);
    } else {
        // Converted once into the window's format, then stretched with filtering.
        if (scaled_ && scaled_->format->format != win->format->format) {
            SDL_FreeSurface(scaled_);
            scaled_ = nullptr;
        }
        if (!scaled_) scaled_ = SDL_CreateRGBSurfaceWithFormat(0, fw_, fh_, 32, win->format->format);
        if (scaled_ && SDL_BlitSurface(src, nullptr, scaled_, nullptr) == 0 &&
            SDL_SoftStretchLinear(scaled_, nullptr, win, &dst) != 0)
            SDL_BlitScaled(scaled_, nullptr, win, &dst);   // formats the filter does not take
    }
    SDL_FreeSurface(src);
    const SDL_Rect strip = bannerStrip();
    if (strip.h > 0) {
        const SDL_Rect r = scaledRect(strip, b, fw_, fh_);
        SDL_FillRect(win, &r, SDL_MapRGB(win->format, 128, 128, 128));
    }
    SDL_UpdateWindowSurface(window_);
}

void DesktopSession::presentWithRenderer(const uint8_t* px) {
    int w = fw_, h = fh_;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect b = letterbox(w, h, fw_, fh_);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_UpdateTexture(frame_, nullptr, px, fw_ * 4);
    SDL_RenderCopy(sdl_, frame_, nullptr, &b);
    const SDL_Rect strip = bannerStrip();
    if (strip.h > 0) {
        const SDL_Rect r = scaledRect(strip, b, fw_, fh_);
        SDL_SetRenderDrawColor(sdl_, 128, 128, 128, 255);
        SDL_RenderFillRect(sdl_, &r);
    }
    SDL_RenderPresent(sdl_);
}

void DesktopSession::show(const uint8_t* rgba, int width, int height) {
    if (width != fw_ || height != fh_) return;
    if (sdl_) presentWithRenderer(rgba);
    else if (SDL_Surface* win = SDL_GetWindowSurface(window_)) presentToSurface(win, rgba);
    shown_ = true;
}

bool DesktopSession::ended() const { return finished_ || (runner_ && runner_->ended()); }

// Later calls just return the stored status, so the destructor may follow an explicit call. The
// outbound handler goes last, so messages sent while the runner finishes are still handled.
int DesktopSession::finish() {
    if (finished_ || !runner_) return status_;
    finished_ = true;
    status_ = runner_->finish();
    if (recorder_.isOpen()) recorder_.close();
    host::setOutbound({});
    return status_;
}

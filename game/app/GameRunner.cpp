#include "game/app/GameRunner.h"
#include "engine/platform/audio.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/platform/language.h"
#include "engine/platform/platform.h"
#include "engine/base/random.h"
#include "engine/base/ref.h"
#include "engine/media/renderer.h"
#include "engine/platform/settings.h"
#include "engine/media/texture.h"
#include "engine/base/trace.h"
#include "game/frontend/Policy.h"
#include "game/promotion/Promotion.h"
#include "game/app/SceneList.h"
#include "game/shell/Music.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/Route.h"
#include "host/bridge.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using engine::Director;

namespace shell {

namespace {
// What a script line may ask for: beyond these a number is a mistake, not input.
constexpr double kMaxWait = 3600;         // virtual seconds in one wait
constexpr double kMaxCoordinate = 10000;  // design points either way of the origin
// Each drag step runs one frame, so the longest drag lasts about 60 virtual seconds.
constexpr double kMaxDragSteps = 3600;

// Real time a frame may wait for network work: long enough for any answer
// from a local server, short enough that a dead one only slows the run.
constexpr int kServiceWaitMs = 500;
// The wait is cut into slices so that it can end soon after the work does; at most 250 slices fit
// into one frame's limit.
constexpr int kServiceSliceMs = 2;

// The whole string must be a number: "12px" fails because parsing stops at the p. The finite check
// turns away "nan", "inf" and overflows such as "1e999".
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and leaves it alone on success, so an old error must
    // be cleared first.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

// Splits at the first x: "960x640" gives 960 and 640, while "960x640x2" fails because "640x2" is
// not an integer. Each side must be 1 to 8192, and out is left untouched on failure.
bool parseScreen(const std::string& s, engine::Size& out) {
    size_t x = s.find('x');
    long long w, h;
    if (x == std::string::npos || !parseInt(s.substr(0, x), 1, 8192, w) || !parseInt(s.substr(x + 1), 1, 8192, h)) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// The six characters word splitting (operator>>) takes for space: trimming and
// splitting must agree, or a line of a vertical tab has no words.
constexpr const char* kSpace = " \t\n\v\f\r";

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(kSpace);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

// An installed program plays from the assets installed beside it, wherever the
// tree was put; a program in the build tree finds none there and keeps the
// build's own. HOTEL_ASSETS, when set, chooses over both.
void useInstalledAssets() {
#ifdef HOTEL_INSTALLED_ASSETS
    const char* env = std::getenv("HOTEL_ASSETS");
    if (env && *env) return;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const fs::path assets = (exe.parent_path() / HOTEL_INSTALLED_ASSETS).lexically_normal();
    if (fs::is_directory(assets, ec)) engine::Files::instance().setResourceRoot(assets.string());
#endif
}
} // namespace

std::string usage(const char* program) {
    return std::string("usage: ") + program +
           " [--writable DIR] [--seed N] [--start SCENE] [--screen WxH] [--promo-server URL]"
           " [--script FILE] [--trace FILE|-|none] [--render] [--frames N] [--parental-gate]"
           " [--lang CODE]\n";
}

bool parseOptions(int argc, char** argv, RunOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--render") {
            out.render = true;
            continue;
        }
        if (opt == "--parental-gate") {
            out.parentalGate = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + opt;
            return false;
        }
        std::string v = argv[++i];
        long long n = 0;
        if (opt == "--writable") out.writable = v;
        else if (opt == "--start") out.start = v;
        else if (opt == "--promo-server") out.promoServer = v;
        else if (opt == "--script") out.script = v;
        else if (opt == "--trace") out.trace = v;
        else if (opt == "--lang") out.lang = v;
        else if (opt == "--seed" && parseInt(v, 0, INT64_MAX, n)) out.seed = static_cast<uint64_t>(n);
        else if (opt == "--frames" && parseInt(v, 0, INT32_MAX, n)) out.frames = static_cast<int>(n);
        else if (opt == "--screen" && parseScreen(v, out.screen)) continue;
        else {
            error = "bad option " + opt + " " + v;
            return false;
        }
    }
    return true;
}

GameRunner::GameRunner(RunOptions options) : opts_(std::move(options)) {}

GameRunner::~GameRunner() {
    settleCapture();
    engine::setLogBatching(false);
    if (sink_) engine::Trace::instance().removeSink(sink_);
    if (traceOut_ && traceOut_ != stdout) std::fclose(traceOut_);
    if (Director::instance().getRenderer() == renderer_.get()) Director::instance().setRenderer(nullptr);
    if (ownsWritable_) {
        engine::Settings::instance().close();
        engine::platform::store().removeTree(writable_);
    } else {
        // The writer puts its last file in place before the lock goes: the next
        // program on this folder (or a test removing it) meets no write still under way.
        engine::Settings::instance().sync();
    }
    engine::Files::unlockDirectory(lock_);
}

bool GameRunner::launch(std::string& error, std::unique_ptr<engine::AudioBackend> audio) {
    useInstalledAssets();
    app::addScenes();
    engine::setLogBatching(true);   // headless runs outpace real time: a write per 1/60 s at most
    if (!opts_.start.empty() && !route::has(opts_.start)) {
        error = "unknown scene " + opts_.start;
        return false;
    }
    if (opts_.trace != "none") {
        traceOut_ = opts_.trace.empty() || opts_.trace == "-" ? stdout : std::fopen(opts_.trace.c_str(), "w");
        if (!traceOut_) {
            error = "cannot write the trace to " + opts_.trace;
            return false;
        }
        sink_ = engine::Trace::instance().addSink([this](const std::string& line) {
            if (traceError_) return;
            if (std::fwrite(line.data(), 1, line.size(), traceOut_) != line.size() || std::fputc('\n', traceOut_) == EOF)
                traceError_ = errno ? errno : EIO;
        });
    }
    writable_ = opts_.writable;
    if (writable_.empty()) {
        writable_ = engine::platform::store().makeTempFolder("hotel-");
        ownsWritable_ = !writable_.empty();
        if (writable_.empty()) {
            error = "cannot make a temporary directory";
            return false;
        }
    }
    engine::Files::instance().setWritablePath(writable_);
    // Before anything there is read, swept or written: a second instance would
    // delete the first one's downloads and overwrite its settings.
    std::string why;
    lock_ = engine::Files::lockDirectory(engine::Files::instance().writablePath(), why);
    if (lock_ < 0) {
        error = why + "; exiting";
        return false;
    }
    engine::Settings::instance().open(writable_);
    engine::rng().seed(opts_.seed);
    engine::Audio::instance().setBackend(audio ? std::move(audio) : engine::makeRecordingAudio());
    if (!opts_.promoServer.empty()) Promotion::setServerBase(opts_.promoServer);
    if (opts_.parentalGate) ParentalGate::setEnabled(true);
    if (!opts_.lang.empty()) engine::chooseLanguage(opts_.lang);

    AppDelegate::initGLContextAttrs();
    app_.framePixels = opts_.screen;
    // Launch reuses a view that is already there: it still takes the asked size.
    if (engine::View* view = Director::instance().getView()) view->setFrameSize(opts_.screen);
    if (!opts_.start.empty()) {
        // A run that starts elsewhere starts from the same settings as a launch.
        app_.firstScene = [name = opts_.start] {
            Policy::writeLaunchDefaults();
            return route::make(name);
        };
    }
    if (opts_.render) Director::instance().setRenderer(&ensureRenderer());
    return app_.applicationDidFinishLaunching();
}

// Created on first use and then shared by drawn frames and captures, so its size is fixed by the
// first call.
engine::Renderer& GameRunner::ensureRenderer() {
    if (!renderer_) {
        engine::Size px = Director::instance().getView() ? Director::instance().getView()->getFrameSize() : opts_.screen;
        renderer_ = std::make_unique<engine::Renderer>(static_cast<int>(px.width), static_cast<int>(px.height));
    }
    return *renderer_;
}

void GameRunner::frame() {
    settleCapture();
    auto& d = Director::instance();
    for (int waited = 0; waited < kServiceWaitMs && d.servicesBusy(); waited += kServiceSliceMs)
        d.waitForServices(kServiceSliceMs);
    d.tick(engine::kFrameStep);
    // The trace is the run's output: once it cannot be written the run is over.
    if (traceError_ && !ended()) d.end(kTraceFailed);
}

void GameRunner::advance(double seconds) {
    // Rounded to the nearest whole frame: 0.5 s is 30 frames, 0.01 s is 0.6 and runs one, 0.008 s
    // is 0.48 and runs none.
    long long frames = std::llround(seconds * 60);
    for (long long i = 0; i < frames && !ended(); ++i) frame();
}

bool GameRunner::ended() const { return Director::instance().hasEnded(); }

void GameRunner::touch(TouchPhase phase, engine::Vec2 design) {
    settleCapture();
    auto& d = Director::instance();
    // The dispatcher is fed view pixels, so a design point is converted first; without a view it
    // is passed on as it is.
    engine::Vec2 px = d.getView() ? d.getView()->engineToView(design) : design;
    auto& events = d.getEventDispatcher();
    switch (phase) {
    case TouchPhase::Down: events.touchBegan(0, px); break;
    case TouchPhase::Move: events.touchMoved(0, px); break;
    case TouchPhase::Up: events.touchEnded(0, px); break;
    case TouchPhase::Cancel: events.touchCancelled(0, px); break;
    }
}

void GameRunner::key(engine::KeyCode code) {
    settleCapture();
    auto& events = Director::instance().getEventDispatcher();
    events.keyPressed(code);
    events.keyReleased(code);
}

bool GameRunner::capture(const std::string& path) {
    settleCapture();
    engine::Renderer& r = ensureRenderer();
    Director::instance().drawFrame(r);
    engine::platform::Store& store = engine::platform::store();
    shotFile_ = store.absolute(path);
    if (size_t slash = shotFile_.rfind('/'); slash != std::string::npos && slash > 0) {
        std::string why;
        store.makeFolders(shotFile_.substr(0, slash), why);
    }
    shotPath_ = path;
    shot_.start(r);
    return !path.empty();
}

void GameRunner::present(engine::platform::Surface& to) const {
    if (renderer_) to.show(renderer_->pixels(), renderer_->width(), renderer_->height());
}

// The capture's file and its event come before anything else the run does next.
void GameRunner::settleCapture() {
    if (!shot_.started()) return;
    bool ok = !shotPath_.empty() && shot_.write(shotFile_);
    shot_.clear();
    // Recorded for a failed write too, so each started capture leaves an event.
    engine::Trace::instance().record("capture", {engine::TraceField::str("path", shotPath_), engine::TraceField::boolean("ok", ok)});
}

bool GameRunner::runLine(const std::string& raw) {
    settleCapture();
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return true;
    size_t sp = line.find_first_of(kSpace);
    std::string cmd = line.substr(0, sp);
    if (cmd == "host") {
        // The whole rest is the envelope: a '#' inside JSON is no comment.
        std::string envelope = sp == std::string::npos ? std::string() : trim(line.substr(sp));
        if (envelope.empty()) {
            engine::log("script: host needs an envelope");
            ++rejected_;
            return false;
        }
        host::receive(envelope);
        return true;
    }
    std::istringstream in(trim(line.substr(0, line.find('#'))));
    std::vector<std::string> args;
    for (std::string w; in >> w;) args.push_back(w);
    if (args.empty()) return true;   // never, once trimmed alike; erase() must not meet an empty list
    args.erase(args.begin());

    std::vector<double> nums;
    auto numbers = [&](size_t n) {
        nums.clear();
        if (args.size() != n) return false;
        for (auto& a : args) {
            double v;
            if (!parseNumber(a, v)) return false;
            nums.push_back(v);
        }
        return true;
    };
    static const std::pair<const char*, TouchPhase> kPhases[] = {
        {"down", TouchPhase::Down}, {"move", TouchPhase::Move}, {"up", TouchPhase::Up}, {"cancel", TouchPhase::Cancel}};

    // A number out of its range rejects the line, saying the range.
    auto outOfRange = [&](const char* what) {
        engine::log("script: cannot run \"%s\": %s", line.c_str(), what);
        ++rejected_;
        return false;
    };
    auto pointsOk = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (std::fabs(nums[i]) > kMaxCoordinate) return false;
        return true;
    };
    if (cmd == "wait" && numbers(1) && !(nums[0] >= 0 && nums[0] <= kMaxWait))
        return outOfRange("wait takes 0 to 3600 s");
    if ((cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") && numbers(2) && !pointsOk(2))
        return outOfRange("points lie within -10000 to 10000");
    if (cmd == "drag" && numbers(5) && (!pointsOk(4) || nums[4] > kMaxDragSteps))
        return outOfRange("points lie within -10000 to 10000, steps 1 to 3600");

    if (cmd == "wait" && numbers(1) && nums[0] >= 0) {
        advance(nums[0]);
        return true;
    }
    if (cmd == "tap" && numbers(2)) {
        touch(TouchPhase::Down, {float(nums[0]), float(nums[1])});
        frame();
        touch(TouchPhase::Up, {float(nums[0]), float(nums[1])});
        return true;
    }
    for (auto& [name, phase] : kPhases) {
        if (cmd == name && numbers(2)) {
            touch(phase, {float(nums[0]), float(nums[1])});
            return true;
        }
    }
    if (cmd == "drag" && numbers(5) && nums[4] >= 1 && nums[4] == std::floor(nums[4])) {
        engine::Vec2 a{float(nums[0]), float(nums[1])}, b{float(nums[2]), float(nums[3])};
        int n = static_cast<int>(nums[4]);
        touch(TouchPhase::Down, a);
        for (int i = 1; i <= n; ++i) {
            frame();
            touch(TouchPhase::Move, a + (b - a) * (float(i) / float(n)));
        }
        frame();
        touch(TouchPhase::Up, b);
        return true;
    }
    if (cmd == "key" && args.size() == 1) {
        if (args[0] == "back") key(engine::KeyCode::Back);
        else if (args[0] == "escape") key(engine::KeyCode::Escape);
        else if (args[0] == "backspace") key(engine::KeyCode::Backspace);
        else args.clear();
        if (!args.empty()) return true;
    }
    if (cmd == "background" && args.empty()) {
        background();
        return true;
    }
    if (cmd == "foreground" && args.empty()) {
        foreground();
        return true;
    }
    if (cmd == "mute" && args.empty()) {
        Music::toggleAllSound();
        return true;
    }
    if (cmd == "capture" && args.size() == 1) {
        capture(args[0]);
        return true;
    }
    engine::log("script: cannot run \"%s\"", line.c_str());
    ++rejected_;
    return false;
}

void GameRunner::runScript(std::istream& in) {
    // The end of the game is tested before reading, so no further line is taken from the stream
    // once it has ended.
    for (std::string line; !ended() && std::getline(in, line);) runLine(line);
}

int GameRunner::finish() {
    settleCapture();
    // Ending the loop flushes settings and records "exit".
    if (!ended()) Director::instance().end(traceError_ ? kTraceFailed : rejected_ ? 2 : 0);
    // What the last frame or the input after it let go of (the actions a press
    // stopped as a fade began, their targets) waits in the pool for a frame
    // end that never comes: the loop is over, release it now.
    for (int i = 0; i < 8; ++i) engine::AutoreleasePool::instance().drain();
    if (traceOut_ && std::fflush(traceOut_) != 0 && !traceError_) traceError_ = errno ? errno : EIO;
    if (traceError_) {
        std::fprintf(stderr, "cannot write the trace to %s: %s\n", opts_.trace.empty() ? "-" : opts_.trace.c_str(),
                     std::strerror(traceError_));
        return kTraceFailed;
    }
    return Director::instance().exitStatus();
}

} // namespace shell

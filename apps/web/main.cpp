// hotel-page: the game in a web page. The canvas shows the frame, pointer
// events are the one finger, Escape/Backspace and the browser's Back are the
// back key, M mutes, the page hidden is the background. The page also plays
// the host's part as the desktop window does: the banner strip while "showAd"
// is in force (in the band the banner fitting leaves at the top), a banner
// height report after "loadAdMobBanner", the labelled stand-in interstitial
// after "loadAdMobInterstitial", and "savePhoto" offered as a download.
// Real time is paid out in whole 1/60 s frames on the browser's animation frames.
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/platform/audio.h"
#include "engine/platform/files.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/platform/url.h"
#include "game/app/GameRunner.h"
#include "game/shell/Keys.h"
#include "game/shell/Music.h"
#include "host/bridge.h"
#include "host/gallery.h"
#include <emscripten.h>
#include <jansson.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>
#include <memory>
#include <string>

namespace engine { std::unique_ptr<AudioBackend> makeWebAudio(); }

namespace {

std::string envelope(const char* name, const std::string& paramsJson = "") {
    std::string text = std::string("{\"calling_method_name\":\"") + name + "\"";
    if (!paramsJson.empty()) text += ",\"calling_method_params\":" + paramsJson;
    return text + "}";
}

// Hundredths of a point, as the desktop window rounds them.
float hundredths(float v) { return float(std::round(double(v) * 100.0) / 100.0); }

// The canvas: the page copies the frame into it.
struct Canvas : engine::platform::Surface {
    void show(const uint8_t* rgba, int width, int height) override {
        EM_ASM({ Module.page.show($0, $1, $2); }, rgba, width, height);
    }
};

struct Page {
    std::unique_ptr<shell::GameRunner> runner;
    struct Answer { double due; std::string text; };
    std::deque<Answer> owed;
    bool fingerDown = false;
    bool background = false;
    bool bannerShown = false;
    int bannerPx = 0;
    bool cardShown = false;
    double last = 0;
    engine::platform::FramePacer pacer;
    int fw = 960, fh = 640;
    bool firstFrameShown = false;
    bool held = false;   // real time is not paid out (tests step the game by script lines)
    Canvas canvas;

    void showBanner() {
        EM_ASM({ Module.page.banner($0, $1); }, bannerShown && bannerPx > 0, bannerPx);
    }

    void onHost(const std::string& text) {
        json_error_t err;
        json_t* root = json_loads(text.c_str(), 0, &err);
        const char* name = root ? json_string_value(json_object_get(root, "calling_method_name")) : nullptr;
        std::string n = name ? name : "";
        json_decref(root);
        const double now = engine::Director::instance().getTotalTime();
        if (n == "showAd") bannerShown = true;
        else if (n == "hideAd") bannerShown = false;
        else if (n == "loadAdMobBanner") {
            // A 100-pixel banner on a 640-pixel screen, scaled to this one.
            bannerPx = fh * 100 / 640;
            owed.push_back({now + 1.0, envelope("returnFromBanner", "{\"bundleid\":\"" + std::to_string(bannerPx) + "\"}")});
        } else if (n == "loadAdMobInterstitial") {
            cardShown = true;
            EM_ASM({ Module.page.card(true); });
        } else if (n == "savePhoto") {
            const std::string photo = engine::Files::instance().writablePath() + host::gallery::kPhotoFile;
            EM_ASM({ Module.page.savePhoto(UTF8ToString($0)); }, photo.c_str());
        }
        showBanner();
    }

    void closeCard() {
        cardShown = false;
        EM_ASM({ Module.page.card(false); });
        host::receive(envelope("onCloseReturn"));
    }

    void touch(int phase, float x, float y) {
        const bool down = phase == 0;
        if (!down && !fingerDown) return;
        if (cardShown || (down && background)) return;
        auto& d = engine::Director::instance();
        const engine::Vec2 raw = d.getView()->viewToEngine({x, y});
        fingerDown = phase == 0 || phase == 1;
        lastDesign = {hundredths(raw.x), hundredths(raw.y)};
        runner->touch(static_cast<shell::TouchPhase>(phase), lastDesign);
    }

    void back(bool backspace) {
        if (cardShown) {
            closeCard();   // the back key closes an interstitial, as on a device
            return;
        }
        if (background) return;
        runner->key(backspace ? engine::KeyCode::Backspace : engine::KeyCode::Back);
    }

    void setBackground(bool on) {
        if (on == background) return;
        if (on && fingerDown) {
            runner->touch(shell::TouchPhase::Cancel, lastDesign);
            fingerDown = false;
        }
        background = on;
        if (on) runner->background();
        else runner->foreground();
        EM_ASM({ Module.page.syncIfChanged(); });   // the background flushed the settings
    }
    engine::Vec2 lastDesign{0, 0};

    void frame() {
        if (background) return;
        const double now = engine::Director::instance().getTotalTime() + 1e-9;
        while (!owed.empty() && owed.front().due <= now) {
            std::string text = std::move(owed.front().text);
            owed.pop_front();
            host::receive(text);
        }
        runner->frame();
    }

    void present() {
        if (!runner->renderer()) return;
        runner->present(canvas);
        if (!firstFrameShown) {
            firstFrameShown = true;
            EM_ASM({ Module.page.firstFrame(); });
        }
    }

    // One animation frame: the real time since the last, in whole 1/60 s frames.
    void step() {
        const double t = emscripten_get_now() / 1000.0;
        int frames = pacer.framesFor(held ? 0 : t - last);
        last = t;
        bool drew = false;
        for (; frames > 0 && !runner->ended(); --frames) {
            frame();
            drew = true;
        }
        if (runner->ended()) {
            runner->finish();
            emscripten_cancel_main_loop();
            EM_ASM({ Module.page.ended(); });
            return;
        }
        if (drew) present();
        EM_ASM({ Module.page.syncIfChanged(); });
    }
};

Page* g_page = nullptr;

// The writable folder is emscripten's IndexedDB-backed file system: a change
// reaches IndexedDB when the page syncs it, which it does after each frame
// that changed a file (one sync at a time).
void changed() { EM_ASM({ Module.page.changed(); }); }

class SyncedFile : public engine::platform::StoreFile {
public:
    explicit SyncedFile(std::unique_ptr<engine::platform::StoreFile> f) : f_(std::move(f)) {}
    bool write(const void* data, size_t len) override { return f_->write(data, len); }
    Placed place(const std::string& path, bool replace, bool syncFolder) override {
        Placed p = f_->place(path, replace, syncFolder);
        if (p == Placed::Done) changed();
        return p;
    }
private:
    std::unique_ptr<engine::platform::StoreFile> f_;
};

class SyncedStore : public engine::platform::Store {
public:
    std::unique_ptr<engine::platform::StoreFile> create(const std::string& tempPrefix) override {
        auto f = s_->create(tempPrefix);
        return f ? std::make_unique<SyncedFile>(std::move(f)) : nullptr;
    }
    engine::platform::ReadStatus read(const std::string& path, size_t cap, std::string& out, std::string& why) const override {
        return s_->read(path, cap, out, why);
    }
    bool isFile(const std::string& path) const override { return s_->isFile(path); }
    std::optional<uint64_t> size(const std::string& path) const override { return s_->size(path); }
    std::optional<double> ageOf(const std::string& path) const override { return s_->ageOf(path); }
    void syncFolderOf(const std::string& path) override { s_->syncFolderOf(path); changed(); }
    bool rename(const std::string& from, const std::string& to) override { return after(s_->rename(from, to)); }
    bool remove(const std::string& path) override { return after(s_->remove(path)); }
    void removeTree(const std::string& dir) override { s_->removeTree(dir); changed(); }
    std::vector<std::string> list(const std::string& dir) const override { return s_->list(dir); }
    bool makeFolders(const std::string& dir, std::string& why) override { return after(s_->makeFolders(dir, why)); }
    std::string absolute(const std::string& path) const override { return s_->absolute(path); }
    std::string tempRoot() const override { return s_->tempRoot(); }
    std::string makeTempFolder(const std::string& prefix) override { return s_->makeTempFolder(prefix); }
    int lockFolder(const std::string& dir, const char* lockName, std::string& why) override {
        return s_->lockFolder(dir, lockName, why);
    }
    void unlockFolder(int handle) override { s_->unlockFolder(handle); }
private:
    bool after(bool ok) {
        if (ok) changed();
        return ok;
    }
    std::unique_ptr<engine::platform::Store> s_ = engine::platform::makeStore();
};

} // namespace

extern "C" {
// The page's calls into the game (web/page.js).
EMSCRIPTEN_KEEPALIVE void hotel_touch(int phase, float x, float y) { if (g_page) g_page->touch(phase, x, y); }
EMSCRIPTEN_KEEPALIVE void hotel_back(int backspace) { if (g_page) g_page->back(backspace != 0); }
EMSCRIPTEN_KEEPALIVE void hotel_mute() { if (g_page && !g_page->background) Music::toggleAllSound(); }
EMSCRIPTEN_KEEPALIVE void hotel_background(int on) { if (g_page) g_page->setBackground(on != 0); }
EMSCRIPTEN_KEEPALIVE void hotel_close_card() { if (g_page && g_page->cardShown) g_page->closeCard(); }
EMSCRIPTEN_KEEPALIVE int hotel_muted() {
    return g_page && engine::Settings::instance().getBool(key::isMuteOnOff, false);
}
EMSCRIPTEN_KEEPALIVE double hotel_time() { return engine::Director::instance().getTotalTime(); }
// Holds real time (on) or pays it out again; the frame stays on the canvas.
EMSCRIPTEN_KEEPALIVE void hotel_hold(int on) { if (g_page) g_page->held = on != 0; }
// Driver script lines (the driver's language), run at once on the virtual clock; then the frame is shown.
EMSCRIPTEN_KEEPALIVE int hotel_play(const char* lines) {
    if (!g_page || g_page->runner->ended()) return 0;
    std::istringstream in(lines);
    int ok = 1;
    for (std::string line; !g_page->runner->ended() && std::getline(in, line);) ok &= g_page->runner->runLine(line) ? 1 : 0;
    g_page->present();
    return ok;
}
}

int main(int argc, char** argv) {
    shell::RunOptions opts;
    std::string error;
    if (!shell::parseOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    opts.render = true;
    opts.trace = "none";
    static Page page;
    g_page = &page;
    page.fw = int(opts.screen.width);
    page.fh = int(opts.screen.height);
    host::setOutbound([](const std::string& text) { g_page->onHost(text); });
    engine::setUrlHandler([](const std::string& url) { EM_ASM({ Module.page.open(UTF8ToString($0)); }, url.c_str()); });
    engine::platform::setStore(new SyncedStore);   // before anything is written; lives as long as the page
    // What the game does, for the page's tests and the developer's console: the latest lines.
    engine::Trace::instance().addSink([](const std::string& line) { EM_ASM({ Module.page.traced(UTF8ToString($0)); }, line.c_str()); });
    page.runner = std::make_unique<shell::GameRunner>(opts);
    if (!page.runner->launch(error, engine::makeWebAudio())) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    engine::setLogBatching(false);   // real time: lines as they come
    page.last = emscripten_get_now() / 1000.0 - engine::kFrameStep;   // the first frame at once
    page.held = EM_ASM_INT({ return Module.page.startHeld ? 1 : 0; }) != 0;
    emscripten_set_main_loop([] { g_page->step(); }, 0, 0);
    return 0;
}

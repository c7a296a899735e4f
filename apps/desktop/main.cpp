// hotel-desktop: the game in an SDL2 window on the real clock. The mouse is
// one finger, Esc and Backspace are the back key. It also plays the Java
// host's part: a grey banner strip while "showAd" is in force, a banner
// height report after "loadAdMobBanner", and a full-window interstitial card
// after "loadAdMobInterstitial" that a click closes.
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/renderer.h"
#include "engine/trace.h"
#include "game/shell/GameRunner.h"
#include "host/bridge.h"
#include <SDL.h>
#include <jansson.h>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

namespace {

// What the stand-in host shows and the answers it still owes.
struct DesktopHost {
    int windowH = 640;
    bool bannerShown = false;
    int bannerPx = 0;           // height reported to the game
    bool cardShown = false;
    struct Answer { double due; std::string text; };
    std::deque<Answer> owed;

    static std::string envelope(const char* name, const std::string& paramsJson = "") {
        std::string text = std::string("{\"calling_method_name\":\"") + name + "\"";
        if (!paramsJson.empty()) text += ",\"calling_method_params\":" + paramsJson;
        return text + "}";
    }

    void onMessage(const std::string& text) {
        json_error_t err;
        json_t* root = json_loads(text.c_str(), 0, &err);
        const char* name = root ? json_string_value(json_object_get(root, "calling_method_name")) : nullptr;
        std::string n = name ? name : "";
        json_decref(root);
        double now = engine::Director::instance().getTotalTime();
        if (n == "showAd") bannerShown = true;
        else if (n == "hideAd") bannerShown = false;
        else if (n == "loadAdMobBanner") {
            // A 100-pixel banner on a 640-pixel window, scaled to this one.
            bannerPx = windowH * 100 / 640;
            owed.push_back({now + 1.0, envelope("returnFromBanner", "{\"bundleid\":\"" + std::to_string(bannerPx) + "\"}")});
        } else if (n == "loadAdMobInterstitial") cardShown = true;
    }

    // Answers are delivered from the main loop, never from inside a send.
    void deliverDue() {
        double now = engine::Director::instance().getTotalTime();
        while (!owed.empty() && owed.front().due <= now) {
            std::string text = std::move(owed.front().text);
            owed.pop_front();
            host::receive(text);
        }
    }

    void closeCard() {
        cardShown = false;
        host::receive(envelope("onCloseReturn"));
    }

    void draw(SDL_Renderer* r, int w, int h) const {
        if (bannerShown && bannerPx > 0) {
            SDL_SetRenderDrawColor(r, 128, 128, 128, 255);
            SDL_Rect strip{0, h - bannerPx, w, bannerPx};
            SDL_RenderFillRect(r, &strip);
        }
        if (cardShown) {
            SDL_SetRenderDrawColor(r, 40, 40, 48, 255);
            SDL_Rect all{0, 0, w, h};
            SDL_RenderFillRect(r, &all);
            SDL_SetRenderDrawColor(r, 235, 235, 240, 255);
            SDL_Rect card{w / 8, h / 8, w * 3 / 4, h * 3 / 4};
            SDL_RenderFillRect(r, &card);
            // A close cross in the card's corner: click anywhere to close.
            SDL_SetRenderDrawColor(r, 60, 60, 60, 255);
            int s = h / 16, x = card.x + card.w - 2 * s, y = card.y + s;
            SDL_RenderDrawLine(r, x, y, x + s, y + s);
            SDL_RenderDrawLine(r, x + s, y, x, y + s);
        }
    }
};

engine::KeyCode backKeyFor(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE: return engine::KeyCode::Escape;
    case SDLK_BACKSPACE: return engine::KeyCode::Backspace;
    case SDLK_AC_BACK: return engine::KeyCode::Back;
    default: return engine::KeyCode::None;
    }
}

} // namespace

int main(int argc, char** argv) {
    shell::RunOptions opts;
    opts.trace = "none";
    opts.render = true;
    std::string error;
    if (!shell::parseOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), shell::usage(argv[0]).c_str());
        return 2;
    }
    opts.render = true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const int w = int(opts.screen.width), h = int(opts.screen.height);
    SDL_Window* window = SDL_CreateWindow("Hotel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* frame = sdl ? SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    if (!frame) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    DesktopHost stand_in;
    stand_in.windowH = h;
    host::setOutbound([&](const std::string& text) { stand_in.onMessage(text); });

    shell::GameRunner runner(opts);
    std::unique_ptr<engine::AudioBackend> audio = engine::makeSdlAudio();
    if (!audio) std::fprintf(stderr, "no audio device: sound is only recorded\n");
    if (!runner.launch(error, std::move(audio))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        SDL_Quit();
        return 2;
    }
    auto& director = engine::Director::instance();
    auto& events = director.getEventDispatcher();

    bool fingerDown = false;
    int framesLeft = opts.frames;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    double owedTime = 0;
    while (!runner.ended() && framesLeft != 0) {
        for (SDL_Event e; SDL_PollEvent(&e);) {
            switch (e.type) {
            case SDL_QUIT: director.end(0); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (stand_in.cardShown) { stand_in.closeCard(); break; }
                fingerDown = true;
                events.touchBegan(0, {float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown) events.touchMoved(0, {float(e.motion.x), float(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !fingerDown) break;
                fingerDown = false;
                events.touchEnded(0, {float(e.button.x), float(e.button.y)});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                engine::KeyCode k = backKeyFor(e.key.keysym.sym);
                if (k == engine::KeyCode::None || e.key.repeat) break;
                if (e.type == SDL_KEYDOWN) events.keyPressed(k);
                else events.keyReleased(k);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) runner.background();
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) runner.foreground();
                break;
            }
        }
        // Real time, stepped in 1/60 s frames; after a stall at most a few catch up.
        Uint64 now = SDL_GetPerformanceCounter();
        owedTime = std::min(owedTime + double(now - last) / freq, 4.0 * engine::kFrameStep);
        last = now;
        if (owedTime < engine::kFrameStep && framesLeft < 0) {
            SDL_Delay(1);
            continue;
        }
        do {
            stand_in.deliverDue();
            director.tick(engine::kFrameStep);
            owedTime -= engine::kFrameStep;
            if (framesLeft > 0) --framesLeft;
        } while (owedTime >= engine::kFrameStep && framesLeft != 0 && !runner.ended());
        owedTime = std::max(owedTime, 0.0);

        if (const engine::Renderer* fb = runner.renderer())
            SDL_UpdateTexture(frame, nullptr, fb->pixels(), fb->width() * 4);
        SDL_RenderClear(sdl);
        SDL_RenderCopy(sdl, frame, nullptr, nullptr);
        stand_in.draw(sdl, w, h);
        SDL_RenderPresent(sdl);
    }
    int status = runner.finish();
    host::setOutbound({});
    SDL_DestroyTexture(frame);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

// hotel-desktop: the game in an SDL2 window on the real clock, stepped in
// whole 1/60 s frames (DesktopSession says what the window does).
#include "apps/desktop/DesktopSession.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/platform/language.h"
#include "engine/platform/platform.h"
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    engine::platform::installCrashFlush();   // a crash still shows the lines logged before it
    DesktopOptions opts;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opts, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), desktopUsage(argv[0]).c_str());
        return 2;
    }
    if (opts.run.lang.empty()) opts.run.lang = engine::Language::fromEnvironment();
    DesktopSession session(opts);
    if (!session.open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    int framesLeft = opts.run.frames;
    engine::platform::FramePacer pacer(4, engine::kFrameStep);   // the first frame at once
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!session.ended() && framesLeft != 0) {
        for (SDL_Event e; SDL_PollEvent(&e);) session.handle(e);
        if (session.ended()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        int frames = pacer.framesFor(double(now - last) / freq);
        last = now;
        if (framesLeft > 0) frames = std::clamp(frames, 1, framesLeft);   // a counted run does not wait for the clock
        if (frames == 0) {
            SDL_Delay(1);
            continue;
        }
        for (int i = 0; i < frames && !session.ended(); ++i) {
            session.frame();
            if (framesLeft > 0) --framesLeft;
        }
        session.present();
    }
    return session.finish();
}

// hotel-desktop: the game in an SDL2 window on the real clock, stepped in
// whole 1/60 s frames (DesktopSession says what the window does).
#include "apps/desktop/DesktopSession.h"
#include "engine/base/trace.h"
#include "engine/core/director.h"
#include "engine/platform/language.h"
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    engine::flushLogOnFatalSignals();   // a crash still shows the lines logged before it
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
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    double owed = engine::kFrameStep;   // the first frame at once
    while (!session.ended() && framesLeft != 0) {
        for (SDL_Event e; SDL_PollEvent(&e);) session.handle(e);
        if (session.ended()) break;
        // Real time, paid out in whole frames; after a stall at most a few catch up.
        Uint64 now = SDL_GetPerformanceCounter();
        owed = std::min(owed + double(now - last) / freq, 4.0 * engine::kFrameStep);
        last = now;
        if (owed < engine::kFrameStep && framesLeft < 0) {
            SDL_Delay(1);
            continue;
        }
        do {
            session.frame();
            owed -= engine::kFrameStep;
            if (framesLeft > 0) --framesLeft;
        } while (owed >= engine::kFrameStep && framesLeft != 0 && !session.ended());
        owed = std::max(owed, 0.0);
        session.present();
    }
    return session.finish();
}

// Preloaded into hotel-desktop by bench_desktop: notes when the first frame
// has reached the screen (the first SDL present call has returned), on the
// system-wide monotonic clock, with the process's CPU time until then, into
// $HOTEL_PROBE_FILE, then ends the process
// at once, so what is timed is the start alone. Either way of presenting is
// caught: a renderer's present or a window surface update.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void firstPresentDone(void) {
    struct timespec t, cpu;
    clock_gettime(CLOCK_MONOTONIC, &t);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const char* path = getenv("HOTEL_PROBE_FILE");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (f) {
        fprintf(f, "%lld %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec,
                (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
        fclose(f);
    }
    _exit(0);
}

void SDL_RenderPresent(void* renderer) {
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    firstPresentDone();
}

int SDL_UpdateWindowSurface(void* window) {
    int (*real)(void*) = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int rc = real(window);
    firstPresentDone();
    return rc;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
    int (*real)(void*, const void*, int) = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int rc = real(window, rects, n);
    firstPresentDone();
    return rc;
}

// Crash flush: the fatal signals write the held log lines first.
#include "engine/base/trace.h"
#include "engine/platform/platform.h"
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace engine::platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPrevious[std::size(kFatalSignals)];

void onFatalSignal(int sig, siginfo_t* info, void*) {
    const char* held = nullptr;
    const size_t n = takeHeldLog(&held);
    for (size_t off = 0; off < n;) {   // write(2): safe in a handler
        ssize_t w = ::write(STDERR_FILENO, held + off, n - off);
        if (w <= 0) break;
        off += size_t(w);
    }
    // Put the earlier handler back; returning re-runs the fault (abort()
    // raises again by itself), which now reaches it. A sent signal is sent again.
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
    if (info && info->si_code <= 0) raise(sig);
}

} // namespace

void installCrashFlush() {
    prepareCrashFlush();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
    }
}

} // namespace engine::platform

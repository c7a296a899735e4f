#include "engine/platform/platform.h"
#include <algorithm>

namespace engine::platform {

namespace {
Store* gSet = nullptr;
}

Store& store() {
    // Never destroyed: settings and captures may still write during static teardown.
    static Store* made = makeStore().release();
    return gSet ? *gSet : *made;
}

void setStore(Store* s) { gSet = s; }

int FramePacer::framesFor(double elapsedSeconds) {
    constexpr double kStep = 1.0 / 60;
    owed_ = std::min(owed_ + std::max(elapsedSeconds, 0.0), max_ * kStep);
    int n = 0;
    // A hair under a frame counts: 60 calls of exactly 1/60 s give 60 frames.
    while (n < max_ && owed_ >= kStep - 1e-9) {
        owed_ -= kStep;
        ++n;
    }
    owed_ = std::max(owed_, 0.0);
    return n;
}

} // namespace engine::platform

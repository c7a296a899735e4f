#include "game/activities/Expressions.h"
#include "engine/core/action.h"
#include "engine/base/random.h"
#include "game/shell/loadAd.h"
#include <cstdint>
#include <cstdio>

using namespace engine;

namespace {
void playRandom(loadAd* scene, const char* format, int count) {
    char path[96];
    // The remainder gives 0 to count - 1, so a count of 4 picks files 0 to 3; count must not be
    // zero.
    std::snprintf(path, sizeof path, format, static_cast<int>(rng().next() % static_cast<uint32_t>(count)));
    scene->playEffect(path, false);
}
} // namespace

Action* expressionLoop(loadAd* scene) {
    return act::repeatForever(act::sequence({
        act::delay(10),
        act::callWhileAlive(scene, [](loadAd* s) { playRandom(s, "sounds/expressions-sound/girl/%i.mp3", 10); }),
        act::delay(5),
        act::callWhileAlive(scene, [](loadAd* s) { playRandom(s, "sounds/expressions-sound/boy/%i.mp3", 4); }),
    }));
}

// The composition root's list of scenes: registers every scene class's factory
// with the route under its name. Called once at launch (and by test harnesses).
#pragma once

namespace app {
void addScenes();
}

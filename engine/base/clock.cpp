#include "engine/base/clock.h"

namespace engine {

namespace { double gNow = 0; }

double clock::now() { return gNow; }
void clock::advance(float dt) { gNow += dt; }
void clock::reset() { gNow = 0; }

} // namespace engine

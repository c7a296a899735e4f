// The one virtual clock: seconds since start. Only the director's tick moves
// it; the trace stamps every event with it.
#pragma once

namespace engine::clock {

double now();
void advance(float dt);   // the director, at the start of each frame
void reset();             // tests: back to 0

} // namespace engine::clock

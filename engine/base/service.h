// Work polled once per frame on the main loop (HTTP, downloads, captures).
// Services register here; the director polls them at the start of each frame.
#pragma once

namespace engine {

// busy() tells the headless loop that real-world work is in flight.
class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void poll() = 0;
    virtual bool busy() const { return false; }
    // Blocks at most `ms` real milliseconds for work to make progress.
    virtual void waitBriefly(int ms) { (void)ms; }
};

namespace services {
void add(FrameService* s);      // once; a second add is ignored
void remove(FrameService* s);   // also from inside another's poll: it is not polled after it
void pollAll();
bool busy();
void waitBriefly(int ms);       // on the first busy one
} // namespace services

} // namespace engine

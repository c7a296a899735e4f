// The capture service: the frames the game asks for go to PNG files (each
// through a capture job), and each is recorded in the trace ("capture").
#pragma once
#include <functional>
#include <string>

namespace engine {

// Screen capture: the next rendered frame goes to <writable>/<fileName> as PNG,
// written atomically; the callback runs on the main loop (the frame after) with
// success and the full path. With no renderer attached a frame is drawn for it.
void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& fullPath)> done);

} // namespace engine

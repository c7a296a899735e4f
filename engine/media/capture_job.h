// One frame on its way to a PNG file, encoded on the workers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Renderer;
class Texture;
namespace png { class CaptureEncoder; }

// A frame on its way to a PNG file: start() copies the pixels and encodes them
// on the workers while the main loop goes on; write() (main thread) waits for
// the encoding if it must and writes through a temporary file and a rename.
class CaptureJob {
public:
    CaptureJob();
    ~CaptureJob();   // waits for a started encoding
    CaptureJob(const CaptureJob&) = delete;
    CaptureJob& operator=(const CaptureJob&) = delete;
    void start(const Renderer& r);
    bool started() const { return started_; }
    bool write(const std::string& absPath);   // false (and a log line) on failure
    // The captured frame as a texture, the same pixels decoding the file would
    // give; null when that is not sure (a pixel not opaque). Takes the pixels: last.
    Texture* picture();
    void clear();                             // done with it; the next start() begins anew
private:
    bool settle();
    std::unique_ptr<png::CaptureEncoder> encoder_;
    std::vector<uint8_t> px_, file_;
    int w_ = 0, h_ = 0;
    bool started_ = false, settled_ = false, ok_ = false;
};

} // namespace engine

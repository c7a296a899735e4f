// Decoded images and the texture cache (keyed by resolved path).
#pragma once
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/core/generation.h"
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Premultiplied RGBA8 pixels, row 0 at the top.
class Texture : public Ref {
public:
    static Texture* createEmpty();
    static Texture* createFromPixels(int w, int h, std::vector<uint8_t> premultipliedRgba);
    // When the decoder has already seen whether every alpha is 255.
    static Texture* createFromPixels(int w, int h, std::vector<uint8_t> premultipliedRgba, bool opaque);
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }
    // Every pixel has alpha 255 (lets the renderer copy instead of blend).
    bool opaque() const { return opaque_; }
    const uint8_t* pixels() const { return px_.data(); }
    const std::string& path() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }
private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
    std::string path_;
    bool opaque_ = false;
};

// PNG decoding. Corrupt data, non-PNG data or an image over 4096 x 4096 gives
// false and one log line, and nothing the claimed size is allocated before the
// size is checked. Output is premultiplied RGBA. `trusted` (the app's own
// assets) skips the checksums, which only detect damage, for speed.
bool decodePng(const uint8_t* data, size_t len, int& w, int& h, std::vector<uint8_t>& rgba, const std::string& nameForLog,
               bool trusted = false);
// Writes through a temporary file and a rename, so no half-written file is left.
bool encodePng(const std::string& absPath, int w, int h, const uint8_t* straightRgba);

// One entry per picture, in any of three states at once: cached (what
// addImage answers), ready (decoded ahead for the scene being built) and
// fetching (on a worker for a scene to come). Each purge below is a rule over
// those states: the scene's own clear drops "cached", the end of the frame
// "ready", the scene switch what is older than the running scene.
class TextureCache {
public:
    static TextureCache& instance();
    // Resolves the path through Files; a missing or bad file gives null and one log line.
    Texture* addImage(const std::string& path);
    Texture* getTextureForKey(const std::string& path) const;
    void removeAllTextures();
    void removeUnusedTextures();    // those held by nothing but the cache
    void removeOlderThan(uint64_t generation);   // last asked for before it
    size_t count() const;

    // Decodes the app's own pictures among `paths` side by side on the worker
    // pool and keeps them ready: addImage takes them from there, even after
    // removeAllTextures. Silent: a missing or bad file is left for addImage to
    // load and log as it would. The director lets go of what nobody took at
    // the end of the frame (dropPreloaded), so a scene's onEnter still finds them.
    void preload(const std::vector<std::string>& paths);
    void dropPreloaded();
    // A picture the app has just written to `path` itself (a screen capture),
    // kept ready as a preloaded one: loading that file in this frame takes it
    // as it is, without reading and decoding the file again.
    void keepReady(const std::string& path, Texture* picture);
    // Starts decoding the app's own pictures among `paths` on free workers
    // while the frames go on: the ones a scene loads later in play, and the
    // next scene's. addImage and preload take them in when they are asked for
    // (waiting for one a worker is on, decoding one no worker began then and
    // there), so what is made, and when, is the same as without. What is
    // already cached for this scene or on its way is skipped; what nobody
    // asked for is let go with the scene that fetched it (removeOlderThan).
    void prefetch(const std::vector<std::string>& paths);
    // Decodes on the main thread, and preloaded pictures nobody took, since the last reset.
    struct Stats {
        std::vector<std::string> decoded;   // as asked for
        size_t preloaded = 0, unclaimed = 0;
        size_t fetched = 0, fetchedUnclaimed = 0;   // prefetched: taken, let go untaken
    };
    Stats stats() const;
    void resetStats();
private:
    struct Impl;
    Impl* impl_;
    TextureCache();
};

} // namespace engine

// The software renderer: draws the running scene (and both scenes during a
// fade) into an RGBA framebuffer of the window's pixel size. Deterministic.
#pragma once
#include "engine/core/node.h"
#include "engine/media/sprite.h"
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace png { class CaptureEncoder; }

// renderFrame() draws only what changed: the frame's draw calls are recorded
// first and compared with the last frame's; only the rectangles around calls
// that differ (moved, faded, retextured, shown, hidden, added, removed,
// reordered) are cleared and drawn again, every call that touches them
// replayed in order. The pixels are the same as a full redraw's.
class Renderer {
public:
    Renderer(int w, int h);
    void resize(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    // RGBA8 with premultiplied alpha, row 0 at the top of the window. Frames
    // start from opaque black, so every rendered pixel is opaque.
    const uint8_t* pixels() const { return fb_.data(); }
    std::vector<uint8_t>& buffer() { invalidate(); return fb_; }   // a writer: the next frame is drawn whole
    void clear(Color4B c);
    // Visits the tree: z-order, then global z-order; invisible nodes skipped.
    // Draws at once, all of it. Nodes' draw() must not change the tree.
    void renderScene(Node* root, const Affine& designToPixels);
    // Renders what the director shows now, fade black included; only what changed.
    void renderFrame();
    // Eight pixels at a time where the processor has AVX2, else four: the
    // same pixels either way (tests draw both). Off: four everywhere.
    static bool wideSpansAvailable();
    static void setWideSpans(bool on);
    // Debug switch: every frame drawn whole (the pixels must not change).
    void setRedrawAll(bool on) { redrawAll_ = on; }
    bool redrawAll() const { return redrawAll_; }
    // The next renderFrame draws everything.
    void invalidate() { havePrev_ = false; }
    // Pixels cleared and drawn again by the last renderFrame.
    size_t redrawnPixels() const { return redrawn_; }

    // Primitives used by nodes' draw().
    // Draws `src` (texture pixels from top-left) of `tex` mapped by `world`
    // (content space of size dst -> pixels) with colour tint and alpha.
    void drawTexture(const Texture& tex, Rect srcTopLeft, Size dst, const Affine& world,
                     Color3B tint, float alpha, BlendMode mode, bool flipX = false, bool flipY = false);
    void fillRect(Size dst, const Affine& world, Color4B c, float alpha);
    // Transform from design points to window pixels (y flipped).
    Affine designToPixels() const;
private:
    struct Item {
        Node* node;
        Affine world;
        float alpha;
        uint32_t order;   // position in tree order
    };
    struct Box {
        int x0, y0, x1, y1;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
    };
    // One recorded draw call. The texture is held, so no address is reused
    // while the last frame's calls still name it.
    struct Call {
        RefPtr<Texture> tex;   // null: fillRect
        Rect src;
        Size dst;
        Affine world;
        Color3B tint;
        Color4B color;
        float alpha;
        BlendMode mode;
        bool flipX, flipY;
        Box box;               // the pixels it can touch
        bool operator==(const Call& o) const;
    };
    void collect(Node* n, const Affine& parentWorld, float inherited);
    void drawItems(Node* root, const Affine& designToPixels);
    void replay(const Call& c);
    void addDamage(Box b);
    Box boxOf(const Affine& world, Size dst) const;
    uint32_t* words();
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> fb_;
    std::vector<Item> items_;
    std::vector<Call> calls_, prev_;
    std::vector<Box> damage_;
    Box clip_{};
    bool recording_ = false, havePrev_ = false, redrawAll_ = false;
    size_t redrawn_ = 0;
};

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

// Screen capture: the next rendered frame goes to <writable>/<fileName> as PNG,
// written atomically; the callback runs on the main loop (the frame after) with
// success and the full path. With no renderer attached a frame is drawn for it.
void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& fullPath)> done);

} // namespace engine

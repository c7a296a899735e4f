// The software renderer: draws the running scene (and both scenes during a
// fade) into an RGBA framebuffer of the window's pixel size. Deterministic.
#pragma once
#include "engine/node.h"
#include "engine/sprite.h"
#include <string>
#include <vector>

namespace engine {

class Renderer {
public:
    Renderer(int w, int h);
    void resize(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    // RGBA8 with premultiplied alpha, row 0 at the top of the window. Frames
    // start from opaque black, so every rendered pixel is opaque.
    const uint8_t* pixels() const { return fb_.data(); }
    std::vector<uint8_t>& buffer() { return fb_; }
    void clear(Color4B c);
    // Visits the tree: z-order, then global z-order; invisible nodes skipped.
    // Nodes' draw() must not change the tree.
    void renderScene(Node* root, const Affine& designToPixels);
    // Renders what the director shows now, fade black included.
    void renderFrame();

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
    void collect(Node* n, const Affine& parentWorld, float inherited);
    uint32_t* words();
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> fb_;
    std::vector<Item> items_;
};

// Screen capture: the next rendered frame goes to <writable>/<fileName> as PNG,
// written atomically; the callback runs on the main loop (the frame after) with
// success and the full path. With no renderer attached a frame is drawn for it.
void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& fullPath)> done);

} // namespace engine

// The software renderer: draws a scene tree into an RGBA framebuffer of the
// window's pixel size, through the pixel kernels (raster.h). What it draws is
// handed to it: the director hands it each frame (Director::drawFrame).
// Deterministic.
#pragma once
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/media/raster.h"
#include "engine/media/texture.h"
#include <vector>

namespace engine {

// renderFrame() draws only what changed: the frame's draw calls are recorded
// first and compared with the last frame's; only the rectangles around calls
// that differ (moved, faded, retextured, shown, hidden, added, removed,
// reordered) are cleared and drawn again, every call that touches them
// replayed in order. The pixels are the same as a full redraw's.
class Renderer : public FrameRenderer {
public:
    Renderer(int w, int h);
    void resize(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    Size pixelSize() const override { return {float(w_), float(h_)}; }
    // RGBA8 with premultiplied alpha, row 0 at the top of the window. Frames
    // start from opaque black, so every rendered pixel is opaque.
    const uint8_t* pixels() const { return fb_.data(); }
    std::vector<uint8_t>& buffer() { invalidate(); return fb_; }   // a writer: the next frame is drawn whole
    void clear(Color4B c);
    // Visits the tree: z-order, then global z-order; invisible nodes skipped.
    // Draws at once, all of it. Nodes' draw() must not change the tree.
    void renderScene(Node* root, const Affine& designToPixels);
    // Renders `scene` and over it the fade's black (`black` 0..1; < 0: none);
    // only what changed since the last renderFrame.
    void renderFrame(Node* scene, const Affine& designToPixels, float black) override;
    // Frames drawn by renderFrame so far, by every renderer (captures wait for the next).
    static uint64_t framesDrawn();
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
private:
    struct Item {
        Node* node;
        Affine world;
        float alpha;
        uint32_t order;   // position in tree order
    };
    using Box = raster::Box;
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
    raster::Surface surface();
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> fb_;
    std::vector<Item> items_;
    std::vector<Call> calls_, prev_;
    std::vector<Box> damage_;
    Box clip_{};
    bool recording_ = false, havePrev_ = false, redrawAll_ = false;
    size_t redrawn_ = 0;
};

} // namespace engine

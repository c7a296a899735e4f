// The pixel kernels under the renderer: textured and solid rectangles, mapped
// by an affine transform, blended into a framebuffer of premultiplied RGBA
// words and cut to a clip box. Deterministic: the same pixels whichever span
// width the processor takes.
#pragma once
#include "engine/base/types.h"
#include <cstdint>

namespace engine {
class Texture;

enum class BlendMode { Normal, Additive };

namespace raster {

struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
};

// Where the kernels draw: w x h words, row 0 at the top, nothing outside `clip`.
struct Surface {
    uint32_t* px;
    int w, h;
    Box clip;
};

// `src` (texels from the top-left) of `tex` onto content space of size `dst`,
// which `world` maps to pixels; tinted, at opacity `alpha` 0..1.
void texture(const Surface& s, const Texture& tex, Rect src, Size dst, const Affine& world, Color3B tint, float alpha,
             BlendMode mode, bool flipX, bool flipY);
void fill(const Surface& s, Size dst, const Affine& world, Color4B c, float alpha);

// `c` at opacity k/256 as a premultiplied word.
uint32_t premultiplied(Color4B c, uint32_t k);
// The pixels `world` can map content of size `s` onto.
Rect boundsOf(const Affine& world, Size s);

// Eight pixels at a time where the processor has AVX2, else four: the same
// pixels either way. Off: four everywhere.
bool wideSpansAvailable();
void setWideSpans(bool on);

} // namespace raster
} // namespace engine

#include "engine/renderer.h"

namespace engine {

Renderer::Renderer(int w, int h) : w_(w), h_(h), fb_(size_t(w) * h * 4) {}
void Renderer::resize(int w, int h) { w_ = w; h_ = h; fb_.assign(size_t(w) * h * 4, 0); }
void Renderer::clear(Color4B) {}
void Renderer::renderScene(Node*, const Affine&) {}
void Renderer::renderFrame() {}
void Renderer::drawTexture(const Texture&, Rect, Size, const Affine&, Color3B, float, BlendMode, bool, bool) {}
void Renderer::fillRect(Size, const Affine&, Color4B, float) {}
Affine Renderer::designToPixels() const { return {}; }
void captureScreen(const std::string&, std::function<void(bool, const std::string&)>) {}
void LayerColor::draw(Renderer&, const Affine&, float) {}

} // namespace engine

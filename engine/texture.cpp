#include "engine/texture.h"

namespace engine {

Texture* Texture::createEmpty() { return makeAuto<Texture>(); }
Texture* Texture::createFromPixels(int, int, std::vector<uint8_t>) { return makeAuto<Texture>(); }
bool decodePng(const uint8_t*, size_t, int&, int&, std::vector<uint8_t>&, const std::string&) { return false; }
bool encodePng(const std::string&, int, int, const uint8_t*) { return false; }

struct TextureCache::Impl {};
TextureCache::TextureCache() : impl_(new Impl) {}
TextureCache& TextureCache::instance() { static TextureCache c; return c; }
Texture* TextureCache::addImage(const std::string&) { return nullptr; }
Texture* TextureCache::getTextureForKey(const std::string&) const { return nullptr; }
void TextureCache::removeAllTextures() {}
void TextureCache::removeUnusedTextures() {}
size_t TextureCache::count() const { return 0; }

} // namespace engine

#include "engine/animate.h"
#include "engine/renderer.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture*, Rect) { return makeAuto<SpriteFrame>(); }
Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }
Sprite* Sprite::create() { return makeAuto<Sprite>(); }
Sprite* Sprite::create(const std::string&) { return makeAuto<Sprite>(); }
Sprite* Sprite::createWithTexture(Texture*) { return makeAuto<Sprite>(); }
Sprite* Sprite::createWithTexture(Texture*, Rect) { return makeAuto<Sprite>(); }
Sprite* Sprite::createWithSpriteFrame(SpriteFrame*) { return makeAuto<Sprite>(); }
Sprite* Sprite::createWithSpriteFrameName(const std::string&) { return makeAuto<Sprite>(); }
void Sprite::setTexture(Texture*) {}
void Sprite::setTexture(const std::string&) {}
void Sprite::setTextureRect(Rect) {}
void Sprite::setSpriteFrame(SpriteFrame*) {}
void Sprite::draw(Renderer&, const Affine&, float) {}

SpriteFrameCache& SpriteFrameCache::instance() { static SpriteFrameCache c; return c; }
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string&) { return false; }
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string&) const { return nullptr; }
void SpriteFrameCache::addSpriteFrame(SpriteFrame*, const std::string&) {}
void SpriteFrameCache::removeSpriteFrames() {}

Animation* Animation::create() { return makeAuto<Animation>(); }
void Animation::addSpriteFrameWithFile(const std::string&) {}
void Animation::addSpriteFrame(SpriteFrame*) {}

namespace act {
IntervalAction* animate(Animation*) { return delay(0); }
}

} // namespace engine

// Sprites: a texture (or part of one) drawn at the node's content size.
// Anchor defaults to the centre (0.5, 0.5). A missing file gives an empty
// sprite (content size 0) and one log line.
#pragma once
#include "engine/core/node.h"
#include "engine/media/raster.h"
#include "engine/media/texture.h"
#include <map>
#include <string>

namespace engine {

// A named rectangle on a sheet, in texture pixels from the top-left corner.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* tex, Rect rectTopLeft);
    Texture* getTexture() const { return tex_.get(); }
    Rect getRect() const { return rect_; }
private:
    RefPtr<Texture> tex_;
    Rect rect_;
};

class Sprite : public Node {
public:
    static Sprite* create();                                 // empty
    static Sprite* create(const std::string& path);
    static Sprite* createWithTexture(Texture* tex);
    static Sprite* createWithTexture(Texture* tex, Rect rectTopLeft);
    static Sprite* createWithSpriteFrame(SpriteFrame* f);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    // Swaps the image; the texture rect becomes the whole texture and the
    // content size the texture's size (null: an empty sprite).
    void setTexture(Texture* tex);
    void setTexture(const std::string& path);
    Texture* getTexture() const { return tex_.get(); }
    // Sub-rectangle in texture pixels from the top-left corner; sets the content size.
    void setTextureRect(Rect rectTopLeft);
    Rect getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* f);
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }
    void draw(Renderer& r, const Affine& world, float alpha) override;
    Sprite();
protected:
    RefPtr<Texture> tex_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

// Frame lists (our ".plist" sheets, see docs/formats.md).
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Loads the frame list; its texture is metadata/textureFileName next to the file.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void addSpriteFrame(SpriteFrame* f, const std::string& name);
    void removeSpriteFrames();
    void removeOlderThan(uint64_t generation);   // last asked for before it (see cacheGeneration)
private:
    struct Entry {
        RefPtr<SpriteFrame> frame;
        uint64_t generation;
    };
    mutable std::map<std::string, Entry> frames_;
};

// A flip-book: frames shown one after another, `delayPerUnit` each.
class Animation : public Ref {
public:
    static Animation* create();
    void addSpriteFrameWithFile(const std::string& path);   // through the texture cache
    void addSpriteFrame(SpriteFrame* f);
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(int n) { loops_ = n; }
    int getLoops() const { return loops_; }
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    float getDuration() const { return delay_ * frames_.size() * (loops_ > 0 ? loops_ : 1); }
private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0.1f;
    int loops_ = 1;
};

} // namespace engine

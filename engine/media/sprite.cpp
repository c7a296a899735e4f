#include "engine/media/animate.h"
#include "engine/core/director.h"
#include "engine/platform/files.h"
#include "engine/media/renderer.h"
#include "engine/base/trace.h"
#include <tinyxml2.h>
#include <cstdio>
#include "engine/core/action_pool.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* tex, Rect rectTopLeft) {
    SpriteFrame* f = makeAuto<SpriteFrame>();
    if (f) {
        f->tex_ = tex;
        f->rect_ = rectTopLeft;
    }
    return f;
}

namespace {
Rect wholeOf(const Texture* t) { return t ? Rect(0, 0, float(t->width()), float(t->height())) : Rect(); }
}

// --- Sprite -------------------------------------------------------------------

Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }

Sprite* Sprite::create() { return makeAuto<Sprite>(); }

Sprite* Sprite::create(const std::string& path) {
    Sprite* s = makeAuto<Sprite>();
    if (s) s->setTexture(path);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    Sprite* s = makeAuto<Sprite>();
    if (s) s->setTexture(tex);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* tex, Rect rectTopLeft) {
    Sprite* s = makeAuto<Sprite>();
    if (s) {
        s->tex_ = tex;
        s->setTextureRect(rectTopLeft);
    }
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
    Sprite* s = makeAuto<Sprite>();
    if (s) s->setSpriteFrame(f);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!f) log("sprite: no frame named %s", frameName.c_str());
    return createWithSpriteFrame(f);
}

void Sprite::setTexture(Texture* tex) {
    tex_ = tex;
    setTextureRect(wholeOf(tex));
}

void Sprite::setTexture(const std::string& path) { setTexture(TextureCache::instance().addImage(path)); }

void Sprite::setTextureRect(Rect rectTopLeft) {
    rect_ = rectTopLeft;
    setContentSize(rectTopLeft.size);
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
    if (!f) return;
    tex_ = f->getTexture();
    setTextureRect(f->getRect());
}

void Sprite::draw(Renderer& r, const Affine& world, float alpha) {
    if (!tex_ || tex_->empty()) return;
    r.drawTexture(*tex_, rect_, size_, world, color_, alpha, blend_, flipX_, flipY_);
}

// --- frame lists ----------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache* c = [] {
        auto* cache = new SpriteFrameCache;
        Director::instance().addCachePurge([cache](uint64_t g) { cache->removeOlderThan(g); });
        return cache;
    }();
    return *c;
}

namespace {
using tinyxml2::XMLElement;

// The value element that follows <key>name</key> in a plist dict.
const XMLElement* dictValue(const XMLElement* dict, const char* name) {
    for (const XMLElement* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key")) {
        const char* t = k->GetText();
        if (t && std::string_view(t) == name) return k->NextSiblingElement();
    }
    return nullptr;
}

// "{{x,y},{w,h}}", spaces allowed.
bool parseRect(const char* s, Rect& r) {
    if (!s) return false;
    std::string t;
    for (const char* p = s; *p; ++p)
        if (*p != ' ' && *p != '\t') t += *p;
    float x, y, w, h;
    char end;
    if (std::sscanf(t.c_str(), "{{%f,%f},{%f,%f}%c", &x, &y, &w, &h, &end) != 5 || end != '}') return false;
    if (w < 0 || h < 0) return false;
    r = Rect(x, y, w, h);
    return true;
}
} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    std::string full = Files::instance().fullPathFor(plistPath);
    auto text = Files::readFile(full);   // already resolved: no second search
    if (!text) {
        log("frames: cannot load %s", plistPath.c_str());
        return false;
    }
    tinyxml2::XMLDocument doc;
    const XMLElement* top = nullptr;
    if (doc.Parse(text->data(), text->size()) == tinyxml2::XML_SUCCESS && doc.RootElement())
        top = doc.RootElement()->FirstChildElement("dict");
    const XMLElement* frames = dictValue(top, "frames");
    const char* texName = nullptr;
    if (const XMLElement* v = dictValue(dictValue(top, "metadata"), "textureFileName")) texName = v->GetText();
    if (!frames || std::string_view(frames->Name()) != "dict" || !texName) {
        log("frames: %s is not a frame list", plistPath.c_str());
        return false;
    }
    Texture* tex = TextureCache::instance().addImage(Files::besideOr(full, texName));
    if (!tex) return false;

    std::vector<std::pair<std::string, Rect>> parsed;
    for (const XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const XMLElement* frame = dictValue(k->NextSiblingElement(), "frame");
        Rect r;
        if (!k->GetText() || !frame || !parseRect(frame->GetText(), r)) {
            log("frames: %s has a bad frame entry", plistPath.c_str());
            return false;
        }
        parsed.emplace_back(k->GetText(), r);
    }
    for (auto& [name, r] : parsed) addSpriteFrame(SpriteFrame::create(tex, r), name);
    return true;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) return nullptr;
    it->second.generation = cacheGeneration();
    return it->second.frame.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* f, const std::string& name) {
    if (f) frames_[name] = {f, cacheGeneration()};
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

void SpriteFrameCache::removeOlderThan(uint64_t generation) {
    std::erase_if(frames_, [generation](const auto& kv) { return kv.second.generation < generation; });
}

// --- flip-books -------------------------------------------------------------------

Animation* Animation::create() { return makeAuto<Animation>(); }

void Animation::addSpriteFrameWithFile(const std::string& path) {
    // A missing picture still takes its place in the sequence (as an empty frame).
    Texture* t = TextureCache::instance().addImage(path);
    addSpriteFrame(SpriteFrame::create(t, wholeOf(t)));
}

void Animation::addSpriteFrame(SpriteFrame* f) {
    if (f) frames_.emplace_back(f);
}

namespace {
class Animate : public IntervalAction, public PooledAction {
public:
    explicit Animate(Animation* a) : IntervalAction(a->getDuration()), anim_(a) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        const auto& frames = anim_->frames();
        if (!sprite || frames.empty()) return;
        int loops = anim_->getLoops() > 0 ? anim_->getLoops() : 1;
        int units = int(frames.size()) * loops;
        // The epsilon keeps a frame that starts exactly on a tick from showing one tick late.
        int i = std::min(int(t * float(units) + 1e-4f), units - 1) % int(frames.size());
        if (i == shown_) return;
        shown_ = i;
        sprite->setSpriteFrame(frames[size_t(i)].get());
    }
    Action* clone() const override { return makeAuto<Animate>(anim_.get()); }
private:
    RefPtr<Animation> anim_;
    int shown_ = -1;
};
} // namespace

namespace act {
IntervalAction* animate(Animation* a) {
    return a ? static_cast<IntervalAction*>(makeAuto<Animate>(a)) : delay(0);
}
} // namespace act

} // namespace engine

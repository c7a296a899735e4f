#include "engine/media/particle.h"
#include "engine/core/action.h"
#include "engine/platform/files.h"
#include "engine/base/random.h"
#include "engine/media/renderer.h"
#include "engine/base/trace.h"
#include <tinyxml2.h>
#include <cmath>
#include <cstdlib>
#include <map>

namespace engine {

namespace {

constexpr int kMaxParticlesCap = 10000;   // a bad file must not ask for millions
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A plist dict as key -> value element.
using Dict = std::map<std::string, const tinyxml2::XMLElement*>;

bool readNumber(const tinyxml2::XMLElement* e, float& out) {
    std::string tag = e->Name();
    if (tag == "true" || tag == "false") { out = tag == "true"; return true; }
    if (tag != "real" && tag != "integer" && tag != "string") return false;
    const char* t = e->GetText();
    if (!t) return false;
    char* end = nullptr;
    float v = std::strtof(t, &end);
    if (end == t || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool readColor(const tinyxml2::XMLElement* e, Color4F& out) {
    const char* t = e->GetText();
    float v[4];
    if (std::string(e->Name()) != "string" || !t) return false;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(t, &end);
        if (end == t || !std::isfinite(v[i])) return false;
        t = end;
        while (*t == ' ') ++t;
        if (i < 3 && *t++ != ',') return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

float m11() { return rng().uniform(-1.0f, 1.0f); }

Color4F vary(Color4F c, Color4F var) {
    return {c.r + var.r * m11(), c.g + var.g * m11(), c.b + var.b * m11(), c.a + var.a * m11()};
}

uint8_t unitToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

} // namespace

bool parseParticlePlist(const std::string& text, ParticleConfig& out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    auto* plist = doc.FirstChildElement("plist");
    auto* top = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!top) return false;
    Dict d;
    for (auto* k = top->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        auto* v = k->NextSiblingElement();
        if (v && k->GetText()) d[k->GetText()] = v;
    }
    if (!d.count("emissionRate")) return false;

    ParticleConfig c;
    float maxCount = static_cast<float>(c.maxParticles), additive = c.additive;
    const std::pair<const char*, float*> numbers[] = {
        {"emissionRate", &c.emissionRate}, {"duration", &c.duration}, {"maxParticles", &maxCount},
        {"life", &c.life}, {"lifeVariance", &c.lifeVar}, {"speed", &c.speed}, {"speedVariance", &c.speedVar},
        {"angle", &c.angle}, {"angleVariance", &c.angleVar}, {"gravityX", &c.gravity.x}, {"gravityY", &c.gravity.y},
        {"tangentialAccel", &c.tangentialAccel}, {"tangentialAccelVariance", &c.tangentialAccelVar},
        {"radialAccel", &c.radialAccel}, {"radialAccelVariance", &c.radialAccelVar},
        {"startSize", &c.startSize}, {"startSizeVariance", &c.startSizeVar},
        {"endSize", &c.endSize}, {"endSizeVariance", &c.endSizeVar},
        {"positionVarianceX", &c.posVar.x}, {"positionVarianceY", &c.posVar.y},
        {"startSpin", &c.startSpin}, {"startSpinVariance", &c.startSpinVar},
        {"endSpin", &c.endSpin}, {"endSpinVariance", &c.endSpinVar}, {"blendAdditive", &additive},
    };
    for (auto& [key, dst] : numbers) {
        auto it = d.find(key);
        if (it != d.end() && !readNumber(it->second, *dst)) return false;
    }
    const std::pair<const char*, Color4F*> colors[] = {
        {"startColor", &c.startColor}, {"startColorVariance", &c.startColorVar},
        {"endColor", &c.endColor}, {"endColorVariance", &c.endColorVar},
    };
    for (auto& [key, dst] : colors) {
        auto it = d.find(key);
        if (it != d.end() && !readColor(it->second, *dst)) return false;
    }
    if (auto it = d.find("textureFileName"); it != d.end() && it->second->GetText())
        c.texture = it->second->GetText();
    c.maxParticles = static_cast<int>(std::clamp(maxCount, 0.0f, static_cast<float>(kMaxParticlesCap)));
    c.emissionRate = std::max(c.emissionRate, 0.0f);
    c.additive = additive != 0;
    out = c;
    return true;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& c, Texture* tex) {
    auto* p = makeAuto<ParticleSystem>();
    if (!p) return nullptr;
    p->cfg_ = c;
    p->tex_ = tex;
    p->resetSystem();
    return p;
}

ParticleSystem* ParticleSystem::create(const std::string& plistPath) {
    std::string full = Files::instance().fullPathFor(plistPath);
    // The app's own descriptions are read once: scenes start the same effects over and over.
    static OwnFileCache<ParticleConfig> own;
    ParticleConfig c;
    if (const ParticleConfig* known = own.find(full)) {
        c = *known;
    } else {
        auto text = Files::readFile(full);   // already resolved: no second search
        if (!text || !parseParticlePlist(*text, c)) {
            log("particles: %s %s, nothing emitted", plistPath.c_str(), text ? "is not a particle description" : "not found");
            ParticleConfig none;
            none.emissionRate = 0;
            none.maxParticles = 0;
            return createWithConfig(none, nullptr);
        }
        own.keep(full, c);
    }
    Texture* tex = nullptr;
    if (!c.texture.empty()) tex = TextureCache::instance().addImage(Files::besideOr(full, c.texture));
    return createWithConfig(c, tex);
}

ParticleSystem* ParticleSystem::createExplosion(int totalParticles) {
    ParticleConfig c;
    c.duration = 0.1f;
    c.maxParticles = std::clamp(totalParticles, 0, kMaxParticlesCap);
    c.gravity = {0, 0};
    c.radialAccel = 0, c.radialAccelVar = 0;
    c.speed = 70, c.speedVar = 40;
    c.angle = 90, c.angleVar = 360;
    c.life = 5, c.lifeVar = 2;
    c.startSize = 15, c.startSizeVar = 10, c.endSize = -1;
    c.startColor = {0.7f, 0.1f, 0.2f, 1}, c.startColorVar = {0.5f, 0.5f, 0.5f, 0};
    c.endColor = {0.5f, 0.5f, 0.5f, 0}, c.endColorVar = {0.5f, 0.5f, 0.5f, 0};
    c.emissionRate = c.maxParticles / c.life;
    return createWithConfig(c, nullptr);
}

void ParticleSystem::resetSystem() {
    active_ = true;
    removing_ = false;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    owedSteps_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    schedule([this](float dt) { update(dt); }, "particles", 0);
}

void ParticleSystem::emit() {
    const ParticleConfig& c = cfg_;
    Particle p;
    p.life = std::max(0.0f, c.life + c.lifeVar * m11());
    p.start = convertToWorldSpace({0, 0});
    p.pos = {c.posVar.x * m11(), c.posVar.y * m11()};
    p.color = vary(c.startColor, c.startColorVar);
    Color4F end = vary(c.endColor, c.endColorVar);
    float inv = p.life > 0 ? 1 / p.life : 0;
    p.deltaColor = {(end.r - p.color.r) * inv, (end.g - p.color.g) * inv, (end.b - p.color.b) * inv,
                    (end.a - p.color.a) * inv};
    p.size = std::max(0.0f, c.startSize + c.startSizeVar * m11());
    if (c.endSize != -1) p.deltaSize = (std::max(0.0f, c.endSize + c.endSizeVar * m11()) - p.size) * inv;
    p.rotation = c.startSpin + c.startSpinVar * m11();
    p.deltaRotation = (c.endSpin + c.endSpinVar * m11() - p.rotation) * inv;
    float a = (c.angle + c.angleVar * m11()) * kDegToRad;
    float v = c.speed + c.speedVar * m11();
    p.dir = Vec2{std::cos(a), std::sin(a)} * v;
    p.radial = c.radialAccel + c.radialAccelVar * m11();
    p.tangential = c.tangentialAccel + c.tangentialAccelVar * m11();
    p.owed = uint32_t(owedSteps_.size());   // moves from the next frame on
    particles_.push_back(p);
}

constexpr size_t kMostOwed = 600;   // ten seconds of frames: the list stays small

void ParticleSystem::move(Particle& p, float dt) const {
    float len = p.pos.length();
    Vec2 radial = len > 0 ? p.pos / len : Vec2{};
    Vec2 tangential{-radial.y, radial.x};   // counter-clockwise about the birth point
    p.dir += (radial * p.radial + tangential * p.tangential + cfg_.gravity) * dt;
    p.pos += p.dir * dt;
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
               p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::catchUp() const {
    if (owedSteps_.empty()) return;
    const uint32_t steps = uint32_t(owedSteps_.size());
    for (Particle& p : particles_) {
        for (uint32_t k = p.owed; k < steps; ++k) move(p, owedSteps_[k]);
        p.owed = 0;
    }
    owedSteps_.clear();
}

void ParticleSystem::update(float dt) {
    size_t live = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) continue;
        if (live != i) particles_[live] = p;
        ++live;
    }
    particles_.resize(live);
    if (owedSteps_.capacity() == 0) owedSteps_.reserve(kMostOwed);   // once: steady frames allocate nothing
    owedSteps_.push_back(dt);
    if (owedSteps_.size() >= kMostOwed) catchUp();

    if (active_) {
        // Only the part of this frame inside the duration emits; the counter
        // runs while there is room, so a full system does not burst later.
        double span = dt;
        if (cfg_.duration >= 0) span = std::clamp(cfg_.duration - elapsed_, 0.0, span);
        if (static_cast<int>(particles_.size()) < cfg_.maxParticles) emitCounter_ += span * cfg_.emissionRate;
        while (emitCounter_ >= 1 - 1e-4 && static_cast<int>(particles_.size()) < cfg_.maxParticles) {
            emit();
            emitCounter_ -= 1;
        }
        emitCounter_ = std::min(emitCounter_, 1.0);
        elapsed_ += dt;
        if (cfg_.duration >= 0 && elapsed_ >= cfg_.duration - 1e-5) stopSystem();
    }
    if (autoRemove_ && !active_ && particles_.empty() && !removing_) {
        removing_ = true;
        runAction(act::removeSelf());
    }
}

void ParticleSystem::draw(Renderer& r, const Affine& world, float alpha) {
    if (!tex_ || tex_->empty() || particles_.empty()) return;
    catchUp();
    const Affine toLocal = getWorldToNodeTransform();
    const Rect src{0, 0, static_cast<float>(tex_->width()), static_cast<float>(tex_->height())};
    const BlendMode mode = cfg_.additive ? BlendMode::Additive : BlendMode::Normal;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        Vec2 at = toLocal.apply(p.start + p.pos);
        float rad = -p.rotation * kDegToRad, cs = std::cos(rad), sn = std::sin(rad), h = p.size / 2;
        // Centre on `at`, spin clockwise about the centre.
        Affine quad{cs, sn, -sn, cs, at.x - (cs * h - sn * h), at.y - (sn * h + cs * h)};
        Color3B tint{unitToByte(p.color.r), unitToByte(p.color.g), unitToByte(p.color.b)};
        r.drawTexture(*tex_, src, {p.size, p.size}, world * quad, tint, alpha * std::clamp(p.color.a, 0.0f, 1.0f), mode);
    }
}

} // namespace engine

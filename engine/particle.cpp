#include "engine/particle.h"

namespace engine {

bool parseParticlePlist(const std::string&, ParticleConfig&) { return false; }
ParticleSystem::ParticleSystem() = default;
ParticleSystem* ParticleSystem::create(const std::string&) { return makeAuto<ParticleSystem>(); }
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& c, Texture* tex) {
    auto* p = makeAuto<ParticleSystem>();
    if (p) { p->cfg_ = c; p->tex_ = tex; }
    return p;
}
ParticleSystem* ParticleSystem::createExplosion(int) { return makeAuto<ParticleSystem>(); }
void ParticleSystem::resetSystem() { active_ = true; }
void ParticleSystem::stopSystem() { active_ = false; }
void ParticleSystem::onEnter() { Node::onEnter(); }
void ParticleSystem::update(float) {}
void ParticleSystem::draw(Renderer&, const Affine&, float) {}
void ParticleSystem::emit() {}

} // namespace engine

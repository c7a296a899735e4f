// Particle systems from our ".plist" particle descriptions (docs/formats.md)
// and the programmatic explosion emitter. Simulation steps with the frame
// (a scheduled update), seeded from the engine's random source. A system is
// active as soon as it is created. Movement is "free": a particle keeps the
// world point where it was born, so moving the emitter leaves live particles
// where they are.
#pragma once
#include "engine/media/sprite.h"
#include <string>
#include <vector>

namespace engine {

struct ParticleConfig {
    float emissionRate = 10;   // particles per second
    float duration = -1;       // seconds of emission; -1 endless
    int maxParticles = 100;
    float life = 1, lifeVar = 0;
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;          // degrees, 0 = right, 90 = up
    Vec2 gravity;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float startSize = 16, startSizeVar = 0, endSize = 16, endSizeVar = 0;   // -1 end size: same as start
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    Vec2 posVar;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    std::string texture;       // resolved relative to the .plist's folder, then the search paths
    bool additive = false;
};

// False (out untouched) when the text is not a particle description.
bool parseParticlePlist(const std::string& text, ParticleConfig& out);

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistPath);   // missing/bad file: empty system, one log line
    static ParticleSystem* createWithConfig(const ParticleConfig& c, Texture* tex);
    // The explosion emitter: duration 0.1, 700 particles, life 5 +- 2, speed 70 +- 40,
    // gravity 0, radial accel 0, angle 90 +- 360, start size 15 +- 10, end size = start,
    // colours (0.7,0.1,0.2,1) +- (0.5,0.5,0.5,0) -> (0.5,0.5,0.5,0) +- (0.5,0.5,0.5,0);
    // emission rate = total / life. Colours outside 0..1 are clamped when drawn.
    static ParticleSystem* createExplosion(int totalParticles = 700);
    void resetSystem();     // (re)start emitting from now
    void stopSystem();      // no new particles; live ones finish
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    void setPosVar(Vec2 v) { cfg_.posVar = v; }
    Vec2 getPosVar() const { return cfg_.posVar; }
    void setTexture(Texture* t) { tex_ = t; }
    ParticleConfig& config() { catchUp(); return cfg_; }   // changes apply from now on
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    void onEnter() override;
    void update(float dt);
    void draw(Renderer& r, const Affine& world, float alpha) override;

    struct Particle {
        Vec2 pos, start, dir;     // pos: offset from `start`, the world point of birth
        float radial = 0, tangential = 0;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        float life = 0;
        uint32_t owed = 0;        // the first of the frame steps it has still to move by
    };
    const std::vector<Particle>& particles() const { catchUp(); return particles_; }
    ParticleSystem();
private:
    void emit();
    // Frames count lives down and emit at once; the motion waits until
    // someone looks (drawing, particles(), a config change), then replays each
    // frame's step in order: the same numbers, but a headless run, where no
    // one looks, skips the motion of particles that die unseen.
    void catchUp() const;
    void move(Particle& p, float dt) const;
    ParticleConfig cfg_;
    RefPtr<Texture> tex_;
    mutable std::vector<Particle> particles_;
    mutable std::vector<float> owedSteps_;   // dt of each frame since the last catch-up
    bool active_ = false;
    bool autoRemove_ = false;
    bool removing_ = false;
    double elapsed_ = 0, emitCounter_ = 0;   // seconds emitting; particles owed
};

} // namespace engine

#include "widgets_fixture.h"
#include "engine/media/particle.h"
#include "engine/media/renderer.h"

using namespace engine;

namespace {

struct ParticleTest : WidgetTest {
    // Slow, long-lived particles: counts change only through emission.
    static ParticleConfig steady(float rate, float duration, int max) {
        // A duration of -1 means endless. A life of 100 s outlasts the longest run here, 1400
        // frames or about 23 s, so no particle dies unless a test shortens its life.
        ParticleConfig c;
        c.emissionRate = rate;
        c.duration = duration;
        c.maxParticles = max;
        c.life = 100;
        return c;
    }
    ParticleSystem* add(ParticleSystem* p, Vec2 at = {480, 320}) {
        // Set before the system joins the scene, so the first particles are already born at this
        // point.
        p->setPosition(at);
        scene->addChild(p);
        return p;
    }
};

TEST_F(ParticleTest, EmitsAtItsRateForItsDurationUpToItsMaximum) {
    auto* timed = add(ParticleSystem::createWithConfig(steady(30, 1.0f, 100), nullptr));
    // 100 a second fills the 20 places within 0.2 s. Being full holds back new particles but does
    // not end the system, so it stays active.
    auto* capped = add(ParticleSystem::createWithConfig(steady(100, -1, 20), nullptr));
    EXPECT_TRUE(timed->isActive()) << "active from creation";
    step(0.5f);
    EXPECT_EQ(timed->particleCount(), 15u);
    step(0.5f);
    EXPECT_EQ(timed->particleCount(), 30u);
    EXPECT_FALSE(timed->isActive());
    step(1.0f);
    EXPECT_EQ(timed->particleCount(), 30u);
    EXPECT_EQ(capped->particleCount(), 20u);
    EXPECT_TRUE(capped->isActive()) << "endless";
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinishAndResetStartsOver) {
    ParticleConfig c = steady(60, -1, 1000);
    c.life = 0.5f;
    auto* p = add(ParticleSystem::createWithConfig(c, nullptr));
    step(1.0f);
    size_t live = p->particleCount();
    // 60 a second, each living 0.5 s, keeps about 30 alive. The margin of one allows for a birth
    // and a death falling on neighbouring frames.
    EXPECT_NEAR(double(live), 30, 1);
    p->stopSystem();
    // Half a lifetime after the stop, the older particles are gone and the younger ones remain.
    // The next 0.3 s makes 0.55 s in all, longer than the 0.5 s life, so none can be left.
    step(0.25f);
    EXPECT_GT(p->particleCount(), 0u);
    EXPECT_LT(p->particleCount(), live);
    step(0.3f);
    EXPECT_EQ(p->particleCount(), 0u);
    step(1.0f);
    EXPECT_EQ(p->particleCount(), 0u) << "stopped: nothing new";

    p->resetSystem();
    EXPECT_EQ(p->particleCount(), 0u);
    // The reset also made the stopped system active again: 60 * 0.25 = 15, exact because none is
    // old enough to have died.
    step(0.25f);
    EXPECT_EQ(p->particleCount(), 15u);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndBirthPointStaysPut) {
    ParticleConfig c = steady(20, -1, 100);
    // The variances are what draw on the random source; without them different seeds would give
    // equal particles.
    c.speed = 50, c.speedVar = 30, c.angleVar = 180, c.posVar = {10, 5}, c.lifeVar = 1;
    auto run = [&](uint64_t seed) {
        // Seeded before creation, so the system's draws start from the same point of the sequence
        // in each run.
        rng().seed(seed);
        auto* p = add(ParticleSystem::createWithConfig(c, nullptr));
        step(0.5f);
        std::vector<float> xs;
        for (auto& q : p->particles()) xs.push_back(q.pos.x), xs.push_back(q.pos.y);
        // A system left in the scene would go on drawing from the shared random source and disturb
        // the next run. The positions were copied out first.
        p->removeFromParent();
        return xs;
    };
    auto a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));

    // Free movement: moving the emitter leaves a born particle where it was.
    c = steady(60, -1, 1);
    // With no speed and room for one particle, the particle should stay where it was born.
    c.speed = 0;
    auto* p = add(ParticleSystem::createWithConfig(c, nullptr), {100, 100});
    step(0.1f);
    ASSERT_EQ(p->particleCount(), 1u);
    p->setPosition(700, 500);
    step(0.1f);
    const auto& q = p->particles()[0];
    // start is where the emitter stood at birth and pos the movement since. Had start followed the
    // emitter, the sum would be near (700, 500).
    EXPECT_EQ(q.start + q.pos, Vec2(100, 100));
}

// Motion is worked out when someone looks: looking every frame or only at the
// end gives the same particles to the last bit, lives and births included.
TEST_F(ParticleTest, LookingLateSeesTheSameParticlesAsLookingEveryFrame) {
    ParticleConfig c = steady(40, -1, 60);
    // Radial and tangential acceleration depend on where the particle is at each step, so making
    // up the owed time in one long step would not give the same floats. The steps have to be
    // replayed one by one.
    c.speed = 80, c.speedVar = 40, c.angleVar = 180, c.lifeVar = 0.8f, c.gravity = {3, -20};
    c.radialAccel = 15, c.radialAccelVar = 10, c.tangentialAccel = -30, c.startSpinVar = 90, c.endSpin = 40;
    c.endSize = 2, c.endColor = {0.2f, 0.9f, 0.1f, 0};
    auto run = [&](int lookEvery) {
        rng().seed(3);
        auto* p = add(ParticleSystem::createWithConfig(c, nullptr));
        for (int f = 1; f <= 1400; ++f) {   // past the ten seconds the owed steps are kept for
            step(1 / 60.0f);
            if (f % lookEvery == 0) p->particles();
        }
        std::vector<float> all;
        for (auto& q : p->particles())
            all.insert(all.end(), {q.pos.x, q.pos.y, q.dir.x, q.dir.y, q.color.g, q.color.a, q.size, q.rotation, q.life});
        p->removeFromParent();
        return all;
    };
    const std::vector<float> eager = run(1);
    // Two empty lists compare equal, so without this check the comparison below could pass with no
    // particles at all.
    ASSERT_FALSE(eager.empty());
    // 7 looks 200 times in 1400 frames. 100000 is beyond the loop, so its first look is the one
    // after the last frame.
    for (int every : {7, 100000}) EXPECT_EQ(run(every), eager) << every;
}

TEST_F(ParticleTest, ExplosionHasTheGamesNumbers) {
    auto* e = add(ParticleSystem::createExplosion(700));
    const ParticleConfig& c = e->config();
    EXPECT_FLOAT_EQ(c.duration, 0.1f);
    EXPECT_EQ(c.maxParticles, 700);
    EXPECT_FLOAT_EQ(c.life, 5); EXPECT_FLOAT_EQ(c.lifeVar, 2);
    EXPECT_FLOAT_EQ(c.speed, 70); EXPECT_FLOAT_EQ(c.speedVar, 40);
    EXPECT_FLOAT_EQ(c.angle, 90); EXPECT_FLOAT_EQ(c.angleVar, 360);
    EXPECT_EQ(c.gravity, Vec2(0, 0));
    EXPECT_FLOAT_EQ(c.radialAccel, 0);
    // An end size of -1 is a marker for keeping the start size, not a size to shrink to; the zero
    // deltaSize checked at the end shows it.
    EXPECT_FLOAT_EQ(c.startSize, 15); EXPECT_FLOAT_EQ(c.startSizeVar, 10); EXPECT_FLOAT_EQ(c.endSize, -1);
    EXPECT_EQ(c.startColor, (Color4F{0.7f, 0.1f, 0.2f, 1})); EXPECT_EQ(c.startColorVar, (Color4F{0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(c.endColor, (Color4F{0.5f, 0.5f, 0.5f, 0})); EXPECT_EQ(c.endColorVar, (Color4F{0.5f, 0.5f, 0.5f, 0}));
    // The rate equals the maximum divided by the life: 700 / 5 = 140.
    EXPECT_FLOAT_EQ(c.emissionRate, 140);
    step(0.5f);
    // 0.1 s is six frames, and 140 * 6 / 60 = 14, far below the maximum of 700. The shortest life
    // is 5 - 2 = 3 s, so none has died by now.
    EXPECT_EQ(e->particleCount(), 14u) << "140 a second for 0.1 s";
    EXPECT_FALSE(e->isActive());
    for (auto& q : e->particles()) EXPECT_EQ(q.deltaSize, 0) << "end size = start size";
}

TEST_F(ParticleTest, ReadsPlistWithTextureBesideIt) {
    png("dot.png", 4, 4, {255, 255, 255, 255});
    std::string path = file("fx.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>emissionRate</key><real>12.5</real>
  <key>duration</key><real>2</real>
  <key>maxParticles</key><integer>40</integer>
  <key>lifeVariance</key><real>0.25</real>
  <key>gravityY</key><real>-98</real>
  <key>startColor</key><string>1, 0.5, 0, 1</string>
  <key>positionVarianceX</key><real>30</real>
  <key>textureFileName</key><string>dot.png</string>
  <key>blendAdditive</key><true/>
</dict></plist>)");
    auto* p = add(ParticleSystem::create(path));
    const ParticleConfig& c = p->config();
    EXPECT_FLOAT_EQ(c.emissionRate, 12.5f);
    EXPECT_FLOAT_EQ(c.duration, 2);
    EXPECT_EQ(c.maxParticles, 40);
    EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(c.life, 1) << "absent keys keep their defaults";
    // Each axis has its own key, and the file gives gravity only for y and position variance only
    // for x; the other axis stays 0.
    EXPECT_EQ(c.gravity, Vec2(0, -98));
    EXPECT_EQ(c.startColor, (Color4F{1, 0.5f, 0, 1}));
    EXPECT_EQ(c.posVar, Vec2(30, 0));
    EXPECT_TRUE(c.additive);
    EXPECT_EQ(logLines(), 0u);
}

TEST_F(ParticleTest, MissingOrForeignFileGivesAnEmptySystemAndOneLogLine) {
    const std::string frameList = file("sheet.plist", R"(<plist><dict><key>frames</key><dict/></dict></plist>)");
    // The emission rate is valid and the colour is not. A system that kept the settings read
    // before the error could still emit, so the zero count shows that the whole file is refused.
    const std::string badColor = file("bad.plist", R"(<plist><dict><key>emissionRate</key><real>5</real>
        <key>startColor</key><string>red</string></dict></plist>)");
    for (const std::string& path : {std::string("nowhere/fx.plist"), frameList, badColor, file("junk.plist", "<plist><di")}) {
        Trace::instance().clearLines();
        // Even for a missing file the result is a system that can be added and stepped, so callers
        // get an object and not null. Stepping it for a second must not add log lines either.
        auto* p = add(ParticleSystem::create(path));
        step(1.0f);
        EXPECT_EQ(p->particleCount(), 0u) << path;
        EXPECT_EQ(logLines(), 1u) << path;
    }
}

TEST_F(ParticleTest, AdditiveParticlesAddTheirClampedColour) {
    Texture* white = TextureCache::instance().addImage(png("w.png", 4, 4, {255, 255, 255, 255}));
    ASSERT_NE(white, nullptr);
    ParticleConfig c = steady(60, -1, 1);
    c.speed = 0, c.startSize = c.endSize = 8;
    c.startColor = {0.5f, 2.0f, -1.0f, 1};   // outside 0..1: clamped when drawn
    // Equal start and end colours keep the colour fixed, so the particle's age does not affect the
    // pixels.
    c.endColor = c.startColor;
    c.additive = true;
    auto* p = ParticleSystem::createWithConfig(c, white);
    p->setPosition(16, 16);
    Node* root = Node::create();
    root->addChild(p);
    // The system is not in the scene, so the clock does not drive it. One frame at 60 a second
    // gives exactly one particle.
    p->update(kFrameStep);
    ASSERT_EQ(p->particleCount(), 1u);

    Renderer r(32, 32);
    r.clear({100, 100, 100, 255});
    // Points count upwards and pixel rows downwards, so y becomes 32 - y. The centre (16, 16) maps
    // to itself.
    r.renderScene(root, Affine{1, 0, 0, -1, 0, 32});
    auto px = [&](int x, int y) { const uint8_t* q = r.pixels() + (size_t(y) * 32 + x) * 4; return Color4B{q[0], q[1], q[2], q[3]}; };
    Color4B centre = px(16, 16);
    // Red adds 0.5 * 255, about 128, to 100. Green is clamped to 1, and 100 + 255 saturates at
    // 255. Blue is clamped to 0 and leaves 100, where a negative value would have darkened it.
    EXPECT_NEAR(centre.r, 100 + 128, 2);
    EXPECT_EQ(centre.g, 255);
    EXPECT_NEAR(centre.b, 100, 1);
    EXPECT_EQ(px(2, 2), (Color4B{100, 100, 100, 255})) << "outside the 8 x 8 quad";
    // The quad covers 12..20 in both directions, so row 21 lies just past its edge.
    EXPECT_EQ(px(16, 21), (Color4B{100, 100, 100, 255}));
}

} // namespace

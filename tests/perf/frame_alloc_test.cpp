// A steady frame makes no heap calls: Director::tick with the frame services
// registered, timers, actions at scattered phases, particles, global z, and
// the renderer attached or not. Counting is not timing, so it is a test.
#include "support/alloc_counter.h"
#include "support/harness.h"
#include "engine/core/action.h"
#include "engine/core/event.h"
#include "engine/platform/download.h"
#include "engine/platform/http.h"
#include "engine/media/particle.h"
#include "engine/media/renderer.h"
#include "engine/media/sprite.h"
#include <memory>

using namespace engine;

namespace {

struct FrameAllocTest : EngineTest {
    std::shared_ptr<Downloader> downloads;
    void TearDown() override {
        HttpClient::destroyInstance();
        downloads.reset();
        EngineTest::TearDown();
    }

    static Texture* disc(int side) {
        std::vector<uint8_t> px(size_t(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                int dx = 2 * x - side, dy = 2 * y - side;
                uint8_t a = dx * dx + dy * dy < side * side ? 200 : 0;
                uint8_t* p = &px[(size_t(y) * side + x) * 4];
                p[0] = uint8_t(x * a / side); p[1] = uint8_t(y * a / side); p[2] = a / 2; p[3] = a;
            }
        return Texture::createFromPixels(side, side, std::move(px));
    }

    void buildScene() {
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        std::vector<uint8_t> bg(size_t(960) * 640 * 4, 255);
        Sprite* back = Sprite::createWithTexture(Texture::createFromPixels(960, 640, std::move(bg)));
        back->setPosition(480, 320);
        scene->addChild(back, -1);
        Texture* t = disc(64);
        for (int i = 0; i < 60; ++i) {
            Sprite* s = Sprite::createWithTexture(t);
            s->setPosition(float(i * 15 % 960), float(i * 37 % 640));
            if (i % 10 == 0) s->setGlobalZOrder(1);   // takes the renderer's sorting path
            scene->addChild(s, i % 3);
            // Loops of scattered lengths, so their steps end on different frames, as a scene's props are.
            float phase = 0.05f * float(i % 13);
            s->runAction(act::repeatForever(act::ease(Ease::SineInOut,
                act::sequence({act::moveBy(0.5f + phase, {10, 0}), act::moveBy(0.5f, {-10, 0})}))));
            s->runAction(act::repeatForever(act::sequence({act::fadeTo(0.4f + phase, 120), act::fadeTo(0.4f, 255)})));
            if (i % 2) s->runAction(act::repeatForever(act::rotateBy(1.0f + phase, 90)));
        }
        ParticleConfig c;
        c.emissionRate = 60;
        c.maxParticles = 120;
        c.life = 1.5f;
        c.additive = true;
        ParticleSystem* ps = ParticleSystem::createWithConfig(c, t);
        ps->setPosition(480, 320);
        scene->addChild(ps, 5);
        HttpClient::getInstance();
        downloads = Downloader::create();
    }
};

TEST_F(FrameAllocTest, SteadyFramesMakeNoHeapCalls) {
    for (bool render : {false, true}) {
        SCOPED_TRACE(render ? "rendering" : "headless");
        Director::resetForTests();
        buildScene();
        Renderer r(960, 640);
        if (render) Director::instance().setRenderer(&r);
        frames(180);   // every list at its working size, every loop past its first round
        long before = allocCount();
        frames(120);
        EXPECT_EQ(allocCount() - before, 0);
        Director::instance().setRenderer(nullptr);
    }
}

// A drag over the scene, as a child's finger makes one: listeners that claim
// the touch, one that does not, a callback logging each move (the game's
// debug lines) and moving a sprite. Once a first drag has grown what it uses,
// the next makes no heap calls: not in the dispatcher, not in the log.
TEST_F(FrameAllocTest, TouchesAndLogLinesMakeNoHeapCalls) {
    buildScene();
    frames(180);   // the scene's own lists at their working size
    Scene* scene = Director::instance().getRunningScene();
    Node* dragged = scene->getChildren().back();
    auto& events = Director::instance().getEventDispatcher();
    for (int i = 0; i < 3; ++i) {
        TouchListener* l = TouchListener::create();
        const bool claims = i != 1;
        l->onTouchBegan = [claims](Touch* t, Event*) {
            log("touch began at %.1f,%.1f", t->getLocation().x, t->getLocation().y);
            return claims;
        };
        l->onTouchMoved = [dragged](Touch* t, Event*) {
            log("eye position  = %f,%f", t->getLocation().x, t->getLocation().y);
            dragged->setPosition(t->getLocation());
        };
        l->onTouchEnded = [](Touch*, Event*) { log("touch ended"); };
        events.addEventListenerWithSceneGraphPriority(l, scene->getChildren()[size_t(i)]);
    }
    Trace::instance().setRecording(false);   // the trace is the test's, not the game's
    auto drag = [&] {
        events.touchBegan(0, {100, 100});
        for (int i = 1; i <= 20; ++i) {
            frames(1);
            events.touchMoved(0, {100.0f + 5 * i, 100.0f + 3 * i});
        }
        frames(1);
        events.touchEnded(0, {200, 160});
        frames(1);
    };
    drag();
    long before = allocCount();
    drag();
    EXPECT_EQ(allocCount() - before, 0);
    Trace::instance().setRecording(true);
}

} // namespace

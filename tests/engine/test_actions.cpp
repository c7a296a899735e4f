// Actions on the virtual clock: frame-exact timing, stacking, eases, and
// stopping from inside callbacks.
#include "support/harness.h"
#include "engine/action.h"
#include "engine/node.h"
#include <vector>

using namespace engine;

namespace {

struct Actions : EngineTest {
    Scene* scene = nullptr;
    Node* node = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
        node = Node::create();
        node->setPosition(100, 100);
        scene->addChild(node);
    }
    int frame() const { return static_cast<int>(Director::instance().getFrameCount()); }
};

TEST_F(Actions, PulseCyclePausesPeaksAndEndsAtRestEvery1_2s) {
    node->runAction(act::repeatForever(act::ease(Ease::BounceInOut,
        act::sequence({act::delay(0.3f), act::scaleTo(0.3f, 1.1f), act::delay(0.3f), act::scaleTo(0.3f, 1.0f)}))));
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int f = 0; f < 18; ++f) {   // the first 0.3 s of each cycle hold still
            frames(1);
            ASSERT_FLOAT_EQ(node->getScale(), 1.0f) << "cycle " << cycle << " frame " << f;
        }
        frames(18);   // 0.6 s: the eased curve is half way, the end of the first scale
        EXPECT_NEAR(node->getScale(), 1.1f, 1e-4f) << cycle;
        frames(36);   // 1.2 s
        EXPECT_FLOAT_EQ(node->getScale(), 1.0f) << cycle;
    }
}

TEST_F(Actions, SwayReturnsEverySecondAndTwoSwaysStack) {
    auto sway = [] { return act::repeatForever(act::sequence({act::moveBy(0.5f, {10, 0}), act::moveBy(0.5f, {-10, 0})})); };
    Node* other = Node::create();
    other->setPosition(50, 50);
    scene->addChild(other);
    node->runAction(sway());
    node->runAction(sway());
    other->runAction(sway());
    for (int s = 0; s < 5; ++s) {
        step(0.5f);
        EXPECT_NEAR(node->getPositionX(), 120, 1e-3f) << s;
        EXPECT_NEAR(other->getPositionX(), 60, 1e-3f) << s;
        step(0.5f);
        EXPECT_NEAR(node->getPositionX(), 100, 1e-3f) << s;
        EXPECT_FLOAT_EQ(node->getPositionY(), 100) << s;
        EXPECT_NEAR(other->getPositionX(), 50, 1e-3f) << s;
    }
}

TEST_F(Actions, WaitsAndCallsFireOnTheFirstFrameAtOrAfterTheirTime) {
    std::vector<std::pair<char, int>> fired;
    auto mark = [&](char c) { return act::call([&, c] { fired.push_back({c, frame()}); }); };
    node->runAction(act::sequence({mark('a'), act::delay(0.25f), mark('b'), mark('c'), act::delay(0.01f), mark('d'),
                                   act::delay(1.0f), mark('e')}));
    step(2);
    // 0.25 s is frame 15; 0.26 s falls between frames 15 and 16; 1.26 s between 75 and 76.
    EXPECT_EQ(fired, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 15}, {'c', 15}, {'d', 16}, {'e', 76}}));
}

TEST_F(Actions, NoTimeIsLostBetweenSteps) {
    // Whatever the frame length, a 0.25 s wait and a 0.5 s move end together at 0.75 s.
    for (float dt : {1 / 60.0f, 1 / 30.0f, 0.1f, 0.2f, 1.0f}) {
        node->setPosition(0, 0);
        bool done = false;
        node->runAction(act::sequence({act::delay(0.25f), act::moveBy(0.5f, {30, 0}), act::call([&] { done = true; })}));
        float t = 0;
        while (t + dt < 0.75f - 1e-4f) { Director::instance().tick(dt); t += dt; EXPECT_FALSE(done) << dt << " at " << t; }
        float movedSoFar = node->getPositionX();
        EXPECT_NEAR(movedSoFar, std::max(0.0f, t - 0.25f) * 60, 1e-3f) << dt;
        Director::instance().tick(dt);
        EXPECT_TRUE(done) << dt;
        EXPECT_NEAR(node->getPositionX(), 30, 1e-3f) << dt;
    }
}

TEST_F(Actions, ActionsOfANodeOffStageWaitUntilItEnters) {
    Node* loose = Node::create();
    int calls = 0;
    loose->runAction(act::sequence({act::moveBy(0.5f, {10, 0}), act::call([&] { ++calls; })}));
    loose->schedule([&](float) { ++calls; }, "tick", 0, 0, 0.5f);
    step(1);
    EXPECT_EQ(loose->getPositionX(), 0);
    EXPECT_EQ(calls, 0);
    scene->addChild(loose);
    step(0.5f);
    EXPECT_NEAR(loose->getPositionX(), 10, 1e-3f);
    EXPECT_EQ(calls, 2);
    // Off stage again (without cleanup): paused, and it picks up where it was.
    loose->runAction(act::moveBy(1, {10, 0}));
    step(0.5f);
    loose->retain();
    loose->removeFromParentAndCleanup(false);
    step(1);
    EXPECT_NEAR(loose->getPositionX(), 15, 1e-3f);
    scene->addChild(loose);
    loose->release();
    step(0.5f);
    EXPECT_NEAR(loose->getPositionX(), 20, 1e-3f);
}

} // namespace

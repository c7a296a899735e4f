// Settling a node's actions: each ends where it would have left the node, an
// endless one at the end of its round, without the calls it would make.
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "support/harness.h"
#include <functional>

using namespace engine;

struct Settle : EngineTest {
    Scene* scene = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
};

TEST_F(Settle, EachActionEndsWhereItWouldHaveLeftTheNodeAndCallsNothing) {
    int calls = 0;
    struct Case {
        const char* what;
        std::function<Action*()> make;
        Vec2 pos;
        float scale, rotation;
    } cases[] = {
        {"a growth", [] { return act::scaleTo(1, 1.0f); }, {10, 10}, 1, 0},
        {"a move after a wait and a call", [&] { return act::sequence({act::delay(0.5f), act::call([&] { ++calls; }), act::moveTo(1, {50, 60})}); }, {50, 60}, 0, 0},
        {"a relative move", [] { return act::moveBy(2, {30, 0}); }, {40, 10}, 0, 0},
        {"a spawn of a turn and a growth", [] { return act::spawn({act::rotateTo(1, 90), act::scaleTo(2, 0.5f)}); }, {10, 10}, 0.5f, 90},
        {"an endless shake", [] { return act::repeatForever(act::sequence({act::moveBy(0.5f, {0, 8}), act::moveBy(0.5f, {0, -8})})); }, {10, 10}, 0, 0},
        {"an eased pulse", [] { return act::repeatForever(act::ease(Ease::BounceInOut, act::sequence({act::scaleTo(0.3f, 1.1f), act::scaleTo(0.3f, 1.0f)}))); }, {10, 10}, 1, 0},
        {"a removal", [] { return act::sequence({act::delay(1), act::removeSelf()}); }, {10, 10}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        scene->addChild(parent);
        Node* n = Node::create();
        parent->addChild(n);
        n->setPosition(10, 10);
        n->setScale(0);
        n->runAction(c.make());
        frames(7);
        n->settleAllActions();
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(n->getPositionX(), c.pos.x, 1e-3);
        EXPECT_NEAR(n->getPositionY(), c.pos.y, 1e-3);
        EXPECT_NEAR(n->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(n->getRotation(), c.rotation, 1e-3);
        EXPECT_EQ(n->getParent(), parent);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(Settle, ByTagSettlesThatOneAndLeavesTheRest) {
    Node* n = Node::create();
    scene->addChild(n);
    n->setScale(0);
    Action* grow = act::scaleTo(1, 1.0f);
    grow->setTag(5);
    n->runAction(grow);
    n->runAction(act::moveTo(1, {100, 0}));
    frames(6);
    n->settleActionByTag(5);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_LT(n->getPositionX(), 20);
}

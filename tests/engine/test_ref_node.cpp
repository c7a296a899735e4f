// Reference counting, weak references and the node tree: order, lookup,
// transforms, bounds and the lifecycle seen from the nodes.
#include "support/harness.h"
#include "engine/core/action.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Tree : EngineTest {
    std::vector<std::string> log;   // outlives the scenes torn down after each test
};

// Records its lifecycle calls into a shared log (before passing them on to its children).
struct Probe : Node {
    std::vector<std::string>* log = nullptr;
    std::string id;
    static Probe* make(std::vector<std::string>& l, std::string id) {
        Probe* p = makeAuto<Probe>();
        p->log = &l;
        p->id = std::move(id);
        return p;
    }
    void note(const char* what) { log->push_back(id + ":" + what); }
    void onEnter() override { note("enter"); Node::onEnter(); }
    void onEnterTransitionDidFinish() override { note("entered"); Node::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { note("leaving"); Node::onExitTransitionDidStart(); }
    void onExit() override { note("exit"); Node::onExit(); }
    void cleanup() override { note("cleanup"); Node::cleanup(); }
};

TEST_F(Tree, AutoreleasedObjectsDieAtTheFrameEndUnlessRetainedAndWeakRefsSeeIt) {
    Node* loose = Node::create();
    Node* kept = Node::create();
    Node* parent = Node::create();
    parent->retain();
    parent->addChild(kept);
    WeakRef<Node> wLoose(loose), wKept(kept), wParent(parent);
    EXPECT_EQ(wLoose.lock(), loose);
    frames(1);
    EXPECT_TRUE(wLoose.expired());
    EXPECT_EQ(wKept.lock(), kept);
    parent->release();
    EXPECT_TRUE(wParent.expired());
    EXPECT_TRUE(wKept.expired());   // children go with their parent
}

TEST_F(Tree, AWeakRefToADeadObjectStaysEmptyWhenANewOneTakesItsPlace) {
    // Action blocks are reused last-in-first-out: the next delay lands where this one died.
    WeakRef<Action> first(act::delay(1));
    frames(1);
    ASSERT_TRUE(first.expired());
    Action* second = act::delay(1);
    WeakRef<Action> again(second);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(again.lock(), second);
    frames(1);
    EXPECT_TRUE(again.expired());
}

TEST_F(Tree, ChildrenSortByZThenInsertionAndAreFoundByTagAndName) {
    Node* root = Node::create();
    auto add = [&](int z, const std::string& name) { Node* n = Node::create(); root->addChild(n, z, name); return n; };
    Node* a = add(1, "a");
    Node* b = add(-1, "b");
    Node* c = add(1, "c");
    Node* d = add(0, "d");
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{b, d, a, c}));
    a->setLocalZOrder(-2);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, b, d, c}));
    Node* t = Node::create();
    root->addChild(t, 0, 42);
    EXPECT_EQ(root->getChildByTag(42), t);
    EXPECT_EQ(root->getChildByName("c"), c);
    EXPECT_EQ(root->getChildByName("zz"), nullptr);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    root->addChild(c);   // already has a parent: refused, nothing changes
    EXPECT_EQ(root->getChildrenCount(), 5u);
    root->removeChild(c);
    EXPECT_EQ(root->getChildByName("c"), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST_F(Tree, TransformAndBoundingBox) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float scaleX, scaleY, rotation, rotationY, skewX;
        Rect box;              // in the parent, for a 100 x 50 node at (200, 100)
        Vec2 localX100;        // where the local point (100, 0) lands
    };
    const Case cases[] = {
        {"plain", {0, 0}, 1, 1, 0, 0, 0, {200, 100, 100, 50}, {300, 100}},
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, 0, 0, {150, 75, 100, 50}, {250, 75}},
        {"scaled about the anchor", {0.5f, 0.5f}, 2, 0.5f, 0, 0, 0, {100, 87.5f, 200, 25}, {300, 87.5f}},
        {"quarter turn clockwise", {0, 0}, 1, 1, 90, 0, 0, {200, 0, 50, 100}, {200, 0}},
        {"half spin about the vertical axis", {0, 0}, 1, 1, 0, 180, 0, {100, 100, 100, 50}, {100, 100}},
        {"skewed 45 degrees in x", {0, 0}, 1, 1, 0, 0, 45, {200, 100, 150, 50}, {300, 100}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(200, 100);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        n->setRotationY(c.rotationY);
        n->setSkewX(c.skewX);
        Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3f) << c.what;
        EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3f) << c.what;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3f) << c.what;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3f) << c.what;
        Vec2 p = n->getNodeToParentTransform().apply({100, 0});
        EXPECT_NEAR(p.x, c.localX100.x, 1e-3f) << c.what;
        EXPECT_NEAR(p.y, c.localX100.y, 1e-3f) << c.what;
    }
}

TEST_F(Tree, WorldAndNodeSpaceRoundTripThroughNestedTransforms) {
    Node* outer = Node::create();
    outer->setPosition(100, 50);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setPosition(10, 10);
    inner->setRotation(90);
    outer->addChild(inner);
    Vec2 w = inner->convertToWorldSpace({5, 0});   // inner x points down in outer, outer doubles it
    EXPECT_NEAR(w.x, 120, 1e-3f);
    EXPECT_NEAR(w.y, 60, 1e-3f);
    Vec2 back = inner->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 5, 1e-3f);
    EXPECT_NEAR(back.y, 0, 1e-3f);
    inner->setPosition(20, 10);   // a change after a read is seen (no stale cache)
    EXPECT_NEAR(inner->convertToWorldSpace({5, 0}).x, 140, 1e-3f);
}

TEST_F(Tree, LayersAndScenesFillTheVisibleAreaFromTheCorner) {
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
    for (Node* n : {static_cast<Node*>(Layer::create()), static_cast<Node*>(Scene::create())}) {
        EXPECT_EQ(n->getContentSize(), Size(960, 640));
        EXPECT_EQ(n->getBoundingBox(), Rect(0, 0, 960, 640));
    }
    EXPECT_EQ(Scene::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Layer::create()->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// A layer is placed by its corner and scaled and rotated about its anchor,
// the centre (480, 320) unless set. Figures worked out by hand.
TEST_F(Tree, LayersScaleAndTurnAboutTheirAnchorFromWhereTheirCornerIs) {
    auto near = [](Vec2 got, Vec2 want) { return std::abs(got.x - want.x) < 1e-3f && std::abs(got.y - want.y) < 1e-3f; };
    Layer* l = Layer::create();

    // 0.85 about the centre: (420, 60) is 60 left of and 260 below it,
    // so it lands 51 left and 221 below: (429, 99); the corner at (72, 48).
    l->setScale(0.85f);
    EXPECT_TRUE(near(l->convertToWorldSpace({420, 60}), {429, 99}));
    EXPECT_TRUE(near(l->convertToWorldSpace({0, 0}), {72, 48}));
    EXPECT_TRUE(near(l->convertToNodeSpace({429, 99}), {420, 60}));
    Rect box = l->getBoundingBox();
    EXPECT_TRUE(near(box.origin, {72, 48}) && near({box.size.width, box.size.height}, {816, 544}));

    // Moved: the corner goes to (100, 50), the centre to (580, 370); at 0.5
    // the corner is 240 left of and 160 below it: (340, 210).
    l->setPosition(100, 50);
    l->setScale(0.5f);
    EXPECT_TRUE(near(l->convertToWorldSpace({0, 0}), {340, 210}));

    // A quarter turn clockwise about the centre: 100 right of it becomes 100 below.
    l->setPosition(0, 0);
    l->setScale(1);
    l->setRotation(90);
    EXPECT_TRUE(near(l->convertToWorldSpace({580, 320}), {480, 220}));

    // Anchor (0, 0), as the banner fitting sets it: squashed toward the corner.
    l->setRotation(0);
    l->setAnchorPoint({0, 0});
    l->setScaleY(0.5f);
    EXPECT_TRUE(near(l->convertToWorldSpace({100, 100}), {100, 50}));
    EXPECT_TRUE(near(l->convertToWorldSpace({0, 0}), {0, 0}));
}

TEST_F(Tree, LifecycleFollowsTheTreeAndCleanupStopsEverything) {
    Scene* scene = Scene::create();
    Probe* parent = Probe::make(log, "p");
    Probe* child = Probe::make(log, "c");
    parent->addChild(child);
    scene->addChild(parent);
    Director::instance().runWithScene(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"p:enter", "c:enter", "p:entered", "c:entered"}));

    // Joining a running, settled tree: entered at once.
    log.clear();
    Probe* late = Probe::make(log, "l");
    parent->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"l:enter", "l:entered"}));

    // Everything attached to the child stops when it goes with cleanup.
    int ticks = 0, touches = 0;
    child->schedule([&](float) { ++ticks; }, "t");
    child->runAction(act::repeatForever(act::moveBy(1, {1, 0})));
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch*, Event*) { ++touches; return false; };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, child);
    frames(2);
    log.clear();
    parent->removeChild(child);
    EXPECT_EQ(log, (std::vector<std::string>{"c:leaving", "c:exit", "c:cleanup"}));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("t"));
    Director::instance().getEventDispatcher().touchBegan(1, {10, 10});
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(Director::instance().getEventDispatcher().listenerCount(), 0u);
}

TEST_F(Tree, ANodeRemovedFromItsOwnActionLivesUntilTheCallbackReturns) {
    // The tree holds the only reference; the callback removes the node and then
    // goes on using it, as a tool slot replaced from its own sequence does.
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    Node* slot = Node::create();
    scene->addChild(slot);
    WeakRef<Node> weak(slot);
    bool after = false;
    slot->runAction(act::sequence({act::delay(0.1f), act::call([&] {
                                       slot->removeFromParentAndCleanup(true);
                                       slot->setPosition(5, 5);   // still alive here
                                       after = slot->getParent() == nullptr;
                                   }),
                                   act::moveBy(1, {1, 0})}));
    frames(10);
    EXPECT_TRUE(after);
    EXPECT_TRUE(weak.expired()) << "released once the frame is over";
}

} // namespace

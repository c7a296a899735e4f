// Actions on the virtual clock: frame-exact timing, stacking, eases, and
// stopping from inside callbacks.
#include <functional>
#include "support/harness.h"
#include "engine/core/action.h"
#include "engine/core/node.h"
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

// An action started by another's step (a call in a sequence) runs from the
// next frame, as one started by input between frames or by a timer does.
TEST_F(Actions, ActionsStartedInAFrameRunFromTheNextWhoeverStartsThem) {
    Node* other = Node::create();
    scene->addChild(other);
    std::vector<int> moved;   // frame numbers at which `other` had moved
    auto move = [&] { other->setPosition(0, 0); other->runAction(act::moveBy(3 / 60.0f, {3, 0})); };
    auto watch = [&](int frames) {
        moved.clear();
        for (int i = 0; i < frames; ++i) {
            step(1 / 60.0f);
            if (other->getPositionX() > 0) moved.push_back(frame());
        }
    };
    node->runAction(act::sequence({act::delay(0.1f), act::call(move)}));   // the call runs in frame 6
    watch(9);
    EXPECT_EQ(moved, (std::vector<int>{7, 8, 9}));
    node->scheduleOnce([&](float) { move(); }, "start", 0);   // a timer in frame 10
    watch(4);
    EXPECT_EQ(moved, (std::vector<int>{11, 12, 13}));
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

namespace {

TEST_F(Actions, CallbacksMayStopRemoveOrReplaceWhatIsRunningThem) {
    struct Case { const char* what; std::function<void(Node*)> act; };
    const Case cases[] = {
        {"stop all own actions", [](Node* n) { n->stopAllActions(); }},
        {"remove own node", [](Node* n) { n->removeFromParent(); }},
        {"replace the scene", [](Node*) { Director::instance().replaceScene(Scene::create()); }},
        {"reset everything", [](Node*) { Director::instance().getActionManager().removeAllActions(); }},
    };
    for (const Case& c : cases) {
        Scene* s = Scene::create();
        Director::instance().replaceScene(s);
        Node* n = Node::create();
        s->addChild(n);
        WeakRef<Node> weak(n);
        int after = 0;
        // The callback sits inside an eased sequence inside a repeat: every level must notice.
        n->runAction(act::repeatForever(act::ease(Ease::CubicInOut, act::sequence({act::delay(0.1f),
            act::call([&c, n] { c.act(n); }), act::call([&] { ++after; }), act::moveBy(0.1f, {5, 0})}))));
        n->runAction(act::sequence({act::delay(0.2f), act::call([&] { ++after; })}));
        step(0.5f);
        EXPECT_EQ(after, 0) << c.what;
        EXPECT_TRUE(weak.expired() || n->getNumberOfRunningActions() == 0) << c.what;
    }
}

// A long run list is walked with each entry's memory fetched a few entries
// ahead; what is stepped must not change: every action once a frame, holes cut
// by a callback just ahead of the walk skipped, what it starts stepped later.
TEST_F(Actions, ALongRunListStepsEachActionOnceAFrameWhateverACallbackStopsOrStarts) {
    constexpr int kNodes = 3000;
    std::vector<Node*> nodes;
    // Parts made long before their sequences: those trees lie far apart in memory.
    std::vector<IntervalAction*> early;
    for (int i = 0; i < kNodes; ++i) early.push_back(act::delay(0.25f));
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        n->setPosition(0, float(i));
        scene->addChild(n);
        nodes.push_back(n);
        if (i % 2) n->runAction(act::repeatForever(act::sequence({act::moveBy(0.5f, {10, 0}), act::moveBy(0.5f, {-10, 0})})));
        else n->runAction(act::sequence({early[size_t(i)], act::moveBy(0.5f, {30, 0})}));
        if (i % 100 == 0)
            n->runAction(act::sequence({act::delay(0.5f), act::call([&nodes, i] {
                for (int k = 1; k <= 3; ++k) nodes[size_t(i + k)]->stopAllActions();
                nodes[size_t(i + 4)]->runAction(act::moveBy(0.5f, {0, 100}));
            })}));
    }
    step(1.5f);
    // The stopped ones come after the callback's node in the list: stepped 29 frames, not 30.
    const float t = 29 / 60.0f;
    for (int i = 0; i < kNodes; ++i) {
        const bool stopped = i % 100 >= 1 && i % 100 <= 3;
        const float x = stopped ? (i % 2 ? 10 * t / 0.5f : 30 * (t - 0.25f) / 0.5f) : (i % 2 ? 10 : 30);
        const float y = float(i) + (i % 100 == 4 ? 100 : 0);
        const size_t running = !stopped && i % 2 ? 1 : 0;
        ASSERT_NEAR(nodes[size_t(i)]->getPositionX(), x, 1e-3f) << i;
        ASSERT_NEAR(nodes[size_t(i)]->getPositionY(), y, 1e-2f) << i;
        ASSERT_EQ(nodes[size_t(i)]->getNumberOfRunningActions(), running) << i;
    }
}

TEST_F(Actions, RemoveSelfDetachesAndFreesTheNode) {
    Node* n = Node::create();
    scene->addChild(n);
    WeakRef<Node> weak(n);
    n->runAction(act::sequence({act::delay(0.1f), act::removeSelf(), act::moveBy(1, {1, 1})}));
    step(0.1f);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(Actions, StopByTagAndPauseByTarget) {
    Action* a = node->runAction(act::moveBy(1, {60, 0}));
    a->setTag(7);
    node->runAction(act::moveBy(1, {0, 60}));
    step(0.5f);
    node->pause();
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 130, 1e-3f);
    node->resume();
    step(0.25f);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_NEAR(node->getPositionX(), 145, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 160, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int e = int(Ease::Linear); e <= int(Ease::BackInOut); ++e) {
        EXPECT_EQ(easeValue(Ease(e), 0), 0) << e;
        EXPECT_EQ(easeValue(Ease(e), 1), 1) << e;
        EXPECT_NEAR(easeValue(Ease(e), 0.999f), 1, 0.05f) << e;
    }
    // Spot values of the shapes the game uses.
    EXPECT_NEAR(easeValue(Ease::SineInOut, 0.25f), (1 - std::cos(3.14159265f / 4)) / 2, 1e-6f);
    EXPECT_NEAR(easeValue(Ease::CubicInOut, 0.25f), 4 * 0.25f * 0.25f * 0.25f, 1e-6f);
    EXPECT_NEAR(easeValue(Ease::BounceOut, 1 / 2.75f), 1, 1e-5f);
    EXPECT_NEAR(easeValue(Ease::ExponentialInOut, 0.5f), 0.5f, 1e-6f);
    // Elastic overshoots, and its period sets where: with period 0.3 the first swing past 1 tops out early.
    float peak = 0;
    for (float t = 0; t < 1; t += 0.01f) peak = std::max(peak, easeValue(Ease::ElasticOut, t, 0.3f));
    EXPECT_GT(peak, 1.2f);
    EXPECT_NEAR(easeValue(Ease::ElasticOut, 0.1f, 0.3f), 1.25f, 1e-5f);
    EXPECT_NEAR(easeValue(Ease::ElasticOut, 0.1f, 0.6f), 0.75f, 1e-5f);
}

// The curves inside (0, 1), against the textbook formulas written out here:
// a curve shaped wrongly in the middle keeps its ends right.
TEST_F(Actions, EveryEaseHasItsShapeInside) {
    const double pi = 3.14159265358979323846;
    auto bounceOut = [](double t) {
        const double n = 7.5625, d = 2.75;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
        if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
        t -= 2.625 / d;
        return n * t * t + 0.984375;
    };
    const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, p = 0.3, s4 = p / 4;
    struct Curve { Ease e; std::function<double(double)> f; };
    const Curve curves[] = {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::QuadIn, [](double t) { return t * t; }},
        {Ease::QuadOut, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::QuadInOut, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(2 - 2 * t, 2) / 2; }},
        {Ease::CubicIn, [](double t) { return t * t * t; }},
        {Ease::CubicOut, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::CubicInOut, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }},
        {Ease::SineIn, [&](double t) { return 1 - std::cos(t * pi / 2); }},
        {Ease::SineOut, [&](double t) { return std::sin(t * pi / 2); }},
        {Ease::SineInOut, [&](double t) { return (1 - std::cos(pi * t)) / 2; }},
        {Ease::ExponentialIn, [](double t) { return std::pow(2, 10 * (t - 1)); }},
        {Ease::ExponentialOut, [](double t) { return 1 - std::pow(2, -10 * t); }},
        {Ease::ExponentialInOut, [](double t) { return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, 10 - 20 * t)) / 2; }},
        {Ease::CircleIn, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::CircleOut, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::CircleInOut, [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(2 - 2 * t, 2)) + 1) / 2; }},
        {Ease::BackIn, [&](double t) { return c3 * t * t * t - c1 * t * t; }},
        {Ease::BackOut, [&](double t) { return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2); }},
        {Ease::BackInOut, [&](double t) {
             return t < 0.5 ? std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2) / 2
                            : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (2 * t - 2) + c2) + 2) / 2; }},
        {Ease::BounceOut, bounceOut},
        {Ease::BounceIn, [&](double t) { return 1 - bounceOut(1 - t); }},
        {Ease::BounceInOut, [&](double t) { return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2; }},
        {Ease::ElasticOut, [&](double t) { return std::pow(2, -10 * t) * std::sin((t - s4) * 2 * pi / p) + 1; }},
        {Ease::ElasticIn, [&](double t) { t -= 1; return -std::pow(2, 10 * t) * std::sin((t - s4) * 2 * pi / p); }},
    };
    for (const Curve& c : curves)
        for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9})
            EXPECT_NEAR(easeValue(c.e, float(t)), c.f(t), 1e-5) << "ease " << int(c.e) << " at " << t;
    // In-out elastic: the in curve on the first half and the out curve on the
    // second, each over half the time, meeting at one half.
    EXPECT_NEAR(easeValue(Ease::ElasticInOut, 0.5f), 0.5f, 1e-5f);
    for (double t : {0.1, 0.25, 0.4}) {
        EXPECT_NEAR(easeValue(Ease::ElasticInOut, float(t)) + easeValue(Ease::ElasticInOut, float(1 - t)), 1, 1e-5) << t;
        EXPECT_LT(std::fabs(easeValue(Ease::ElasticInOut, float(t))), 0.5f) << t;
    }
}

TEST_F(Actions, EaseWrapsAFiniteRepeatAsOneCurve) {
    // Two 0.5 s moves of 10 under one cubic in-out: at the midpoint exactly the first is done.
    node->runAction(act::ease(Ease::CubicInOut, act::repeat(act::moveBy(0.5f, {10, 0}), 2)));
    step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 100 + 20 * easeValue(Ease::CubicInOut, 0.25f), 1e-3f);
    step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 110, 1e-3f);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 120, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, PropertyTweensReachTheirEnds) {
    node->setRotation(350);
    node->runAction(act::spawn({act::rotateTo(0.5f, 10), act::fadeTo(0.5f, 55), act::tintTo(0.5f, 0, 128, 255),
                                act::skewBy(0.5f, 10, -10), act::scaleBy(0.5f, 2, 3), act::rotateYBy(1, 180),
                                act::jumpBy(0.5f, {40, 0}, 30, 2)}));
    step(0.15f);   // mid-hop of the first jump: above the line
    EXPECT_GT(node->getPositionY(), 120);
    EXPECT_NEAR(node->getRotation(), -4, 1e-3f);   // 350 -> 10 turns the short way: 20 degrees through 0
    step(0.35f);
    EXPECT_NEAR(node->getRotation(), 10, 1e-3f);
    EXPECT_EQ(node->getOpacity(), 55);
    EXPECT_EQ(node->getColor(), (Color3B{0, 128, 255}));
    EXPECT_NEAR(node->getSkewX(), 10, 1e-3f);
    EXPECT_NEAR(node->getScaleY(), 3, 1e-3f);
    EXPECT_NEAR(node->getPositionX(), 140, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-3f);
    step(0.5f);
    EXPECT_NEAR(node->getRotationY(), 180, 1e-3f);
}

} // namespace

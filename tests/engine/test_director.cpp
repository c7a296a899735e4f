// The director: scene changes with and without a fade, on the virtual clock;
// the frame loop's pause and end; the view's mapping of window pixels.
#include "support/harness.h"
#include "engine/core/action.h"
#include "engine/core/node.h"
#include <string>
#include <vector>

using namespace engine;

namespace {

// A layer that reports its lifecycle with the virtual time.
struct Marker : Layer {
    std::vector<std::string>* log = nullptr;
    std::string id;
    // Three decimals make six frames of 1/60 s read as "@0.100". The log pointer is used unchecked
    // here and in the destructor, so it must be set before the first lifecycle call and must
    // outlive the layer.
    void note(const char* what) {
        char t[32];
        std::snprintf(t, sizeof t, "@%.3f", Director::instance().getTotalTime());
        log->push_back(id + ":" + what + t);
    }
    void onEnter() override { Layer::onEnter(); note("enter"); }
    void onEnterTransitionDidFinish() override { Layer::onEnterTransitionDidFinish(); note("entered"); }
    void onExitTransitionDidStart() override { Layer::onExitTransitionDidStart(); note("leaving"); }
    void onExit() override { Layer::onExit(); note("exit"); }
    ~Marker() override { log->push_back(id + ":gone"); }
};

struct Scenes : EngineTest {
    std::vector<std::string> log;
    Scene* make(const std::string& id) {
        Scene* s = Scene::create();
        Marker* m = makeAuto<Marker>();
        m->init();
        m->log = &log;
        m->id = id;
        s->addChild(m);
        return s;
    }
    std::vector<std::string> sceneTraces() const {
        std::vector<std::string> out;
        for (const auto& l : Trace::instance().lines())
            if (l.find("\"ev\":\"scene\"") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(Scenes, ReplaceWithoutTransitionSwapsAtOnce) {
    Director& d = Director::instance();
    d.runWithScene(make("a"));
    frames(6);
    d.replaceScene(make("b"));
    // Without a fade the old scene is finished completely, down to its destructor, before the new
    // one enters. Six frames put the whole change at 0.1 s.
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter@0.000", "a:entered@0.000", "a:leaving@0.100", "a:exit@0.100",
                                             "a:gone", "b:enter@0.100", "b:entered@0.100"}));
    EXPECT_FALSE(d.isInTransition());
    // A negative value means that no fade is running; 0 is a real value, the first instant of a
    // fade.
    EXPECT_LT(d.fadeBlackAlpha(), 0);
}

TEST_F(Scenes, FadeEntersAtOnceFinishesAtItsEndAndGoesThroughBlack) {
    Director& d = Director::instance();
    d.runWithScene(make("a"));
    frames(6);
    Scene* a = d.getRunningScene();
    Scene* b = make("b");
    d.replaceSceneWithFade(b, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:enter@0.000", "a:entered@0.000", "a:leaving@0.100", "b:enter@0.100"}));
    EXPECT_TRUE(d.isInTransition());
    EXPECT_EQ(d.getRunningScene(), b);
    EXPECT_EQ(d.getOutgoingScene(), a);
    EXPECT_FLOAT_EQ(d.fadeBlackAlpha(), 0);

    // Black rises over the old scene, then falls over the new one.
    struct Sample { int frames; float black; Scene* shown; };
    // The fade lasts 30 frames, and black is 1 - |2p - 1| at progress p. After 6 frames p = 0.2
    // gives 0.4; after 15, p = 0.5 gives full black and the new scene is already the one drawn;
    // after 21, p = 0.7 gives 0.6.
    for (Sample s : {Sample{6, 0.4f, a}, Sample{9, 1.0f, b}, Sample{6, 0.6f, b}}) {
        frames(s.frames);
        EXPECT_NEAR(d.fadeBlackAlpha(), s.black, 1e-4f) << s.frames;
        EXPECT_EQ(d.sceneToDraw(), s.shown) << s.frames;
    }
    log.clear();
    frames(8);   // 29 frames after the start
    EXPECT_TRUE(log.empty());
    frames(1);   // 0.5 s after the start
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit@0.600", "b:entered@0.600", "a:gone"}));
    EXPECT_FALSE(d.isInTransition());
    EXPECT_LT(d.fadeBlackAlpha(), 0);
    ASSERT_EQ(sceneTraces().size(), 2u);
    // The scene line carries the time at which the fade began, not its end at 0.600.
    EXPECT_NE(sceneTraces()[1].find("\"t\":0.100"), std::string::npos);
    EXPECT_NE(sceneTraces()[1].find("\"name\":\"Marker\""), std::string::npos);
}

TEST_F(Scenes, BothScenesRunDuringTheFadeAndAFadeStartedInAFrameLastsItsFullLength) {
    Director& d = Director::instance();
    d.runWithScene(make("a"));
    Scene* a = d.getRunningScene();
    Node* mover = Node::create();
    a->addChild(mover);
    // 60 points in one second is one point per frame, so x counts the frames in which the old
    // scene was updated.
    mover->runAction(act::moveBy(1, {60, 0}));
    // The switch comes from an action callback in frame 3 (t = 0.05).
    a->runAction(act::sequence({act::delay(0.05f), act::call([&] { d.replaceSceneWithFade(make("b"), 0.2f); })}));
    frames(3);
    EXPECT_TRUE(d.isInTransition());
    // The fade of 0.2 s is 12 frames. Frame 3 starts it without counting toward it, so after
    // frames 4 to 14 it is 11 frames old and still running. The position has to be read before
    // frame 15, which ends the fade and lets go of the old scene.
    frames(11);
    EXPECT_NEAR(mover->getPositionX(), 14 * 1.0f, 1e-3f);   // the old scene kept moving
    EXPECT_TRUE(d.isInTransition());
    frames(1);   // 12 frames of fade after frame 3
    EXPECT_FALSE(d.isInTransition());
}

TEST_F(Scenes, ANewChangeDuringAFadeFinishesTheFirstOne) {
    Director& d = Director::instance();
    d.runWithScene(make("a"));
    d.replaceSceneWithFade(make("b"), 0.5f);
    frames(3);
    log.clear();
    // The unfinished change is completed on the spot, so b gets its entered call before its
    // leaving call although 3 of 30 frames have passed. The new fade then runs its full length,
    // from 0.050 to 0.550.
    d.replaceSceneWithFade(make("c"), 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit@0.050", "b:entered@0.050", "a:gone", "b:leaving@0.050",
                                             "c:enter@0.050"}));
    log.clear();
    step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"b:exit@0.550", "c:entered@0.550", "b:gone"}));
}

TEST_F(Scenes, TraceNamesTheSceneByItsFirstLayerOrItself) {
    Director& d = Director::instance();
    d.runWithScene(Scene::create());
    Scene* s = Scene::create();
    // At z -1 the plain node sorts before the layer, so the expected name shows that the first
    // Layer counts, not the first child.
    s->addChild(Node::create(), -1);
    s->addChild(Layer::create());
    d.replaceScene(s);
    auto traces = sceneTraces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find("\"name\":\"Scene\""), std::string::npos);
    EXPECT_NE(traces[1].find("\"name\":\"Layer\""), std::string::npos);
}

struct Loop : EngineTest {};

TEST_F(Loop, PausedLoopStandsStillAndEndRunsHooksOnce) {
    Director& d = Director::instance();
    Scene* s = Scene::create();
    d.runWithScene(s);
    int calls = 0;
    s->schedule([&](float) { ++calls; }, "t");
    frames(2);
    d.pauseAnimation();
    // While paused, these ten frames advance neither the timer, the frame count nor the virtual
    // time, so the total checked later is 3 steps and not 13.
    frames(10);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(d.getFrameCount(), 2u);
    d.resumeAnimation();
    frames(1);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(d.getTotalTime(), 3 * kFrameStep, 1e-6);

    int hooks = 0;
    d.addEndHook([&] { ++hooks; });
    d.end(3);
    // The first call settles the exit status; this one changes neither the status nor the number
    // of hook runs.
    d.end(4);
    frames(2);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(d.hasEnded());
    EXPECT_EQ(d.exitStatus(), 3);
    EXPECT_EQ(calls, 3);
    EXPECT_NE(Trace::instance().lines().back().find("\"ev\":\"exit\",\"status\":3"), std::string::npos)
        << Trace::instance().lines().back();
}

TEST_F(Loop, TimersHonourDelayIntervalAndRepeat) {
    Director& d = Director::instance();
    Scene* s = Scene::create();
    d.runWithScene(s);
    std::vector<uint64_t> at;
    // After the key come interval, repeat count and first delay. The repeat count leaves out the
    // first run, so 2 gives three runs, at frames 30, 45 and 60.
    s->schedule([&](float) { at.push_back(d.getFrameCount()); }, "r", 0.25f, 2, 0.5f);
    // Adding 1000 marks the entry as this timer's: 1.2 s is frame 72, hence 1072.
    s->scheduleOnce([&](float) { at.push_back(1000 + d.getFrameCount()); s->unschedule("r"); }, "once", 1.2f);
    step(2);
    // First run at 0.5 s, then two more every 0.25 s; the once-timer at 1.2 s.
    EXPECT_EQ(at, (std::vector<uint64_t>{30, 45, 60, 1072}));
    EXPECT_FALSE(s->isScheduled("r"));
    EXPECT_FALSE(s->isScheduled("once"));
}

TEST(View, ExactFitStretchesTheDesignAreaOverTheWindow) {
    RefPtr<View> v = View::create("v", {1920, 1080});
    // ExactFit scales each axis on its own, here by 1920 / 960 = 2 and 1080 / 640 = 1.6875, so the
    // whole design area stays visible but its proportions change.
    v->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    EXPECT_FLOAT_EQ(v->getScaleX(), 2);
    EXPECT_FLOAT_EQ(v->getScaleY(), 1080.0f / 640);
    EXPECT_EQ(v->getVisibleSize(), Size(960, 640));
    EXPECT_EQ(v->getVisibleOrigin(), Vec2(0, 0));
    Vec2 top_left = v->viewToEngine({0, 0});
    Vec2 bottom_right = v->viewToEngine({1920, 1080});
    EXPECT_EQ(top_left, Vec2(0, 640));
    EXPECT_EQ(bottom_right, Vec2(960, 0));
    // Window y runs down and engine y runs up: x is 960 / 2 = 480, y is 640 - 270 / 1.6875 = 640 -
    // 160 = 480.
    Vec2 mid = v->viewToEngine({960, 270});
    EXPECT_FLOAT_EQ(mid.x, 480);
    EXPECT_FLOAT_EQ(mid.y, 480);
    EXPECT_EQ(v->engineToView(mid), Vec2(960, 270));
    AutoreleasePool::instance().drain();   // no frame runs here to drop the factory's reference
}

} // namespace

// Short lines are formatted once on the stack, long ones again at full length:
// both must come out whole, trailing newline dropped, in the trace.
TEST_F(Loop, LogLinesArriveWholeShortOrLong) {
    const std::string longText(700, 'x');
    engine::log("eye %d,%.2f\n", 7, 1.5);
    // The number behind the long string shows that the second formatting starts again from the
    // first argument instead of going on with a used-up list.
    engine::log("%s|%d", longText.c_str(), 42);
    std::vector<std::string> logs;
    for (const std::string& l : engine::Trace::instance().lines())
        if (l.find("\"ev\":\"log\"") != std::string::npos) logs.push_back(l);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("\"line\":\"eye 7,1.50\"}"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("\"line\":\"" + longText + "|42\"}"), std::string::npos);
}

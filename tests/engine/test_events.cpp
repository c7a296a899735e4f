// Touch and key dispatch: order, claiming, swallowing, pausing with the node,
// changes made by callbacks during dispatch, and nothing during a fade.
#include "support/harness.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include <string>
#include <vector>

using namespace engine;

namespace {

// Each test starts with an empty scene already running, so a node added to it is on stage at once
// and its listeners are live. Callbacks write to heard, which turns the order of delivery into a
// list that can be compared.
struct Events : EngineTest {
    Scene* scene = nullptr;
    std::vector<std::string> heard;
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    static EventDispatcher& dispatcher() { return Director::instance().getEventDispatcher(); }
    // A listener that logs "<id>:<phase>" and claims (and swallows) as told.
    TouchListener* listener(const std::string& id, bool claims, bool swallows = false) {
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallows);
        // The return value is the claim: a listener that returns false gets no later phase of that
        // touch. The id is captured by value because the parameter may refer to a temporary that
        // is gone when the callback runs.
        l->onTouchBegan = [this, id, claims](Touch*, Event*) { heard.push_back(id + ":began"); return claims; };
        l->onTouchMoved = [this, id](Touch*, Event*) { heard.push_back(id + ":moved"); };
        l->onTouchEnded = [this, id](Touch*, Event*) { heard.push_back(id + ":ended"); };
        l->onTouchCancelled = [this, id](Touch*, Event*) { heard.push_back(id + ":cancelled"); };
        return l;
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    void tap() {
        dispatcher().touchBegan(1, {100, 100});
        dispatcher().touchMoved(1, {110, 100});
        dispatcher().touchEnded(1, {110, 100});
    }
};

TEST_F(Events, FrontMostFirstBetweenFixedPrioritiesAndClaimsGetTheRest) {
    Node* back = child(scene, 0);
    Node* front = child(scene, 1);
    Node* inFront = child(back, 5);      // drawn after back, before front's subtree
    Node* global = child(back, -1);
    global->setGlobalZOrder(10);         // drawn over everything
    dispatcher().addEventListenerWithFixedPriority(listener("late", true), 5);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("back", false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("front", true), front);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("inFront", false), inFront);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("global", false), global);
    dispatcher().addEventListenerWithFixedPriority(listener("early", false), -3);
    dispatcher().addEventListenerWithFixedPriority(listener("earliest", true), -9);
    // Negative fixed priorities come first, lowest leading (-9, -3), then the scene-graph
    // listeners from front to back, then the positive one (5). Among the nodes, global z 10 beats
    // the rest, while inFront's z of 5 counts just among back's children, so it stays behind
    // front. Registration was in a different order, so it cannot explain the result.
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"earliest:began", "early:began", "global:began", "front:began",
                                               "inFront:began", "back:began", "late:began", "earliest:moved",
                                               "front:moved", "late:moved", "earliest:ended", "front:ended",
                                               "late:ended"}));
}

TEST_F(Events, ASwallowingClaimStopsTheTouchButADeclineDoesNot) {
    Node* a = child(scene, 2);
    Node* b = child(scene, 1);
    Node* c = child(scene, 0);
    // This one asks to swallow but declines, and swallowing takes effect with a claim, so b still
    // hears the touch. b claims and swallows, so c hears nothing.
    auto* declines = listener("a", false, true);
    dispatcher().addEventListenerWithSceneGraphPriority(declines, a);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("b", true, true), b);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("c", true), c);
    dispatcher().touchBegan(1, {1, 1});
    dispatcher().touchCancelled(1, {1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"a:began", "b:began", "b:cancelled"}));
    // Two fingers are tracked apart.
    heard.clear();
    dispatcher().touchBegan(1, {1, 1});
    declines->setEnabled(false);
    // With a disabled, finger 2 reaches b alone. Ending finger 1 then gives b a single ended line,
    // and finger 2 stays down.
    dispatcher().touchBegan(2, {2, 2});
    dispatcher().touchEnded(1, {1, 1});
    dispatcher().touchEnded(3, {3, 3});   // never began: nobody hears it
    EXPECT_EQ(heard, (std::vector<std::string>{"a:began", "b:began", "b:began", "b:ended"}));
}

TEST_F(Events, TouchLocationsArriveInDesignPointsFromWindowPixels) {
    Director::instance().getView()->setFrameSize({1920, 1280});
    std::vector<Vec2> seen;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) { seen.push_back(t->getLocation()); return true; };
    l->onTouchMoved = [&](Touch* t, Event*) { seen.push_back(t->getPreviousLocation()); seen.push_back(t->getStartLocation()); };
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    // The window is twice the design size of 960 x 640 and its y runs down: x is 200 / 2 = 100, y
    // is 640 - 1280 / 2 = 0.
    dispatcher().touchBegan(1, {200, 1280});
    // After a single move the previous and the start location are the same point; the new
    // location, (200, 640), is not recorded.
    dispatcher().touchMoved(1, {400, 0});
    EXPECT_EQ(seen, (std::vector<Vec2>{{100, 0}, {100, 0}, {100, 0}}));
}

TEST_F(Events, ListenersFollowTheirNodeOffStageAndOutOfTheTree) {
    Node* n = Node::create();
    dispatcher().addEventListenerWithSceneGraphPriority(listener("n", false), n);
    tap();
    EXPECT_TRUE(heard.empty());   // not running yet
    scene->addChild(n);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began"}));
    // The extra reference keeps the node alive while no parent holds it.
    n->retain();
    // Without cleanup the listener stays registered but silent: the next tap adds no line, and
    // adding the node back makes it heard again without a new registration. The later
    // removeFromParent drops it from the dispatcher.
    n->removeFromParentAndCleanup(false);
    tap();
    scene->addChild(n);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"n:began", "n:began"}));
    n->release();
    n->removeFromParent();
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(Events, CallbacksMayRemoveListenersTheirNodesOrEverythingMidDispatch) {
    Node* a = child(scene, 3);
    Node* b = child(scene, 2);
    Node* c = child(scene, 1);
    auto* la = listener("a", true);
    // b's listener is next in line when its node goes, so the dispatcher has to skip it and carry
    // on to c within the same touch.
    la->onTouchBegan = [&](Touch*, Event*) { heard.push_back("a:began"); b->removeFromParent(); return true; };
    // This removes the listener whose callback is running, along with c's. c had claimed the touch
    // but gets no ended line.
    la->onTouchEnded = [&](Touch*, Event*) { heard.push_back("a:ended"); dispatcher().removeAllEventListeners(); };
    dispatcher().addEventListenerWithSceneGraphPriority(la, a);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("b", true), b);
    dispatcher().addEventListenerWithSceneGraphPriority(listener("c", true), c);
    dispatcher().touchBegan(1, {0, 0});
    dispatcher().touchEnded(1, {0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"a:began", "c:began", "a:ended"}));
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
    // A listener added after the purge works.
    heard.clear();
    dispatcher().addEventListenerWithSceneGraphPriority(listener("again", false), c);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"again:began"}));
}

TEST_F(Events, NothingIsHeardDuringAFadeAndRemovingAllThenLeavesTheNewSceneSilent) {
    dispatcher().addEventListenerWithSceneGraphPriority(listener("old", true), scene);
    Scene* next = Scene::create();
    dispatcher().addEventListenerWithSceneGraphPriority(listener("new", true), next);
    dispatcher().touchBegan(1, {5, 5});   // held across the switch
    Director::instance().replaceSceneWithFade(next, 0.5f);
    tap();
    dispatcher().keyPressed(KeyCode::Back);
    // old claimed this touch before the switch, yet during the fade it hears neither an end nor a
    // cancel.
    dispatcher().touchEnded(1, {5, 5});
    EXPECT_EQ(heard, (std::vector<std::string>{"old:began"}));
    step(0.25f);
    // The purge also takes the incoming scene's listener, so that scene stays silent after the
    // fade until a new one is added.
    dispatcher().removeAllEventListeners();   // e.g. a button pressed just before, acting late
    step(0.25f);
    EXPECT_FALSE(Director::instance().isInTransition());
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"old:began"}));
    dispatcher().addEventListenerWithSceneGraphPriority(listener("fresh", false), next);
    tap();
    EXPECT_EQ(heard.back(), "fresh:began");
}

TEST_F(Events, KeysReachEveryLiveKeyListenerInOrder) {
    std::vector<std::string> keys;
    auto key = [&](const std::string& id) {
        auto* l = KeyListener::create();
        l->onKeyPressed = [&keys, id](KeyCode k, Event*) { keys.push_back(id + " down " + std::to_string(int(k))); };
        l->onKeyReleased = [&keys, id](KeyCode k, Event*) { keys.push_back(id + " up " + std::to_string(int(k))); };
        return l;
    };
    Node* hidden = Node::create();   // never on stage: its listener stays paused
    dispatcher().addEventListenerWithSceneGraphPriority(key("scene"), scene);
    dispatcher().addEventListenerWithSceneGraphPriority(key("off"), hidden);
    dispatcher().addEventListenerWithFixedPriority(key("first"), -1);
    auto* off = key("disabled");
    off->setEnabled(false);
    dispatcher().addEventListenerWithFixedPriority(off, 2);
    // Keys have no claim: the callbacks return nothing, and a key goes to both live listeners, the
    // negative fixed priority before the scene. A release needs no matching press, as Backspace
    // shows.
    dispatcher().keyPressed(KeyCode::Escape);
    dispatcher().keyReleased(KeyCode::Backspace);
    // The numbers are the enum values of the codes: Escape is 6, Backspace 7.
    EXPECT_EQ(keys, (std::vector<std::string>{"first down 6", "scene down 6", "first up 7", "scene up 7"}));
}

} // namespace

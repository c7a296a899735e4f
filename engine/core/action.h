// Actions: timed changes run on a node by the director's action manager.
// Build them with the factories below (all autoreleased), e.g.
//   node->runAction(act::sequence({act::delay(0.25f), act::call([]{...}), act::moveBy(0.5f, {10, 0})}));
// Timing is frame-exact: time left over when a step ends carries into the next
// step, so a 0.25 s wait and a 0.5 s move end together at 0.75 s whatever the tick.
// Relative actions (moveBy, scaleBy, rotateBy, skewBy, jumpBy) apply deltas, so
// two of them on one node add up.
#pragma once
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include <functional>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // Driven by the action manager (and by composite actions).
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt; returns the part of dt not used because the action
    // ended inside it (0 while it is still running; a hair below 0 when the
    // end fell within kTimeEpsilon, so the next step owes that much).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    // Brings the target to where this action leaves it at its end (an endless
    // one: at the end of its current round) without the calls it would make.
    // Own-clock actions (timelines) stay where they are.
    virtual void settle() {}
    // A fresh, unstarted copy (autoreleased; composites clone their parts).
    virtual Action* clone() const = 0;
    // Length in seconds; negative for endless actions.
    virtual float getDuration() const = 0;

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;

private:
    friend class ActionManager;
    int runIndex_ = -1;       // slot in the manager's run list, -1 when not running
};

// Rounding slack for "has this step's time come": far below one frame, so a
// wait of 0.3 s ends on frame 18 at 60 fps even when 18 float steps sum to 0.29999.
constexpr float kTimeEpsilon = 1e-5f;

// True while actions are being settled: call steps and removeSelf do nothing.
bool actionsSettling();

// An action of fixed duration whose effect is a function of progress t in [0, 1].
class IntervalAction : public Action {
public:
    explicit IntervalAction(float duration) : duration_(duration > 0 ? duration : 0) {}
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && started_; }
    float getDuration() const override { return duration_; }
    // Progress t = elapsed / duration, 1 exactly at the end. Composites and
    // eases call it directly, also with t outside [0, 1] (elastic overshoot)
    // and going backwards (bounce).
    virtual void update(float t) = 0;
    void settle() override;
protected:
    float duration_;
    float elapsed_ = 0;
    bool started_ = false;
};

// An action that happens at once (call, show, hide, remove self).
class InstantAction : public IntervalAction {
public:
    InstantAction() : IntervalAction(0) {}
};

enum class Ease {
    Linear,
    BounceIn, BounceOut, BounceInOut,
    ElasticIn, ElasticOut, ElasticInOut,     // use the period argument
    ExponentialIn, ExponentialOut, ExponentialInOut,
    CubicIn, CubicOut, CubicInOut,
    CircleIn, CircleOut, CircleInOut,
    SineIn, SineOut, SineInOut,
    QuadIn, QuadOut, QuadInOut,
    BackIn, BackOut, BackInOut,
};
// The easing curve itself: maps progress t in [0,1] to eased progress.
float easeValue(Ease e, float t, float period = 0.3f);

namespace act {
IntervalAction* moveTo(float d, Vec2 p);
IntervalAction* moveBy(float d, Vec2 delta);
IntervalAction* scaleTo(float d, float s);
IntervalAction* scaleTo(float d, float sx, float sy);
IntervalAction* scaleBy(float d, float s);
IntervalAction* scaleBy(float d, float sx, float sy);
IntervalAction* rotateTo(float d, float degrees);
IntervalAction* rotateBy(float d, float degrees);
IntervalAction* rotateYTo(float d, float degrees);   // spin about the vertical axis
IntervalAction* rotateYBy(float d, float degrees);
IntervalAction* skewTo(float d, float sx, float sy);
IntervalAction* skewBy(float d, float sx, float sy);
IntervalAction* fadeIn(float d);
IntervalAction* fadeOut(float d);
IntervalAction* fadeTo(float d, uint8_t opacity);
IntervalAction* tintTo(float d, uint8_t r, uint8_t g, uint8_t b);
IntervalAction* jumpTo(float d, Vec2 p, float height, int jumps);
IntervalAction* jumpBy(float d, Vec2 delta, float height, int jumps);
IntervalAction* delay(float d);
IntervalAction* call(std::function<void()> fn);
IntervalAction* show();
IntervalAction* hide();
IntervalAction* removeSelf();          // removes the target from its parent, with cleanup
IntervalAction* sequence(std::initializer_list<IntervalAction*> steps);
IntervalAction* sequence(const std::vector<IntervalAction*>& steps);
IntervalAction* spawn(std::initializer_list<IntervalAction*> parts);
IntervalAction* spawn(const std::vector<IntervalAction*>& parts);
IntervalAction* repeat(IntervalAction* a, int times);
Action* repeatForever(IntervalAction* a);
// Eases the whole inner action (a sequence or a finite repeat included).
IntervalAction* ease(Ease e, IntervalAction* a, float period = 0.3f);
// A call step that runs fn(owner) only while `owner` lives: the step may be
// run on another node, or outlast its owner's scene.
template <class T, class F>
IntervalAction* callWhileAlive(T* owner, F fn) {
    return call([ref = WeakRef<T>(owner), fn = std::move(fn)] {
        if (T* t = ref.lock()) std::invoke(fn, t);
    });
}
} // namespace act

// Runs actions per target. The director steps it once per frame.
// Running actions sit in one contiguous list stepped in order; on a long list
// each entry's action lines and its target's transform are fetched a few entries
// before its turn, so the walk does not wait on memory. Any action may
// be stopped from a callback, its own included: stopped actions (and targets
// they kept alive) are released through the autorelease pool, after the frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    // The director calls this when a frame starts: actions added from here
    // until update() wait for the next frame, so they run for whole frames
    // from the moment they were added whatever phase added them.
    void beginFrame();
    void addAction(Action* a, Node* target, bool paused);
    void removeAction(Action* a);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    // Settles each of the target's actions in the order they were added, then removes them.
    void settleAllActionsFromTarget(Node* target);
    void settleActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAllActions();
private:
    struct Impl;
    Impl* impl_;
};

} // namespace engine

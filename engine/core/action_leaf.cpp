// Leaf actions: property tweens, jumps, waits and instant actions.
#include "engine/core/action.h"
#include "engine/core/action_pool.h"
#include "engine/core/node.h"
#include <cmath>
#include <type_traits>

namespace engine {
namespace {

struct Rgb {
    float r, g, b;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// Property accessors the tweens share. aim() lets a property adjust the start
// of an absolute tween (rotations take the short way round).
struct Position {
    using V = Vec2;
    static V get(Node* n) { return n->getPosition(); }
    static void set(Node* n, V v) { n->setPosition(v); }
};
struct Scale {
    using V = Vec2;
    static V get(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
    static void set(Node* n, V v) { n->setScale(v.x, v.y); }
};
struct Skew {
    using V = Vec2;
    static V get(Node* n) { return {n->getSkewX(), n->getSkewY()}; }
    static void set(Node* n, V v) { n->setSkewX(v.x); n->setSkewY(v.y); }
};
struct Rotation {
    using V = float;
    static V get(Node* n) { return n->getRotation(); }
    static void set(Node* n, V v) { n->setRotation(v); }
};
struct RotationY {
    using V = float;
    static V get(Node* n) { return n->getRotationY(); }
    static void set(Node* n, V v) { n->setRotationY(v); }
};
struct Opacity {
    using V = float;
    static V get(Node* n) { return n->getOpacity(); }
    static void set(Node* n, V v) { n->setOpacity(toByte(v)); }
};
struct Tint {
    using V = Rgb;
    static V get(Node* n) { Color3B c = n->getColor(); return {float(c.r), float(c.g), float(c.b)}; }
    static void set(Node* n, V v) { n->setColor({toByte(v.r), toByte(v.g), toByte(v.b)}); }
};

// Start of a rotation so that it turns at most half a circle and ends exactly at `to`.
float shortWayFrom(float from, float to) {
    return to - std::remainder(to - from, 360.0f);
}

// Absolute tween: from the value at start to `to`.
template <class P>
class TweenTo : public IntervalAction, public PooledAction {
public:
    using V = typename P::V;
    TweenTo(float d, V to) : IntervalAction(d), to_(to) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        from_ = P::get(t);
        if constexpr (std::is_same_v<P, Rotation> || std::is_same_v<P, RotationY>) from_ = shortWayFrom(from_, to_);
    }
    void update(float t) override { if (target_) P::set(target_, from_ + (to_ - from_) * t); }
    Action* clone() const override { return makeAuto<TweenTo>(duration_, to_); }
private:
    V to_, from_{};
};

// Relative tween: adds its delta step by step, so several on one node add up.
template <class P>
class TweenBy : public IntervalAction, public PooledAction {
public:
    using V = typename P::V;
    TweenBy(float d, V arg) : IntervalAction(d), arg_(arg) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        delta_ = deltaFor(P::get(t));
        done_ = 0;
    }
    void update(float t) override {
        if (!target_) return;
        P::set(target_, P::get(target_) + delta_ * (t - done_));
        done_ = t;
    }
    Action* clone() const override { return makeAuto<TweenBy>(duration_, arg_); }
private:
    // scaleBy multiplies: its delta is what takes the start scale to start * factor.
    V deltaFor(V from) const {
        if constexpr (std::is_same_v<P, Scale>) return {from.x * (arg_.x - 1), from.y * (arg_.y - 1)};
        else return arg_;
    }
    V arg_, delta_{};
    float done_ = 0;
};

// Parabolic hops: `jumps` arcs of `height` while travelling by delta. jumpTo
// fixes its delta at start and then hops like jumpBy (so it stacks the same way).
class Jump : public IntervalAction, public PooledAction {
public:
    Jump(float d, Vec2 p, float height, int jumps, bool absolute)
        : IntervalAction(d), arg_(p), height_(height), jumps_(jumps > 0 ? jumps : 1), absolute_(absolute) {}
    void startWithTarget(Node* t) override {
        IntervalAction::startWithTarget(t);
        delta_ = absolute_ ? arg_ - t->getPosition() : arg_;
        shown_ = {};
    }
    void update(float t) override {
        if (!target_) return;
        float frac = std::fmod(t * jumps_, 1.0f);
        Vec2 at{delta_.x * t, delta_.y * t + height_ * 4 * frac * (1 - frac)};
        target_->setPosition(target_->getPosition() + at - shown_);
        shown_ = at;
    }
    Action* clone() const override { return makeAuto<Jump>(duration_, arg_, height_, jumps_, absolute_); }
private:
    Vec2 arg_, delta_, shown_;
    float height_;
    int jumps_;
    bool absolute_;
};

class Delay : public IntervalAction, public PooledAction {
public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
    Action* clone() const override { return makeAuto<Delay>(duration_); }
};

// Fires once per start, on its first update; going back and forth under an
// ease does not fire it again.
class Instant : public InstantAction, public PooledAction {
public:
    enum Kind { Call, Show, Hide, RemoveSelf };
    Instant(Kind k, std::function<void()> fn = {}) : kind_(k), fn_(std::move(fn)) {}
    void startWithTarget(Node* t) override { InstantAction::startWithTarget(t); fired_ = false; }
    void update(float) override {
        if (fired_ || !target_) return;
        fired_ = true;
        if (actionsSettling() && (kind_ == Call || kind_ == RemoveSelf)) return;
        switch (kind_) {
        case Call: if (fn_) fn_(); break;
        case Show: target_->setVisible(true); break;
        case Hide: target_->setVisible(false); break;
        case RemoveSelf: target_->removeFromParentAndCleanup(true); break;
        }
    }
    Action* clone() const override { return makeAuto<Instant>(kind_, fn_); }
private:
    Kind kind_;
    std::function<void()> fn_;
    bool fired_ = false;
};

template <class P, class V> IntervalAction* to(float d, V v) { return makeAuto<TweenTo<P>>(d, v); }
template <class P, class V> IntervalAction* by(float d, V v) { return makeAuto<TweenBy<P>>(d, v); }

} // namespace

namespace act {
IntervalAction* moveTo(float d, Vec2 p) { return to<Position>(d, p); }
IntervalAction* moveBy(float d, Vec2 delta) { return by<Position>(d, delta); }
IntervalAction* scaleTo(float d, float s) { return to<Scale>(d, Vec2{s, s}); }
IntervalAction* scaleTo(float d, float sx, float sy) { return to<Scale>(d, Vec2{sx, sy}); }
IntervalAction* scaleBy(float d, float s) { return by<Scale>(d, Vec2{s, s}); }
IntervalAction* scaleBy(float d, float sx, float sy) { return by<Scale>(d, Vec2{sx, sy}); }
IntervalAction* rotateTo(float d, float degrees) { return to<Rotation>(d, degrees); }
IntervalAction* rotateBy(float d, float degrees) { return by<Rotation>(d, degrees); }
IntervalAction* rotateYTo(float d, float degrees) { return to<RotationY>(d, degrees); }
IntervalAction* rotateYBy(float d, float degrees) { return by<RotationY>(d, degrees); }
IntervalAction* skewTo(float d, float sx, float sy) { return to<Skew>(d, Vec2{sx, sy}); }
IntervalAction* skewBy(float d, float sx, float sy) { return by<Skew>(d, Vec2{sx, sy}); }
IntervalAction* fadeIn(float d) { return to<Opacity>(d, 255.0f); }
IntervalAction* fadeOut(float d) { return to<Opacity>(d, 0.0f); }
IntervalAction* fadeTo(float d, uint8_t opacity) { return to<Opacity>(d, float(opacity)); }
IntervalAction* tintTo(float d, uint8_t r, uint8_t g, uint8_t b) { return to<Tint>(d, Rgb{float(r), float(g), float(b)}); }
IntervalAction* jumpTo(float d, Vec2 p, float height, int jumps) { return makeAuto<Jump>(d, p, height, jumps, true); }
IntervalAction* jumpBy(float d, Vec2 delta, float height, int jumps) { return makeAuto<Jump>(d, delta, height, jumps, false); }
IntervalAction* delay(float d) { return makeAuto<Delay>(d); }
IntervalAction* call(std::function<void()> fn) { return makeAuto<Instant>(Instant::Call, std::move(fn)); }
IntervalAction* show() { return makeAuto<Instant>(Instant::Show); }
IntervalAction* hide() { return makeAuto<Instant>(Instant::Hide); }
IntervalAction* removeSelf() { return makeAuto<Instant>(Instant::RemoveSelf); }
} // namespace act

} // namespace engine

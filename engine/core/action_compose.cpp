// Composite actions (sequence, spawn, repeat, repeat forever) and eases.
// Composites drive their parts through update(t) with absolute time, so time
// left over at the end of one part flows into the next and an ease around a
// whole sequence sees one continuous curve.
#include "engine/core/action.h"
#include "engine/core/action_pool.h"
#include "engine/core/node.h"
#include "engine/base/trace.h"
#include <cmath>
#include <memory>
#include <numbers>

namespace engine {

// --- eases ----------------------------------------------------------------

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Decaying sine of the elastic eases; u is time from the end of the swing.
float elastic(float u, float period, float decay) {
    return std::pow(2.0f, decay * u) * std::sin((u - period / 4) * 2 * kPi / period);
}

constexpr float kBack = 1.70158f;
}

float easeValue(Ease e, float t, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (period <= 0) period = 0.3f;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::BounceIn: return 1 - bounceOut(1 - t);
    case Ease::BounceOut: return bounceOut(t);
    case Ease::BounceInOut: return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : bounceOut(2 * t - 1) / 2 + 0.5f;
    case Ease::ElasticIn: return -elastic(t - 1, period, 10);
    case Ease::ElasticOut: return elastic(t, period, -10) + 1;
    case Ease::ElasticInOut: {
        float u = 2 * t - 1;
        return u < 0 ? -0.5f * elastic(u, period, 10) : 0.5f * elastic(u, period, -10) + 1;
    }
    case Ease::ExponentialIn: return std::pow(2.0f, 10 * (t - 1));
    case Ease::ExponentialOut: return 1 - std::pow(2.0f, -10 * t);
    case Ease::ExponentialInOut:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 10 * (2 * t - 1)) : 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
    case Ease::CubicIn: return t * t * t;
    case Ease::CubicOut: { float u = t - 1; return u * u * u + 1; }
    case Ease::CubicInOut: { if (t < 0.5f) return 4 * t * t * t; float u = t - 1; return 4 * u * u * u + 1; }
    case Ease::CircleIn: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::CircleOut: { float u = t - 1; return std::sqrt(std::max(0.0f, 1 - u * u)); }
    case Ease::CircleInOut: {
        float u = 2 * t;
        if (u < 1) return (1 - std::sqrt(std::max(0.0f, 1 - u * u))) / 2;
        u -= 2;
        return (std::sqrt(std::max(0.0f, 1 - u * u)) + 1) / 2;
    }
    case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return t * (2 - t);
    case Ease::QuadInOut: { if (t < 0.5f) return 2 * t * t; float u = 1 - t; return 1 - 2 * u * u; }
    case Ease::BackIn: return t * t * ((kBack + 1) * t - kBack);
    case Ease::BackOut: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
    case Ease::BackInOut: {
        const float s = kBack * 1.525f;
        float u = 2 * t;
        if (u < 1) return u * u * ((s + 1) * u - s) / 2;
        u -= 2;
        return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    }
    return t;
}

namespace {

// Holds retained parts; stops them with itself.
class Composite : public IntervalAction, public PooledAction {
public:
    explicit Composite(std::vector<IntervalAction*> parts) : IntervalAction(0), parts_(parts.size()) {
        for (size_t i = 0; i < parts.size(); ++i) parts_[i] = {RefPtr<IntervalAction>(parts[i]), 0, parts[i]->getDuration()};
    }
    void stop() override {
        for (auto& p : parts_) p.action->stop();
        IntervalAction::stop();
    }
protected:
    // Each part with its span in this action's time, side by side for the per-frame walk.
    struct Part {
        RefPtr<IntervalAction> action;
        float start, duration;
    };
    std::vector<IntervalAction*> clonedParts() const {
        std::vector<IntervalAction*> out;
        out.reserve(parts_.size());
        for (auto& p : parts_) out.push_back(static_cast<IntervalAction*>(p.action->clone()));
        return out;
    }
    // A few parts lie inside the action itself (most sequences have two or
    // three), so the per-frame walk stays in the action's own block.
    class Parts {
    public:
        static constexpr size_t kInline = 3;
        explicit Parts(size_t n) : n_(n) {
            if (n > kInline) heap_.reset(new Part[n]);
        }
        size_t size() const { return n_; }
        Part& operator[](size_t i) { return data()[i]; }
        const Part& operator[](size_t i) const { return data()[i]; }
        Part* begin() { return data(); }
        Part* end() { return data() + n_; }
        const Part* begin() const { return data(); }
        const Part* end() const { return data() + n_; }
    private:
        Part* data() { return heap_ ? heap_.get() : inline_; }
        const Part* data() const { return heap_ ? heap_.get() : inline_; }
        Part inline_[kInline];
        std::unique_ptr<Part[]> heap_;
        size_t n_;
    };
    Parts parts_;
};

// One retained inner action, stopped with this one.
class Wrapper : public IntervalAction, public PooledAction {
public:
    Wrapper(float d, IntervalAction* inner) : IntervalAction(d), inner_(inner) {}
    void stop() override {
        inner_->stop();
        IntervalAction::stop();
    }
protected:
    IntervalAction* cloneInner() const { return static_cast<IntervalAction*>(inner_->clone()); }
    RefPtr<IntervalAction> inner_;
};

std::vector<IntervalAction*> present(const std::vector<IntervalAction*>& in, const char* what) {
    std::vector<IntervalAction*> out;
    for (auto* a : in) {
        if (a) out.push_back(a);
        else log("%s: skipping a missing action", what);
    }
    return out;
}

// Progress handed to a part spanning [start, start + dur] at time `at`. Only
// the first part sees values below 0 and only the last above 1 (overshooting eases).
float localProgress(float at, float start, float dur, bool first, bool last) {
    if (dur <= 0) return 1;
    float p = (at - start) / dur;
    if (p < 0 && !first) return 0;
    if (p > 1 && !last) return 1;
    return p;
}

class Sequence : public Composite {
public:
    explicit Sequence(std::vector<IntervalAction*> steps) : Composite(std::move(steps)) {
        for (auto& p : parts_) { p.start = duration_; duration_ += p.duration; }
    }
    void startWithTarget(Node* t) override {
        Composite::startWithTarget(t);
        current_ = -1;
        startedUpTo_ = -1;
    }
    void update(float t) override {
        const int n = static_cast<int>(parts_.size());
        if (n == 0 || !target_) return;
        const float at = t * duration_;
        // Most frames stay inside the current step.
        if (current_ >= 0 && parts_[current_].start <= at + kTimeEpsilon &&
            (current_ + 1 == n || parts_[current_ + 1].start > at + kTimeEpsilon)) {
            progress(current_, at);
            return;
        }
        // The last step whose start has come; ties go forward so zero-length steps fire.
        int k = current_ < 0 ? 0 : current_;
        while (k + 1 < n && parts_[k + 1].start <= at + kTimeEpsilon) ++k;
        while (k > 0 && parts_[k].start > at + kTimeEpsilon) --k;
        if (k > current_) {
            if (current_ >= 0 && !finish(current_)) return;
            for (int j = current_ + 1; j < k; ++j)
                if (!enter(j) || !finish(j)) return;
            if (!enter(k)) return;
        } else {
            // Going back under a bouncing ease: later steps return to their start.
            for (int j = current_; j > k; --j) {
                parts_[j].action->update(0);
                if (!target_) return;
            }
        }
        current_ = k;
        progress(k, at);
    }
    Action* clone() const override { return makeAuto<Sequence>(clonedParts()); }
private:
    // Each helper answers false when a callback stopped this sequence.
    bool enter(int j) {
        if (j > startedUpTo_) { parts_[j].action->startWithTarget(target_); startedUpTo_ = j; }
        return target_ != nullptr;
    }
    bool finish(int j) {
        parts_[j].action->update(1);
        return target_ != nullptr;
    }
    void progress(int k, float at) {
        const Part& p = parts_[k];
        p.action->update(localProgress(at, p.start, p.duration, k == 0, k + 1 == static_cast<int>(parts_.size())));
    }
    int current_ = -1, startedUpTo_ = -1;
};

class Spawn : public Composite {
public:
    explicit Spawn(std::vector<IntervalAction*> parts) : Composite(std::move(parts)) {
        for (auto& p : parts_) duration_ = std::max(duration_, p.duration);
    }
    void startWithTarget(Node* t) override {
        Composite::startWithTarget(t);
        for (auto& p : parts_) p.action->startWithTarget(t);
    }
    void update(float t) override {
        const float at = t * duration_;
        for (auto& p : parts_) {
            if (!target_) return;
            p.action->update(localProgress(at, 0, p.duration, true, p.duration >= duration_));
        }
    }
    Action* clone() const override { return makeAuto<Spawn>(clonedParts()); }
};

class Repeat : public Wrapper {
public:
    Repeat(IntervalAction* inner, int times)
        : Wrapper(inner->getDuration() * std::max(times, 0), inner), times_(std::max(times, 0)) {}
    void startWithTarget(Node* t) override {
        Wrapper::startWithTarget(t);
        cycle_ = -1;
    }
    void update(float t) override {
        if (times_ == 0 || !target_) return;
        const float len = inner_->getDuration();
        int c = times_ - 1;
        float local = 1;
        if (len > 0) {
            const float at = t * duration_;
            c = std::clamp(static_cast<int>(std::floor((at + kTimeEpsilon) / len)), 0, times_ - 1);
            local = localProgress(at, c * len, len, c == 0, c == times_ - 1);
        }
        if (c < cycle_) c = cycle_;   // a bounce back into an earlier cycle stays in this one
        if (c > cycle_) {
            if (cycle_ >= 0) { inner_->update(1); if (!target_) return; }
            for (int j = cycle_ + 1; j < c; ++j) {
                inner_->startWithTarget(target_);
                inner_->update(1);
                if (!target_) return;
            }
            inner_->startWithTarget(target_);
            cycle_ = c;
        }
        inner_->update(local);
    }
    Action* clone() const override { return makeAuto<Repeat>(cloneInner(), times_); }
private:
    int times_;
    int cycle_ = -1;
};

class Eased : public Wrapper {
public:
    Eased(Ease e, IntervalAction* inner, float period) : Wrapper(inner->getDuration(), inner), ease_(e), period_(period) {}
    void startWithTarget(Node* t) override {
        Wrapper::startWithTarget(t);
        inner_->startWithTarget(t);
    }
    void update(float t) override { inner_->update(easeValue(ease_, t, period_)); }
    Action* clone() const override { return makeAuto<Eased>(ease_, cloneInner(), period_); }
private:
    Ease ease_;
    float period_;
};

// Keeps its own clock and drives the body by progress, carrying the time past
// each cycle's end into the next one.
class RepeatForever : public Action, public PooledAction {
public:
    explicit RepeatForever(IntervalAction* inner) : inner_(inner), length_(inner->getDuration()) {}
    void startWithTarget(Node* t) override {
        Action::startWithTarget(t);
        elapsed_ = 0;
        inner_->startWithTarget(t);
    }
    float step(float dt) override {
        if (!target_) return 0;
        if (length_ <= kTimeEpsilon) {
            // A body without length (or with its own clock) steps once per frame.
            inner_->step(dt);
            if (target_ && inner_->isDone()) inner_->startWithTarget(target_);
            return 0;
        }
        elapsed_ += dt;
        while (elapsed_ >= length_ - kTimeEpsilon) {
            inner_->update(1);
            if (!target_) return 0;
            elapsed_ -= length_;
            inner_->startWithTarget(target_);
        }
        inner_->update(elapsed_ > 0 ? elapsed_ / length_ : 0);
        return 0;
    }
    bool isDone() const override { return false; }
    void stop() override {
        inner_->stop();
        Action::stop();
    }
    // The round under way runs to its end: a pulse or a shake comes home.
    void settle() override {
        if (!target_) return;
        if (length_ <= kTimeEpsilon) inner_->settle();
        else inner_->update(1);
    }
    Action* clone() const override { return makeAuto<RepeatForever>(static_cast<IntervalAction*>(inner_->clone())); }
    float getDuration() const override { return -1; }
private:
    RefPtr<IntervalAction> inner_;
    float length_;
    float elapsed_ = 0;
};

// Stand-in for a composite built from nothing: logs once and does nothing.
IntervalAction* nothing(const char* what) {
    log("%s: no action given", what);
    return makeAuto<Sequence>(std::vector<IntervalAction*>{});
}

} // namespace

namespace act {
IntervalAction* sequence(std::initializer_list<IntervalAction*> steps) { return sequence(std::vector<IntervalAction*>(steps)); }
IntervalAction* sequence(const std::vector<IntervalAction*>& steps) { return makeAuto<Sequence>(present(steps, "sequence")); }
IntervalAction* spawn(std::initializer_list<IntervalAction*> parts) { return spawn(std::vector<IntervalAction*>(parts)); }
IntervalAction* spawn(const std::vector<IntervalAction*>& parts) { return makeAuto<Spawn>(present(parts, "spawn")); }
IntervalAction* repeat(IntervalAction* a, int times) { return a ? makeAuto<Repeat>(a, times) : nothing("repeat"); }
Action* repeatForever(IntervalAction* a) { return a ? static_cast<Action*>(makeAuto<RepeatForever>(a)) : nothing("repeatForever"); }
IntervalAction* ease(Ease e, IntervalAction* a, float period) { return a ? makeAuto<Eased>(e, a, period) : nothing("ease"); }
} // namespace act

} // namespace engine

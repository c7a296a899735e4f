#include "engine/core/scheduler.h"
#include "engine/core/node.h"
#include "engine/core/action.h"
#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

namespace {
struct Timer {
    RefPtr<Node> target;
    std::string key;
    Scheduler::Callback cb;
    float interval;
    float wait;         // time until the next run
    float sinceLast = 0;
    int runsLeft;       // -1 forever
    bool paused;
    bool fresh;
    bool dead = false;
};
}

struct Scheduler::Impl {
    // Boxed so a running callback stays put while the list grows.
    std::vector<std::unique_ptr<Timer>> timers;
    bool frameOpen = false;
    bool holes = false;

    Timer* find(const std::string& key, const Node* target) {
        for (auto& t : timers)
            if (!t->dead && t->target.get() == target && t->key == key) return t.get();
        return nullptr;
    }
    // Dead timers stay in place until the end of update(): a callback may be
    // the one that unschedules itself.
    void kill(Timer& t) { t.dead = true; holes = true; }

    void purge() {
        // Moved out first: dropping a timer may release its target's last reference.
        std::vector<std::unique_ptr<Timer>> dead;
        auto keep = std::stable_partition(timers.begin(), timers.end(), [](const auto& t) { return !t->dead; });
        std::move(keep, timers.end(), std::back_inserter(dead));
        timers.erase(keep, timers.end());
        holes = false;
    }
    bool updating = false;
};

Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() { delete impl_; }

void Scheduler::schedule(Callback cb, Node* target, const std::string& key, float interval, int repeat, float delay, bool paused) {
    if (!cb || !target) return;
    if (Timer* old = impl_->find(key, target)) impl_->kill(*old);
    interval = std::max(interval, 0.0f);
    impl_->timers.push_back(std::make_unique<Timer>(Timer{RefPtr<Node>(target), key, std::move(cb), interval,
        delay > 0 ? delay : interval, 0, repeat < 0 ? -1 : repeat + 1, paused, impl_->frameOpen}));
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    if (Timer* t = impl_->find(key, target)) impl_->kill(*t);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& t : impl_->timers)
        if (t->target.get() == target && !t->dead) impl_->kill(*t);
}

void Scheduler::unscheduleAll() {
    for (auto& t : impl_->timers)
        if (!t->dead) impl_->kill(*t);
    if (!impl_->updating) impl_->purge();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const { return impl_->find(key, target) != nullptr; }

void Scheduler::pauseTarget(Node* target) {
    for (auto& t : impl_->timers)
        if (t->target.get() == target) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    for (auto& t : impl_->timers)
        if (t->target.get() == target) t->paused = false;
}

void Scheduler::beginFrame() { impl_->frameOpen = true; }

void Scheduler::update(float dt) {
    Impl& m = *impl_;
    m.updating = true;
    const size_t n = m.timers.size();
    for (size_t i = 0; i < n; ++i) {
        Timer* t = m.timers[i].get();
        if (t->fresh) { t->fresh = false; continue; }
        if (t->dead || t->paused) continue;
        t->wait -= dt;
        t->sinceLast += dt;
        // Late by more than an interval (long frame): run once per interval owed.
        while (!t->dead && t->wait <= kTimeEpsilon) {
            float since = t->sinceLast;
            t->sinceLast = 0;
            if (t->runsLeft > 0 && --t->runsLeft == 0) m.kill(*t);
            t->cb(since);
            if (t->interval <= 0) break;
            t->wait += t->interval;
        }
    }
    m.frameOpen = false;
    m.updating = false;
    if (m.holes) m.purge();
}

} // namespace engine

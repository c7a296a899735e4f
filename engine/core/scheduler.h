// Per-target timers. The director steps it once per frame, before actions.
#pragma once
#include <functional>
#include <string>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    // interval 0 = every frame; repeat = extra runs after the first, -1 forever;
    // delay before the first run (without one, the first run comes one interval
    // after scheduling). Re-scheduling the same key replaces the timer. The
    // callback gets the time since its previous run. Targets are kept alive
    // while they have timers (cleanup unschedules them).
    void schedule(Callback cb, Node* target, const std::string& key, float interval, int repeat, float delay, bool paused);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void unscheduleAll();
    // As ActionManager::beginFrame: timers added from here until update() start next frame.
    void beginFrame();
    void update(float dt);
private:
    struct Impl;
    Impl* impl_;
};

} // namespace engine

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
    // interval 0 = every frame; repeat = extra runs after the first, -1 forever;
    // delay before the first run. Re-scheduling the same key replaces its timing.
    void schedule(Callback cb, Node* target, const std::string& key, float interval, int repeat, float delay, bool paused);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
private:
    struct Impl;
    Impl* impl_;
};

} // namespace engine

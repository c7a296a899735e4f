#include "engine/scheduler.h"

namespace engine {

struct Scheduler::Impl {};

Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() { delete impl_; }
void Scheduler::schedule(Callback, Node*, const std::string&, float, int, float, bool) {}
void Scheduler::unschedule(const std::string&, Node*) {}
void Scheduler::unscheduleAllForTarget(Node*) {}
bool Scheduler::isScheduled(const std::string&, const Node*) const { return false; }
void Scheduler::pauseTarget(Node*) {}
void Scheduler::resumeTarget(Node*) {}
void Scheduler::update(float) {}

} // namespace engine

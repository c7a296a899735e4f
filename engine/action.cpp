#include "engine/action.h"

namespace engine {

void IntervalAction::startWithTarget(Node* t) { Action::startWithTarget(t); elapsed_ = 0; started_ = true; }
float IntervalAction::step(float dt) { elapsed_ += dt; update(1); return 0; }
float easeValue(Ease, float t, float) { return t; }

namespace {
struct Nop : IntervalAction {
    using IntervalAction::IntervalAction;
    void update(float) override {}
    Action* clone() const override { return new Nop(duration_); }
};
IntervalAction* nop(float d = 0) { return makeAuto<Nop>(d); }
}

namespace act {
IntervalAction* moveTo(float d, Vec2) { return nop(d); }
IntervalAction* moveBy(float d, Vec2) { return nop(d); }
IntervalAction* scaleTo(float d, float) { return nop(d); }
IntervalAction* scaleTo(float d, float, float) { return nop(d); }
IntervalAction* scaleBy(float d, float) { return nop(d); }
IntervalAction* scaleBy(float d, float, float) { return nop(d); }
IntervalAction* rotateTo(float d, float) { return nop(d); }
IntervalAction* rotateBy(float d, float) { return nop(d); }
IntervalAction* rotateYTo(float d, float) { return nop(d); }
IntervalAction* rotateYBy(float d, float) { return nop(d); }
IntervalAction* skewTo(float d, float, float) { return nop(d); }
IntervalAction* skewBy(float d, float, float) { return nop(d); }
IntervalAction* fadeIn(float d) { return nop(d); }
IntervalAction* fadeOut(float d) { return nop(d); }
IntervalAction* fadeTo(float d, uint8_t) { return nop(d); }
IntervalAction* tintTo(float d, uint8_t, uint8_t, uint8_t) { return nop(d); }
IntervalAction* jumpTo(float d, Vec2, float, int) { return nop(d); }
IntervalAction* jumpBy(float d, Vec2, float, int) { return nop(d); }
IntervalAction* delay(float d) { return nop(d); }
IntervalAction* call(std::function<void()>) { return nop(); }
IntervalAction* show() { return nop(); }
IntervalAction* hide() { return nop(); }
IntervalAction* removeSelf() { return nop(); }
IntervalAction* sequence(std::initializer_list<IntervalAction*>) { return nop(); }
IntervalAction* sequence(const std::vector<IntervalAction*>&) { return nop(); }
IntervalAction* spawn(std::initializer_list<IntervalAction*>) { return nop(); }
IntervalAction* spawn(const std::vector<IntervalAction*>&) { return nop(); }
IntervalAction* repeat(IntervalAction*, int) { return nop(); }
Action* repeatForever(IntervalAction*) { return nop(); }
IntervalAction* ease(Ease, IntervalAction* a, float) { return a; }
} // namespace act

struct ActionManager::Impl {};
ActionManager::ActionManager() : impl_(new Impl) {}
ActionManager::~ActionManager() { delete impl_; }
void ActionManager::addAction(Action*, Node*, bool) {}
void ActionManager::removeAction(Action*) {}
void ActionManager::removeAllActionsFromTarget(Node*) {}
void ActionManager::removeActionByTag(int, Node*) {}
Action* ActionManager::getActionByTag(int, const Node*) const { return nullptr; }
size_t ActionManager::getNumberOfRunningActionsInTarget(const Node*) const { return 0; }
void ActionManager::pauseTarget(Node*) {}
void ActionManager::resumeTarget(Node*) {}
void ActionManager::update(float) {}

} // namespace engine

#include "engine/layout.h"

namespace engine {

void Timeline::gotoFrameAndPause(int frame) { current_ = frame; playing_ = false; }
void Timeline::gotoFrameAndPlay(int start, int end, bool loop) { from_ = start; to_ = end; loop_ = loop; playing_ = true; }
void Timeline::play(const std::string&, bool) {}
bool Timeline::hasAnimation(const std::string&) const { return false; }
void Timeline::startWithTarget(Node* target) { Action::startWithTarget(target); }
float Timeline::step(float) { return 0; }
Action* Timeline::clone() const { return makeAuto<Timeline>(); }
void Timeline::apply(int) {}

Node* Layout::createNode(const std::string&) { return nullptr; }
Timeline* Layout::createTimeline(const std::string&) { return nullptr; }
Node* Layout::find(Node*, const std::string&) { return nullptr; }

} // namespace engine

#include "engine/node.h"

namespace engine {

Node* Node::create() { return makeAuto<Node>(); }
Node::Node() {}
Node::~Node() {}
void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setContentSize(Size s) { size_ = s; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
void Node::setScaleX(float s) { scaleX_ = s; }
void Node::setScaleY(float s) { scaleY_ = s; }
void Node::setRotation(float d) { rotation_ = d; }
void Node::setRotationY(float d) { rotationY_ = d; }
void Node::setSkewX(float d) { skewX_ = d; }
void Node::setSkewY(float d) { skewY_ = d; }
void Node::addChild(Node*) {}
void Node::addChild(Node*, int) {}
void Node::addChild(Node*, int, int) {}
void Node::addChild(Node*, int, const std::string&) {}
void Node::removeChild(Node*, bool) {}
void Node::removeFromParentAndCleanup(bool) {}
void Node::removeAllChildrenWithCleanup(bool) {}
Node* Node::getChildByTag(int) const { return nullptr; }
Node* Node::getChildByName(const std::string&) const { return nullptr; }
const std::vector<Node*>& Node::getChildren() const { return children_; }
void Node::setLocalZOrder(int z) { localZ_ = z; }
Affine Node::getNodeToParentTransform() const { return {}; }
Affine Node::getNodeToWorldTransform() const { return {}; }
Vec2 Node::convertToNodeSpace(Vec2 w) const { return w; }
Vec2 Node::convertToWorldSpace(Vec2 l) const { return l; }
Rect Node::getBoundingBox() const { return {}; }
void Node::onEnter() {}
void Node::onEnterTransitionDidFinish() {}
void Node::onExitTransitionDidStart() {}
void Node::onExit() {}
void Node::cleanup() {}
Action* Node::runAction(Action* a) { return a; }
void Node::stopAllActions() {}
void Node::stopAction(Action*) {}
void Node::stopActionByTag(int) {}
Action* Node::getActionByTag(int) const { return nullptr; }
size_t Node::getNumberOfRunningActions() const { return 0; }
void Node::schedule(Callback, const std::string&, float, int, float) {}
void Node::scheduleOnce(Callback, const std::string&, float) {}
void Node::unschedule(const std::string&) {}
void Node::unscheduleAllCallbacks() {}
bool Node::isScheduled(const std::string&) const { return false; }
void Node::pause() {}
void Node::resume() {}
void Node::draw(Renderer&, const Affine&, float) {}
void Node::sortChildrenIfNeeded() const {}

Layer* Layer::create() { return makeAuto<Layer>(); }
bool Layer::init() { return true; }
LayerColor* LayerColor::create(Color4B) { return makeAuto<LayerColor>(); }
LayerColor* LayerColor::create(Color4B, float, float) { return makeAuto<LayerColor>(); }
Scene* Scene::create() { return makeAuto<Scene>(); }
bool Scene::init() { return true; }

} // namespace engine

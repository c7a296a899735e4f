#include "engine/core/node.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/generation.h"
#include "engine/core/scheduler.h"
#include "engine/base/trace.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
uint64_t gArrival = 0;   // stable insertion order among siblings of equal z

Director& dir() { return Director::instance(); }

// Children copied (and retained) before a walk whose callbacks may change the list.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

float radians(float deg) { return deg * std::numbers::pi_v<float> / 180; }
}

Node* Node::create() { return makeAuto<Node>(); }

Node::Node() = default;

Node::~Node() {
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

// --- transform ------------------------------------------------------------

void Node::setAnchorPoint(Vec2 a) { anchor_ = a; transformDirty_ = true; }
void Node::setContentSize(Size s) { size_ = s; transformDirty_ = true; }
void Node::setScale(float s) { setScale(s, s); }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; transformDirty_ = true; }
void Node::setScaleX(float s) { scaleX_ = s; transformDirty_ = true; }
void Node::setScaleY(float s) { scaleY_ = s; transformDirty_ = true; }
void Node::setRotation(float d) { rotation_ = d; transformDirty_ = true; }
void Node::setRotationY(float d) { rotationY_ = d; transformDirty_ = true; }
void Node::setSkewX(float d) { skewX_ = d; transformDirty_ = true; }
void Node::setSkewY(float d) { skewY_ = d; transformDirty_ = true; }

// translate(position) * rotate * skew * scale * translate(-anchor in points)
Affine Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const float sx = scaleX_ * std::cos(radians(rotationY_)), sy = scaleY_;
    const float c = std::cos(radians(rotation_)), s = std::sin(radians(rotation_));
    const float kx = std::tan(radians(skewX_)), ky = std::tan(radians(skewY_));
    // Clockwise on screen with y up: x' = x cos + y sin, y' = -x sin + y cos.
    const Affine rot{c, -s, s, c, 0, 0};
    const Affine rest{sx, ky * sx, kx * sy, sy, 0, 0};   // skew * scale
    Affine m = rot * rest;
    const Vec2 pivot{size_.width * anchor_.x, size_.height * anchor_.y};
    const Vec2 shift = m.apply(pivot);
    // Placed by the corner, the pivot stays where the unscaled layer has it.
    const Vec2 at = placedByCorner_ ? position_ + pivot : position_;
    m.tx = at.x - shift.x;
    m.ty = at.y - shift.y;
    transform_ = m;
    transformDirty_ = false;
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect({0, 0, size_.width, size_.height});
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- tree -----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZ, int tag) {
    addChild(child, localZ);
    if (child && child->parent_ == this) child->tag_ = tag;
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    addChild(child, localZ);
    if (child && child->parent_ == this) child->name_ = name;
}

void Node::addChild(Node* child, int localZ) {
    if (!child || child == this) { log("addChild: %s", child ? "a node cannot be its own child" : "no node"); return; }
    if (child->parent_) { log("addChild: the node already has a parent"); return; }
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->orderOfArrival_ = ++gArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (!child || it == children_.end()) return;
    children_.erase(it);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) removeChild(children_.back(), cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

// --- lifecycle ------------------------------------------------------------

void Node::onEnter() {
    transitionFinished_ = false;
    running_ = true;
    resume();
    for (auto& c : snapshot(getChildren())) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    for (auto& c : snapshot(getChildren())) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (auto& c : snapshot(getChildren())) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    running_ = false;
    for (auto& c : snapshot(getChildren())) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    dir().getEventDispatcher().removeEventListenersForTarget(this);
    for (auto& c : snapshot(getChildren())) c->cleanup();
}

void Node::pause() {
    dir().getActionManager().pauseTarget(this);
    dir().getScheduler().pauseTarget(this);
    dir().getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    dir().getActionManager().resumeTarget(this);
    dir().getScheduler().resumeTarget(this);
    dir().getEventDispatcher().resumeEventListenersForTarget(this);
}

// --- actions and timers -----------------------------------------------------

Action* Node::runAction(Action* action) {
    dir().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { dir().getActionManager().removeAllActionsFromTarget(this); }
void Node::settleAllActions() { dir().getActionManager().settleAllActionsFromTarget(this); }
void Node::settleActionByTag(int tag) { dir().getActionManager().settleActionByTag(tag, this); }
void Node::stopAction(Action* action) { dir().getActionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { dir().getActionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return dir().getActionManager().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return dir().getActionManager().getNumberOfRunningActionsInTarget(this); }

void Node::schedule(Callback cb, const std::string& key, float interval, int repeat, float delay) {
    dir().getScheduler().schedule(std::move(cb), this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(Callback cb, const std::string& key, float delay) { schedule(std::move(cb), key, 0, 0, delay); }
void Node::unschedule(const std::string& key) { dir().getScheduler().unschedule(key, this); }
void Node::unscheduleAllCallbacks() { dir().getScheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return dir().getScheduler().isScheduled(key, this); }

void Node::draw(Renderer&, const Affine&, float) {}

// --- layers and scenes ------------------------------------------------------

namespace {
void fillVisibleArea(Node* n) {
    n->setAnchorPoint({0, 0});
    n->setContentSize(dir().getVisibleSize());
}
}

Layer::Layer() {
    anchor_ = {0.5f, 0.5f};
    placedByCorner_ = true;
}

Layer* Layer::create() {
    Layer* l = makeAuto<Layer>();
    if (l && !l->init()) return nullptr;   // the pool still drops it
    return l;
}

bool Layer::init() {
    setContentSize(dir().getVisibleSize());
    return true;
}

namespace {
uint64_t& generationNow() {
    static uint64_t g = 0;
    return g;
}
} // namespace

uint64_t cacheGeneration() { return generationNow(); }
uint64_t openCacheGeneration() { return ++generationNow(); }

Scene::Scene() : cacheGeneration_(openCacheGeneration()) {}

Scene* Scene::create() {
    Scene* s = makeAuto<Scene>();
    if (s && !s->init()) return nullptr;
    return s;
}

bool Scene::init() {
    fillVisibleArea(this);
    return true;
}

} // namespace engine

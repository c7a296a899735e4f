#include "engine/director.h"
#include "engine/action.h"
#include "engine/event.h"
#include "engine/scheduler.h"

namespace engine {

namespace { int gContextAttrs[6] = {8, 8, 8, 8, 24, 8}; }

View* View::create(const std::string& name, Size px) { auto* v = makeAuto<View>(); v->name_ = name; v->frame_ = px; return v; }
void View::setFrameSize(Size px) { frame_ = px; }
void View::setDesignResolutionSize(float w, float h, ResolutionPolicy p) { design_ = {w, h}; policy_ = p; }
Size View::getVisibleSize() const { return design_; }
Vec2 View::getVisibleOrigin() const { return {}; }
Vec2 View::viewToEngine(Vec2 px) const { return px; }
Vec2 View::engineToView(Vec2 pt) const { return pt; }
void View::setContextAttributes(const int a[6]) { for (int i = 0; i < 6; ++i) gContextAttrs[i] = a[i]; }
const int* View::contextAttributes() { return gContextAttrs; }
void View::recompute() {}

struct Director::Impl {
    Scheduler scheduler;
    ActionManager actions;
    EventDispatcher events;
};

Director& Director::instance() { static Director d; return d; }
Director::Director() : impl_(new Impl) {}
Director::~Director() {}
void Director::resetForTests() {}
void Director::setView(View* v) { view_ = v; }
Size Director::getVisibleSize() const { return {960, 640}; }
Vec2 Director::getVisibleOrigin() const { return {}; }
Size Director::getWinSize() const { return {960, 640}; }
Size Director::getWinSizeInPixels() const { return {960, 640}; }
void Director::runWithScene(Scene*) {}
void Director::replaceScene(Scene*) {}
void Director::replaceSceneWithFade(Scene*, float) {}
Scene* Director::getRunningScene() const { return nullptr; }
Scene* Director::getNextScene() const { return nullptr; }
bool Director::isInTransition() const { return false; }
void Director::tick(float dt) { totalTime_ += dt; ++frames_; AutoreleasePool::instance().drain(); }
void Director::pauseAnimation() { animationPaused_ = true; }
void Director::resumeAnimation() { animationPaused_ = false; }
void Director::end(int status) { ended_ = true; exitStatus_ = status; }
void Director::addEndHook(std::function<void()>) {}
void Director::addService(FrameService*) {}
void Director::removeService(FrameService*) {}
bool Director::servicesBusy() const { return false; }
void Director::waitForServices(int) {}
void Director::addPostRenderHook(std::function<void()>) {}
Scheduler& Director::getScheduler() { return impl_->scheduler; }
ActionManager& Director::getActionManager() { return impl_->actions; }
EventDispatcher& Director::getEventDispatcher() { return impl_->events; }
float Director::fadeBlackAlpha() const { return -1; }
Scene* Director::sceneToDraw() const { return nullptr; }

} // namespace engine

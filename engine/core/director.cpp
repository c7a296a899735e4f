#include "engine/core/director.h"
#include "engine/base/clock.h"
#include "engine/base/trace.h"
#include "engine/core/action.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/scheduler.h"
#include "engine/platform/settings.h"
#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

namespace engine {

// --- View -----------------------------------------------------------------

namespace { int gContextAttrs[6] = {8, 8, 8, 8, 24, 8}; }

View* View::create(const std::string& name, Size px) {
    View* v = makeAuto<View>();
    if (!v) return nullptr;
    v->name_ = name;
    v->setFrameSize(px);
    return v;
}

void View::setFrameSize(Size px) { frame_ = px; recompute(); }

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    if (w <= 0 || h <= 0) { log("setDesignResolutionSize: ignoring %gx%g", w, h); return; }
    design_ = {w, h};
    policy_ = p;
    recompute();
}

void View::recompute() {
    scaleX_ = frame_.width / design_.width;
    scaleY_ = frame_.height / design_.height;
    if (policy_ == ResolutionPolicy::NoBorder) scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
    if (policy_ == ResolutionPolicy::ShowAll) scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
}

Size View::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::NoBorder) return design_;
    return {std::min(design_.width, frame_.width / scaleX_), std::min(design_.height, frame_.height / scaleY_)};
}

Vec2 View::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return {(design_.width - v.width) / 2, (design_.height - v.height) / 2};
}

// The design area is centred in the window (exact fit: it fills it).
Vec2 View::viewToEngine(Vec2 px) const {
    float ox = (frame_.width - design_.width * scaleX_) / 2, oy = (frame_.height - design_.height * scaleY_) / 2;
    return {(px.x - ox) / scaleX_, (frame_.height - px.y - oy) / scaleY_};
}

Vec2 View::engineToView(Vec2 pt) const {
    float ox = (frame_.width - design_.width * scaleX_) / 2, oy = (frame_.height - design_.height * scaleY_) / 2;
    return {pt.x * scaleX_ + ox, frame_.height - (pt.y * scaleY_ + oy)};
}

void View::setContextAttributes(const int a[6]) { std::copy(a, a + 6, gContextAttrs); }
const int* View::contextAttributes() { return gContextAttrs; }

// --- Director -------------------------------------------------------------

namespace {
// The view in use, or a 960 x 640 exact-fit one while none is set.
const View& viewOr(const View* v) {
    static const View* fallback = new View;
    return v ? *v : *fallback;
}

// The scene's own name when it was given one, else the class name of what it
// shows: its first layer's (else first child's, else its own), demangled and
// without namespaces.
std::string sceneName(Scene* s) {
    if (!s->getName().empty()) return s->getName();
    const Node* shown = s;
    const auto& kids = s->getChildren();
    auto layer = std::find_if(kids.begin(), kids.end(), [](const Node* n) { return n->isLayer(); });
    if (layer != kids.end()) shown = *layer;
    else if (!kids.empty()) shown = kids.front();
    int status = 0;
    const char* raw = typeid(*shown).name();
    char* pretty = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && pretty ? pretty : raw;
    std::free(pretty);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void traceScene(Scene* s) { Trace::instance().record("scene", {TraceField::str("name", sceneName(s))}); }

void exitScene(Scene* s) {
    s->onExit();
    s->cleanup();
}
}

struct Director::Impl {
    Scheduler scheduler;
    ActionManager actions;
    EventDispatcher events;
    RefPtr<Scene> running;
    RefPtr<Scene> outgoing;       // during a fade
    float fadeDuration = 0, fadeElapsed = 0;
    bool fadeStartedThisFrame = false;
    bool inFrame = false;
    std::vector<std::function<void()>> endHooks;
    std::vector<std::function<void()>> postRenderHooks;
    std::vector<std::function<void(uint64_t)>> purgeOlder;
    std::vector<std::function<void()>> frameEnded;

    void finishFade() {
        RefPtr<Scene> old = std::move(outgoing);
        outgoing.reset();
        exitScene(old.get());
        if (running) running->onEnterTransitionDidFinish();
        old.reset();
        dropEarlierScenesFromCaches();
    }

    // The scene switch's one purge of the texture and sprite-frame caches,
    // once the outgoing scene has been let go: what nothing has asked for
    // since the running scene was made belonged to earlier scenes.
    void dropEarlierScenesFromCaches() {
        if (!running) return;
        for (auto& purge : purgeOlder) purge(running->cacheGeneration());
    }
};

Director& Director::instance() {
    // Never destroyed: objects still alive at exit must not outlive their engine.
    static Director* d = new Director;
    return *d;
}

Director::Director() : impl_(std::make_unique<Impl>()) {}
Director::~Director() = default;

void Director::resetForTests() {
    Director& d = instance();
    Impl& m = *d.impl_;
    if (RefPtr<Scene> old = std::move(m.outgoing)) exitScene(old.get());
    m.outgoing.reset();
    if (RefPtr<Scene> cur = std::move(m.running)) exitScene(cur.get());
    m.running.reset();
    m.events.removeAllEventListeners();
    m.actions.removeAllActions();
    m.scheduler.unscheduleAll();
    m.fadeDuration = m.fadeElapsed = 0;
    m.fadeStartedThisFrame = m.inFrame = false;
    // Releases may autorelease more (stopped actions, their targets); a few rounds empty it.
    for (int i = 0; i < 8; ++i) AutoreleasePool::instance().drain();
    // Tests start on a plain 960 x 640 window, exact fit (a test that needs
    // "no view yet" clears it).
    d.view_ = View::create("thisGame", {960, 640});
    d.renderer_ = nullptr;
    d.contentScale_ = 1;
    d.interval_ = 1.0 / 60;
    d.stats_ = false;
    clock::reset();
    d.frames_ = 0;
    d.animationPaused_ = false;
    d.ended_ = false;
    d.exitStatus_ = 0;
}

void Director::setView(View* v) { view_ = v; }

Size Director::getVisibleSize() const { return viewOr(view_.get()).getVisibleSize(); }
Vec2 Director::getVisibleOrigin() const { return viewOr(view_.get()).getVisibleOrigin(); }
Size Director::getWinSize() const { return viewOr(view_.get()).getDesignResolutionSize(); }
Size Director::getWinSizeInPixels() const { return viewOr(view_.get()).getFrameSize(); }
Vec2 Director::convertToGL(Vec2 px) const { return viewOr(view_.get()).viewToEngine(px); }
Vec2 Director::convertToUI(Vec2 pt) const { return viewOr(view_.get()).engineToView(pt); }

// --- scenes -----------------------------------------------------------------

void Director::runWithScene(Scene* s) {
    if (impl_->running) { replaceScene(s); return; }
    if (!s) { log("runWithScene: no scene"); return; }
    impl_->running = s;
    s->onEnter();
    traceScene(s);
    s->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* s) {
    if (!s) { log("replaceScene: no scene"); return; }
    Impl& m = *impl_;
    if (s == m.running.get()) return;
    if (m.outgoing) m.finishFade();   // a newer change overtakes the running fade
    RefPtr<Scene> old = std::move(m.running);
    m.running = s;
    if (old) {
        old->onExitTransitionDidStart();
        exitScene(old.get());
    }
    old.reset();
    m.dropEarlierScenesFromCaches();
    s->onEnter();
    traceScene(s);
    s->onEnterTransitionDidFinish();
}

void Director::replaceSceneWithFade(Scene* s, float duration) {
    if (!s) { log("replaceSceneWithFade: no scene"); return; }
    Impl& m = *impl_;
    if (!m.running || duration <= 0) { replaceScene(s); return; }
    if (s == m.running.get()) return;
    if (m.outgoing) m.finishFade();
    m.outgoing = std::move(m.running);
    m.running = s;
    m.fadeDuration = duration;
    m.fadeElapsed = 0;
    m.fadeStartedThisFrame = m.inFrame;
    m.outgoing->onExitTransitionDidStart();
    s->onEnter();
    traceScene(s);
}

Scene* Director::getRunningScene() const { return impl_->running.get(); }
Scene* Director::getOutgoingScene() const { return impl_->outgoing.get(); }
bool Director::isInTransition() const { return impl_->outgoing.get() != nullptr; }

float Director::fadeBlackAlpha() const {
    if (!impl_->outgoing) return -1;
    float p = std::clamp(impl_->fadeElapsed / impl_->fadeDuration, 0.0f, 1.0f);
    return p < 0.5f ? p * 2 : (1 - p) * 2;
}

Scene* Director::sceneToDraw() const {
    if (!impl_->outgoing) return impl_->running.get();
    return impl_->fadeElapsed < impl_->fadeDuration / 2 ? impl_->outgoing.get() : impl_->running.get();
}

// --- the loop ---------------------------------------------------------------

double Director::getTotalTime() const { return clock::now(); }

void Director::tick(float dt) {
    if (animationPaused_ || ended_) return;
    Impl& m = *impl_;
    clock::advance(dt);
    ++frames_;
    m.inFrame = true;
    m.scheduler.beginFrame();
    m.actions.beginFrame();
    services::pollAll();
    m.scheduler.update(dt);
    m.actions.update(dt);
    if (m.outgoing) {
        if (m.fadeStartedThisFrame) m.fadeStartedThisFrame = false;
        else if ((m.fadeElapsed += dt) >= m.fadeDuration - kTimeEpsilon) m.finishFade();
    }
    if (renderer_) {
        drawFrame(*renderer_);
        for (size_t i = 0; i < m.postRenderHooks.size(); ++i) m.postRenderHooks[i]();
    }
    if (Settings::instance().dirty()) Settings::instance().flush();
    for (auto& ended : m.frameEnded) ended();   // scenes are built and entered by now
    logFrameEnded();
    m.inFrame = false;
    AutoreleasePool::instance().drain();
}

void Director::pauseAnimation() { animationPaused_ = true; }
void Director::resumeAnimation() { animationPaused_ = false; }

void Director::end(int status) {
    if (ended_) return;
    ended_ = true;
    exitStatus_ = status;
    auto hooks = std::move(impl_->endHooks);
    impl_->endHooks.clear();
    for (auto& h : hooks) h();
    Settings::instance().sync();
    Trace::instance().record("exit", {TraceField::integer("status", status)});
    flushLog();
}

void Director::addEndHook(std::function<void()> fn) { if (fn) impl_->endHooks.push_back(std::move(fn)); }

void Director::addService(FrameService* s) { services::add(s); }
void Director::removeService(FrameService* s) { services::remove(s); }
bool Director::servicesBusy() const { return services::busy(); }
void Director::waitForServices(int ms) { services::waitBriefly(ms); }

void Director::addPostRenderHook(std::function<void()> fn) { if (fn) impl_->postRenderHooks.push_back(std::move(fn)); }

void Director::addCachePurge(std::function<void(uint64_t)> olderThan, std::function<void()> frameEnded) {
    if (olderThan) impl_->purgeOlder.push_back(std::move(olderThan));
    if (frameEnded) impl_->frameEnded.push_back(std::move(frameEnded));
}

void Director::drawFrame(FrameRenderer& target) const {
    target.renderFrame(sceneToDraw(), designToPixels(target.pixelSize()), fadeBlackAlpha());
}

Affine Director::designToPixels(Size px) const {
    const float w = px.width, h = px.height;
    Size design = getWinSize();
    if (design.width <= 0 || design.height <= 0) design = {960, 640};
    float sx = w / design.width, sy = h / design.height;
    if (const View* v = view_.get(); v && v->getFrameSize().width > 0 && v->getFrameSize().height > 0) {
        sx = v->getScaleX() * w / v->getFrameSize().width;
        sy = v->getScaleY() * h / v->getFrameSize().height;
    }
    // Centred, for the policies that keep the aspect ratio.
    float ox = (w - design.width * sx) / 2, oy = (h - design.height * sy) / 2;
    return {sx, 0, 0, -sy, ox, h - oy};
}

Scheduler& Director::getScheduler() { return impl_->scheduler; }
ActionManager& Director::getActionManager() { return impl_->actions; }
EventDispatcher& Director::getEventDispatcher() { return impl_->events; }

} // namespace engine
